// "动画编辑": a resizable modeless window with its own menu, four check boxes on its left and the
// OpenGL time ruler of one wall's mesh or scene object beside them. The document makes it once,
// sets the item and shows it. A frame rather than a wxDialog, since only frames carry a menu bar.
#pragma once

#include <wx/frame.h>

#include "dialogs/edit_window_menu.h"

class CAnimationEditWnd;
struct SceneObject;

class CAnimationEditDialog : public wxFrame {
public:
    enum { IDC_ALL = 1335, IDC_COLOUR = 1139, IDC_SOUND = 1138, IDC_COORDINATES = 1336 };
    // Display > Texture and Display > Grid of this window's menu.
    enum { kCmdShowTexture2D = kEditWindowShowTexture, kCmdShowGrid2D = kEditWindowShowGrid };

    explicit CAnimationEditDialog(wxWindow* parent);

    void SetItem(SceneObject* item);
    CAnimationEditWnd* Child() const { return m_child; }

    // The check boxes' values: what a key drag of the ruler takes along (All: the other three).
    int m_all = 1, m_colour = 1, m_sound = 1, m_coordinates = 1;

    bool TransferDataFromWindow() override;
    bool TransferDataToWindow() override;

private:
    void BuildMenu();
    void OnSize(wxSizeEvent& event);
    void OnCheckBox(wxCommandEvent& event);
    CAnimationEditWnd* m_child = nullptr;
};
