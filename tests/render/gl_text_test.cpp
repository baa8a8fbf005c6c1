// The bitmap font and CGLText: glyphs come from the system's CJK font, draw in the raster colour
// at the raster position, and move it by the documented amounts.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "render/gl_text.h"
#include "support/gl_fixture.h"
#include "tests/render/gl_feedback.h"

namespace {

float raster_x() {
    GLfloat pos[4] = {};
    glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
    return pos[0];
}

int ink_of(const uint8_t* glyph) {
    int n = 0;
    for (int r = 0; r < 13; ++r) n += __builtin_popcount(glyph[r]);
    return n;
}

int count_pixels(OffscreenGL& gl, int x0, int y0, int x1, int y1, std::array<uint8_t, 3> rgb) {
    const std::vector<uint8_t> px = gl.pixels();
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(gl.height(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(gl.width(), x1); ++x) {
            const uint8_t* p = &px[(static_cast<size_t>(y) * gl.width() + x) * 4];
            n += p[0] == rgb[0] && p[1] == rgb[1] && p[2] == rgb[2];
        }
    return n;
}

class TextTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_FALSE(find_cjk_font_file().empty()) << "no CJK font (fonts-wqy-zenhei) installed";
        set_window_ortho(64, 64);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Mesa crashes destroying a context whose bitmap cache still holds glyphs: flush it.
    void TearDown() override { glFinish(); }
};

}  // namespace

TEST_F(TextTest, BitmapFontHasInkOnlyForPrintableGlyphs) {
    EXPECT_GT(ink_of(bitmap_font_glyph('X')), 10);
    EXPECT_GT(ink_of(bitmap_font_glyph('g')), 0);
    EXPECT_EQ(ink_of(bitmap_font_glyph(' ')), 0);
    EXPECT_EQ(ink_of(bitmap_font_glyph(31)), 0);
    EXPECT_EQ(ink_of(bitmap_font_glyph(127)), 0);
    // A descender reaches below the baseline row (row 2); a capital does not.
    EXPECT_NE(bitmap_font_glyph('g')[0] | bitmap_font_glyph('g')[1], 0);
    EXPECT_EQ(bitmap_font_glyph('X')[0] | bitmap_font_glyph('X')[1], 0);
}

TEST_F(TextTest, BitmapTextDrawsEachGlyphTenPixelsOnInTheRasterColour) {
    build_bitmap_font();
    glColor3d(1, 0, 0);
    glRasterPos2i(10, 20);
    glColor3d(0, 1, 0);  // the raster colour was latched before
    draw_bitmap_text("XY");
    EXPECT_FLOAT_EQ(raster_x(), 30.0f);
    // Glyph X fills x 10..17, rows 18..30 (origin 2 below the raster position).
    EXPECT_GT(count_pixels(gl_, 10, 18, 18, 31, {255, 0, 0}), 10);
    EXPECT_GT(count_pixels(gl_, 20, 18, 28, 31, {255, 0, 0}), 5);
    EXPECT_EQ(count_pixels(gl_, 0, 0, 64, 64, {0, 255, 0}), 0);
    EXPECT_EQ(count_pixels(gl_, 0, 0, 10, 64, {255, 0, 0}), 0);
    EXPECT_EQ(count_pixels(gl_, 0, 31, 64, 64, {255, 0, 0}), 0);
    // Codes without a glyph draw nothing and do not move.
    glRasterPos2i(0, 0);
    draw_bitmap_text("\x7f\x01");
    EXPECT_FLOAT_EQ(raster_x(), 0.0f);
}

TEST_F(TextTest, ChineseTextRendersAtTheFontsCellHeightInRowsOf32) {
    CGLText text;
    text.createFont("宋体", 14, 1000, 0, 0, 0);
    const TextBitmap& bits = text.render("坐标");
    EXPECT_EQ(bits.height, 14);
    EXPECT_GE(bits.width, 20);
    EXPECT_EQ(bits.rounded_width % 32, 0);
    EXPECT_GE(bits.rounded_width, bits.width);
    EXPECT_LT(bits.rounded_width - bits.width, 32);
    EXPECT_EQ(bits.bits.size(), static_cast<size_t>(bits.rounded_width / 8 * bits.height));
    int ink = 0, beyond = 0;
    for (int r = 0; r < bits.height; ++r)
        for (int x = 0; x < bits.rounded_width; ++x) (x < bits.width ? ink : beyond) += bits.pixel(x, r);
    EXPECT_GT(ink, 40);
    EXPECT_EQ(beyond, 0);  // the padding columns stay empty
}

TEST_F(TextTest, DrawText2dDrawsAtTheRasterPositionAndMovesByRoundedWidthPlusTwo) {
    CGLText text;
    text.createFont("宋体", 14, 1000, 0, 0, 0);
    glColor3d(1, 1, 0);
    text.drawText2d(5, 30, "中");
    const TextBitmap& bits = text.lastBits();
    EXPECT_FLOAT_EQ(raster_x(), 5.0f + bits.rounded_width + 2);
    // The bitmap's bottom edge is 2 below the raster position: rows 28 .. 28 + 14.
    EXPECT_GT(count_pixels(gl_, 5, 28, 5 + bits.width, 42, {255, 255, 0}), 20);
    EXPECT_EQ(count_pixels(gl_, 0, 0, 64, 28, {255, 255, 0}), 0);
    EXPECT_EQ(count_pixels(gl_, 0, 42, 64, 64, {255, 255, 0}), 0);
    EXPECT_EQ(count_pixels(gl_, 0, 0, 5, 64, {255, 255, 0}), 0);
}

