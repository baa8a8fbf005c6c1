// What a picture file claims against what it holds, on every path that reads one (by file name,
// colour-keyed, as a texture) and whatever the file is called: lying headers are refused before
// decoding, damaged files that still decode say what they lack; and the JPEG writer's quality.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include <jpeglib.h>

#include "render/picture_fixtures.h"
#include "platform/image_codecs.h"
#include "imaging/image_file.h"
#include "render/texture_manager.h"
#include "support/scripted_ui.h"

namespace fs = std::filesystem;

namespace {

// 18-byte TGA header; descriptor 0x20 stores the top row first.
Bytes tga_header(int type, int width, int height, int bits, int descriptor = 0x20) {
    // Twelve bytes come before the width: no identification field, no colour map, the type, then
    // zeros for the colour map's range and the picture's origin. The two sizes, the depth and the
    // descriptor bring the header to 18 bytes, so whatever a caller appends is pixel data.
    Bytes b{0, 0, static_cast<uint8_t>(type), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16(b, static_cast<unsigned>(width));
    put16(b, static_cast<unsigned>(height));
    b.push_back(static_cast<uint8_t>(bits));
    b.push_back(static_cast<uint8_t>(descriptor));
    return b;
}

// Colour stripes one and two pixels wide in both directions: every edge is a sharp colour edge.
std::vector<uint8_t> stripes(int width, int height) {
    static const uint8_t colours[5][3] = {{255, 0, 0}, {0, 0, 255}, {0, 200, 0}, {255, 255, 0}, {20, 20, 20}};
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Even rows change colour at each pixel, odd rows at each second one, and y / 3 moves
            // the sequence on by one colour after three rows. Pixel (5, 4) gives 5 / 1 + 4 / 3 = 6
            // and 6 % 5 = 1, which is blue.
            const uint8_t* c = colours[(x / (1 + y % 2) + y / 3) % 5];
            std::copy(c, c + 3, &rgb[(static_cast<size_t>(y) * width + x) * 3]);
        }
    return rgb;
}

enum JpegCoding { Huffman, Progressive, Arithmetic };

// Calls libjpeg directly so that the entropy coding can be chosen. The library's defaults halve
// the colour resolution in both directions. Its standard error manager ends the process on a fatal
// error, so there is no failure result to check.
Bytes jpeg_of(const std::vector<uint8_t>& rgb, int width, int height, JpegCoding coding) {
    jpeg_compress_struct c;
    jpeg_error_mgr e;
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = width;
    c.image_height = height;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // Reads in_color_space, so that must be set first, and resets the coding choices, so quality,
    // progression and arith_code must come after it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    if (coding == Progressive) jpeg_simple_progression(&c);
    c.arith_code = coding == Arithmetic;
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        // The library's row type is not const, but the compressor only reads the row. Each write
        // advances next_scanline, which is what ends the loop.
        JSAMPROW row = const_cast<uint8_t*>(rgb.data()) + static_cast<size_t>(c.next_scanline) * width * 3;
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    // The buffer and its size are final only once jpeg_finish_compress has run. Destroying the
    // compressor does not release the buffer, so it is copied here and freed separately.
    Bytes out(mem, mem + size);
    jpeg_destroy_compress(&c);
    std::free(mem);
    return out;
}

// A real file with the size in its header replaced.
Bytes jpeg_claiming(int width, int height) {
    // Huffman matters here: a baseline file marks its frame header with FF C0, which the search
    // below relies on, while a progressive one uses FF C2.
    Bytes b = jpeg_of(stripes(16, 16), 16, 16, Huffman);
    for (size_t i = 0; i + 9 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xC0) {
            // After the two marker bytes come a two-byte length and the precision, so the height
            // sits at offset 5 and the width at 7, high byte first. A width of 8000 is 0x1F40 and
            // is stored as 1F 40. The compressed blocks stay those of 16 x 16.
            b[i + 5] = static_cast<uint8_t>(height >> 8);
            b[i + 6] = static_cast<uint8_t>(height);
            b[i + 7] = static_cast<uint8_t>(width >> 8);
            b[i + 8] = static_cast<uint8_t>(width);
            break;
        }
    return b;
}

// The writer produces a file, so the bytes take a detour through scratch, which is overwritten by
// each call; the returned copy does not depend on it afterwards.
Bytes png_of(const std::vector<uint8_t>& rgb, int width, int height, const fs::path& scratch) {
    stbi_write_png(scratch.c_str(), width, height, 3, rgb.data(), width * 3);
    return read_file(scratch);
}

Bytes png_claiming(int width, int height, const fs::path& scratch) {
    Bytes b = png_of(stripes(16, 16), 16, 16, scratch);
    for (int k = 0; k < 4; ++k) {
        // The signature, chunk length and chunk type take 16 bytes, so the width is at 16 and the
        // height at 20, high byte first: 8192 is stored as 00 00 20 00. The chunk's checksum is
        // left as it was written for 16 x 16.
        b[16 + k] = static_cast<uint8_t>(static_cast<uint32_t>(width) >> (24 - 8 * k));
        b[20 + k] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (24 - 8 * k));
    }
    return b;
}

