// Text in the OpenGL windows, plain GL 1.1: the 8 x 13 bitmap font of display lists for axis
// letters and short Latin texts, and CGLText, which draws any text (Chinese labels, subtitles, the
// frame rate) as one glBitmap at the current raster position in the current colour.
//
// Both rasterise their glyphs with FreeType. The bitmap font and the default font come from the
// CJK font of the system (WenQuanYi Zen Hei, else the font fontconfig gives for Chinese, else
// WenQuanYi's Debian path);
// CGLText draws a named face with the font fontconfig matches to it, and the characters that
// font lacks (Chinese in a Latin face) with the CJK font. Without a font file the bitmap font's
// lists draw nothing but still advance, and CGLText draws nothing. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The font file the text is drawn with ("" when none is found).
std::string find_cjk_font_file();

// First of the 128 display lists of the bitmap font; the glyph of code c is list base + c.
extern unsigned g_bitmap_font_base;

// Generates the 128 lists in the current context and compiles a glBitmap(8, 13, 0, 2, 10, 0)
// glyph into each of the lists 32..126 (GL_UNPACK_ALIGNMENT is left at 1).
void build_bitmap_font();
// Calls the glyph lists of the 8-bit characters at the current raster position.
void draw_bitmap_text(const char* text);
// The 13 rows (bottom row first, bit 0x80 the leftmost pixel) of the glyph of code c (32..126);
// all zero outside that range or without a font.
const uint8_t* bitmap_font_glyph(int c);

// The one-bit picture of a text as CGLText hands it to glBitmap: rows bottom-up, each of
// rounded_width / 8 bytes with bit 0x80 the leftmost pixel; text pixels are 1.
struct TextBitmap {
    int width = 0;          // measured text width in pixels
    int height = 0;         // the font's cell height
    int rounded_width = 0;  // width rounded up to a multiple of 32
    std::vector<uint8_t> bits;
    bool pixel(int x, int row_from_bottom) const;
};

class CGLText {
public:
    CGLText();
    virtual ~CGLText();
    CGLText(const CGLText&) = delete;
    CGLText& operator=(const CGLText&) = delete;

    // A font of the given cell height in pixels (a negative height is the character height
    // without internal leading), weight (600 and above bold), italic, underline and strike-out.
    // The face is matched by fontconfig; a Chinese face name asks for a font with Chinese glyphs.
    void createFont(const char* face, int height, int weight, uint8_t italic, uint8_t underline,
                    uint8_t strike_out);
    // The text at the 2D raster position (window coordinates) or at the 3D one; its bottom edge
    // 2 pixels below the raster position, which then moves right by the rounded width + 2.
    void drawText2d(int x, int y, const char* text);
    void drawText3d(float x, float y, float z, const char* text);

    // False when no font could be opened: the draws do nothing.
    bool ok() const;
    // Renders the text with the current font into the bits of the last draw, without GL.
    const TextBitmap& render(std::string_view text);
    const TextBitmap& lastBits() const { return bits_; }

private:
    struct Impl;
    void draw(const char* text);

    TextBitmap bits_;
    std::unique_ptr<Impl> impl_;
};

// The text renderer of the 3D views, made by the first view.
extern CGLText* g_gl_text;
