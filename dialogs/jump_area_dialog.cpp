/*
 * Edits the name of the first selected jump area in a window that OK hides rather than destroys.
 * Show reads the name out of g_jump_areas when the window opens, and OnOK writes the typed text
 * back. Both look the area up at that moment, so no pointer is held while the window stays open.
 */
#include "dialogs/jump_area_dialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/text_codec.h"
#include "scene/areas.h"

namespace {

// Null when nothing is selected or the stored place is outside the table: with 3 areas, places 0
// to 2 pass and 3 is refused.
AreaPolygon* first_selected_jump_area() {
    if (g_jump_areas.selectedAreas.empty()) return nullptr;
    const int place = g_jump_areas.selectedAreas.front();
    if (place < 0 || place >= static_cast<int>(g_jump_areas.areas.size())) return nullptr;
    return &g_jump_areas.areas[static_cast<size_t>(place)];
}

}  // namespace

CJumpAreaDialog::CJumpAreaDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("跳转区属性")) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("名称")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    m_edit = new wxTextCtrl(this, IDC_NAME, wxEmptyString, wxDefaultPosition, wxSize(200, -1));
    row->Add(m_edit, 1);
    column->Add(row, 0, wxEXPAND | wxALL, 8);
    column->Add(new wxButton(this, wxID_OK, wxString::FromUTF8("确定")), 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(column);
    Bind(wxEVT_BUTTON, &CJumpAreaDialog::OnOK, this, wxID_OK);
    TransferDataToWindow();
}

bool CJumpAreaDialog::Show(bool show) {
    const bool changed = wxDialog::Show(show);
    // Without a selected area m_name keeps its last text, and the field shows that.
    if (show) {
        if (const AreaPolygon* area = first_selected_jump_area()) m_name = wxString::FromUTF8(area->name);
        TransferDataToWindow();
    }
    return changed;
}

bool CJumpAreaDialog::TransferDataToWindow() {
    // ChangeValue, unlike SetValue, sends no text event.
    m_edit->ChangeValue(m_name);
    return true;
}

bool CJumpAreaDialog::TransferDataFromWindow() {
    m_name = m_edit->GetValue();
    return true;
}

void CJumpAreaDialog::OnOK(wxCommandEvent&) {
    TransferDataFromWindow();
    // The name field is fixed: a long name is cut on a character boundary.
    if (AreaPolygon* area = first_selected_jump_area()) copy_to_field(area->name, std::string(m_name.utf8_str()));
    Hide();
}
