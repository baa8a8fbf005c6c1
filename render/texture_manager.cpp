/*
 * Hands the texture store's images to OpenGL and later frees them. An upload allocates one fixed
 * block of texture names on first use, pairs entry i with name i, records that name in the image
 * and sends the pixels by format: compressed blocks, RGBA or RGB. Compressed images need the entry
 * point that init_texture_compression looks up, so that must have run with a context current.
 * Deleting gives back names and images together, and the next upload starts from a new block of
 * names.
 */
#include "render/texture_manager.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>

#include "platform/ui_services.h"
#include "scene/drawing_switch.h"

int g_mipmap = 1;
CompressedTexImage2DFn g_gl_compressed_tex_image2d_arb = nullptr;

void init_texture_compression(GlProcAddressFn getProc) {
    // Both are cleared first, so a failed lookup leaves no pointer or flag from an earlier context
    // behind.
    g_texture_compression_supported = 0;
    g_gl_compressed_tex_image2d_arb = nullptr;
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions || !getProc || !std::strstr(extensions, "ARB_texture_compression")) return;
    g_gl_compressed_tex_image2d_arb = reinterpret_cast<CompressedTexImage2DFn>(getProc("glCompressedTexImage2DARB"));
    g_texture_compression_supported = g_gl_compressed_tex_image2d_arb != nullptr;
}

void CTextureManager::uploadTextures() {
    if (!glNames) {
        glNames = new unsigned[kMaxTextureNames];
        glGenTextures(kMaxTextureNames, glNames);
    }
    const size_t count = entries.size();
    // The message only warns: the loop below still uploads the first kMaxTextureNames entries and
    // leaves the rest untouched.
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
                // Halving a 2 x 1 level gives 1 x 0, but a level is at least one texel each way.
                if (w == 0) w = 1;
                if (h == 0) h = 1;
                // Compressed data comes in 4 x 4 blocks, so both sides round up to whole blocks. A
                // 10 x 6 DXT1 image takes 3 * 2 * 8 = 48 bytes; its 5 x 3 level takes 2 * 1 * 8 =
                // 16 bytes, starting at offset 48.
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
    // Drawing is switched off while entries still points at deleted images. The flag is true on
    // return, whatever it was on entry.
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
