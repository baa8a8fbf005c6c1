// What the 2D view turns into output: a JPEG of the view and a print or print preview of its
// picture, the 3D views' way.
#include "views/velmor_2d_view.h"

#include <GL/gl.h>

#include "render/frame_capture.h"
#include "render/render_globals.h"
#include "render/view_camera.h"
#include "scene/lights_winds.h"
#include "views/view_output.h"

// The buffers are not swapped here: a swap leaves the back buffer's contents undefined, so they
// must be read before one.
wxSize CVelmor2DView::DrawIntoBackBuffer() {
    if (!g_drawing_enabled || !MakeCurrent()) return wxSize();
    InitContext();
    // OpenGL counts physical pixels: an 800 by 600 client area at scale factor 2 is drawn and read
    // as 1600 by 1200.
    const wxSize size = GetClientSize() * GetContentScaleFactor();
    if (size.x <= 0 || size.y <= 0) return wxSize();
    glViewport(0, 0, size.x, size.y);
    apply_scene_lights();
    DrawScene();
    glFinish();
    glReadBuffer(GL_BACK);
    return size;
}

bool CVelmor2DView::SaveViewAsBmp(const std::string& path) {
    const wxSize size = DrawIntoBackBuffer();
    // wxSize() is 0 by 0, so a failed draw stops here and no file is written.
    return size.x > 0 && save_read_buffer_as_bmp(path, size.x, size.y);
}

wxImage CVelmor2DView::CaptureViewImage() {
    const wxSize size = DrawIntoBackBuffer();
    return size.x > 0 ? read_back_buffer_image(size.x, size.y) : wxImage();
}

void CVelmor2DView::OnSaveViewAsJpg() {
    save_view_as_jpeg([this](const std::string& path) { return SaveViewAsBmp(path); }, false);
}

void CVelmor2DView::OnFilePrint() {
    g_status_prompt = " 打印当前视窗";
    // The member keeps the picture for PrintPicture(), which hands out a reference; the next print
    // or preview replaces it.
    m_printPicture = CaptureViewImage();
    print_view_picture(this, m_printPicture, ViewPageLayout::PageWidthFromTopLeft);
}

void CVelmor2DView::OnFilePrintPreview() {
    m_printPicture = CaptureViewImage();
    preview_view_picture(this, m_printPicture, ViewPageLayout::PageWidthFromTopLeft);
}
