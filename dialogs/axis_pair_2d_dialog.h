// The frame the 2D move and scale tool windows share: X and Y boxes that switch two axis flags of
// the mouse, a "左右" and an "上下" number row with spin arrows, and the Apply/Cancel row.
#pragma once

#include <wx/dialog.h>

#include <cstdint>

class wxCheckBox;
class wxTextCtrl;

class CAxisPair2DDialog : public wxDialog {
public:
    enum { IDC_APPLY = 3, IDC_X_AXIS = 1354, IDC_Y_AXIS = 1355 };

    struct Layout {
        const char* title;
        const char* group;
        int leftRightId, upDownId, leftRightSpinId, upDownSpinId;
        int32_t* xFlag;
        int32_t* yFlag;
    };

    // Handlers, reachable by the window tests as well.
    virtual void OnApply() = 0;
    // axis 0 left-right, 1 up-down; step +1 for the up arrow, -1 for the down arrow.
    virtual void OnSpin(int axis, int step) = 0;
    void OnXBox();
    void OnYBox();

    wxCheckBox* XBox() const { return m_xBox; }
    wxCheckBox* YBox() const { return m_yBox; }

    float m_leftRight = 0.0f;
    float m_upDown = 0.0f;

protected:
    // Made hidden; the opener shows it. Null parent: a window of its own.
    CAxisPair2DDialog(wxWindow* parent, const Layout& layout);
    // The two fields into m_leftRight and m_upDown; false (after the prompt) when one is refused.
    bool PullFields();
    void PushFields();

    wxTextCtrl* m_edit[2] = {};

private:
    int32_t* m_xFlag;
    int32_t* m_yFlag;
    wxCheckBox* m_xBox = nullptr;
    wxCheckBox* m_yBox = nullptr;
};
