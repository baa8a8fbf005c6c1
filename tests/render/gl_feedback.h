// What a drawing routine sends to OpenGL, caught in feedback mode (GL_3D_COLOR): its points,
// lines, polygons and bitmaps with window positions and colours, after clipping.
#pragma once

#include <GL/gl.h>

#include <array>
#include <functional>
#include <vector>

// One GL_3D_COLOR vertex in RGBA mode: seven floats, window x, y and depth, then red, green, blue
// and alpha.
struct FeedbackVertex {
    float x, y, z;
    std::array<float, 4> colour;
};

struct FeedbackPrimitive {
    enum Kind { Point, Line, Polygon, Bitmap, Pixels } kind;
    std::vector<FeedbackVertex> vertices;
};

struct Feedback {
    std::vector<FeedbackPrimitive> primitives;
    // When set, primitives is empty: a buffer that ran over is not parsed at all.
    bool overflowed = false;

    int count(FeedbackPrimitive::Kind kind) const {
        int n = 0;
        for (const auto& p : primitives) n += p.kind == kind;
        return n;
    }
    std::vector<FeedbackPrimitive> of(FeedbackPrimitive::Kind kind) const {
        std::vector<FeedbackPrimitive> out;
        for (const auto& p : primitives)
            if (p.kind == kind) out.push_back(p);
        return out;
    }
};

// Runs `draw` in feedback mode in the current context.
inline Feedback capture_feedback(const std::function<void()>& draw, size_t capacity = 1 << 22) {
    // The default capacity is 4194304 floats, about 16 MB.
    std::vector<GLfloat> buffer(capacity);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the number of floats written, or a negative value if they did
    // not fit.
    const GLint size = glRenderMode(GL_RENDER);
    Feedback fb;
    if (size < 0) {
        fb.overflowed = true;
        return fb;
    }
    auto vertex = [&](GLint& i) {
        FeedbackVertex v{buffer[i], buffer[i + 1], buffer[i + 2], {buffer[i + 3], buffer[i + 4], buffer[i + 5], buffer[i + 6]}};
        i += 7;
        return v;
    };
    for (GLint i = 0; i < size;) {
        const auto token = static_cast<GLint>(buffer[i++]);
        FeedbackPrimitive p{FeedbackPrimitive::Point, {}};
        switch (token) {
            case GL_POINT_TOKEN: p.kind = FeedbackPrimitive::Point; p.vertices.push_back(vertex(i)); break;
            case GL_LINE_TOKEN:
            // A reset token marks a line where the stipple pattern restarts; its data is laid out
            // like any other line's.
            case GL_LINE_RESET_TOKEN:
                p.kind = FeedbackPrimitive::Line;
                p.vertices.push_back(vertex(i));
                p.vertices.push_back(vertex(i));
                break;
            case GL_POLYGON_TOKEN: {
                p.kind = FeedbackPrimitive::Polygon;
                // The count is taken after clipping, so a quad cut by the view volume may come
                // back with more or fewer than four vertices.
                const auto n = static_cast<int>(buffer[i++]);
                for (int k = 0; k < n; ++k) p.vertices.push_back(vertex(i));
                break;
            }
            case GL_BITMAP_TOKEN: p.kind = FeedbackPrimitive::Bitmap; p.vertices.push_back(vertex(i)); break;
            case GL_DRAW_PIXEL_TOKEN:
            case GL_COPY_PIXEL_TOKEN: p.kind = FeedbackPrimitive::Pixels; p.vertices.push_back(vertex(i)); break;
            // Skips the marker's single value; continue bypasses the push_back below, so no
            // primitive is recorded.
            case GL_PASS_THROUGH_TOKEN: ++i; continue;
            default: return fb;  // unknown token: stop rather than misread
        }
        fb.primitives.push_back(std::move(p));
    }
    return fb;
}

// Matrices under which window coordinates equal OpenGL x and y in a w x h viewport.
inline void set_window_ortho(int w, int h) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The caller's viewport must start at 0, 0 and measure w x h. Points with z beyond 1000 either
    // way are clipped, and z 0 lands at depth 0.5.
    glOrtho(0, w, 0, h, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
