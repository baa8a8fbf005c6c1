// CTextureManager: sharing by name, the colour key, the DDS reader, the report, and uploads
// drawn in the off-screen context.
#include "render/texture_manager.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "picture_fixtures.h"
#include "imaging/image_file.h"
#include "render/render_globals.h"
#include "support/gl_fixture.h"
#include "support/scripted_ui.h"

namespace fs = std::filesystem;

namespace {

// Checks the texture manager through two fixtures, apart from one plain table test of size
// rounding. TextureManagerTest makes no GL context: it writes small pictures into a fresh folder,
// asks the manager for them by path and checks the records, messages and report that result.
// TextureUploadTest adds an off-screen context, where a picture goes from getTexture to
// uploadTextures and then through drawQuad to pixels read back from the frame. Both depend on
// process-wide settings such as g_texture_size, g_mipmap and g_texture_compression_supported, so
// SetUp gives them known values before the manager is used.
void* osmesa_proc(const char* name) { return reinterpret_cast<void*>(OSMesaGetProcAddress(name)); }

// Members are destroyed in reverse order of declaration, so the scripted UI outlives the manager
// that sends it messages.
class TextureManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fresh_test_folder("pictures");
        g_texture_size = 1024;
        g_mipmap = 1;
        // Claims compression support without asking a context, because getTexture refuses .dds
        // files while this is 0.
        g_texture_compression_supported = 1;
    }
    // The flag is process-wide, so a value left at 1 would carry over into tests that run later in
    // the same process.
    void TearDown() override { g_texture_compression_supported = 0; }
    std::string file(const std::string& name) const { return (dir / name).string(); }
    std::vector<std::string> messages() const { return scripted.ui.texts("message"); }

    ScopedScriptedUi scripted;
    fs::path dir;
    CTextureManager manager;
};

}  // namespace

// Halfway sizes go down: 768 lies midway between 512 and 1024 and gives 512, 96 gives 64, while
// 100 is past that midpoint and gives 128. Zero and negative sizes give 16, and 1 is raised to 2.
// The limit is applied as it stands, even when it is no power of two: 1200 under a limit of 1000
// gives 1000.
TEST(RoundTextureSize, NearestPowerOfTwoCappedByTheLimit) {
    const int saved = g_texture_size;
    const struct {
        int limit, size, expected;
    } cases[] = {
        {1024, 0, 16}, {1024, -5, 16}, {128, 700, 128}, {1024, 700, 512}, {1024, 768, 512},
        {1024, 100, 128}, {1024, 96, 64}, {1024, 1, 2}, {1024, 3, 2}, {1000, 1200, 1000},
    };
    for (const auto& c : cases) {
        g_texture_size = c.limit;
        EXPECT_EQ(round_texture_size(c.size), c.expected) << c.limit << " " << c.size;
    }
    // This test has no fixture to reset the limit, so it puts the old value back itself. The
    // checks above are EXPECTs, which let the run reach this line even after a failure.
    g_texture_size = saved;
}

// Names are compared with their case, so wood.bmp and WOOD.BMP get separate records. The two
// writes make two files only on a case-sensitive file system, which the test relies on once it
// removes the first.
TEST_F(TextureManagerTest, OneEntryPerExactName) {
    write_file(dir / "wood.bmp", make_solid_bmp(4, 4, 10, 20, 30));
    write_file(dir / "WOOD.BMP", make_solid_bmp(4, 4, 10, 20, 30));
    TextureImage* a = manager.getTexture(file("wood.bmp"));
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->fileName, file("wood.bmp").c_str());
    EXPECT_EQ(a->tilesAcross, 1);
    EXPECT_EQ(a->format, kTextureFormatRgb);
    EXPECT_EQ(manager.uploaded, 0);
    // Set by hand so that the check after the second request shows that finding an existing entry
    // leaves the flag alone.
    manager.uploaded = 1;
    fs::remove(dir / "wood.bmp");  // not read again
    EXPECT_EQ(manager.getTexture(file("wood.bmp")), a);
    EXPECT_EQ(manager.uploaded, 1);
    TextureImage* upper = manager.getTexture(file("WOOD.BMP"));
    ASSERT_NE(upper, nullptr);
    EXPECT_NE(upper, a);
    EXPECT_EQ(manager.entries.size(), 2u);
    EXPECT_TRUE(manager.hasTexture(file("wood.bmp")));
    EXPECT_FALSE(manager.hasTexture(file("Wood.bmp")));
}

