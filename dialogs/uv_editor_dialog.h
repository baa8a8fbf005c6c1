// "UV编辑": the modeless windows in which the material sheet's UV buttons edit texture coordinates,
// one for a cloth panel and one for a scene object. Each holds its OpenGL editor window and an OK
// button, and carries the menu of the editors (select, grid size; view move and zoom; vertices,
// snap, texture, grid; move, scale, turn). A frame rather than a wxDialog, since only frames carry
// a menu bar. Closing or OK hides the window; the page that made it keeps it.
#pragma once

#include <wx/frame.h>
#include <wx/weakref.h>

#include <cstdint>

#include "dialogs/edit_window_menu.h"
#include "scene/uv_edit.h"

class wxButton;
class CUvEditWnd;
class CPanelUVEditWnd;
class CObjectUVEditWnd;

// The material pages' "UV图" buttons.
inline constexpr int kUvEditorButtonId = 7;
inline constexpr int kUvEditorSecondButtonId = 8;

class CUvEditDialog : public wxFrame {
public:
    enum { IDD = 292 };
    // Display > Texture and Display > Grid of this window's menu.
    enum { kCmdShowTexture2D = kEditWindowShowTexture, kCmdShowGrid2D = kEditWindowShowGrid };

    CUvEditWnd* Window() const { return m_window; }
    wxButton* OkButton() const { return m_ok; }

protected:
    // Made hidden; g_show_grid_2d is cleared. `window` is made on the dialog's panel by `make`.
    CUvEditDialog(wxWindow* parent, CUvEditWnd* (*make)(wxWindow* parent));

private:
    void BuildMenu();
    void OnSize(wxSizeEvent& event);
    CUvEditWnd* m_window = nullptr;
    wxButton* m_ok = nullptr;
};

class CPanelUVEditDialog : public CUvEditDialog {
public:
    explicit CPanelUVEditDialog(wxWindow* parent);
    CPanelUVEditWnd* Editor() const;
};

class CObjectUVEditDialog : public CUvEditDialog {
public:
    explicit CObjectUVEditDialog(wxWindow* parent);
    CObjectUVEditWnd* Editor() const;
};

// The cloth page's UV button: the dialog is made once as a child of `page` (kept in `editor`),
// aimed at the panel the page's scope chooses (choose_panel_uv_item) and shown.
CPanelUVEditDialog* open_panel_uv_editor(wxWindow* page, wxWeakRef<CPanelUVEditDialog>& editor, int garment,
                                         int panel, bool allGarments, bool allPanels);
// The object page's UV buttons: the dialog made once in `editor`; with `aim`, aimed at the object
// the page's scope chooses (choose_object_uv_item over first..last); then shown.
CObjectUVEditDialog* open_object_uv_editor(wxWindow* page, wxWeakRef<CObjectUVEditDialog>& editor, bool aim,
                                           int first, int last);
