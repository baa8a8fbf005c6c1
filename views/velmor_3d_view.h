// The perspective OpenGL view of the scene, and the base of the front, right and top views.
// Drawing happens on demand only: whoever changes what a view shows calls RenderNow (or Redraw);
// a paint event does the same. All 3D views share one OpenGL context.
#pragma once

#include <wx/glcanvas.h>

#include "fileio/view_state.h"
#include "render/view_camera.h"

class CVelmor3DView : public wxGLCanvas {
public:
    // The perspective view, made in a tab window of the main frame (CMainFrame::GetPaneParent).
    static CVelmor3DView* CreateObject(wxWindow* parent);
    explicit CVelmor3DView(wxWindow* parent);
    ~CVelmor3DView() override;

    // Camera, modes, display options, lights, winds and the [OPTION] settings; also New Scene's.
    virtual void ResetViewState();

    // One whole frame now: context current, scene lights, DrawScene, buffer swap.
    void RenderNow();
    void Redraw() { RenderNow(); }
    // The frame's drawing; nothing while g_drawing_enabled is off.
    void DrawScene();

    void UpdateCamera();
    void UpdateCameraNoBillboards();
    void CameraToWorld(const double p[3], double out[3]) const;
    void SetLookAtLength(float length);
    // p in OpenGL coordinates.
    void LookAtPoint(Point5 p);
    // Heading reset of View > Rotate: rotate-view mode on, pitch and roll dropped, then a frame.
    virtual void SetFreeRotateMode();
    // View > Move: pan in the view plane.
    void SetViewMoveMode();

    // 3D-mouse motion: translations and rotations as the device reports them.
    virtual void OnSpaceMouseMotion(int tx, int ty, int tz, int rx, int ry, int rz);

    Camera& GetCamera() { return m_camera; }
    const Camera& GetCamera() const { return m_camera; }
    float* Background() { return m_background; }
    ViewKind MoveAxisKind() const { return m_moveAxisKind; }
    // The index CMainFrame gives this kind of view (2 perspective ... 5 top).
    int ViewIndex() const;

    // Display options of this view, copied into the drawing switches before every frame.
    int m_showTextures = 1;
    int m_smoothShading = 1;
    int m_wireframe = 0;
    int m_flatShading = 1;

    // Modes (mouse and view), kept for the interaction handlers.
    int m_moveCentreMode = 0;
    int m_moveSelectedMode = 0;
    int m_rotateSelectedMode = 0;
    int m_scaleSelectedMode = 0;
    int m_lookAtMode = 0;
    int m_moveViewMode = 0;
    int m_slideViewMode = 0;
    int m_rotateViewMode = 1;
    int m_zoomViewMode = 0;
    int m_extraDrawing = -1;  // 1 collision contacts, 2 orientation circles
    int m_cursorId = -1;

protected:
    // For the subclasses: a view starting as `kind`.
    CVelmor3DView(wxWindow* parent, ViewKind kind);
    // The selection and button state that every reset clears.
    void ResetWorkState();
    void SetModesRotateOnly();
    void ResetDisplayOptions();
    // A side view's starting camera and state, after the base reset.
    void ResetSideView(ViewKind kind);

    const ViewKind m_kind;  // which view this is
    ViewKind m_moveAxisKind;
    Camera m_camera{};
    float m_background[3] = {0.6f, 0.6f, 0.6f};

    // Mouse state (the button handlers fill it).
    bool m_leftDrag = false;
    bool m_rightDrag = false;
    bool m_pickPending = false;
    wxPoint m_mousePoint, m_previousMousePoint, m_pressPoint, m_releasePoint;
    float m_dragDx = 0, m_dragDy = 0;
    double m_workVector[3] = {};
    float m_rotationAngles[3] = {};
    float m_scaleFactors[3] = {1, 1, 1};

private:
    void Construct();
    // Makes the shared context current on this window; false while it cannot be.
    bool MakeCurrent();
    // Texture environment and wrap, and the extension checks, on this view's first frame.
    void InitContext();

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}

    bool m_contextChecked = false;

    wxDECLARE_EVENT_TABLE();
};

// The client size of the 3D view last resized.
extern int g_view_width;
extern int g_view_height;
