// What the program's OpenGL windows share: their pixel format and the lookup of the GL entry
// points that OpenGL 1.1 headers do not declare.
#pragma once

#include <wx/glcanvas.h>

// Double-buffered RGBA with a depth buffer of `depth_bits` (24 in the 3D views and the player,
// 16 in the 2D windows); one attribute list per depth for the program's life.
const wxGLAttributes& gl_canvas_attributes(int depth_bits);

// `context` made current on `canvas`; false without a context or while the canvas is not on
// screen (a hidden GTK window has nothing to draw into).
bool make_gl_current(wxGLContext* context, wxGLCanvas& canvas);

// The address of an OpenGL function of the current driver, or null.
void* gl_proc_address(const char* name);

// An off-screen context shares the GL dispatch with the windows' GLX context: while one of these
// lives it may draw, and when it goes the GLX context current before it is made current again for
// real (a plain make-current of the context the windows' GL library believes current would change
// nothing, and the windows' drawing would be lost).
class KeepViewContext {
public:
    KeepViewContext();
    ~KeepViewContext();
    KeepViewContext(const KeepViewContext&) = delete;
    KeepViewContext& operator=(const KeepViewContext&) = delete;

private:
    void* display_;
    unsigned long drawable_;
    void* context_;
};