// Header and logical screen, then a 1 x 1 frame's descriptor: 23 bytes.
Bytes gif_claiming(int width, int height) {
    Bytes b{'G', 'I', 'F', '8', '9', 'a'};
    put16(b, static_cast<unsigned>(width));
    put16(b, static_cast<unsigned>(height));
    // Three bytes finish the logical screen (13 so far), and 0x2C starts the ten-byte frame
    // descriptor. Nothing follows it, so the file holds no compressed pixels at all.
    b.insert(b.end(), {0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0});
    return b;
}

Bytes gif_of(const std::vector<uint8_t>& rgb, int width, int height) {
    std::vector<uint8_t> out;
    gif_encode(rgb.data(), width, height, out);
    return out;
}

// Run-length TGA: `runs` repeat packets of 128 pixels of one colour.
Bytes rle_tga(int width, int height, int runs) {
    Bytes b = tga_header(10, width, height, 24);
    // 0xFF is the repeat bit plus 127, meaning 128 pixels, followed by one colour. Two runs make a
    // file of 18 + 2 x 4 = 26 bytes that holds 256 pixels; 1500 runs hold 192000, far from the
    // 67108864 of 8192 x 8192.
    for (int i = 0; i < runs; ++i) b.insert(b.end(), {0xFF, 10, 20, 30});
    return b;
}

// The raw format has a ten-byte header, with width and height high byte first, and then runs of a
// count and three colour bytes. The single run here covers 255 pixels, whatever size is claimed.
Bytes tmp_claiming(int width, int height) {
    Bytes b{static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width), static_cast<uint8_t>(height >> 8),
            static_cast<uint8_t>(height), 0, 0, 0, 0, 0, 0};
    b.insert(b.end(), {255, 1, 2, 3});
    return b;
}

// This text and the one below are compared for equality with what the program shows, so a change
// of wording there has to be repeated here.
std::string too_large(const std::string& path, int w, int h) {
    return "图形文件 " + path + " 的尺寸 " + std::to_string(w) + " x " + std::to_string(h) + " 太大, 不能超过 8192 x 8192!";
}
std::string beyond_data(const std::string& path, int w, int h) {
    return "图形文件 " + path + " 已损坏: 文件头声称 " + std::to_string(w) + " x " + std::to_string(h) +
           " 像素, 文件里没有这么多数据!";
}

// Gives each test a picture folder and a scripted interface that records what the user would have
// been told. Refusals are read back through messages(), reports on damaged but loaded pictures
// through infos().
class PictureClaimsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fresh_test_folder("pictures");
        g_texture_size = 64;
    }
    // The texture size is a global that outlives the test, so it is set to 1024 again for whatever
    // runs next in the process.
    void TearDown() override { g_texture_size = 1024; }
    std::string file(const std::string& name) const { return (dir / name).string(); }
    std::vector<std::string> messages() const { return scripted.ui.texts("message"); }
    std::vector<std::string> infos() const { return scripted.ui.texts("info"); }

    ScopedScriptedUi scripted;
    fs::path dir;
};

}  // namespace

