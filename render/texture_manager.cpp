#include "render/texture_manager.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "imaging/image_file.h"
#include "render/render_globals.h"

CTextureManager* g_texture_manager = nullptr;
int g_texture_size = 1024;
int g_mipmap = 1;
int g_texture_compression_supported = 0;
CompressedTexImage2DFn g_gl_compressed_tex_image2d_arb = nullptr;

namespace {

bool fits_field(const std::string& name) { return name.size() < static_cast<size_t>(kTextureFileNameSize); }

void store_name(TextureImage* image, const std::string& name) {
    std::memcpy(image->fileName, name.data(), name.size());
    image->fileName[name.size()] = '\0';
}

}  // namespace

void init_texture_compression(GlProcAddressFn getProc) {
    g_texture_compression_supported = 0;
    g_gl_compressed_tex_image2d_arb = nullptr;
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions || !getProc || !std::strstr(extensions, "ARB_texture_compression")) return;
    g_gl_compressed_tex_image2d_arb = reinterpret_cast<CompressedTexImage2DFn>(getProc("glCompressedTexImage2DARB"));
    g_texture_compression_supported = g_gl_compressed_tex_image2d_arb != nullptr;
}

int round_texture_size(int size) {
    if (size <= 0) return 16;
    if (size >= g_texture_size) return g_texture_size;
    int best = 1;
    int bestDistance = 8192;
    for (int candidate = 2; candidate <= (1 << 19); candidate *= 2) {
        const int distance = std::abs(size - candidate);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}

CTextureManager::CTextureManager() = default;

CTextureManager::~CTextureManager() { deleteAllTextures(); }

TextureImage* CTextureManager::findTexture(const std::string& fileName) const {
    for (TextureImage* image : entries)
        if (fileName == image->fileName) return image;
    return nullptr;
}

void CTextureManager::recordRequired(const std::string& fileName) {
    if (!isRequiredTexture(fileName)) requiredNames.push_back(fileName);
}

TextureImage* CTextureManager::getTexture(std::string fileName) {
    if (TextureImage* image = findTexture(fileName)) return image;
    recordRequired(fileName);
    return colourKeyOn ? loadColourKeyedTexture(fileName, keyRed, keyGreen, keyBlue) : loadTexture(fileName);
}

TextureImage* CTextureManager::getColourKeyedTexture(std::string fileName, int red, int green, int blue) {
    if (TextureImage* image = findTexture(fileName)) return image;
    recordRequired(fileName);
    return loadColourKeyedTexture(fileName, red, green, blue);
}

TextureImage* CTextureManager::loadTexture(const std::string& fileName) {
    if (TextureImage* image = findTexture(fileName)) return image;
    // A name the entry cannot hold could never be found again: it is refused, not cut.
    if (!fits_field(fileName)) return nullptr;
    TextureImage* image = nullptr;
    if (lower_ascii(fileName.size() >= 4 ? fileName.substr(fileName.size() - 4) : fileName) == ".dds") {
        image = loadDDSTextureFile(fileName);
    } else {
        if (!g_texture_image_loader) g_texture_image_loader = new CImageFile;
        if (g_texture_image_loader->loadFile(fileName)) image = g_texture_image_loader->makeTexture(1, 1);
    }
    if (!image) return nullptr;
    store_name(image, fileName);
    addTexture(image);
    return image;
}

TextureImage* CTextureManager::loadColourKeyedTexture(const std::string& fileName, int red, int green, int blue) {
    if (TextureImage* image = findTexture(fileName)) return image;
    if (!fits_field(fileName)) return nullptr;
    if (!g_texture_image_loader) g_texture_image_loader = new CImageFile;
    if (!g_texture_image_loader->loadColourKeyed(fileName, red, green, blue)) return nullptr;
    TextureImage* image = g_texture_image_loader->makeTexture(1, 1);
    if (!image) return nullptr;
    store_name(image, fileName);
    addTexture(image);
    return image;
}

bool CTextureManager::hasTexture(const std::string& fileName) const { return findTexture(fileName) != nullptr; }

bool CTextureManager::isRequiredTexture(const std::string& fileName) const {
    const std::string lower = lower_ascii(fileName);
    for (const std::string& name : requiredNames)
        if (lower_ascii(name) == lower) return true;
    return false;
}

void CTextureManager::setColourKey(int on, int red, int green, int blue) {
    colourKeyOn = on;
    keyRed = red;
    keyGreen = green;
    keyBlue = blue;
}

void CTextureManager::addTexture(TextureImage* image) {
    entries.push_back(image);
    uploaded = 0;
}

void CTextureManager::uploadTextures() {
    if (!glNames) {
        glNames = new unsigned[kMaxTextureNames];
        glGenTextures(kMaxTextureNames, glNames);
    }
    const size_t count = entries.size();
    if (count > static_cast<size_t>(kMaxTextureNames)) message_box_ok("错误: 贴图数目大于2000!");
    // An error left by earlier drawing must not be taken for a failed bind.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // RGB rows are packed, not padded to 4 bytes
    bool complete = true;
    for (size_t i = 0; i < count && i < static_cast<size_t>(kMaxTextureNames); ++i) {
        TextureImage* image = entries[i];
        glBindTexture(GL_TEXTURE_2D, glNames[i]);
        image->glName = glNames[i];
        if (glGetError() != GL_NO_ERROR) {
            complete = false;
            break;
        }
        if (!image->pixels) continue;
        if (image->isCompressed()) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            if (!g_gl_compressed_tex_image2d_arb) continue;
            const int block = image->format == kTextureFormatDxt1 ? 8 : 16;
            int w = image->width, h = image->height;
            size_t offset = 0;
            for (int level = 0; level < image->mipCount; ++level) {
                if (w == 0) w = 1;
                if (h == 0) h = 1;
                const int size = ((w + 3) / 4) * ((h + 3) / 4) * block;
                g_gl_compressed_tex_image2d_arb(GL_TEXTURE_2D, level, image->format, w, h, 0, size,
                                                image->pixels + offset);
                offset += static_cast<size_t>(size);
                w /= 2;
                h /= 2;
            }
            continue;
        }
        const bool rgba = image->format == kTextureFormatRgba;
        const GLint internal = rgba ? GL_RGBA : 3;
        const GLenum layout = rgba ? GL_RGBA : GL_RGB;
        if (g_mipmap) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
            gluBuild2DMipmaps(GL_TEXTURE_2D, internal, image->width, image->height, layout, GL_UNSIGNED_BYTE,
                              image->pixels);
        } else {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexImage2D(GL_TEXTURE_2D, 0, internal, image->width, image->height, 0, layout, GL_UNSIGNED_BYTE,
                         image->pixels);
        }
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    if (complete) uploaded = 1;
}

