// The start-up peer: a bare wxWidgets program with one frame of the main window's size holding
// an OpenGL canvas that clears itself on every paint, and nothing else.
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/wx.h>

#include <GL/gl.h>

namespace {

class Canvas : public wxGLCanvas {
public:
    explicit Canvas(wxWindow* parent) : wxGLCanvas(parent, wxID_ANY, nullptr), m_context(this) {
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            SetCurrent(m_context);
            glClearColor(0.3f, 0.4f, 0.6f, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            SwapBuffers();
        });
    }

private:
    wxGLContext m_context;
};

class App : public wxApp {
public:
    bool OnInit() override {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bare GL window", wxDefaultPosition, wxSize(1200, 800));
        new Canvas(frame);
        frame->Show();
        return true;
    }
};

}  // namespace

wxIMPLEMENT_APP(App);
