/*
 * Gives the OpenGL windows their pixel formats, context switches and driver entry points, over
 * wxWidgets and GLX.
 */
#include "views/gl_canvas_setup.h"

#include <GL/glx.h>

namespace {

wxGLAttributes make_attributes(int depth_bits) {
    wxGLAttributes a;
    a.PlatformDefaults().RGBA().DoubleBuffer().Depth(depth_bits).EndList();
    return a;
}

}  // namespace

const wxGLAttributes& gl_canvas_attributes(int depth_bits) {
    static const wxGLAttributes deep = make_attributes(24);
    static const wxGLAttributes shallow = make_attributes(16);
    // Two formats serve all requests: 24 bits or more gets the 24-bit list, anything less, 20 as
    // well as 16, the 16-bit one.
    return depth_bits >= 24 ? deep : shallow;
}

bool make_gl_current(wxGLContext* context, wxGLCanvas& canvas) {
    if (!context || !canvas.IsShownOnScreen()) return false;
    return context->SetCurrent(canvas);
}

void* gl_proc_address(const char* name) {
    return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

KeepViewContext::KeepViewContext()
    : display_(glXGetCurrentDisplay()), drawable_(glXGetCurrentDrawable()), context_(glXGetCurrentContext()) {}

KeepViewContext::~KeepViewContext() {
    // GLX reports no display when no context was current, so there is nothing to put back.
    if (!display_) return;
    Display* display = static_cast<Display*>(display_);
    glXMakeCurrent(display, None, nullptr);
    if (context_) glXMakeCurrent(display, drawable_, static_cast<GLXContext>(context_));
}
