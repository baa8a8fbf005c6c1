// "三维移动": the modeless tool window that moves the 3D selection (lights, wind sources, objects,
// cloth, characters, walls and areas) by three typed offsets along the world or the screen axes;
// in move-centre mode ("移动中心点") only the selections' reference points and centres move. Its
// boxes switch the axes that the view's mouse moves use, and "粘贴移动" whether objects dragged
// with the mouse land on the scene point under the cursor.
#pragma once

#include <wx/dialog.h>

#include "records/geometry.h"

class wxCheckBox;
class wxRadioButton;
class wxTextCtrl;
class CVelmor3DView;

class CMove3DDialog : public wxDialog {
public:
    enum {
        IDD = 186,
        IDC_APPLY = 3,
        IDC_X_AXIS = 1354,
        IDC_Y_AXIS = 1355,
        IDC_Z_AXIS = 1356,
        IDC_PASTE_MOVE = 1358,
        IDC_WORLD_AXES = 1361,
        IDC_SCREEN_AXES = 1362,
        IDC_OFFSET_X = 1186,
        IDC_OFFSET_Y = 1187,
        IDC_OFFSET_Z = 1188,
        IDC_SPIN_X = 11025,
        IDC_SPIN_Y = 1113,
        IDC_SPIN_Z = 1114,
    };

    // Creates the window (not shown); `view` may be null (Move the Center makes it without one).
    CMove3DDialog(CVelmor3DView* view, wxWindow* parent);

    void OnApply();
    void OnAxisBox(int axis);  // 0 X, 1 Y, 2 Z
    void OnPasteMove();
    void OnWorldAxes();
    void OnScreenAxes();
    void OnSpin(int axis, int step);  // +1 the up arrow, -1 the down arrow

    // The scene displacement the offsets give under the current flags and axes.
    Point5 Displacement() const;

    wxCheckBox* AxisBox(int axis) const { return m_axisBox[axis]; }
    wxCheckBox* PasteMoveBox() const { return m_pasteMoveBox; }
    wxTextCtrl* OffsetEdit(int axis) const { return m_offsetEdit[axis]; }
    wxRadioButton* WorldRadio() const { return m_worldRadio; }
    wxRadioButton* ScreenRadio() const { return m_screenRadio; }

    double m_offset[3] = {0.0, 0.0, 0.0};  // x, y, z
    int m_pasteMove = 0;
    int m_moveCentreMode = 0;  // 1: only reference points and centres move
    CVelmor3DView* m_view;

private:
    void MoveCentres(Point5 d);
    void MoveSelection(Point5 d);

    wxCheckBox* m_axisBox[3] = {};
    wxTextCtrl* m_offsetEdit[3] = {};
    wxCheckBox* m_pasteMoveBox = nullptr;
    wxRadioButton* m_worldRadio = nullptr;
    wxRadioButton* m_screenRadio = nullptr;
};
