// One loaded texture picture and the pixel formats it can hold. The texture manager owns these
// records; scene objects, cloth panels and the photo tracer hold raw pointers to them.
#pragma once

#include <cstdint>

// OpenGL formats an entry's pixels can be in.
inline constexpr uint32_t kTextureFormatRgb = 6407;   // GL_RGB
inline constexpr uint32_t kTextureFormatRgba = 6408;  // GL_RGBA
inline constexpr uint32_t kTextureFormatDxt1 = 33777; // GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
inline constexpr uint32_t kTextureFormatDxt3 = 33778;
inline constexpr uint32_t kTextureFormatDxt5 = 33779;

inline constexpr int kTextureFileNameSize = 500;
// Entry i always uses GL name i; entries past this many are never uploaded.
inline constexpr int kMaxTextureNames = 2000;

// One loaded texture file. Starts all zero; the loader fills it.
struct TextureImage {
    uint32_t glName = 0;
    int tilesAcross = 0;
    int tilesDown = 0;
    int width = 0;  // level 0
    int height = 0;
    uint32_t format = 0;
    char fileName[kTextureFileNameSize] = {};  // the name exactly as requested (UTF-8); the lookup key
    TextureImage* nextFrame = nullptr;         // next frame of an animated texture; not owned
    int components = 0;                        // 3 for DXT1, 4 for DXT3/DXT5, 0 uncompressed
    int mipCount = 0;                          // levels held in pixels (compressed only)
    uint8_t* pixels = nullptr;                 // owned (new[]): RGB/RGBA bottom row first, or the mip chain

    TextureImage() = default;
    ~TextureImage() { delete[] pixels; }
    TextureImage(const TextureImage&) = delete;
    TextureImage& operator=(const TextureImage&) = delete;

    bool isCompressed() const {
        return format == kTextureFormatDxt1 || format == kTextureFormatDxt3 || format == kTextureFormatDxt5;
    }
};