void CTextureManager::deleteAllTextures() {
    g_drawing_enabled = false;
    if (glNames) {
        glDeleteTextures(kMaxTextureNames, glNames);
        delete[] glNames;
        glNames = nullptr;
    }
    for (TextureImage* image : entries) delete image;
    entries.clear();
    // The list describes the scene whose textures these were.
    requiredNames.clear();
    uploaded = 0;
    g_drawing_enabled = true;
}

void CTextureManager::writeTextureReport(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return;
    const int count = static_cast<int>(requiredNames.size());
    std::fprintf(file, "\nNumber of Texture Image File = %d", count);
    std::fprintf(file, "\n贴图文件数目 = %d\n", count);
    for (int i = 0; i < count; ++i) std::fprintf(file, "\n%d,  %s\n", i + 1, requiredNames[i].c_str());
    std::fprintf(file, "\nMissing Texture Image Files:\n");
    std::fprintf(file, "\n找不到的贴图文件:");
    for (int i = 0; i < count; ++i) {
        const std::string lower = lower_ascii(requiredNames[i]);
        bool loaded = false;
        for (const TextureImage* image : entries)
            if (lower_ascii(image->fileName) == lower) loaded = true;
        // Named as the scene names it: on this file system a lower-cased name is another file.
        if (!loaded) std::fprintf(file, "\n%d,  %s\n", i + 1, requiredNames[i].c_str());
    }
    std::fclose(file);
}
