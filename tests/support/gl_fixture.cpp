/*
 * Renders OpenGL into a memory buffer through OSMesa and reads the pixels back. The constructor
 * creates the context and binds it to buffer_, which must keep its size and place while the
 * context lives. Reads go to whichever context is current, so makeCurrent comes first when several
 * exist.
 */
#include "gl_fixture.h"

OffscreenGL::OffscreenGL(int width, int height)
    : buffer_(static_cast<size_t>(width) * height * 4), width_(width), height_(height) {
    const int attribs[] = {OSMESA_FORMAT, OSMESA_RGBA, OSMESA_DEPTH_BITS, 24,
                           OSMESA_STENCIL_BITS, 8, OSMESA_ACCUM_BITS, 0, 0};
    ctx_ = OSMesaCreateContextAttribs(attribs, nullptr);
    if (!ctx_) return;
    ok_ = OSMesaMakeCurrent(ctx_, buffer_.data(), GL_UNSIGNED_BYTE, width, height) == GL_TRUE;
    if (ok_) {
        OSMesaPixelStore(OSMESA_Y_UP, 1);
        glViewport(0, 0, width, height);
    }
}

OffscreenGL::~OffscreenGL() {
    // Mesa must be done with cached bitmaps (text glyphs) before their context goes.
    if (ctx_) {
        glFinish();
        OSMesaDestroyContext(ctx_);
    }
}

void set_pixel_scene_with_headlight() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 64, 0, 64, -200, 200);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    const GLfloat dir[4] = {0, 0, 1, 0}, white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
    glEnable(GL_LIGHT0);
    // A position with w = 0 is a direction, and OpenGL turns it by the modelview matrix of this
    // moment, so the identity must be loaded first.
    glLightfv(GL_LIGHT0, GL_POSITION, dir);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, black);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
}

void OffscreenGL::makeCurrent() {
    if (ctx_) OSMesaMakeCurrent(ctx_, buffer_.data(), GL_UNSIGNED_BYTE, width_, height_);
}

std::array<uint8_t, 4> OffscreenGL::pixel(int x, int y) {
    glFinish();
    std::array<uint8_t, 4> p{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
}

std::vector<uint8_t> OffscreenGL::pixels() {
    glFinish();
    std::vector<uint8_t> out(static_cast<size_t>(width_) * height_ * 4);
    // Rows are 4 x width bytes, so OpenGL's default 4-byte row alignment adds no padding.
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}
