// The presentation player: a menu screen with its picture and picture buttons, from which a
// visitor opens a scene; the scene in perspective with picture buttons over it (camera tours,
// auto-play, walk, rotate, reset, return, exit); and File > Open a Scene File. Everything it
// shows is configured in Zelvik.ini (render/player_buttons.h reads it). The camera and the scene
// drawing are the perspective view's (render/view_camera.h, render/object_drawing.h).
#pragma once

#include <wx/glcanvas.h>
#include <wx/timer.h>

#include <string>

#include "fileio/view_state.h"

class CTextureManager;

class CPlayerView : public wxGLCanvas {
public:
    static CPlayerView* CreateObject(wxWindow* parent);
    explicit CPlayerView(wxWindow* parent);
    ~CPlayerView() override;

    // Camera, modes, display options, lights, winds and the cloth defaults.
    void ResetViewState();
    // The [OPTION] keys, then the button sections and their layout: the host runs it once
    // before showing the player.
    void ReadOptions();
    void ReadHudButtons();
    void LayoutButtons();
    void ReadAngleScale();

    // One frame now: context current, scene lights, the scene or the menu screen, buffer swap.
    void RenderNow();
    void DrawMenuScreen();
    void DrawScene();

    // The buttons under the pointer (window pixels, y from the top) carry out their links.
    void OnHudButton(int x, int y);
    void StartAutoPlay();
    void StartWalk();
    void StartRotate();
    void SaveCamera();
    void RestoreCamera();
    void UpdateCamera();
    // The scene drawn off-screen at width x height and written as a 24-bit BMP file; false when
    // no picture could be drawn or written.
    bool RenderToBmpFile(const std::string& path, int width, int height);

    // File > Open a Scene File (32897).
    void OnOpenScene();

    void OnLButtonDown(wxMouseEvent& event);
    void OnLButtonUp(wxMouseEvent& event);
    void OnRButtonDown(wxMouseEvent& event);
    void OnRButtonUp(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnSetCursor(wxSetCursorEvent& event);

    Camera& GetCamera() { return m_camera; }
    int CursorId() const { return m_cursorId; }
    bool Walking() const { return m_walking; }
    bool Rotating() const { return m_rotating; }
    // A pass of the play timer is due (auto-play, walking or rotating in a scene).
    bool PlayTimerRunning() const { return m_playTimer.IsRunning(); }
    static wxCursor CursorOfId(int id);

private:
    bool MakeCurrent();
    void InitContext();
    // The picture buttons of one type as quads in window coordinates; the cursor follows the
    // pointer over them. `activeCamera` shows camera-tour buttons active (auto-play).
    void DrawButtons(int type, bool activeCamera, const float (&coords)[4][2]);
    // The pointer in window pixels, y from the top.
    wxPoint PointerPosition() const;
    // Opens the scene of a SCENE link.
    void EnterScene(const std::string& folder);
    // A camera file of the last scene's CAM folder; false when its name leaves the work folder.
    bool LoadTourCamera(const std::string& name);
    // The time back to 0, with the scene posed there and the real-time clock from now.
    void RestartTime();
    void BackToMenu();
    // LOCAL:a:b opens the file a\b of the work folder with the desktop's program for its type;
    // INTERNET:address shows the address in the browser window. Places that are not there, or
    // that leave the work folder, open nothing.
    void OpenLocalLink(const std::string& link);
    void OpenInternetLink(const std::string& link);
    // The play timer: one pass of auto-play (the scene and the camera at the run's time), of a
    // walk (keys and drag) or of a rotation (drag), armed again after each frame.
    void ArmPlayTimer();
    void PlayPass();

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}

    wxGLContext* m_context = nullptr;
    bool m_contextChecked = false;
    bool m_offScreen = false;  // RenderToBmpFile's frame
    CTextureManager* m_previousSceneTextures = nullptr;
    bool m_ownsPlayerTextures = false;
    Camera* m_previousPerspectiveCamera = nullptr;
    Camera* m_previousCurrentCamera = nullptr;
    float* m_previousPerspectiveBackground = nullptr;

    Camera m_camera{};
    Camera m_savedCamera{};
    float m_eyeDistance = 200.0f;
    float m_background[3] = {0.6f, 0.6f, 0.6f};
    int m_wireframe = 0;
    int m_smoothShading = 1;
    int m_showTextures = 1;

    bool m_leftDown = false;
    bool m_rightDown = false;
    bool m_walking = false;
    bool m_rotating = false;
    wxPoint m_mousePoint, m_previousMousePoint, m_pressPoint, m_releasePoint;
    float m_motionX = 0, m_motionY = 0;
    int m_cursorId = 2301;

    wxTimer m_playTimer;
    double m_walkMove[3] = {0, 0, 0};
    int m_walkKey = -2;

    wxDECLARE_EVENT_TABLE();
};
