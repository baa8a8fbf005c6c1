// Packed device-independent bitmaps over plain memory: one block holding the info header (40-byte
// BITMAPINFOHEADER, or the older 12-byte core header), the colour table and the rows (bottom-up
// unless the height is negative, each row padded to 4 bytes). Pictures that leave the OpenGL views
// travel in this form and end as .bmp files. There are no device contexts: the "device bitmap"
// of the conversions is a plain 0xRRGGBB pixel array (`PixelBitmap`), which the windows paint
// through their own bitmaps.
//
// A block is never trusted: every function checks the header, the colour table and the rows
// against the block's size and gives 0, an empty result or false for a block too short for what
// its header claims, so a damaged .bmp file cannot make a reader overrun.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dib_block.h"

// One entry of a logical palette.
struct PaletteEntry {
    uint8_t red, green, blue, flags;
    bool operator==(const PaletteEntry&) const = default;
};
using Palette = std::vector<PaletteEntry>;
inline constexpr uint8_t kPaletteReserved = 1;  // an entry that may be animated

// The stand-in for a device bitmap: top row first, each pixel 0xRRGGBB. A monochrome bitmap
// holds only 0 (black) and 0xFFFFFF (white).
struct PixelBitmap {
    int32_t width = 0;
    int32_t height = 0;
    bool monochrome = false;
    std::vector<uint32_t> pixels;

    PixelBitmap() = default;
    PixelBitmap(int32_t w, int32_t h, uint32_t fill = 0, bool mono = false)
        : width(w), height(h), monochrome(mono), pixels(static_cast<size_t>(w) * h, fill) {}
    uint32_t& at(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * width + x]; }
    uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct DibRect {
    int32_t left, top, right, bottom;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
};

// Raster operations of blit_dib.
inline constexpr uint32_t kSrcCopy = 0x00CC0020;
inline constexpr uint32_t kSrcPaint = 0x00EE0086;  // OR
inline constexpr uint32_t kSrcAnd = 0x008800C6;
inline constexpr uint32_t kSrcInvert = 0x00660046;  // XOR

// --- queries (either header form where marked) ---

// The header, or nullopt when the block is too short for it. A 12-byte core header is widened
// (its 16-bit sizes, size field 12).
std::optional<BitmapInfoHeader> dib_header(const DibBlock& dib);
int32_t dib_width(const DibBlock& dib);         // either form
int32_t dib_height(const DibBlock& dib);        // either form
uint32_t dib_colour_count(const DibBlock& dib);  // either form
uint32_t dib_palette_size(const DibBlock& dib);  // either form: count x 4, or x 3 after a core header
uint32_t dib_bits(const DibBlock& dib);          // either form: offset of the rows
uint32_t dib_colours_used(const DibBlock& dib);
uint32_t dib_mask_bytes(const DibBlock& dib);
uint32_t dib_bits_ptr(const DibBlock& dib);  // offset of the rows after the masks or colour table
uint32_t dib_image_size(const BitmapInfoHeader& header);
// Header size + masks or colour table + image size; a header image size of 0 is first set to
// dib_image_size in the block. 0 for a block without a header.
uint32_t dib_total_size(DibBlock& dib);

// --- memory and palettes ---

// 256 entries of a 3-3-2 colour cube: entry i is red ramp8[i & 7], green ramp8[(i >> 3) & 7],
// blue ramp4[(i >> 6) & 3] (ramp8 0, 36, 72, 109, 145, 182, 218, 255; ramp4 0, 85, 170, 255).
Palette make_colour_cube_palette();

DibBlock copy_global_block(const DibBlock& dib);
// The palette of the colour table (4- or 3-byte entries by header form), flags 0; false for a
// table of no entries or one the block does not hold.
bool create_dib_palette(const DibBlock& dib, Palette& palette);
// The same from a 40-byte header, dib_colours_used entries, every entry with `flags`; empty when
// there is none.
Palette create_palette_from_dib(const DibBlock& dib, uint8_t flags);
Palette dib_palette_entries(const DibBlock& dib, uint8_t flags);
// Mode 1: the 8-bit DIB's colour table becomes 16-bit indices 0, 1, ...; any other mode writes
// the palette's colours back as entries. False for other bit depths.
bool set_dib_colour_mode(DibBlock& dib, const Palette& palette, int mode);
// The palette fades: 64 steps of 4 on every component over the DIB's colours_used entries, each
// step handed to `animate` (the painting side shows it). fade_in_dib first puts the DIB's colour
// table into index mode and back afterwards.
using PaletteAnimator = std::function<void(const Palette&)>;
bool fade_out_palette(const DibBlock& dib, Palette& palette, const PaletteAnimator& animate);
bool fade_in_dib(DibBlock& dib, Palette& palette, const PaletteAnimator& animate);