// The key takes part in loading, not in the lookup. A file first loaded with a key stays RGBA when
// asked for without one, and a file first loaded plain stays RGB when asked for with one; in both
// cases the same record comes back. The pictures are wholly in the key colour, so the first
// texel's alpha, pixels[3], must be 0.
TEST_F(TextureManagerTest, TheFirstLoadDecidesTheColourKey) {
    write_file(dir / "keyed.bmp", make_solid_bmp(2, 2, 0, 255, 0));
    write_file(dir / "plain.bmp", make_solid_bmp(2, 2, 0, 255, 0));
    TextureImage* keyed = manager.getColourKeyedTexture(file("keyed.bmp"), 0, 255, 0);
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(keyed->format, kTextureFormatRgba);
    EXPECT_EQ(keyed->pixels[3], 0);
    EXPECT_EQ(manager.getTexture(file("keyed.bmp")), keyed);
    TextureImage* plain = manager.getTexture(file("plain.bmp"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(manager.getColourKeyedTexture(file("plain.bmp"), 0, 255, 0), plain);
    EXPECT_EQ(plain->format, kTextureFormatRgb);
    // With the switch on, getTexture loads new files with the stored key.
    write_file(dir / "switched.bmp", make_solid_bmp(2, 2, 7, 8, 9));
    manager.setColourKey(1, 7, 8, 9);
    TextureImage* switched = manager.getTexture(file("switched.bmp"));
    ASSERT_NE(switched, nullptr);
    EXPECT_EQ(switched->format, kTextureFormatRgba);
    EXPECT_EQ(switched->pixels[3], 0);
}

// A failed load leaves no entry behind, so the same name succeeds once the file exists. Drawing
// must also be enabled again on the failure path, not just after a successful load.
TEST_F(TextureManagerTest, FailedLoadsAddNothingAndAreTriedAgain) {
    EXPECT_EQ(manager.getTexture(file("later.bmp")), nullptr);
    EXPECT_TRUE(manager.entries.empty());
    EXPECT_TRUE(g_drawing_enabled);
    write_file(dir / "later.bmp", make_solid_bmp(2, 2, 1, 1, 1));
    EXPECT_NE(manager.getTexture(file("later.bmp")), nullptr);

    // A name longer than the entry's field is refused rather than stored cut short.
    const std::string longName = file(std::string(520, 'n') + ".bmp");
    EXPECT_EQ(manager.getTexture(longName), nullptr);
    EXPECT_EQ(manager.entries.size(), 1u);
}

// The extension is matched without regard to case, as a.DDS shows. One 4 x 4 DXT1 picture is a
// single block of 8 bytes, which must arrive in pixels unchanged. Records from this reader carry
// tilesAcross 0, where a .bmp gets 1.
TEST_F(TextureManagerTest, DdsNamesGoToTheCompressedReader) {
    const Bytes block = dxt1_solid_block(0xF800);
    write_file(dir / "a.DDS", make_dds("DXT1", 4, 4, 8, 1, block));
    TextureImage* t = manager.getTexture(file("a.DDS"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->format, kTextureFormatDxt1);
    EXPECT_EQ(t->components, 3);
    EXPECT_EQ(t->mipCount, 1);
    EXPECT_EQ(t->tilesAcross, 0);
    EXPECT_EQ(Bytes(t->pixels, t->pixels + 8), block);

    // A keyed request for a .dds name fails whether or not the file exists, since the second call
    // fails in the same way after the file is written.
    EXPECT_EQ(manager.getColourKeyedTexture(file("b.dds"), 1, 2, 3), nullptr);
    write_file(dir / "b.dds", make_dds("DXT1", 4, 4, 8, 1, block));
    EXPECT_EQ(manager.getColourKeyedTexture(file("b.dds"), 1, 2, 3), nullptr);
    EXPECT_EQ(messages().back(), "不支持的图像格式! " + file("b.dds"));

    scripted.ui.reset();
    // Without compression support the refusal is silent, so the messages are cleared first to make
    // an empty list meaningful.
    g_texture_compression_supported = 0;
    write_file(dir / "c.dds", make_dds("DXT1", 4, 4, 8, 1, block));
    EXPECT_EQ(manager.getTexture(file("c.dds")), nullptr);
    EXPECT_TRUE(messages().empty());
}

// Each refused file must give exactly one message and a null result. The sizes decide most cases:
// 8 x 8 in DXT5 is four blocks of 16 bytes, so 63 bytes are one short, and nine levels declared
// over the 16384 bytes of level 0 leave nothing for the other eight. The huge size would overflow
// 32-bit arithmetic if it were multiplied out unchecked. A mip count of 0 is accepted and read as
// at least one level.
TEST_F(TextureManagerTest, DdsReaderRefusesWhatItCannotUse) {
    const std::string p = file("t.dds");
    const Bytes headerOnly = make_dds("DXT1", 4, 4, 8, 1, {});
    // The nine DXT1 levels of a 256 x 128 picture: level 0 is 64 x 32 blocks of 8 bytes, or 16384,
    // and the last three (4 x 2, 2 x 1, 1 x 1) still take one whole block each.
    const Bytes chain9(16384 + 4096 + 1024 + 256 + 64 + 16 + 8 + 8 + 8, 0x5A);
    const struct {
        const char* name;
        Bytes file;
        std::string message;  // empty: loads
    } cases[] = {
        {"DXT2", make_dds("DXT2", 4, 4, 16, 1, Bytes(16)), "The file \"" + p + "\" doesn't appear to be compressed using DXT1, DXT3, or DXT5!"},
        {"DXT4", make_dds("DXT4", 4, 4, 16, 1, Bytes(16)), "The file \"" + p + "\" doesn't appear to be compressed using DXT1, DXT3, or DXT5!"},
        {"magic", {'D', 'D', 'S', 'X'}, "The file \"" + p + "\" doesn't appear to be a valid .dds file!"},
        {"header cut", Bytes(headerOnly.begin(), headerOnly.begin() + 60), "The file \"" + p + "\" doesn't appear to be a valid .dds file!"},
        {"linear size 0", make_dds("DXT5", 4, 4, 0, 1, Bytes(16)), "dwPitchOrLinearSize is 0!"},
        {"data cut", make_dds("DXT5", 8, 8, 64, 1, Bytes(63)), "The file \"" + p + "\" doesn't appear to be a valid .dds file!"},
        {"mips beyond data", make_dds("DXT1", 256, 128, 16384, 9, Bytes(16384)), "The file \"" + p + "\" doesn't appear to be a valid .dds file!"},
        {"huge size", make_dds("DXT1", 0x7FFFFFFF, 0x7FFFFFFF, 8, 1, Bytes(8)), "The file \"" + p + "\" doesn't appear to be a valid .dds file!"},
        {"no pixels", make_dds("DXT1", 0, 0, 8, 1, Bytes(8)), "The file \"" + p + "\" doesn't appear to be a valid .dds file!"},
        {"no rows", make_dds("DXT1", 4, 0, 8, 1, Bytes(8)), "The file \"" + p + "\" doesn't appear to be a valid .dds file!"},
        {"mip count 0", make_dds("DXT3", 4, 4, 16, 0, Bytes(16)), ""},
        {"nine levels", make_dds("DXT1", 256, 128, 16384, 9, chain9), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scripted.ui.reset();
        write_file(p, c.file);
        TextureImage* t = manager.loadDDSTextureFile(p);
        if (c.message.empty()) {
            ASSERT_NE(t, nullptr);
            EXPECT_TRUE(messages().empty());
            EXPECT_GE(t->mipCount, 1);
            // The reader is called directly and does not enter its result in the manager's table,
            // so the test owns the record and frees it.
            delete t;
        } else {
            EXPECT_EQ(t, nullptr);
            EXPECT_EQ(messages(), std::vector<std::string>{c.message});
            EXPECT_EQ(scripted.ui.calls.back().kind, "message");
        }
    }
    scripted.ui.reset();
    EXPECT_EQ(manager.loadDDSTextureFile(file("none.dds")), nullptr);
    EXPECT_EQ(messages(), std::vector<std::string>{"loadDDSTextureFile couldn't find, or failed to load \"" + file("none.dds") + "\""});
}

TEST_F(TextureManagerTest, ReportListsRequiredAndMissingNames) {
    const std::string empty = file("empty.txt");
    manager.writeTextureReport(empty);
    // The report is compared as bytes, so the string is converted; this also pins the line ends
    // and the lack of a newline after the last heading.
    EXPECT_EQ(read_file(empty), [] {
        const std::string s = "\nNumber of Texture Image File = 0\n贴图文件数目 = 0\n\nMissing Texture Image Files:\n\n找不到的贴图文件:";
        return Bytes(s.begin(), s.end());
    }());

    write_file(dir / "Here.bmp", make_solid_bmp(2, 2, 1, 1, 1));
    manager.getTexture(file("Here.bmp"));
    // A name is recorded as required even though its load fails, which is how the report can count
    // 2 files and list one as missing.
    manager.getTexture(file("Gone.bmp"));
    manager.getTexture(file("gone.BMP"));  // the same file to Windows eyes: listed once
    EXPECT_TRUE(manager.isRequiredTexture(file("here.BMP")));
    const std::string report = file("report.txt");
    // The missing section repeats a name with the number it had in the full list, hence "2," for
    // Gone.bmp although it is the only one there.
    manager.writeTextureReport(report);
    const Bytes got = read_file(report);
    const std::string expected = "\nNumber of Texture Image File = 2\n贴图文件数目 = 2\n\n1,  " + file("Here.bmp") +
                                 "\n\n2,  " + file("Gone.bmp") + "\n\nMissing Texture Image Files:\n\n找不到的贴图文件:\n2,  " +
                                 file("Gone.bmp") + "\n";
    EXPECT_EQ(std::string(got.begin(), got.end()), expected);

    manager.writeTextureReport(file("no/such/dir/r.txt"));  // passed over silently
    EXPECT_FALSE(fs::exists(dir / "no"));

    manager.deleteAllTextures();
    EXPECT_TRUE(manager.entries.empty());
    EXPECT_TRUE(manager.requiredNames.empty());
    EXPECT_TRUE(g_drawing_enabled);
}

// Runs with GLTest's context, so uploads and drawing are real, and the pixels are read back
// through gl_.
class TextureUploadTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        dir = fresh_test_folder("pictures");
        g_texture_size = 1024;
        g_mipmap = 1;
        // Looks up the compressed upload entry point in this context; whether it is there decides
        // if CompressedBlocksAreDrawn runs or is skipped.
        init_texture_compression(osmesa_proc);
    }
    void TearDown() override {
        // Done here rather than left to destruction, before the compression globals are reset and
        // while the base fixture's gl_ still exists.
        manager.deleteAllTextures();
        g_texture_compression_supported = 0;
        g_gl_compressed_tex_image2d_arb = nullptr;
    }
    // Draws the texture over the whole 64 x 64 viewport.
    void drawQuad(const TextureImage* t) {
        glViewport(0, 0, 64, 64);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 1, 0, 1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, t->glName);
        // GL_REPLACE takes the texture's colour as it is, so the current GL colour cannot tint the
        // pixels the tests compare.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0); glVertex2f(0, 0);
        glTexCoord2f(1, 0); glVertex2f(1, 0);
        glTexCoord2f(1, 1); glVertex2f(1, 1);
        glTexCoord2f(0, 1); glVertex2f(0, 1);
        glEnd();
        glDisable(GL_TEXTURE_2D);
        glFinish();
    }
    std::string file(const std::string& name) const { return (dir / name).string(); }

    ScopedScriptedUi scripted;
    fs::path dir;
    CTextureManager manager;
};

// BMP pixels are stored blue, green, red, so 0, 0, 255 is red. The spots lie at a quarter and
// three quarters of 64, on the texel centres of a 2 x 2 texture. Pixel 16 has its centre at 16.5,
// which is 1/64 of a texel off, so a neighbour adds about 255 / 64 = 4 per axis, within the
// tolerance of 12.
TEST_F(TextureUploadTest, PicturesAreDrawnTheRightWayUp) {
    // 2 x 2 BMP, bottom row red and green, top row blue and white.
    write_file(dir / "four.bmp", make_bmp(2, 2, 24, {{0, 0, 255, 0, 255, 0}, {255, 0, 0, 255, 255, 255}}));
    for (int mipmap : {1, 0}) {
        SCOPED_TRACE(mipmap);
        g_mipmap = mipmap;
        // Empties the table so that the file is loaded and uploaded afresh under the new g_mipmap;
        // otherwise the second pass would get the first pass's entry.
        manager.deleteAllTextures();
        TextureImage* t = manager.getTexture(file("four.bmp"));
        ASSERT_NE(t, nullptr);
        manager.uploadTextures();
        EXPECT_EQ(manager.uploaded, 1);
        EXPECT_NE(t->glName, 0u);
        drawQuad(t);
        const struct {
            int x, y;
            std::array<uint8_t, 4> rgba;
        } spots[] = {{16, 16, {255, 0, 0, 255}}, {48, 16, {0, 255, 0, 255}}, {16, 48, {0, 0, 255, 255}}, {48, 48, {255, 255, 255, 255}}};
        // Linear filtering mixes in a few per cent of the neighbouring texels.
        for (const auto& s : spots)
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(gl_.pixel(s.x, s.y)[k], s.rgba[k], 12) << s.x << "," << s.y;
    }
}

// The alpha test drops fragments at or below 0.5, so keyed texels leave the clear colour showing.
// With 8 pixels to a texel, x = 8 and x = 40 lie a texel away from the colour edge at 32, where
// filtering would mix the halves.
TEST_F(TextureUploadTest, ColourKeyedTexelsAreTransparent) {
    // Left half the key colour, right half red.
    Bytes row;
    for (int x = 0; x < 8; ++x) row.insert(row.end(), {0, static_cast<uint8_t>(x < 4 ? 255 : 0), static_cast<uint8_t>(x < 4 ? 0 : 200)});
    write_file(dir / "leaf.bmp", make_bmp(8, 1, 24, {row}));
    TextureImage* t = manager.getColourKeyedTexture(file("leaf.bmp"), 0, 255, 0);
    ASSERT_NE(t, nullptr);
    manager.uploadTextures();
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    drawQuad(t);
    glDisable(GL_ALPHA_TEST);
    EXPECT_EQ(gl_.pixel(8, 32), (std::array<uint8_t, 4>{0, 0, 0, 255}));  // key colour: background
    EXPECT_EQ(gl_.pixel(40, 32), (std::array<uint8_t, 4>{200, 0, 0, 255}));
}

TEST_F(TextureUploadTest, CompressedBlocksAreDrawn) {
    if (!g_texture_compression_supported) GTEST_SKIP() << "no compressed textures in this context";
    // 8 x 8 DXT1 with its four levels: level 0 all red.
    Bytes chain;
    const Bytes red = dxt1_solid_block(0xF800), green = dxt1_solid_block(0x07E0);
    // Level 0 is 2 x 2 blocks, hence four red ones; the 4 x 4, 2 x 2 and 1 x 1 levels take one
    // green block each. The quad magnifies the picture eight times, so level 0 is sampled and
    // green would mean a wrong level or offset.
    for (int i = 0; i < 4; ++i) chain.insert(chain.end(), red.begin(), red.end());
    for (int i = 0; i < 3; ++i) chain.insert(chain.end(), green.begin(), green.end());
    write_file(dir / "red.dds", make_dds("DXT1", 8, 8, 32, 4, chain));
    TextureImage* t = manager.getTexture(file("red.dds"));
    ASSERT_NE(t, nullptr);
    manager.uploadTextures();
    EXPECT_EQ(manager.uploaded, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    drawQuad(t);
    EXPECT_EQ(gl_.pixel(32, 32), (std::array<uint8_t, 4>{255, 0, 0, 255}));
}

namespace {
std::vector<int> g_level_sizes;
// Takes the place of the GL upload call and keeps just the byte count. The hook is a plain
// function pointer, which cannot carry state, so the sizes go to a global.
void record_level(unsigned, int, unsigned, int, int, int, int size, const void*) { g_level_sizes.push_back(size); }
}  // namespace

TEST_F(TextureUploadTest, EveryMipLevelTakesWholeBlocks) {
    const Bytes chain(16384 + 4096 + 1024 + 256 + 64 + 16 + 8 + 8 + 8, 0);
    write_file(dir / "nine.dds", make_dds("DXT1", 256, 128, 16384, 9, chain));
    // Forced on so that the file loads even where the context has no compression; the uploads go
    // to record_level and never reach GL.
    g_texture_compression_supported = 1;
    TextureImage* t = manager.getTexture(file("nine.dds"));
    ASSERT_NE(t, nullptr);
    g_level_sizes.clear();
    g_gl_compressed_tex_image2d_arb = record_level;
    manager.uploadTextures();
    EXPECT_EQ(g_level_sizes, (std::vector<int>{16384, 4096, 1024, 256, 64, 16, 8, 8, 8}));
}

TEST_F(TextureUploadTest, OnlyTheFirst2000EntriesGetNames) {
    manager.uploadTextures();  // no entries: the names are made and the upload is complete
    ASSERT_NE(manager.glNames, nullptr);
    EXPECT_EQ(manager.uploaded, 1);

    g_mipmap = 0;
    // The bound is inclusive, giving 2001 entries, one more than there are names. Index 1999 is
    // the last to get a name, and entry 2000 keeps 0.
    for (int i = 0; i <= kMaxTextureNames; ++i) {
        auto* t = new TextureImage;
        t->width = t->height = 2;
        t->format = kTextureFormatRgb;
        // Four RGB texels of 3 bytes, zeroed. The record and its pixels are handed to the manager,
        // and the test does not free them.
        t->pixels = new uint8_t[12]();
        manager.addTexture(t);
    }
    manager.uploadTextures();
    EXPECT_EQ(scripted.ui.texts("message"), std::vector<std::string>{"错误: 贴图数目大于2000!"});
    EXPECT_EQ(manager.entries[1999]->glName, manager.glNames[1999]);
    EXPECT_EQ(manager.entries[2000]->glName, 0u);
    manager.deleteAllTextures();
    EXPECT_EQ(manager.glNames, nullptr);
    EXPECT_EQ(manager.uploaded, 0);
}
