// CImageFile: each reader's pixels in both layouts, its refusals, the file lookup, the colour
// key, texture making and the writers.
#include "imaging/image_file.h"

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstring>
#include <filesystem>

#include "render/picture_fixtures.h"
#include "platform/image_codecs.h"
#include "platform/paths.h"
#include "render/render_globals.h"
#include "render/texture_manager.h"
#include "support/scripted_ui.h"

namespace fs = std::filesystem;

namespace {

struct Rgb {
    int r, g, b;
};

Rgb rgb_at(const CImageFile& img, int x, int y) {  // y from the top
    const uint8_t* p = img.pixels + (static_cast<size_t>(y) * img.width + x) * 3;
    return {p[0], p[1], p[2]};
}

Rgb display_at(const CImageFile& img, int x, int y) {  // y from the top
    const uint8_t* p = img.displayCopy + static_cast<size_t>(img.height - 1 - y) * img.rowSize + 3 * x;
    return {p[2], p[1], p[0]};
}

void expect_rgb(Rgb got, Rgb want, int tolerance = 0) {
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
}

class ImageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fresh_test_folder("pictures");
        g_drawing_enabled = true;
    }
    std::string file(const std::string& name) const { return (dir / name).string(); }
    std::vector<std::string> messages() const { return scripted.ui.texts("message"); }

    ScopedScriptedUi scripted;
    fs::path dir;
    CImageFile img;
};

}  // namespace

TEST_F(ImageFileTest, Bmp24BitRowsArePaddedAndComeOutTopRowFirst) {
    // Width 5: rows of 15 bytes and 1 padding byte. Bottom row blue-ish, top row red-ish.
    Bytes bottom, top;
    for (int x = 0; x < 5; ++x) {
        bottom.insert(bottom.end(), {200, static_cast<uint8_t>(x), 0});
        top.insert(top.end(), {0, static_cast<uint8_t>(x), 200});
    }
    write_file(dir / "a.bmp", make_bmp(5, 2, 24, {bottom, top}));
    ASSERT_TRUE(img.loadFile(file("a.bmp")));
    EXPECT_EQ(img.width, 5);
    EXPECT_EQ(img.rowSize, 16);
    EXPECT_EQ(img.format, 6407);
    expect_rgb(rgb_at(img, 3, 0), {200, 3, 0});
    expect_rgb(rgb_at(img, 4, 1), {0, 4, 200});
    expect_rgb(display_at(img, 3, 0), {200, 3, 0});
    expect_rgb(display_at(img, 4, 1), {0, 4, 200});
    EXPECT_TRUE(messages().empty());
}