// --- conversions ---

// The picture of a DIB of 1, 4, 8, 16, 24 or 32 bits (plain or bit fields, bottom-up or top-down;
// 8 and 4 bits also run-length coded, bottom-up), colours through its own table; nullopt for a
// block that does not hold its rows.
std::optional<PixelBitmap> dib_to_ddb(const DibBlock& dib);
// Black and white: each pixel goes to whichever is nearer by its summed components.
std::optional<PixelBitmap> dib_to_mono_bitmap(const DibBlock& dib);
// A packed DIB of the bitmap in the header's form (width, height, bit count 1, 4, 8, 16, 24 or
// 32 taken from it). Up to 8 bits the colour table holds the palette (or the default 1-bit /
// 16-colour / 3-3-2 ramps) and each pixel takes its nearest entry. Empty for a header of another
// depth or size, or a bitmap not of the header's size.
DibBlock dib_from_bitmap(const Palette* palette, const PixelBitmap& bitmap, const BitmapInfoHeader& header);
// Draws the DIB through dib_to_ddb at x, y, width and height 0 meaning the DIB's own, from the
// source point, with the raster operation; clipped to the target.
void blit_dib(PixelBitmap& target, int32_t x, int32_t y, int32_t width, int32_t height, const DibBlock* dib,
              int32_t source_x, int32_t source_y, uint32_t rop);
// Paints the source rectangle (DIB rows counted from the top) onto the destination rectangle:
// one to one when both have the same size, else stretched by dropping or repeating pixels.
// A null or unreadable DIB draws nothing.
void paint_dib(PixelBitmap& target, const DibRect& destination, const DibBlock* dib, const DibRect& source);
// 1 (white) where the bitmap has that colour, 0 elsewhere.
PixelBitmap make_colour_mask(const PixelBitmap& bitmap, uint32_t colour);
// The bitmap drawn at x, y with that colour left out.
bool transparent_blit(PixelBitmap& target, int32_t x, int32_t y, const PixelBitmap& bitmap, uint32_t colour);

// --- .bmp files ---

// The 14-byte file header and the block (40-byte header only). The image size is recomputed for
// uncompressed rows. False (nothing written) for another header or a block shorter than it says.
bool save_dib_file(DibBlock& dib, std::FILE* file);
// The file's DIB (file header removed); empty when shorter than 14 bytes, not "BM" or cut short.
// Nothing else is examined: the consumers check the block.
DibBlock read_dib_file(std::FILE* file);
// With a file chooser when `ask` (the last chosen names remembered); title and path in/out.
// Failures are message boxes captioned "Error"; the result is empty then.
DibBlock open_bmp_file(std::string* title, std::string* path, bool ask);
bool write_bmp_file(std::string* title, std::string* path, bool ask, DibBlock& dib);
// The file chooser for .bmp files; the chosen path and title (the file name) on OK.
bool choose_bmp_file(bool open, std::string& path, std::string& title);
bool choose_bmp_file_remembered(std::string& title, std::string& path);

// --- the holder ---

// One packed DIB held for writing as a .bmp file.
class CBmpFile {
public:
    // An empty DIB leaves the holder empty.
    explicit CBmpFile(const DibBlock& dib);
    explicit CBmpFile(const std::string& path);
    virtual ~CBmpFile() = default;

    // A file not beginning "BM" shows "没有位图文件" and leaves the holder empty; a file that
    // cannot be read leaves it empty.
    void readFile(const std::string& path);
    // An existing file is replaced; an empty holder writes nothing; errors are dropped.
    void writeFile(const std::string& path);

    bool empty() const { return block_.empty(); }
    int32_t width() const;
    int32_t height() const;
    uint32_t imageSize() const;
    uint32_t colourCount() const;
    const DibBlock& block() const { return block_; }
    const uint8_t* colourTable() const;
    const uint8_t* bits() const;

private:
    void take(DibBlock block);
    DibBlock block_;
};