TEST_F(PictureClaimsTest, LyingHeadersAreRefusedOnEveryPathWhateverTheName) {
    // The size limit is judged first and for each side alone: 9000 x 1 is too large although it is
    // tiny, while 8192 x 8192 is allowed and fails only for lack of data. The damaged BMP has the
    // third byte of its width set to 0x7F, which makes 2 + 127 x 65536 = 8323074 pixels.
    enum Verdict { TooLarge, BeyondData, InvalidBmp };
    const struct {
        const char* name;
        Bytes bytes;
        std::vector<const char*> extensions;  // the content decides the decoder, not the name
        Verdict verdict;
        // The sizes expected in the message; the BMP verdict has a fixed text, so its case leaves
        // them at 0.
        int width, height;
    } cases[] = {
        {"TGA of 26000 x 27000 in 6 KB", [] { Bytes b = tga_header(2, 26000, 27000, 24); b.resize(6000, 7); return b; }(),
         {".tga", ".png", ".gif"}, TooLarge, 26000, 27000},
        {"TGA of 8192 x 8192 in 6 KB of runs", rle_tga(8192, 8192, 1500), {".tga", ".png"}, BeyondData, 8192, 8192},
        {"26-byte TGA whose runs claim 4096 x 4096", rle_tga(4096, 4096, 2), {".tga", ".gif"}, BeyondData, 4096, 4096},
        {"23-byte GIF of 21000 x 21000", gif_claiming(21000, 21000), {".gif", ".png", ".tga"}, TooLarge, 21000, 21000},
        {"23-byte GIF of 4000 x 4000", gif_claiming(4000, 4000), {".gif", ".png", ".tga"}, BeyondData, 4000, 4000},
        {"PNG of 8192 x 8192 with the rows of 16 x 16", png_claiming(8192, 8192, dir / "scratch.png"),
         {".png", ".gif", ".tga"}, BeyondData, 8192, 8192},
        {"PNG of 9000 x 1", png_claiming(9000, 1, dir / "scratch.png"), {".png", ".tga"}, TooLarge, 9000, 1},
        {"JPEG of 8000 x 8000 with the blocks of 16 x 16", jpeg_claiming(8000, 8000), {".jpg"}, BeyondData, 8000, 8000},
        {"JPEG of 9000 x 16", jpeg_claiming(9000, 16), {".jpg"}, TooLarge, 9000, 16},
        {"BMP of 9000 x 1 with its pixels", make_solid_bmp(9000, 1, 1, 2, 3), {".bmp"}, TooLarge, 9000, 1},
        {"BMP claiming 8323074 pixels a row", [] { Bytes b = make_solid_bmp(2, 2, 1, 2, 3); b[20] = 0x7F; return b; }(),
         {".bmp"}, InvalidBmp, 0, 0},
        {"raw picture of 4000 x 4000 in one run", tmp_claiming(4000, 4000), {".tmp"}, BeyondData, 4000, 4000},
        {"raw picture of 9000 x 2", tmp_claiming(9000, 2), {".tmp"}, TooLarge, 9000, 2},
    };
    // One image and one manager serve all the cases, so a refusal that left something behind would
    // show up in the checks of a later one.
    CImageFile img;
    CTextureManager manager;
    for (const auto& c : cases) {
        for (const char* extension : c.extensions) {
            const std::string path = file(std::string("claim") + extension);
            write_file(path, c.bytes);
            const std::string expected = c.verdict == TooLarge     ? too_large(path, c.width, c.height)
                                         : c.verdict == BeyondData ? beyond_data(path, c.width, c.height)
                                                                   : "不是一个合法的BMP文件";
            // The loaders capture path by reference and run within the same pass of the loop,
            // while it still names the file just written.
            const struct {
                const char* how;
                std::function<bool()> load;
            } paths[] = {
                {"by name", [&] { return img.loadFile(path); }},
                {"colour-keyed", [&] { return img.loadColourKeyed(path, 0, 255, 0); }},
                {"texture", [&] { return manager.getTexture(path) != nullptr; }},
                {"colour-keyed texture", [&] { return manager.getColourKeyedTexture(path, 0, 0, 255) != nullptr; }},
            };
            for (const auto& p : paths) {
                SCOPED_TRACE(testing::Message() << c.name << " named " << extension << ", " << p.how);
                // Without this the messages of the previous loader would still be listed, and the
                // comparison with exactly one message would fail.
                scripted.ui.reset();
                EXPECT_FALSE(p.load());
                EXPECT_EQ(img.pixels, nullptr);
                EXPECT_EQ(messages(), std::vector<std::string>{expected});
                EXPECT_TRUE(infos().empty());
            }
            // A refused picture must not be kept as an entry, or a later request could be answered
            // from it.
            EXPECT_TRUE(manager.entries.empty());
        }
    }
}

