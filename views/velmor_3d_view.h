// The perspective OpenGL view of the scene, and the base of the front, right and top views.
// Drawing happens on demand only: whoever changes what a view shows calls RenderNow (or Redraw);
// a paint event does the same. All 3D views share one OpenGL context.
#pragma once

#include <wx/glcanvas.h>

#include "fileio/view_state.h"
#include "render/view_camera.h"

#include <string>

class CVelmor3DView : public wxGLCanvas {
public:
    // The perspective view, made in its tab window by the document template.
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

    // Scene file commands
    // File menu commands on whole scenes and on object, body, camera and cloth files, carried out by the
    // view that receives them. BindFileCommands binds their ids and update-UI handlers on this view
    // and makes it a drop target for files.
    void BindFileCommands();
    void OnOpenScene();
    // False when nothing was written (Cancel at the name, or the writer failed).
    bool OnSaveScene();
    // The main frame's save before closing or before opening a scene: the same as Save Scene.
    bool SaveScene() { return OnSaveScene(); }
    void OnSaveSceneAs();
    void OnNewScene();
    void OnSaveSceneDescription();
    void OnOpenSceneDescription();
    void OnSaveSceneToFolder();
    // Loads the music file the settings name into g_background_player (nothing plays here).
    void LoadBackgroundMusic();
    void OnOpenObjectFile();
    void OnSaveObjectFile();
    void OnSaveSelectedObjects();
    void OnSaveObjectAnimation();
    void OnOpenBodyFile();
    void OnSaveBodyFile();
    void OnOpenCameraFile();
    void OnSaveCameraFile();
    void OnOpenClothFile();
    // End of scene file commands

    Camera& GetCamera() { return m_camera; }
    const Camera& GetCamera() const { return m_camera; }
    float* Background() { return m_background; }
    ViewKind MoveAxisKind() const { return m_moveAxisKind; }
    // The index the view host gives this kind of view (2 perspective ... 5 top).
    int ViewIndex() const;

    // Id of the status bar indicator that shows g_status_prompt through the view's update handler.
    static constexpr int kStatusPromptIndicator = 101;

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

// Scene file commands: the background music file of the settings (BACKGROUND_SOUND_FILE), as
// the last scene load read it.
extern std::string g_background_sound_file;

// The real-time loop's flags: running (the roam commands toggle it), a pass under way (the main
// frame's close asks first while it is set), and the close request the loop obeys.
extern int g_realtime_running;
extern int g_realtime_active;
extern int g_realtime_quit;
// 1: the walking viewer stays inside the roaming areas (Roam Collision toggles it).
extern int g_roam_collision_check;

// The client size of the 3D view last resized.
extern int g_view_width;
extern int g_view_height;
