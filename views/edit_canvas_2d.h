// What the program's 2D OpenGL windows share (the 2D design view, the animation edit window and
// the UV editors): a canvas with a context of its own, the views' cursors by id, the five mouse
// mode flags (one on at a time) with the prompts and cursors of their modes, the grid snap
// switch and the modeless grid window. Each window keeps its own drawing, picking and mouse.
#pragma once

#include <wx/glcanvas.h>

class CEditCanvas2D : public wxGLCanvas {
public:
    ~CEditCanvas2D() override;

    int CursorId() const { return m_cursorId; }
    // Edit > Snap to Grid: the switch and its prompt.
    void OnSnapToGrid();

    int m_moveFlag = 0, m_rotateFlag = 0, m_scaleFlag = 0, m_panFlag = 1, m_zoomFlag = 0;

protected:
    // Double-buffered with a 16-bit depth buffer, repainted whole on resize, taking every key;
    // `extraStyle` adds to that.
    explicit CEditCanvas2D(wxWindow* parent, long extraStyle = 0);

    // The context made current on this window; false while the window is not on screen.
    bool MakeCurrent();
    void SetCursorId(int id);
    // A resize: the event goes on, and the new client size in pixels is noted as the view size
    // (g_view_width, g_view_height); false (nothing noted) for a window with no area.
    bool NoteResize(wxSizeEvent& event, wxSize& size);
    // The viewport over the whole size, with two-sided lighting; nothing while the context
    // cannot be made current.
    void FitViewport(const wxSize& size);

    // The state every window starts in: pan on, a white background, no pick under way, the
    // measurement points cleared, the default lights, the rotation prompt and cursor 221.
    void ResetEditState();
    // All five flags off.
    void ClearModeFlags();
    // `flag` alone on, and no mouse mode.
    void SetModeFlag(int& flag);
    // The view and transform modes: SetModeFlag, then the mode's prompt and cursor.
    void EnterViewMoveMode();
    void EnterViewZoomMode();
    void EnterMoveMode();
    void EnterScaleMode();
    void EnterRotateMode();
    // The rubber-band select mode `mouseMode`: all flags off, its prompt and cursor.
    void EnterSelectMode(int mouseMode);
    // A new modeless grid window, child of `parent`, in place of the last one.
    void OpenGridSizeWindow(wxWindow* parent);

    // Colour and depth cleared to the background; depth test, back-face culling, no lighting and
    // no texture.
    void ClearFrame() const;
    // The red rubber band from `press` to `current`, in window pixels of a width x height view.
    static void DrawPixelRubberBand(const wxPoint& press, const wxPoint& current, int width, int height);

    wxGLContext* m_context = nullptr;
    float m_background[3] = {1.0f, 1.0f, 1.0f};
    wxWindow* m_gridSizeWindow = nullptr;

private:
    void SetModeFlag(int& flag, const char* prompt, int cursor);

    int m_cursorId = 221;
};

// Draws now the 3D view that shows an edit window's change: the active view when it is the
// perspective, front or top view, else the right view.
void render_active_3d_view();