TEST_F(TextTest, DrawText3dGoesThroughTheMatricesAndIsClippedWithTheRasterPosition) {
    CGLText text;
    text.createFont("宋体", 14, 1, 0, 0, 0);
    const Feedback fb = capture_feedback([&] {
        text.drawText3d(10, 12, 0, "A");
        text.drawText3d(10, 12, 5000, "B");  // outside the depth range: no raster position
    });
    const auto bitmaps = fb.of(FeedbackPrimitive::Bitmap);
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_FLOAT_EQ(bitmaps[0].vertices[0].x, 10.0f);
    EXPECT_FLOAT_EQ(bitmaps[0].vertices[0].y, 12.0f);
}

TEST_F(TextTest, FontChoicesChangeThePicture) {
    CGLText text;
    // Before any font is made the default one draws.
    const TextBitmap plain = text.render("Zelvik");
    EXPECT_EQ(plain.height, 16);
    EXPECT_GT(plain.width, 0);

    auto ink = [](const TextBitmap& b) {
        int n = 0;
        for (int r = 0; r < b.height; ++r)
            for (int x = 0; x < b.width; ++x) n += b.pixel(x, r);
        return n;
    };
    text.createFont("宋体", 38, 200, 0, 0, 0);
    const TextBitmap large = text.render("Zelvik");
    text.createFont("宋体", 38, 1000, 0, 0, 0);
    const TextBitmap bold = text.render("Zelvik");
    text.createFont("宋体", 38, 200, 0, 1, 0);
    const TextBitmap underlined = text.render("Zelvik");
    EXPECT_EQ(large.height, 38);
    EXPECT_GT(large.width, plain.width);
    EXPECT_GT(ink(bold), ink(large));
    EXPECT_GE(ink(underlined), ink(large) + large.width / 2);
    // A negative height is the character height: the cell is taller.
    text.createFont("宋体", -14, 400, 0, 0, 0);
    EXPECT_GT(text.render("Zelvik").height, 14);
}

TEST_F(TextTest, AskedFacesAreMatchedAndChineseFallsBackToTheCjkFace) {
    auto ink = [](const TextBitmap& b) {
        int n = 0;
        for (int r = 0; r < b.height; ++r)
            for (int x = 0; x < b.width; ++x) n += b.pixel(x, r);
        return n;
    };
    CGLText text;
    auto draw = [&](const char* face, const char* s) {
        text.createFont(face, 24, 400, 0, 0, 0);
        return text.render(s);
    };
    // Each Latin face draws its own glyphs; a Chinese face name is a Chinese font.
    const char* faces[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "宋体"};
    std::vector<TextBitmap> latin;
    for (const char* face : faces) latin.push_back(draw(face, "Hamburg 10"));
    for (size_t i = 0; i < latin.size(); ++i)
        for (size_t j = i + 1; j < latin.size(); ++j)
            EXPECT_NE(latin[i].bits, latin[j].bits) << faces[i] << " / " << faces[j];
    EXPECT_EQ(latin[3].bits, draw("WenQuanYi Zen Hei", "Hamburg 10").bits);
    // A family with a bold face of its own draws bold with it.
    text.createFont("DejaVu Sans", 24, 700, 0, 0, 0);
    EXPECT_GT(ink(text.render("Hamburg 10")), ink(latin[0]));

    // Chinese in a Latin face takes the CJK font's glyphs (the same ink and advance), not the
    // Latin face's empty boxes.
    const TextBitmap cjk = draw("WenQuanYi Zen Hei", "中文标签");
    ASSERT_GT(ink(cjk), 0);
    for (const char* face : {"DejaVu Serif", "No Such Face"}) {
        const TextBitmap mixed = draw(face, "中文标签");
        EXPECT_EQ(mixed.width, cjk.width) << face;
        EXPECT_EQ(ink(mixed), ink(cjk)) << face;
    }
}

TEST_F(TextTest, EmptyAndMalformedTextsAreDrawnSafely) {
    CGLText text;
    text.createFont("宋体", 14, 1000, 0, 0, 0);
    text.drawText2d(3, 3, "");
    EXPECT_EQ(text.lastBits().width, 0);
    EXPECT_FLOAT_EQ(raster_x(), 5.0f);  // moves by 0 + 2
    // Cut and stray UTF-8 bytes are drawn as single characters, never read past the end.
    const char broken[] = {'\xe4', '\xb8', '\0'};
    EXPECT_GT(text.render(broken).width, 0);
    EXPECT_GT(text.render("\xff\xfe").width, 0);
    text.drawText2d(3, 3, nullptr);
    EXPECT_EQ(text.lastBits().width, 0);
}
