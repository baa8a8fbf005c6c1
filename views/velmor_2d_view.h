// The 2D design view: an orthographic OpenGL view in which the user draws and edits the flat
// panels of a garment with their seam and waist-attachment lines, on a grid with snapping. The
// view holds no scene data: what it shows and edits lives in the scene globals, drawn by the
// pattern drawing and picked by the pattern picking of render/. Drawing happens on demand.
#pragma once

#include <wx/image.h>
#include <wx/menu.h>

#include "widgets/menu_commands.h"
#include "render/view_2d_bounds.h"
#include "views/edit_canvas_2d.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CAreaSet;
struct TextureImage;

class CVelmor2DView : public CEditCanvas2D {
public:
    explicit CVelmor2DView(wxWindow* parent);
    ~CVelmor2DView() override;

    // Buttons, pick and modes (pan on), bounds and background, the pick and the 2D selections;
    // also New Scene's.
    void ResetViewState();
    // One frame now: context current, DrawScene, buffer swap.
    void RenderNow();
    // The frame's drawing (with the pick pass a button release or a move asked for); nothing
    // while g_drawing_enabled is off.
    void DrawScene();
    // The drag's motion by the view's flags: pan, zoom, or a move, turn or scale of the picks.
    void ApplyMouseMotion();

    // View output (velmor_2d_view_output.cpp). The frame drawn again and its pixels written as a
    // BMP file to the path; false when the view cannot draw or the file cannot be written.
    bool SaveViewAsBmp(const std::string& path);
    // The frame drawn again and read back, top row first; an empty image when the view cannot draw.
    wxImage CaptureViewImage();
    // File > Save View as JPEG, File > Print and File > Print Preview of this view's picture.
    void OnSaveViewAsJpg();
    void OnFilePrint();
    void OnFilePrintPreview();
    const wxImage& PrintPicture() const { return m_printPicture; }

    // Mode setters; the transform ones only while something is picked (false when refused).
    void SetViewMoveMode();
    void SetViewZoomMode();
    bool SetMoveMode();
    bool SetRotateMode();
    bool SetScaleMode();

    // Commands of the 2D menu.
    void OnSelect();
    void OnNewPanel();
    void OnNewSeamLines();
    void OnNewWaistLine();
    // Create > New Wall Line, New Roaming Area (which also shows the areas in 3D), New Jump Area.
    void OnNewWallLine();
    void OnNewRoamingArea();
    void OnNewJumpArea();
    // Selected > Property: the jump-area name window, made once and shown again, while jump
    // areas or their vertices are selected; nothing otherwise.
    void OnProperty();
    // Display > Grid Size: a new modeless grid window, owned by the view.
    void OnGridSize();
    void OnFlipLeftRight();
    void OnFlipUpDown();
    // File > Open 2D Cloth File: a .2d pattern (filter 1) or a DXF drawing (filter 2) into a new
    // or the last garment; File > Save 2D Cloth File: each garment as its own .2d file.
    void OnOpenClothFile();
    void OnSaveClothFile();
    void OnUndo();
    void OnCopyPanel();
    void OnInsertVertex();
    void OnShowVertices();
    void OnShowScene();
    // Edit > Wall Size: no effect in this view.
    void OnWallSize() {}

    // Mouse and keys.
    void OnLButtonDown(wxMouseEvent& event);
    void OnLButtonUp(wxMouseEvent& event);
    void OnRButtonDown(wxMouseEvent& event);
    void OnRButtonUp(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);

    // The right-button menu: 9115 with something picked, else 9116 (none in the creation modes).
    wxMenu* BuildContextMenu() const;
    // Whether anything of the 2D view is picked or selected.
    static bool HasSelection2D();
    // The creation modes (40, 45 to 47, 50, 60).
    static bool IsCreationMode(int mode);

    View2DBounds& Bounds() { return m_bounds; }
    const View2DBounds& Bounds() const { return m_bounds; }
    float* Background() { return m_background; }
    long FrameCount() const { return m_frameCount; }

    int m_preview = 0;

private:
    void InitContext();
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void BindCommands();
    // Selection pass over one grid cell around the pick point, then the mode's hit handling.
    void RunPickPass(int width, int height);
    void ClearSelections2D();
    // Enters a creation mode: selections cleared, line counts zeroed, prompt and cursor.
    void EnterCreationMode(int mode, const char* prompt);
    // The end of every finished or dropped line: counts zeroed, tree rebuilt, a frame drawn.
    void FinishLine();
    void FinishPanel();
    void FinishSeamLine();
    void FinishAttachment();
    // A wall 260 high and 10 thick, or an area stored with y negated, from the placed points.
    void FinishWall();
    void FinishArea(CAreaSet& set);
    // The waist belt dialog for an attachment line picked without one of its points.
    void EditPickedAttachment();
    // Hides the document's three 2D transform tool windows.
    void HideTransformWindows();
    // A frame drawn into the back buffer and left there to be read: its size, empty when the
    // view cannot draw.
    wxSize DrawIntoBackBuffer();
    // The texture manager's textures copied into this view's own context when they changed.
    void UploadSceneTextures();

    wxWindow* m_jumpAreaWindow = nullptr;  // a child of the view: it goes with it
    bool m_contextReady = false;
    View2DBounds m_bounds;
    float m_dx = 0, m_dy = 0;
    // The motion in world units as the pointer moved (the keys' steps for the arrows): drags that
    // move the view or the selection follow the pointer.
    float m_worldDx = 0, m_worldDy = 0;
    bool m_leftDown = false, m_rightDown = false;
    bool m_pickRequest = false;
    wxPoint m_current, m_previous, m_press, m_release;
    long m_frameCount = 0;
    wxImage m_printPicture;
    // What this context holds of the texture manager: its names block and, per entry, the
    // entry and its pixels when they were copied.
    const unsigned* m_uploadedNames = nullptr;
    std::vector<std::pair<const TextureImage*, const uint8_t*>> m_uploadedTextures;
};

// The 2D view while it exists, else null.
extern CVelmor2DView* g_2d_view;
