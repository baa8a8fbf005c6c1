/*
 * Ties six check boxes to an array of six flags, with no OK step: a click goes through OnAxisBox
 * into m_axes and on into the array. The derived windows differ in title and in the array they
 * pass. That array is held by reference and must outlive the window, as the globals here do.
 */
#include "dialogs/space_ball_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

int32_t g_spaceball_view_axes[6] = {1, 1, 1, 1, 1, 1};
int32_t g_spaceball_object_axes[6] = {1, 1, 1, 1, 1, 1};

CSpaceBallDialog::CSpaceBallDialog(wxWindow* parent, const char* title, int32_t (&flags)[6])
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8(title)), m_flags(flags) {
    const char* const labels[6] = {"X方向", "Y方向", "Z方向", "绕X轴", "绕Y轴", "绕Z轴"};
    const char* const groups[2] = {"移动", "旋转角"};
    auto* column = new wxBoxSizer(wxVERTICAL);
    for (int g = 0; g < 2; ++g) {
        auto* group = new wxStaticBoxSizer(wxHORIZONTAL, this, wxString::FromUTF8(groups[g]));
        // Group 0 takes boxes 0 to 2 and group 1 takes 3 to 5; box 4 gets id 1372 + 4 = 1376.
        for (int k = 3 * g; k < 3 * g + 3; ++k) {
            m_axes[k] = m_flags[k];
            m_boxes[k] = new wxCheckBox(group->GetStaticBox(), IDC_MOVE_X + k, wxString::FromUTF8(labels[k]));
            m_boxes[k]->SetValue(m_axes[k] != 0);
            m_boxes[k]->Bind(wxEVT_CHECKBOX, [this, k](wxCommandEvent&) { OnAxisBox(k); });
            group->Add(m_boxes[k], 0, wxALL, 4);
        }
        column->Add(group, 0, wxALL | wxEXPAND, 8);
    }
    auto* close = new wxButton(this, wxID_CANCEL, wxString::FromUTF8("关闭"));
    // Hiding is enough, as each tick is already in the flags.
    close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Hide(); });
    column->Add(close, 0, wxALL | wxALIGN_RIGHT, 8);
    SetSizerAndFit(column);
}

void CSpaceBallDialog::OnAxisBox(int flag) {
    m_axes[flag] = m_boxes[flag]->GetValue() ? 1 : 0;
    m_flags[flag] = m_axes[flag];
}

CViewSpaceBallDialog::CViewSpaceBallDialog(wxWindow* parent)
    : CSpaceBallDialog(parent, "视景空间球", g_spaceball_view_axes) {}

CObjectSpaceBallDialog::CObjectSpaceBallDialog(wxWindow* parent)
    : CSpaceBallDialog(parent, "被选物件空间球", g_spaceball_object_axes) {}
