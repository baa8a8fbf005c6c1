// Uncompressed TGA textures straight into OpenGL-ready alpha, RGB or RGBA bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class CTgaReader {
public:
    enum Result { Loaded = 1, CannotOpen = 2, NotUncompressed = 3, BadSize = 4, BadDepth = 5, ShortData = 6 };

    CTgaReader() = default;
    ~CTgaReader() { release(); }
    CTgaReader(const CTgaReader&) = delete;
    CTgaReader& operator=(const CTgaReader&) = delete;

    // One of Result; every code but Loaded leaves no pixels and the file closed.
    int load(const std::string& path);
    // A power of two from 2 to 8192; above 8192 the user is told to make the picture smaller.
    static bool checkSize(int size);
    void release();

    // Each reads count pixels of its depth (null on a short read) and sets the format.
    uint8_t* read32BitPixels(FILE* file, size_t count);
    uint8_t* read24BitPixels(FILE* file, size_t count);
    uint8_t* read8BitPixels(FILE* file, size_t count);

    int format = 0;  // 6406 alpha, 6407 RGB, 6408 RGBA
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    uint8_t* pixels = nullptr;
};
