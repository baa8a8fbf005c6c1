// Compressed (DDS) textures in photos: the tracer's decoding of the stored blocks gives the texels
// OpenGL gives the views for the same file, and a photo shows them at their coordinates.
#include <GL/osmesa.h>

#include <cstring>
#include <memory>

#include "photo_scene.h"
#include "records/dxt_decode.h"
#include "render/texture_manager.h"
#include "support/gl_fixture.h"

namespace {

namespace fs = std::filesystem;

uint32_t block_bytes(uint32_t format) { return format == kTextureFormatDxt1 ? 8 : 16; }

// A DDS file of one level: the 128-byte header with the fields the reader takes, then the blocks.
Bytes dds_file(uint32_t format, int width, int height, const Bytes& blocks) {
    Bytes file(128, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    std::memcpy(file.data(), "DDS ", 4);
    put32(4, 124);
    put32(12, uint32_t(height));
    put32(16, uint32_t(width));
    put32(20, uint32_t(blocks.size()));
    put32(28, 1);
    put32(76, 32);
    put32(80, 4);  // the FourCC is valid
    const char* fourCC = format == kTextureFormatDxt1 ? "DXT1" : format == kTextureFormatDxt3 ? "DXT3" : "DXT5";
    std::memcpy(file.data() + 84, fourCC, 4);
    file.insert(file.end(), blocks.begin(), blocks.end());
    return file;
}

// Blocks of varied content in which every mode shows up: even blocks have their first colour
// (and, in DXT5, their first alpha) above the second, odd blocks not, so DXT1 has both its
// four-colour and its three-colour-and-transparent blocks and DXT5 both alpha ramps.
Bytes varied_blocks(uint32_t format, int width, int height, uint32_t seed) {
    const size_t count = size_t((width + 3) / 4) * size_t((height + 3) / 4);
    const uint32_t size = block_bytes(format);
    Bytes b(count * size);
    uint32_t state = seed;
    for (uint8_t& byte : b) {
        state = state * 1664525u + 1013904223u;
        byte = uint8_t(state >> 24);
    }
    for (size_t k = 0; k < count; ++k) {
        uint8_t* block = b.data() + k * size;
        uint8_t* colours = size == 8 ? block : block + 8;
        const bool firstAbove = k % 2 == 0;
        const uint16_t c0 = uint16_t(colours[0] | colours[1] << 8), c1 = uint16_t(colours[2] | colours[3] << 8);
        if ((c0 > c1) != firstAbove) {
            std::swap(colours[0], colours[2]);
            std::swap(colours[1], colours[3]);
        }
        if (firstAbove && colours[0] == colours[2] && colours[1] == colours[3]) {
            colours[0] |= 1;
            colours[2] &= 0xFE;
        }
        if (format != kTextureFormatDxt5) continue;
        if ((block[0] > block[1]) != firstAbove) std::swap(block[0], block[1]);
        if (firstAbove && block[0] == block[1]) {
            block[0] = 255;
            block[1] = 0;
        }
    }
    return b;
}

struct TexelCase {
    const char* name;
    uint32_t format;
    int width, height;
};

class DdsTexelTest : public GLTest, public ::testing::WithParamInterface<TexelCase> {
protected:
    void SetUp() override {
        GLTest::SetUp();
        kept_ = g_texture_compression_supported;
        g_texture_compression_supported = 1;
    }
    void TearDown() override { g_texture_compression_supported = kept_; }
    ScopedScriptedUi ui_;
    int kept_ = 0;
};

using CompressedTexImage = void (*)(GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei, const void*);

TEST_P(DdsTexelTest, DecodedTexelsAreOpenGLs) {
    const TexelCase& c = GetParam();
    const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    ASSERT_NE(extensions.find("GL_EXT_texture_compression_s3tc"), std::string::npos);
    auto upload = reinterpret_cast<CompressedTexImage>(OSMesaGetProcAddress("glCompressedTexImage2DARB"));
    ASSERT_NE(upload, nullptr);

    const fs::path path = fresh_test_folder("raytracer") / (std::string(c.name) + ".dds");
    write_file(path, dds_file(c.format, c.width, c.height, varied_blocks(c.format, c.width, c.height, 7)));
    CTextureManager manager;
    // Read as the manager reads it; the entry is the caller's here.
    const std::unique_ptr<TextureImage> image(manager.loadDDSTextureFile(path.string()));
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->format, c.format);

    // The views hand the stored blocks to OpenGL as they are.
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const int bytes = ((c.width + 3) / 4) * ((c.height + 3) / 4) * int(block_bytes(c.format));
    upload(GL_TEXTURE_2D, 0, image->format, c.width, c.height, 0, bytes, image->pixels);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    std::vector<uint8_t> gl(size_t(c.width) * c.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, gl.data());
    glDeleteTextures(1, &name);

    const std::vector<uint8_t> ours = decode_dxt(image->format, image->pixels, c.width, c.height);
    ASSERT_EQ(ours.size(), gl.size());
    int wrong = 0;
    for (size_t i = 0; i < gl.size(); i += 4) {
        if (std::memcmp(&ours[i], &gl[i], 4) == 0) continue;
        if (++wrong <= 3)
            ADD_FAILURE() << "texel " << (i / 4) % size_t(c.width) << ", " << (i / 4) / size_t(c.width) << ": ours "
                          << int(ours[i]) << " " << int(ours[i + 1]) << " " << int(ours[i + 2]) << " "
                          << int(ours[i + 3]) << ", OpenGL's " << int(gl[i]) << " " << int(gl[i + 1]) << " "
                          << int(gl[i + 2]) << " " << int(gl[i + 3]);
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, DdsTexelTest,
                         ::testing::Values(TexelCase{"dxt1", kTextureFormatDxt1, 16, 16},
                                           TexelCase{"dxt1_partial_blocks", kTextureFormatDxt1, 6, 5},
                                           TexelCase{"dxt3", kTextureFormatDxt3, 16, 16},
                                           TexelCase{"dxt5", kTextureFormatDxt5, 16, 16},
                                           TexelCase{"dxt5_partial_blocks", kTextureFormatDxt5, 5, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DdsDecode, OtherFormatsAndEmptySizesGiveNothing) {
    const uint8_t block[16] = {};
    EXPECT_TRUE(decode_dxt(kTextureFormatRgb, block, 4, 4).empty());
    EXPECT_TRUE(decode_dxt(33776, block, 4, 4).empty());
    EXPECT_TRUE(decode_dxt(kTextureFormatDxt1, block, 0, 4).empty());
    EXPECT_TRUE(decode_dxt(kTextureFormatDxt5, nullptr, 4, 4).empty());
}

// One DXT1 block of a single 5:6:5 colour; `transparent` makes it the three-colour kind with
// every texel on the transparent black.
Bytes solid_block(uint16_t colour, bool transparent = false) {
    if (transparent) return {0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    return {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour), uint8_t(colour >> 8), 0, 0, 0, 0};
}

class DdsPhotoTest : public PhotoTest {
protected:
    void SetUp() override {
        PhotoTest::SetUp();
        kept_ = g_texture_compression_supported;
        g_texture_compression_supported = 1;
    }
    void TearDown() override {
        manager_.deleteAllTextures();
        g_texture_compression_supported = kept_;
        PhotoTest::TearDown();
    }
    CTextureManager manager_;
    int kept_ = 0;
};

TEST_F(DdsPhotoTest, CompressedTextureColoursTheFloorAtItsCoordinates) {
    // 8 x 8 texels in four blocks, stored first the row at v = 0: red, green; then blue and a
    // transparent block.
    Bytes blocks;
    for (const Bytes& b : {solid_block(0xF800), solid_block(0x07E0), solid_block(0x001F), solid_block(0, true)})
        blocks.insert(blocks.end(), b.begin(), b.end());
    const fs::path path = folder_ / "floor.dds";
    write_file(path, dds_file(kTextureFormatDxt1, 8, 8, blocks));
    TextureImage* texture = manager_.getTexture(path.string());
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(texture->isCompressed());

    SceneObject& floor = add_quad(0, -500, 500, -500, 500);
    floor.diffuse = {0.2, 0.2, 0.2, 0, 0};
    floor.texture1 = texture;
    floor.texture1_shown = 1;
    add_light({0, 1, 0, 0, 0}, true, {1, 1, 1, 0, 0});
    camera_.background[0] = 0.2f;
    camera_.background[1] = 0.4f;
    camera_.background[2] = 1.0f;
    ASSERT_TRUE(load(render(32, 32, 0)));
    // Picture up is +z (v = 1), picture right +x (u = 1); the transparent texels show the
    // background through the floor.
    struct Expected {
        int x, y;
        std::array<int, 3> rgb;
    } const expected[] = {{8, 24, {255, 0, 0}}, {24, 24, {0, 255, 0}}, {8, 8, {0, 0, 255}}, {24, 8, {51, 102, 255}}};
    for (const Expected& e : expected)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(pixel(e.x, e.y)[size_t(k)], e.rgb[size_t(k)], 1) << e.x << ", " << e.y;
}

TEST_F(DdsPhotoTest, CompressedTextureWiderThanAnyPictureKeepsTheSurfaceColour) {
    // 16384 x 4 texels of red: small as a file, 256 KB a row once decoded; the tracer decodes
    // no edge over 8192, as no picture the program reads has one.
    Bytes blocks;
    for (int k = 0; k < 16384 / 4; ++k) {
        const Bytes b = solid_block(0xF800);
        blocks.insert(blocks.end(), b.begin(), b.end());
    }
    const fs::path path = folder_ / "wide.dds";
    write_file(path, dds_file(kTextureFormatDxt1, 16384, 4, blocks));
    TextureImage* texture = manager_.getTexture(path.string());
    ASSERT_NE(texture, nullptr);
    SceneObject& floor = add_quad(0, -500, 500, -500, 500);
    floor.diffuse = {0.2, 0.6, 0.2, 0, 0};
    floor.texture1 = texture;
    floor.texture1_shown = 1;
    add_light({0, 1, 0, 0, 0}, true, {1, 1, 1, 0, 0});
    ASSERT_TRUE(load(render(8, 8, 0)));
    const std::array<int, 3> want{51, 153, 51};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(pixel(4, 4)[size_t(k)], want[size_t(k)], 1);
}

}  // namespace