// The bounds are the formats' largest compression ratios, so the most compressible real files,
// pictures of one colour, still load.
TEST_F(PictureClaimsTest, PicturesOfOneColourStillLoad) {
    const int w = 2048, h = 2048;
    const std::vector<uint8_t> flat(static_cast<size_t>(w) * h * 3, 90);
    std::vector<uint8_t> jpeg444;
    ASSERT_TRUE(jpeg_encode(flat.data(), w, h, 100, jpeg444));
    // A global switch of the stb writer: with runs on, the flat picture becomes about as small as
    // a TGA can be, which is what the bound has to allow.
    stbi_write_tga_with_rle = 1;
    stbi_write_tga((dir / "scratch.tga").c_str(), w, h, 3, flat.data());
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"huffman.jpg", jpeg_of(flat, w, h, Huffman)},
        {"full_colour.jpg", jpeg444},
        {"progressive.jpg", jpeg_of(flat, w, h, Progressive)},
        {"arithmetic.jpg", jpeg_of(flat, w, h, Arithmetic)},
        {"flat.gif", gif_of(flat, w, h)},
        {"flat.png", png_of(flat, w, h, dir / "scratch.png")},
        {"flat.tga", read_file(dir / "scratch.tga")},
    };
    CImageFile img;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", " << c.bytes.size() << " bytes");
        write_file(dir / c.name, c.bytes);
        ASSERT_TRUE(img.loadFile(file(c.name)));
        EXPECT_EQ(img.width, w);
        // The first channel of the last pixel, at 3 x (2048 x 2048 - 1) = 12582909, shows that
        // decoding reached the end. The tolerance of 2 is for the lossy JPEG cases.
        EXPECT_NEAR(img.pixels[3 * (static_cast<size_t>(w) * h - 1)], 90, 2);
    }
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(infos().empty());
}

// DXT1 stores 4 x 4 pixels in 8 bytes, so 65536 x 65536 would need 16384 x 16384 x 8 = 2147483648
// bytes, one more than a signed 32-bit integer can hold. The file carries one solid block.
TEST_F(PictureClaimsTest, DdsClaimingMoreThanItsBlocksIsRefused) {
    g_texture_compression_supported = 1;
    CTextureManager manager;
    write_file(dir / "huge.dds", make_dds("DXT1", 65536, 65536, 8, 1, dxt1_solid_block(0xF800)));
    EXPECT_EQ(manager.getTexture(file("huge.dds")), nullptr);
    EXPECT_EQ(messages(), std::vector<std::string>{"The file \"" + file("huge.dds") + "\" doesn't appear to be a valid .dds file!"});
    // The fixture does not restore this flag. The checks above are EXPECTs, which let the test go
    // on after a failure, so this line is still reached.
    g_texture_compression_supported = 0;
}

TEST_F(PictureClaimsTest, PicturesLoadByTheirContentUnderAnotherName) {
    const auto rgb = stripes(16, 8);
    const struct {
        const char* name;
        Bytes bytes;
        // The tests below treat 6408 as four bytes a pixel and 6407 as three.
        int format;  // a GIF read by the PNG or TGA reader keeps its alpha channel
    } cases[] = {
        {"gif.png", gif_of(rgb, 16, 8), 6408},
        {"gif.tga", gif_of(rgb, 16, 8), 6408},
        {"png.gif", png_of(rgb, 16, 8, dir / "scratch.png"), 6407},
        {"png.tga", png_of(rgb, 16, 8, dir / "scratch.png"), 6407},
    };
    CImageFile img;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(dir / c.name, c.bytes);
        ASSERT_TRUE(img.loadFile(file(c.name)));
        EXPECT_EQ(img.width, 16);
        EXPECT_EQ(img.height, 8);
        EXPECT_EQ(img.format, c.format);
        // Top-left pixel: RGB pictures are stored top row first, RGBA ones bottom row first.
        const uint8_t* topLeft = img.format == 6408 ? img.pixels + static_cast<size_t>(7) * 16 * 4 : img.pixels;
        // For RGBA the top-left pixel starts at 7 x 16 x 4 = 448. It must be red; the bottom row
        // starts with colour (0 + 7 / 3) % 5 = 2, green, so a picture stored upside down is
        // noticed.
        EXPECT_EQ(Bytes(topLeft, topLeft + 3), Bytes(rgb.begin(), rgb.begin() + 3));
    }
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(infos().empty());
}

