// Off-screen OpenGL for tests: an OSMesa RGBA context of a given size, current while it lives.
#pragma once

#include <GL/osmesa.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

class OffscreenGL {
public:
    OffscreenGL(int width, int height);
    ~OffscreenGL();
    OffscreenGL(const OffscreenGL&) = delete;
    OffscreenGL& operator=(const OffscreenGL&) = delete;

    bool ok() const { return ok_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void makeCurrent();
    // RGBA of the pixel at (x, y), y counted from the bottom as OpenGL does.
    std::array<uint8_t, 4> pixel(int x, int y);
    // All pixels as RGBA rows, bottom row first.
    std::vector<uint8_t> pixels();

private:
    OSMesaContext ctx_ = nullptr;
    std::vector<uint8_t> buffer_;
    int width_;
    int height_;
    bool ok_ = false;
};

// Scene x, y as the pixels of the 64 x 64 picture (scene z goes to OpenGL as -z, inside the depth
// range), the depth test on, and one white light straight from the viewer with no specular and no
// ambient light, so that a surface facing the viewer shows its diffuse colour.
void set_pixel_scene_with_headlight();

// A GoogleTest fixture with a 64 x 64 context current during each test.
class GLTest : public ::testing::Test {
protected:
    GLTest() : gl_(64, 64) {}
    void SetUp() override { ASSERT_TRUE(gl_.ok()) << "no OSMesa context"; gl_.makeCurrent(); }
    OffscreenGL gl_;
};
