/*
 * Finds, loads and records textures by file name. A getter first searches the entries; on a miss
 * it notes the name as required and hands over to a loader, which decodes the file, stamps the
 * name on the new entry and appends it. Ordinary pictures pass through one shared CImageFile,
 * created on first use, while DDS files have their own reader. A failed load adds no entry, so the
 * next request tries the file again, and the report derives the missing files from the required
 * names without an entry.
 */
#include "imaging/texture_store.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "imaging/image_file.h"
#include "platform/text_codec.h"

CTextureManager* g_texture_manager = nullptr;
int g_texture_size = 1024;
int g_texture_compression_supported = 0;

namespace {

// Strictly less, because store_name adds a terminating zero; it copies without a check of its own
// and relies on this test coming first.
bool fits_field(const std::string& name) { return name.size() < static_cast<size_t>(kTextureFileNameSize); }

void store_name(TextureImage* image, const std::string& name) {
    std::memcpy(image->fileName, name.data(), name.size());
    image->fileName[name.size()] = '\0';
}

}  // namespace

int round_texture_size(int size) {
    if (size <= 0) return 16;
    if (size >= g_texture_size) return g_texture_size;
    // The strict comparison below keeps the smaller of two equally near powers: 48 is 16 away from
    // both 32 and 64 and gives 32. A size of 700 gives 512, and 800 gives 1024.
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

// Pointers handed out by the getters end with the manager.
CTextureManager::~CTextureManager() { deleteAllTextures(); }

TextureImage* CTextureManager::findTexture(const std::string& fileName) const {
    for (TextureImage* image : entries)
        if (fileName == image->fileName) return image;
    return nullptr;
}

void CTextureManager::recordRequired(const std::string& fileName) {
    if (!isRequiredTexture(fileName)) requiredNames.push_back(fileName);
}

// The search comes before the key, so an entry loaded earlier is returned as it is, even if the
// key or its switch has changed since.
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
    // Only the last four characters decide, in either case; a shorter name is compared whole and
    // so goes to the picture loader.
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

// Ignores case, unlike findTexture. Asking for Wood.tga and then wood.tga can make two entries but
// only one required name.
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

// Clearing the flag marks the set as not yet sent to OpenGL, so the views upload it again with the
// new entry.
void CTextureManager::addTexture(TextureImage* image) {
    entries.push_back(image);
    uploaded = 0;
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
    // A name counts as loaded if an entry matches it in any case. Missing files keep their number
    // from the first list: if only the third name failed, its line starts with 3.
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