// Each file is loaded whole first and then again cut, under the same name. The first result is the
// reference for the rows that survive, and the report on the second says how many rows to compare.
TEST_F(PictureClaimsTest, CutFilesLoadWhatTheyHoldAndSayWhatIsMissing) {
    const auto rgb = stripes(64, 64);
    const Bytes baseline = jpeg_of(rgb, 64, 64, Huffman);
    const Bytes progressive = jpeg_of(rgb, 64, 64, Progressive);
    // The fixed part of this file is 13 bytes of header plus 256 x 3 bytes of colour table, 781 in
    // all; the cut is measured from there so that it falls in the frame and not in the table.
    const Bytes gif = gif_of(rgb, 64, 64);
    const Bytes png = png_of(rgb, 64, 64, dir / "scratch.png");
    // 4 x 4 of one colour, top row first; and the same as runs, bottom row first.
    Bytes tga = tga_header(2, 4, 4, 24);
    // Sixteen pixels take 48 bytes, 12 a row, so dropping the last 24 removes exactly rows 2 and
    // 3.
    for (int i = 0; i < 16; ++i) tga.insert(tga.end(), {30, 20, 10});
    Bytes runs = tga_header(10, 8, 4, 24, 0);
    // 0x87 repeats one colour 8 times, a full row in 4 bytes. Dropping 8 bytes loses two rows, and
    // as the bottom row is stored first, those are the top two.
    for (int i = 0; i < 4; ++i) runs.insert(runs.end(), {0x87, 30, 20, 10});
    Bytes tmp{0, 3, 0, 3, 0, 0, 0, 0, 0, 0};
    // Each run of 3 pixels is one row of the 3 x 3 picture, so dropping 4 bytes loses just the
    // last row.
    for (int row = 0; row < 3; ++row) tmp.insert(tmp.end(), {3, 30, 20, 10});
    const auto cut = [](const Bytes& b, size_t keep) { return Bytes(b.begin(), b.begin() + keep); };
    const struct {
        const char* name;
        Bytes whole;
        size_t keep;
        const char* missing;  // the part of the information line that says what is missing
        // Left at 0 where the number of lost rows depends on how the encoder packed the data;
        // those cases check only the rows that survive.
        int blackRows;        // rows the data never reached, which come out black
        bool bottomUp;        // stored bottom row first: the missing rows are the top ones
        // Stored rows before the missing ones, but this many next to them, decode as from the
        // whole file; -1 when no row does.
        int slack;
    } cases[] = {
        // Colour is smoothed across the rows next to the cut.
        {"baseline.jpg", baseline, baseline.size() * 6 / 10, "行像素 (共 64 行)", 0, false, 2},
        // The cut loses the later scans, which refine every row.
        {"progressive.jpg", progressive, progressive.size() * 7 / 10, "遍扫描从第", 0, false, -1},
        // Cut within the frame's data, after the 13-byte header and the 256-colour table.
        {"cut.gif", gif, 781 + (gif.size() - 781) * 6 / 10, "行像素 (共 64 行)", 0, false, 0},
        // Cut within its data chunk: the row the data ends in is partly there.
        {"cut.png", png, png.size() * 6 / 10, "行像素 (共 64 行)", 0, false, 1},
        {"cut.tga", tga, tga.size() - 24, "缺少 2 行像素 (共 4 行)", 2, false, 0},
        {"runs.tga", runs, runs.size() - 8, "缺少 2 行像素 (共 4 行)", 2, true, 0},
        {"cut.tmp", tmp, tmp.size() - 4, "缺少 1 行像素 (共 3 行)", 1, false, 0},
    };
    CImageFile img;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scripted.ui.reset();
        write_file(dir / c.name, c.whole);
        ASSERT_TRUE(img.loadFile(file(c.name)));
        EXPECT_TRUE(infos().empty());
        const size_t stride = static_cast<size_t>(img.width) * 3;
        // A copy, because the next load goes into the same image object and replaces its pixels.
        const Bytes whole(img.pixels, img.pixels + stride * img.height);

        write_file(dir / c.name, cut(c.whole, c.keep));
        ASSERT_TRUE(img.loadFile(file(c.name))) << testing::PrintToString(messages());
        EXPECT_TRUE(messages().empty());
        // The recorder was not reset between the two loads, so this one line must come from the
        // cut file.
        ASSERT_EQ(infos().size(), 1u);
        const std::string line = infos()[0];
        // Finding the text at position 0 means the line begins with it, not merely that it
        // contains it.
        EXPECT_EQ(line.find("图形文件 " + file(c.name) + " 已损坏 ("), 0u) << line;
        EXPECT_NE(line.find(c.missing), std::string::npos) << line;
        ASSERT_NE(img.displayCopy, nullptr);
        const auto at = line.find("缺少 ");
        // Reads the number after the phrase: "缺少 2 行像素" gives 2, as atoi stops at the first
        // character that is not a digit. A line without the phrase counts as 0 missing rows.
        const int missing = at == std::string::npos ? 0 : std::atoi(line.c_str() + at + std::strlen("缺少 "));
        // With 4 rows, 2 missing and no slack, k runs over 0 and 1: rows 0 and 1 of cut.tga, but
        // rows 3 and 2 of runs.tga, which is filled from the bottom. A slack of -1 skips the
        // comparison altogether.
        for (int k = 0; c.slack >= 0 && k < img.height - missing - c.slack; ++k) {
            const size_t y = c.bottomUp ? img.height - 1 - k : k;
            ASSERT_EQ(Bytes(img.pixels + y * stride, img.pixels + (y + 1) * stride),
                      Bytes(whole.begin() + y * stride, whole.begin() + (y + 1) * stride)) << "row " << y;
        }
        for (int k = 0; k < c.blackRows; ++k) {
            // Counts from the end the data did not reach: rows 3 and 2 for cut.tga, rows 0 and 1
            // for runs.tga.
            const int y = c.bottomUp ? k : img.height - 1 - k;
            for (size_t i = 0; i < stride; ++i) ASSERT_EQ(img.pixels[y * stride + i], 0) << "row " << y;
        }
    }
}

