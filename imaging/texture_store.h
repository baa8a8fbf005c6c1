// Every texture of the scene is loaded once per file name and shared by all who name it.
// The manager owns its entries; callers keep raw pointers that die with deleteAllTextures.
// Readers fill entries here; the views upload them to OpenGL (render/texture_manager.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/texture_image.h"

class CTextureManager {
public:
    CTextureManager();
    virtual ~CTextureManager();
    CTextureManager(const CTextureManager&) = delete;
    CTextureManager& operator=(const CTextureManager&) = delete;

    // The entry of that name (exact bytes), else loads it (with the stored key while the switch is on).
    TextureImage* getTexture(std::string fileName);
    // The entry of that name whatever key it was loaded with, else loads it with this key.
    TextureImage* getColourKeyedTexture(std::string fileName, int red, int green, int blue);
    TextureImage* loadTexture(const std::string& fileName);
    TextureImage* loadColourKeyedTexture(const std::string& fileName, int red, int green, int blue);
    // S3TC DDS reader: keeps the compressed mip chain as stored. Null when unsupported or bad.
    TextureImage* loadDDSTextureFile(const std::string& path);

    bool hasTexture(const std::string& fileName) const;
    bool isRequiredTexture(const std::string& fileName) const;
    void setColourKey(int on, int red, int green, int blue);
    void addTexture(TextureImage* image);

    // Sends every entry to OpenGL (the view's context current). Called while `uploaded` is 0.
    // This and deleteAllTextures are defined with the GL code, in render/.
    void uploadTextures();
    // Frees every GL name and entry; pointers held elsewhere are dangling afterwards.
    void deleteAllTextures();
    // Plain-text list of the textures the scene asked for and of those that could not be loaded.
    void writeTextureReport(const std::string& path);

    int uploaded = 0;
    int colourKeyOn = 0;
    int keyRed = 255, keyGreen = 255, keyBlue = 255;
    std::vector<TextureImage*> entries;
    unsigned* glNames = nullptr;  // kMaxTextureNames names once the first upload made them
    // Every name requested through the getters since the last deleteAllTextures (the report's list).
    std::vector<std::string> requiredNames;

private:
    TextureImage* findTexture(const std::string& fileName) const;
    void recordRequired(const std::string& fileName);
};

// The program's shared manager, made by the first 3D view (or the player view).
extern CTextureManager* g_texture_manager;
// Texture edge limit (TEXTURE_SIZE option), initially 1024.
extern int g_texture_size;
// Whether the views' contexts take compressed pictures: DDS files load only then.
extern int g_texture_compression_supported;

// Bytes of a DXT mip chain of mipCount levels (levels below 1 x 1 pixel count as 1 x 1); the sum
// stops growing once it passes limit.
uint64_t dds_chain_size(uint32_t format, uint64_t width, uint64_t height, int mipCount,
                        uint64_t limit = UINT64_MAX);

// Nearest power of two to size (ties to the smaller), capped by g_texture_size; 16 for size <= 0.
int round_texture_size(int size);
