// The perspective OpenGL view of the scene, and the base of the front, right and top views.
// Drawing happens on demand only: whoever changes what a view shows calls RenderNow (or Redraw);
// a paint event does the same. All 3D views share one OpenGL context.
#pragma once


#include <wx/glcanvas.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/image.h>

#include "animation/realtime_play.h"
#include "fileio/view_state.h"
#include "render/view_camera.h"
#include "scene/editor_state.h"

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
    // Where the cursor's ray met the floor plane in the last probe frame; false when it did not.
    bool ProbedFloorPoint(Point5& out) const {
        if (m_probeOnFloor) out = m_probeFloorPoint;
        return m_probeOnFloor;
    }
    // The scene as this view shows it now, written as a 24-bit BMP file at path: the frame is drawn
    // again into the back buffer and read from there (a window may still show an older frame).
    // False when the view cannot draw or the file cannot be written.
    bool SaveViewAsBmp(const std::string& path);

    void UpdateCamera();
    void UpdateCameraNoBillboards();
    void CameraToWorld(const double p[3], double out[3]) const;
    void SetLookAtLength(float length);
    // p in OpenGL coordinates.
    void LookAtPoint(Point5 p);
    // Heading reset of View > Rotate: rotate-view mode on, pitch and roll dropped, then a frame.
    virtual void SetFreeRotateMode();
    // Mode commands. Each one whose precondition holds stops the real-time loop, clears the
    // measuring state and the pick mode (look-at leaves them), switches its own mode flag on and
    // the eight others off, and sets the cursor and the prompt; otherwise it changes nothing.
    // View > Move: pan in the view plane.
    void SetViewMoveMode();
    // Move along the line of sight.
    void SetViewSlideMode();
    // View > Zoom: the look-at length.
    void SetViewZoomMode();
    // View > Look at the Selected: the pivot to the selection's centre; free rotation without one.
    void OnLookAtSelected();
    // Transformation > Rotate / Scale / Move Selected, Move the Center. False when refused.
    bool SetRotateSelectedMode();
    bool SetScaleSelectedMode();
    bool SetMoveSelectedMode();
    bool SetMoveCentreMode();

    // 3D-mouse motion: translations and rotations as the device reports them.
    virtual void OnSpaceMouseMotion(int tx, int ty, int tz, int rx, int ry, int rz);
    // The 3D mouse's move of the selection (translations in camera space, rotations in degrees).
    void MoveSelectionBy(double tx, double ty, double tz, double rx, double ry, double rz);

    // Display, selection-mode, constraint and editing commands of the 3D menus, bound on the view
    // with their update-UI check rules (the frame routes menu commands to the active view).
    void BindViewCommands();
    void OnDisplayWireframe();
    void OnDisplayFlatShading();
    void OnDisplaySmoothShading();
    void OnDisplayTextures();
    void OnDisplaySelected();
    void OnDisplayAxes();
    void OnDisplaySeams();
    void OnDisplayCollisions();
    void OnDisplayWaist();
    void OnDisplayBackFaces();
    void OnDisplayAllWhileMoving();
    void OnDisplayLights();
    void OnDisplayWinds();
    void OnDisplayAreas();
    void OnDisplayNormals();
    void OnDisplayBoundingBoxes();
    void OnSelectWall();
    void OnSelectClothVertex();
    void OnSelectClothPanel();
    void OnSelectGarment();
    void OnSelectObjectVertex();
    void OnSelectObjectTriangle();
    void OnSelectObject();
    void OnSelectBodySegment();
    void OnSelectCharacterTriangle();
    void OnFixVertices();
    void OnReleaseVertices();
    void OnActivateSelected();
    void OnDeactivateSelected();
    void OnTieSelected();
    void OnUntieSelected();
    void OnSelectAllObjects();
    void OnDeleteRoamingArea();
    void OnDeleteJumpArea();
    void OnNormaliseBody();

    // Mouse and keys (bound in the constructor). ApplyMouseMotion applies the drag delta by the
    // current mode; the arrow keys use it as a one-step drag.
    void TakeFocusOnPress();
    void OnLButtonDown(wxMouseEvent& event);
    void OnLButtonUp(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnRButtonDown(wxMouseEvent& event);
    void OnRButtonUp(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnSetCursor(wxSetCursorEvent& event);
    void ApplyMouseMotion();
    bool LeftDrag() const { return m_leftDrag; }
    // The cursor of a cursor id (unknown ids give the default one).
    static wxCursor CursorOfId(int id);
    // The context menu the right-button release shows (272 with a selection, else 271) and its
    // check marks; exposed for the window tests.
    wxMenu* BuildContextMenu() const;
    // Frames drawn by this view since it was made (the window tests watch it).
    long FrameCount() const { return m_frameCount; }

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
    // Loads the music file the settings name into g_background_player (nothing plays here);
    // the player loads it too.
    static void LoadBackgroundMusic();
    void OnOpenObjectFile();
    void OnSaveObjectFile();
    void OnSaveSelectedObjects();
    void OnSaveObjectAnimation();
    void OnOpenBodyFile();
    void OnSaveBodyFile();
    void OnOpenCameraFile();
    void OnSaveCameraFile();
    void OnOpenClothFile();
    // Light maps (ids 33018 and 33019, no menu item), character centres and motions, exports.
    void OnOpenLightmapFile();
    void OnSaveLightmapFile();
    void OnReadCentreFile();
    void OnSaveCharacterAnimation();
    void OnExport3DFile();
    // File > Save Selected Panels (33040): the picked panels as the records of an object file.
    void OnSaveSelectedPanels();
    // File > Create 3D Texts (32957): the text asked in CText3DDialog written into the scene in 3D letters.
    void OnCreate3DTexts();
    // End of scene file commands

    // Overlays (velmor_3d_view_overlays.cpp)
    // After the scene drawing, in its projection: the pivot mark of a view drag, axes and floor
    // grid, light and wind glyphs, selection marks (not in a probe frame), labels, the motion
    // path, the waist rings, the measurement marker and the areas.
    void DrawSceneOverlays();
    // Display > Collided Parts: the triangles of the last collision detection's contacts.
    void DrawCollisionContacts();
    // In window coordinates: the rubber band, the narration subtitles, and while the real-time
    // loop runs with the frame rate shown, "FPS = %d" and the culling text.
    void DrawOverlay();
    void DrawFrameRate();
    // Key F: a new frame-rate sample from now.
    void RestartFrameRate();
    void DrawSubtitleLine(const char* font, int size, int x, int y, const float outline[3], const float text[3],
                          const char* line);
    uint32_t m_frameRateSampleTime = 0;
    int m_frameRateCount = 0;
    int m_framesPerSecond = 0;
    // End of overlays

    // Real-time play (velmor_3d_view_realtime.cpp)
    // The roam commands (33008 toggles the run; 33006 first puts the viewer at eye level). A
    // one-shot timer armed after each pass drives the run, so menus, keys and the mouse stay
    // alive between passes; clearing g_realtime_running ends it at the next pass.
    void BindRealtimeCommands();
    void OnRoam();
    void OnFreeRoam();
    void OnUpdateRoam(wxUpdateUIEvent& event);
    // What both roam commands do before the run: no pick, no mouse or view mode, the roam prompt
    // and cursor.
    void EnterRoamMode();
    void RunRealTimeLoop();
    // One pass; the timer is armed again for the next one, and false once the run has ended.
    bool RealTimePass();
    // One camera step by the held key or the left-button drag.
    void MoveCameraByKeys();
    int TestRoamingMove(const double increments[3], const double moved[3]) const;
    // A next pass is due: the run goes on.
    bool RealTimeTimerRunning() const { return m_realtimeTimer.IsRunning(); }
    // End of real-time play

    // View output (velmor_3d_view_output.cpp)
    // File > 把视景存为JPG文件: the view as a JPEG file under a chosen name (".jpg" appended when
    // the name has none); File > 打印 and 打印预览: the view's picture captured, then printed or
    // previewed on one page; Video > 播放视频: an AVI file in the video window.
    void OnSaveViewAsJpg();
    void OnFilePrint();
    void OnFilePrintPreview();
    void OnPlayVideo();
    // The scene as this view shows it now, drawn again into the back buffer and read from there;
    // an invalid image when the view cannot draw.
    wxImage CaptureViewImage();
    // The picture the last print or preview captured.
    const wxImage& PrintPicture() const { return m_printPicture; }
    wxImage m_printPicture;
    // End of view output

    Camera& GetCamera() { return m_camera; }
    const Camera& GetCamera() const { return m_camera; }
    float* Background() { return m_background; }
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

private:
    Point5 m_probeFloorPoint{};
    bool m_probeOnFloor = false;
    void Construct();
    // Makes the shared context current on this window; false while it cannot be.
    bool MakeCurrent();
    // A frame drawn into the back buffer and left there to be read (velmor_3d_view_output.cpp):
    // its size, empty when the view cannot draw.
    wxSize DrawIntoBackBuffer();
    // Texture environment and wrap, and the extension checks, on this view's first frame.
    void InitContext();

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}

    bool m_contextChecked = false;
    long m_frameCount = 0;
    // Shared part of the selection-mode commands.
    void EnterSelectionMode(int mouseMode, int cursorId, const char* prompt, bool keepPoints);
    // Stops the real-time loop and the pick and mouse modes, then SwitchModeFlags(flag).
    void SetOnlyMode(int& flag);
    // Switches `flag` on and every other mode flag off.
    void SwitchModeFlags(int& flag);
    // The shading switches' rule: at least one of the four stays on.
    void ToggleShading(int& option, bool copyNow);
    // Normals and bounds after a drag that moved, turned or scaled the selection.
    void RefreshAfterTransform();
    // Probe frame, then the drop of the moved objects, characters and walls onto the scene.
    void DropOntoScene();
    // Bind of the mouse and key handlers (in velmor_3d_view_mouse.cpp).
    void BindMouseHandlers();
    // Real-time play: the pass timer, the walking move vector kept between steps, the key of the
    // last step (a new key starts from a cleared step).
    wxTimer m_realtimeTimer;
    // The run's scene changes with the clock alone (keys, characters, animated textures,
    // subtitles): every pass draws, not only those that move the viewer.
    bool m_runMovesWithTime = false;
    double m_walkMove[3] = {0, 0, 0};
    int m_walkKey = -1;

    wxDECLARE_EVENT_TABLE();
};

// Scene file commands: the background music file of the settings (BACKGROUND_SOUND_FILE), as
// the last scene load read it.
extern std::string g_background_sound_file;

// The drop of moved objects onto the scene point under the cursor (the axis switches of the 3D
// tool windows are in the editor state).
extern int32_t g_drop_onto_scene;
// The scene point under the cursor, found by the probe frame (g_view_changed).
extern Point5 g_drop_point;

// Whether the scene is as Save Scene or Save Scene As last wrote it (false before the first).
bool scene_unchanged_since_save();
// Double clicks on objects: the object of the last click (-1 none), its time (ms) and the limit.
extern int32_t g_last_clicked_object;
extern long long g_last_click_time;
extern int32_t g_double_click_interval;
// The frame-rate text of the real-time loop (key F).
extern int32_t g_show_frame_rate;
// The collision library's contact table after Activate / De-activate Selected.
struct CollisionContact;
extern CollisionContact* g_collision_contacts;

// The client size of the 3D view last resized.
extern int g_view_width;
extern int g_view_height;