TEST_F(PictureClaimsTest, JpegAtTheProgramsQualityKeepsFullResolutionColour) {
    const int w = 96, h = 64;
    const auto rgb = stripes(w, h);
    // The picture the program holds, saved and read back by name.
    Bytes rows;
    // A BMP stores its bottom row first and each pixel as blue, green, red, so both orders are
    // turned round here. A row is 96 x 3 = 288 bytes, a multiple of four, and needs no padding.
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            rows.insert(rows.end(), {p[2], p[1], p[0]});
        }
    std::vector<Bytes> bmpRows;
    for (int y = 0; y < h; ++y) bmpRows.emplace_back(rows.begin() + y * w * 3, rows.begin() + (y + 1) * w * 3);
    write_file(dir / "src.bmp", make_bmp(w, h, 24, bmpRows));
    CImageFile img;
    ASSERT_TRUE(img.loadFile(file("src.bmp")));
    ASSERT_TRUE(img.saveFile(file("out.jpg")));

    // Every component is sampled once a pixel (4:4:4).
    const Bytes jpg = read_file(dir / "out.jpg");
    jpeg_decompress_struct c;
    jpeg_error_mgr e;
    c.err = jpeg_std_error(&e);
    jpeg_create_decompress(&c);
    // The decompressor reads straight from jpg without copying it, so the vector must stay alive
    // and unchanged until the decompressor is destroyed.
    jpeg_mem_src(&c, jpg.data(), jpg.size());
    ASSERT_EQ(jpeg_read_header(&c, TRUE), JPEG_HEADER_OK);
    ASSERT_EQ(c.num_components, 3);
    for (int i = 0; i < 3; ++i) {
        // With halved colour the brightness component would have a factor of 2, so three ones rule
        // that out. Reading the header is enough to know this; no pixels are decoded here.
        EXPECT_EQ(c.comp_info[i].h_samp_factor, 1) << i;
        EXPECT_EQ(c.comp_info[i].v_samp_factor, 1) << i;
    }
    jpeg_destroy_decompress(&c);

    CImageFile back;
    ASSERT_TRUE(back.loadFile(file("out.jpg")));
    ASSERT_EQ(back.width, w);
    double squares = 0;
    int worst = 0;
    for (size_t i = 0; i < rgb.size(); ++i) {
        const int d = std::abs(back.pixels[i] - rgb[i]);
        squares += d * d;
        worst = std::max(worst, d);
    }
    // Peak signal-to-noise ratio over the 96 x 64 x 3 = 18432 channel values. The limit of 40 dB
    // allows a mean squared error of 255 x 255 / 10000, about 6.5, or a sum of squares of about
    // 119854.
    const double psnr = 10 * std::log10(255.0 * 255.0 * rgb.size() / squares);
    // Halved colour measured about 25 dB with single channels 141 off on these edges.
    EXPECT_GT(psnr, 40.0);
    // The average alone would let a few bad pixels through: six channels 141 off add up to only
    // 119286 and would still pass 40 dB.
    EXPECT_LE(worst, 16);
}
