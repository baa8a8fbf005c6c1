// The OpenGL child of the "UV编辑" windows: one item's texture on the 2000 x 2000 square, its
// triangles drawn in texture space, rubber-band picking of its texture points and their moves,
// scalings and turns by the mouse and the A, D, W, S keys. Every change goes straight into the
// item's texture coordinates and the active 3D view is drawn again at once.
//
// The window keeps the item by its numbers and looks it up before every draw and edit: an item
// another command deleted meanwhile is dropped (never written), and the dialog hides.
// The window has a context of its own; it uploads the item's textures into it itself, so the 3D
// views' shared textures are left alone.
#pragma once

#include <cstdint>
#include <vector>

#include "render/view_2d_bounds.h"
#include "scene/uv_edit.h"
#include "views/edit_canvas_2d.h"

class wxMenu;
class CMove2DDialog;
class CRotate2DDialog;
class CScale2DDialog;
struct TextureImage;

class CUvEditWnd : public CEditCanvas2D {
public:
    ~CUvEditWnd() override;

    // Members to their first values, the pick state, the default lights and the 2D pattern pick
    // state; the rotation prompt and cursor 221.
    void ResetView();
    // One frame now: context current, lights, Draw, buffer swap.
    void Redraw();
    void Draw();
    // The drag's motion (m_dx, m_dy) by the first mode that is on; then this window and the
    // active 3D view are drawn again.
    void ApplyMouseTransform();

    // Commands of the window (its right-button menu and the dialog's menu).
    void OnSelect();
    void OnViewMove();
    void OnViewZoom();
    void OnMoveSelected();
    void OnScaleSelected();
    void OnRotateSelected();
    void OnDeselect();
    void OnGridSize();
    // "memu": two headings, then the view and selection commands.
    wxMenu* BuildContextMenu() const;

    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);

    // Whether the window edits an item that still exists (a vanished one is dropped here).
    bool HasItem();
    virtual int SelectedCount() const = 0;
    virtual void FreeSelection() = 0;

    const View2DBounds& View() const { return m_view; }
    View2DBounds& View() { return m_view; }
    int PickMode() const { return m_pickMode; }
    CMove2DDialog* MoveWindow() const { return m_moveWindow; }
    CScale2DDialog* ScaleWindow() const { return m_scaleWindow; }
    CRotate2DDialog* RotateWindow() const { return m_rotateWindow; }

    float m_dx = 0, m_dy = 0;
    float m_angle = 0;
    float m_scale[3] = {1, 1, 1};

protected:
    CUvEditWnd(wxWindow* parent, int pickMode);

    // The item as it stands now, null when none; a vanished one is forgotten (ForgetItem).
    virtual bool LookUpItem() = 0;
    virtual void ForgetItem() = 0;
    // Hit name that identifies the item in the pick pass.
    virtual uint32_t ItemName() const = 0;
    // The routine family, the item looked up already.
    virtual void DrawTextureSquare() = 0;
    virtual void DrawEdges() = 0;
    virtual void DrawSelection() = 0;
    virtual void PushPointNames() = 0;
    virtual void SelectPoints(int hits, const uint32_t* buffer, int size) = 0;
    virtual void MoveSelected(float dx, float dy) = 0;
    virtual void ScaleSelected(float fx, float fy) = 0;
    virtual void RotateSelected(float angle) = 0;

    // The GL name of `image` in this window's context (current), uploaded on first use; 0 for
    // an image the texture manager no longer holds.
    unsigned TextureName(TextureImage* image);
    // The window lost its item to another command: the dialog hides.
    void ItemVanished();
    // The red outline of the square at depth 0, then green closed lines through each triple.
    static void DrawEdgeLines(const std::vector<Point2>& triangles);

private:
    void HideToolWindows();
    void RunPickPass(int width, int height);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnRightUp(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);

    struct UploadedTexture {
        const TextureImage* image;
        const uint8_t* pixels;
        int width, height;
        unsigned name;
    };

    int m_pickMode;
    bool m_contextReady = false;
    unsigned m_fontBase = 0;
    std::vector<UploadedTexture> m_textures;
    View2DBounds m_view;
    bool m_leftDown = false, m_rightDown = false, m_released = false;
    wxPoint m_press, m_current, m_previous, m_release;
    CMove2DDialog* m_moveWindow = nullptr;
    CScale2DDialog* m_scaleWindow = nullptr;
    CRotate2DDialog* m_rotateWindow = nullptr;
};

// The (u, v) of one cloth panel's particles.
class CPanelUVEditWnd : public CUvEditWnd {
public:
    explicit CPanelUVEditWnd(wxWindow* parent);

    void SetItem(const PanelUvItem& item);
    const PanelUvItem& Item() const { return m_item; }
    const PanelUvSelection& Selection() const { return m_selection; }
    PanelUvSelection& Selection() { return m_selection; }
    int SelectedCount() const override { return static_cast<int>(m_selection.nodes.size()); }
    void FreeSelection() override { free_panel_uv_selection(m_selection); }

protected:
    bool LookUpItem() override;
    void ForgetItem() override;
    uint32_t ItemName() const override;
    void DrawTextureSquare() override;
    void DrawEdges() override;
    void DrawSelection() override;
    void PushPointNames() override;
    void SelectPoints(int hits, const uint32_t* buffer, int size) override;
    void MoveSelected(float dx, float dy) override;
    void ScaleSelected(float fx, float fy) override;
    void RotateSelected(float angle) override;

private:
    PanelUvItem m_item;
    ClothPanel* m_record = nullptr;   // what the numbers named when handed over; compared, never trusted
    Point5** m_positions = nullptr;   // the grid the selection was picked on
    PanelUvSelection m_selection;
};

// The first texture-coordinate set of one scene object.
class CObjectUVEditWnd : public CUvEditWnd {
public:
    explicit CObjectUVEditWnd(wxWindow* parent);

    // 1-based object number; 0 for none.
    void SetItem(int32_t object);
    int32_t Item() const { return m_item; }
    const ObjectUvSelection& Selection() const { return m_selection; }
    ObjectUvSelection& Selection() { return m_selection; }
    int SelectedCount() const override { return static_cast<int>(m_selection.entries.size()); }
    void FreeSelection() override { free_object_uv_selection(m_selection); }

protected:
    bool LookUpItem() override;
    void ForgetItem() override;
    uint32_t ItemName() const override { return static_cast<uint32_t>(m_item); }
    void DrawTextureSquare() override;
    void DrawEdges() override;
    void DrawSelection() override;
    void PushPointNames() override;
    void SelectPoints(int hits, const uint32_t* buffer, int size) override;
    void MoveSelected(float dx, float dy) override;
    void ScaleSelected(float fx, float fy) override;
    void RotateSelected(float angle) override;

private:
    int32_t m_item = 0;
    SceneObject* m_record = nullptr;  // compared, never trusted
    UvPair* m_entries = nullptr;      // the set the selection was picked on
    ObjectFace* m_faces = nullptr;    // the mesh of the object handed over
    ObjectUvSelection m_selection;
};
