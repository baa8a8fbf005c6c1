// A picture file in memory, kept in two layouts: `pixels` for OpenGL and the encoders, and the
// display copy (the body of a 24-bit bottom-up bitmap) for painting and for every writer.
#pragma once

#include <cstdint>
#include <string>

struct TextureImage;
enum class PictureFileFormat;

class CImageFile {
public:
    CImageFile();
    virtual ~CImageFile();
    CImageFile(const CImageFile&) = delete;
    CImageFile& operator=(const CImageFile&) = delete;

    void freeImage();
    // Finds the file (falling back on g_current_folder) and reads it by its extension. Every
    // reader refuses, with a message, a size its header claims beyond g_picture_edge_limit or
    // beyond what the file's bytes can hold; a damaged file that still decodes loads what it
    // holds and tells the information window what is missing.
    bool loadFile(const std::string& fileName);
    bool loadColourKeyed(const std::string& fileName, int red, int green, int blue);
    // RGB becomes RGBA, rows bottom row first, alpha 0 where the key matches.
    void addColourKeyAlpha(int red, int green, int blue);
    // A texture entry from the picture (the caller writes its file name); null without pixels.
    TextureImage* makeTexture(int tilesAcross, int tilesDown);
    // Writes by extension (.jpg, .gif, .tga); an existing file is replaced only by a complete picture.
    bool saveFile(const std::string& fileName);

    bool loadJpeg(const std::string& fileName);
    // GIF, PNG and TGA go through stb_image, which decodes by content whatever the name says.
    bool loadGif(const std::string& fileName);
    bool loadBmp(const std::string& fileName);
    bool loadTga(const std::string& fileName);
    bool loadPng(const std::string& fileName);
    bool loadImg(const std::string& fileName);  // the ray tracer's raw ".tmp" picture

    bool saveJpeg(const std::string& fileName);
    bool saveGif(const std::string& fileName);
    bool saveTga(const std::string& fileName);
    bool saveBmp(const std::string& fileName);     // 24-bit, for the image window's ".bmp"
    bool saveBmp128(const std::string& fileName);  // 8-bit, 128 colours

    // From `pixels` holding blue, green, red bottom row first: the display copy, and `pixels`
    // in the standard layout (red, green, blue, top row first).
    void buildDisplayBitmap();

    void resize(int newWidth, int newHeight);
    // A scaled copy (new[]); frees `buffer` (clearing `pixels` when it was that buffer).
    uint8_t* scaleImage(uint8_t* buffer, int width, int height, int newWidth, int newHeight);
    uint8_t* tileImage(const uint8_t* buffer, int width, int height, int across, int down);

    // RGB: 3 bytes a pixel, top row first. RGBA (from PNG/TGA alpha or the colour key): 4 bytes a
    // pixel, bottom row first, the order the texture takes.
    uint8_t* pixels = nullptr;
    uint8_t* displayCopy = nullptr;  // blue, green, red; bottom row first; rows padded to 4 bytes
    int width = 0;
    int height = 0;
    int rowSize = 0;
    int format = 6407;

private:
    // Makes the display copy from RGB top-first `pixels`; false (after `message`) when out of memory.
    bool displayFromRgb(const char* message);
    bool allocatePixels(size_t bytes);
    // RGB top row first, rebuilt from the display copy (what every writer encodes).
    bool rgbFromDisplay(uint8_t*& out) const;
    bool loadWithDecoder(const std::string& fileName, PictureFileFormat kind);
};

// The loader through which the texture manager reads every uncompressed file.
extern CImageFile* g_texture_image_loader;
// The codec library's text of the last failure (shown by the GIF reader).
extern const std::string* g_image_error_text;