TEST_F(ImageFileTest, PalettedBmpsTakeTheirColoursFromThePalette) {
    Bytes palette16;
    for (int i = 0; i < 16; ++i) palette16.insert(palette16.end(), {static_cast<uint8_t>(i), 0, static_cast<uint8_t>(16 * i), 0});
    struct Case {
        const char* name;
        Bytes file;
        Rgb first, second;  // the top row's first two pixels
    } cases[] = {
        // 4 bits, colours used 0: all 16 entries are read; high nibble first.
        {"4bit", make_bmp(2, 1, 4, {{0x3C}}, palette16), {48, 0, 3}, {192, 0, 12}},
        // 1 bit, two entries, most significant bit first.
        {"1bit", make_bmp(2, 1, 1, {{0x40}}, {1, 2, 3, 0, 9, 8, 7, 0}), {3, 2, 1}, {7, 8, 9}},
        // 8 bits with two colours used: index 5 lies past the palette and reads black.
        {"8bit", make_bmp(2, 1, 8, {{1, 5}}, {0, 0, 0, 0, 30, 20, 10, 0}, 2), {10, 20, 30}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(dir / "p.bmp", c.file);
        ASSERT_TRUE(img.loadFile(file("p.bmp")));
        expect_rgb(rgb_at(img, 0, 0), c.first);
        expect_rgb(rgb_at(img, 1, 0), c.second);
    }
}

TEST_F(ImageFileTest, BadBmpsAreRefusedWithTheirMessage) {
    Bytes compressed = make_solid_bmp(2, 2, 1, 2, 3);
    compressed[30] = 1;
    Bytes noPalette = make_bmp(2, 1, 8, {{0, 1}}, {}, 0);  // offset 54 but 256 colours expected
    Bytes truncated = make_solid_bmp(4, 4, 1, 2, 3);
    truncated.resize(truncated.size() - 10);
    Bytes lyingSize = make_solid_bmp(2, 2, 1, 2, 3);
    lyingSize[19] = 0x7F;  // width far beyond the data
    Bytes topDown = make_solid_bmp(2, 2, 1, 2, 3);
    for (int i = 22; i < 26; ++i) topDown[i] = 0xFF;  // height -1
    Bytes depth16 = make_solid_bmp(2, 2, 1, 2, 3);
    depth16[28] = 16;
    const struct {
        const char* name;
        Bytes file;
        const char* message;
    } cases[] = {
        {"not BM", {'X', 'M', 0, 0}, "不是一个合法的BMP文件"},
        {"header cut", {'B', 'M', 0, 0, 0}, "不是一个合法的BMP文件"},
        {"compressed", compressed, "这是一个压缩文件\n放弃"},
        {"palette missing", noPalette, "调色板没准备好"},
        {"rows cut", truncated, "不是一个合法的BMP文件"},
        {"size beyond data", lyingSize, "不是一个合法的BMP文件"},
        {"top-down", topDown, "不是一个合法的BMP文件"},
        {"16 bits", depth16, "不是一个合法的BMP文件"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scripted.ui.reset();
        write_file(dir / "bad.bmp", c.file);
        EXPECT_FALSE(img.loadFile(file("bad.bmp")));
        EXPECT_EQ(img.pixels, nullptr);
        EXPECT_EQ(img.displayCopy, nullptr);
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    }
}

TEST_F(ImageFileTest, RawTmpRunsFillRowsAndNeverOverrun) {
    // 3 x 3: row 0 one run of red; row 1 a run of 5 that passes the row's end (cut at 3), row 2
    // starts after it with green, then the file ends inside row 2.
    Bytes tmp{0, 3, 0, 3, 0, 0, 0, 0, 0, 0};
    tmp.insert(tmp.end(), {3, 0, 0, 255});
    tmp.insert(tmp.end(), {5, 255, 0, 0});
    tmp.insert(tmp.end(), {1, 0, 255, 0});
    write_file(dir / "photo.tmp", tmp);
    ASSERT_TRUE(img.loadFile(file("photo.tmp")));
    for (int x = 0; x < 3; ++x) expect_rgb(rgb_at(img, x, 0), {255, 0, 0});
    expect_rgb(rgb_at(img, 2, 1), {0, 0, 255});
    expect_rgb(rgb_at(img, 0, 2), {0, 255, 0});
    expect_rgb(rgb_at(img, 2, 2), {0, 0, 0});  // never written: black, not stale memory
    expect_rgb(display_at(img, 1, 0), {255, 0, 0});

    write_file(dir / "short.tmp", {0, 3, 0});
    EXPECT_FALSE(img.loadFile(file("short.tmp")));
    EXPECT_EQ(messages().back(), "不能打开文件" + file("short.tmp") + ".\n");
}

TEST_F(ImageFileTest, JpegGifPngAndTgaDecodeToTheirColours) {
    std::vector<uint8_t> rgb(16 * 8 * 3);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = &rgb[(y * 16 + x) * 3];
            p[0] = y < 4 ? 220 : 20;
            p[1] = 40;
            p[2] = y < 4 ? 30 : 200;
        }
    ASSERT_TRUE(jpeg_write(file("a.jpg"), rgb.data(), 16, 8, 100));
    ASSERT_TRUE(gif_write(file("a.gif"), rgb.data(), 16, 8));
    ASSERT_TRUE(stbi_write_png(file("a.png").c_str(), 16, 8, 3, rgb.data(), 16 * 3));
    ASSERT_TRUE(stbi_write_tga(file("a.tga").c_str(), 16, 8, 3, rgb.data()));
    for (const char* name : {"a.jpg", "a.gif", "a.png", "a.tga"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(img.loadFile(file(name)));
        EXPECT_EQ(img.format, 6407);
        ASSERT_NE(img.displayCopy, nullptr);
        const int tol = name[2] == 'j' ? 8 : 0;
        expect_rgb(rgb_at(img, 5, 1), {220, 40, 30}, tol);
        expect_rgb(rgb_at(img, 5, 6), {20, 40, 200}, tol);
        expect_rgb(display_at(img, 5, 6), {20, 40, 200}, tol);
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(ImageFileTest, PngWithAlphaIsRgbaBottomRowFirst) {
    const uint8_t rgba[2 * 2 * 4] = {255, 0, 0, 10, 255, 0, 0, 20, 0, 0, 255, 30, 0, 0, 255, 40};
    ASSERT_TRUE(stbi_write_png(file("a.png").c_str(), 2, 2, 4, rgba, 8));
    ASSERT_TRUE(img.loadFile(file("a.png")));
    EXPECT_EQ(img.format, 6408);
    EXPECT_EQ(img.displayCopy, nullptr);
    EXPECT_EQ(img.pixels[2], 255);  // bottom row (blue) first
    EXPECT_EQ(img.pixels[3], 30);
    EXPECT_EQ(img.pixels[8], 255);  // then the top row (red)
    EXPECT_EQ(img.pixels[15], 20);
}

TEST_F(ImageFileTest, BrokenCodecFilesFailWithTheirMessages) {
    write_file(dir / "bad.jpg", {0xFF, 0xD8, 0xFF, 0x00, 1, 2});
    write_file(dir / "bad.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
    write_file(dir / "bad.tga", {0, 0, 2});
    EXPECT_FALSE(img.loadFile(file("bad.jpg")));
    EXPECT_EQ(messages(), std::vector<std::string>{"错误的JPG图形文件!"});
    scripted.ui.reset();
    EXPECT_FALSE(img.loadFile(file("bad.png")));
    EXPECT_FALSE(img.loadFile(file("bad.tga")));
    // Each refusal says which file and what the decoder found.
    const std::vector<std::string> said = messages();
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0].rfind("图形文件 " + file("bad.png") + " 不能打开: ", 0), 0u) << said[0];
    EXPECT_EQ(said[1].rfind("图形文件 " + file("bad.tga") + " 不能打开: ", 0), 0u) << said[1];
    EXPECT_EQ(img.pixels, nullptr);
}

TEST_F(ImageFileTest, MissingFilesAreLookedForUnderTheCurrentFolder) {
    fs::create_directories(dir / "贴图" / "木");
    write_file(dir / "贴图" / "木" / "oak.bmp", make_solid_bmp(2, 2, 9, 9, 9));
    write_file(dir / "pine.bmp", make_solid_bmp(2, 2, 7, 7, 7));
    g_current_folder = dir.string();
    EXPECT_TRUE(img.loadFile("D:\\elsewhere\\贴图\\木\\oak.bmp"));
    expect_rgb(rgb_at(img, 0, 0), {9, 9, 9});
    EXPECT_TRUE(img.loadFile("D:\\elsewhere\\pine.bmp"));
    expect_rgb(rgb_at(img, 0, 0), {7, 7, 7});
    EXPECT_TRUE(messages().empty());

    EXPECT_FALSE(img.loadFile("D:\\gone\\thumb_sm.JPG"));
    EXPECT_FALSE(img.loadFile("D:\\gone\\with_underscore.bmp"));
    EXPECT_TRUE(messages().empty());
    // The last path tried is the bare name in the current folder (here the relative one).
    g_current_folder.clear();
    EXPECT_FALSE(img.loadFile("D:\\gone\\missing.bmp"));
    EXPECT_EQ(messages(), std::vector<std::string>{" missing.bmp文件不存在"});
    EXPECT_TRUE(g_drawing_enabled);  // one missing picture does not stop all drawing
    g_current_folder.clear();
}

TEST_F(ImageFileTest, ExtensionsMatchInOneCaseOnly) {
    std::vector<uint8_t> rgb(4 * 4 * 3, 100);
    ASSERT_TRUE(jpeg_write(file("UP.JPG"), rgb.data(), 4, 4, 90));
    ASSERT_TRUE(jpeg_write(file("mixed.Jpg"), rgb.data(), 4, 4, 90));
    EXPECT_TRUE(img.loadFile(file("UP.JPG")));
    EXPECT_FALSE(img.loadFile(file("mixed.Jpg")));
    EXPECT_EQ(messages(), std::vector<std::string>{"不支持的图像格式! " + file("mixed.Jpg")});
}

TEST_F(ImageFileTest, ColourKeyMakesMatchingPixelsTransparent) {
    const struct {
        Rgb key, pixel;
        int alpha;
    } cases[] = {
        {{0, 255, 0}, {10, 200, 50}, 0},
        {{0, 255, 0}, {10, 200, 190}, 255},  // green exceeds blue by only 10
        {{255, 0, 0}, {200, 10, 10}, 0},
        {{255, 0, 0}, {200, 190, 10}, 255},
        {{0, 0, 255}, {0, 0, 16}, 0},
        {{0, 0, 255}, {0, 0, 15}, 255},
        {{255, 255, 255}, {255, 255, 255}, 0},  // any other key: exact match only
        {{255, 255, 255}, {255, 255, 254}, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixel.r << "," << c.pixel.g << "," << c.pixel.b);
        write_file(dir / "k.bmp", make_solid_bmp(1, 1, c.pixel.r, c.pixel.g, c.pixel.b));
        ASSERT_TRUE(img.loadColourKeyed(file("k.bmp"), c.key.r, c.key.g, c.key.b));
        EXPECT_EQ(img.format, 6408);
        EXPECT_EQ(img.pixels[0], c.pixel.r);
        EXPECT_EQ(img.pixels[3], c.alpha);
    }
    // Rows come out bottom row first.
    write_file(dir / "two.bmp", make_bmp(1, 2, 24, {{0, 0, 1}, {0, 0, 2}}));
    ASSERT_TRUE(img.loadColourKeyed(file("two.bmp"), 9, 9, 9));
    EXPECT_EQ(img.pixels[0], 1);
    EXPECT_EQ(img.pixels[4], 2);
}

TEST_F(ImageFileTest, MakeTextureRoundsOrTilesToPowersOfTwo) {
    g_texture_size = 1024;
    write_file(dir / "big.bmp", make_solid_bmp(300, 200, 50, 60, 70));
    ASSERT_TRUE(img.loadFile(file("big.bmp")));
    TextureImage* t = img.makeTexture(1, 1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 256);
    EXPECT_EQ(t->height, 256);
    EXPECT_EQ(t->format, kTextureFormatRgb);
    EXPECT_EQ(t->tilesAcross, 1);
    EXPECT_NEAR(t->pixels[3 * 1000], 50, 1);
    EXPECT_NE(img.pixels, nullptr);  // the picture keeps its pixels
    delete t;

    // Left half red, right half blue, tiled 2 x 2: four copies scaled into 512 x 512.
    Bytes row;
    for (int x = 0; x < 64; ++x) row.insert(row.end(), {static_cast<uint8_t>(x < 32 ? 0 : 255), 0, static_cast<uint8_t>(x < 32 ? 255 : 0)});
    write_file(dir / "halves.bmp", make_bmp(64, 64, 24, std::vector<Bytes>(64, row)));
    ASSERT_TRUE(img.loadFile(file("halves.bmp")));
    t = img.makeTexture(2, 2);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 512);
    EXPECT_EQ(t->height, 512);
    EXPECT_EQ(t->tilesAcross, 2);
    for (int y : {60, 400})
        for (int x : {64, 192, 320, 448}) {
            const uint8_t* p = t->pixels + (static_cast<size_t>(y) * 512 + x) * 3;
            const bool red = (x % 256) < 128;
            EXPECT_NEAR(p[0], red ? 255 : 0, 1) << x << "," << y;
            EXPECT_NEAR(p[2], red ? 0 : 255, 1) << x << "," << y;
        }
    delete t;
}

TEST_F(ImageFileTest, RgbaPictureHandsItsPixelsToTheTexture) {
    write_file(dir / "k.bmp", make_solid_bmp(3, 5, 1, 2, 3));
    ASSERT_TRUE(img.loadColourKeyed(file("k.bmp"), 1, 2, 3));
    uint8_t* pixels = img.pixels;
    TextureImage* t = img.makeTexture(1, 1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pixels, pixels);
    EXPECT_EQ(t->width, 3);  // not rescaled
    EXPECT_EQ(t->format, kTextureFormatRgba);
    EXPECT_EQ(img.pixels, nullptr);
    delete t;
}

TEST_F(ImageFileTest, WritersProduceTheirFormatsAndLeaveThePictureAlone) {
    Bytes row;
    for (int x = 0; x < 128; ++x) row.insert(row.end(), {30, 20, 10});
    write_file(dir / "src.bmp", make_bmp(128, 2, 24, {row, row}));
    ASSERT_TRUE(img.loadFile(file("src.bmp")));
    const std::vector<uint8_t> before(img.pixels, img.pixels + 128 * 2 * 3);

    ASSERT_TRUE(img.saveFile(file("out.tga")));
    const Bytes tga = read_file(dir / "out.tga");
    ASSERT_EQ(tga.size(), 18u + 128 * 2 * 3);
    EXPECT_EQ(tga[2], 2);
    EXPECT_EQ(tga[12], 128);
    EXPECT_EQ(tga[13], 0);
    EXPECT_EQ(tga[16], 24);
    EXPECT_EQ(tga[17], 32);
    EXPECT_EQ(tga[18], 30);  // blue, green, red
    EXPECT_EQ(tga[20], 10);
    EXPECT_EQ(std::vector<uint8_t>(img.pixels, img.pixels + before.size()), before);

    ASSERT_TRUE(img.saveFile(file("out.gif")));
    EXPECT_FALSE(fs::exists(dir / "out.jpg"));
    ASSERT_TRUE(img.saveFile(file("out.jpg")));
    ASSERT_TRUE(img.saveBmp(file("out24.bmp")));
    ASSERT_TRUE(img.saveBmp128(file("out128.bmp")));
    EXPECT_EQ(read_file(dir / "out128.bmp")[28], 8);
    CImageFile back;
    for (const char* name : {"out.tga", "out.gif", "out.jpg", "out24.bmp", "out128.bmp"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(back.loadFile(file(name)));
        EXPECT_EQ(back.width, 128);
        expect_rgb(rgb_at(back, 77, 1), {10, 20, 30}, name[4] == 'j' ? 4 : 0);
    }
    EXPECT_EQ(read_file(dir / "out24.bmp").size(), 54u + 2 * 384);
    EXPECT_TRUE(messages().empty());
}

TEST_F(ImageFileTest, FailedSavesLeaveTheUsersFileAsItWas) {
    write_file(dir / "keep.jpg", {1, 2, 3});
    CImageFile empty;
    EXPECT_FALSE(empty.saveFile(file("keep.jpg")));
    EXPECT_EQ(messages(), std::vector<std::string>{"没有图像要保存 !"});
    EXPECT_EQ(read_file(dir / "keep.jpg"), (Bytes{1, 2, 3}));
    EXPECT_FALSE(fs::exists(dir / "new.jpg"));
    EXPECT_FALSE(empty.saveFile(file("new.jpg")));
    EXPECT_FALSE(fs::exists(dir / "new.jpg"));

    scripted.ui.reset();
    write_file(dir / "src.bmp", make_solid_bmp(4, 4, 1, 2, 3));
    ASSERT_TRUE(img.loadFile(file("src.bmp")));
    EXPECT_FALSE(img.saveFile(file("keep.png")));
    EXPECT_EQ(messages(), std::vector<std::string>{"不支持的图像格式!"});
    scripted.ui.reset();
    EXPECT_FALSE(img.saveFile(file("no/such/folder/x.jpg")));
    EXPECT_EQ(messages(), std::vector<std::string>{"不能打开文件: " + file("no/such/folder/x.jpg") + " "});
    // A replaced file is the complete new picture, and nothing is left beside it.
    ASSERT_TRUE(img.saveFile(file("keep.jpg")));
    EXPECT_GT(read_file(dir / "keep.jpg").size(), 3u);
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 2);
}

TEST_F(ImageFileTest, ResizeRescalesAndRebuildsTheDisplayCopy) {
    write_file(dir / "src.bmp", make_solid_bmp(8, 8, 90, 80, 70));
    ASSERT_TRUE(img.loadFile(file("src.bmp")));
    img.resize(3, 5);
    EXPECT_EQ(img.width, 3);
    EXPECT_EQ(img.height, 5);
    EXPECT_EQ(img.rowSize, 12);
    expect_rgb(rgb_at(img, 2, 4), {90, 80, 70}, 1);
    expect_rgb(display_at(img, 2, 4), {90, 80, 70}, 1);
}
