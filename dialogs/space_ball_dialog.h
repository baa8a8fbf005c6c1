// The two space-ball windows, "视景空间球" and "被选物件空间球": six boxes that switch the axes
// along and about which the 3D mouse moves the view or the selection. They only set the flags;
// the 3D view's 3D-mouse motion reads them.
#pragma once

#include "views/space_mouse_motion.h"

#include <wx/dialog.h>

#include <cstdint>

class wxCheckBox;


// One window over one flag set; box 1372 + k writes flag k.
class CSpaceBallDialog : public wxDialog {
public:
    enum {
        IDC_MOVE_X = 1372,
        IDC_MOVE_Y = 1373,
        IDC_MOVE_Z = 1374,
        IDC_ROTATE_X = 1375,
        IDC_ROTATE_Y = 1376,
        IDC_ROTATE_Z = 1377,
    };

    void OnAxisBox(int flag);
    wxCheckBox* AxisBox(int flag) const { return m_boxes[flag]; }

    int m_axes[6];

protected:
    CSpaceBallDialog(wxWindow* parent, const char* title, int32_t (&flags)[6]);

private:
    int32_t (&m_flags)[6];
    wxCheckBox* m_boxes[6] = {};
};

class CViewSpaceBallDialog : public CSpaceBallDialog {
public:
    enum { IDD = 7302 };
    explicit CViewSpaceBallDialog(wxWindow* parent);
};

class CObjectSpaceBallDialog : public CSpaceBallDialog {
public:
    enum { IDD = 7303 };
    explicit CObjectSpaceBallDialog(wxWindow* parent);
};
