#include "dialogs/garment/waist_belt_dialog.h"

#include "widgets/number_field_rows.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

const char* const kLandmarks[4] = {"腰的最前点", "腰的最左点", "腰的最后点", "腰的最右点"};
const double kLandmarkAngles[4] = {270.0, 0.0, 90.0, 180.0};

}  // namespace

double waist_landmark_angle(int entry) { return entry >= 0 && entry < 4 ? kLandmarkAngles[entry] : 0.0; }

int waist_landmark_entry(double angle) {
    if (angle == 360.0) return 1;
    for (int k = 0; k < 4; ++k)
        if (angle == kLandmarkAngles[k]) return k;
    return -1;
}

CWaistBeltDialog::CWaistBeltDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Waist Belt Attachment")) {
    wxArrayString entries;
    for (const char* e : kLandmarks) entries.Add(wxString::FromUTF8(e));
    auto* grid = new wxFlexGridSizer(3, 4, 6);
    m_from = new wxChoice(this, IDC_FROM, wxDefaultPosition, wxDefaultSize, entries);
    m_to = new wxChoice(this, IDC_TO, wxDefaultPosition, wxDefaultSize, entries);
    grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("从")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_from);
    grid->AddSpacer(0);
    grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("至")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_to);
    grid->AddSpacer(0);
    m_heightEdit = new wxTextCtrl(this, IDC_HEIGHT, wxEmptyString, wxDefaultPosition, wxSize(90, -1));
    auto* spin = new wxSpinButton(this, IDC_HEIGHT_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    bind_spin(spin, [this](int step) { OnHeightSpin(step); });
    add_spin_field_row(grid, new wxStaticText(this, wxID_ANY, wxString::FromUTF8("高度")), m_heightEdit, spin);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, wxString::FromUTF8("确定"));
    buttons->Add(ok, 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消")));
    column->Add(buttons, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxALIGN_RIGHT, 8);
    SetSizerAndFit(column);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
    m_heightEdit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnHeightChanged(); });
}

bool CWaistBeltDialog::TransferDataToWindow() {
    m_from->SetSelection(waist_landmark_entry(m_startAngle));
    m_to->SetSelection(waist_landmark_entry(m_endAngle));
    show_double_field(m_heightEdit, m_height);
    return true;
}

void CWaistBeltDialog::OnHeightSpin(int step) {
    double h = m_height;
    if (!read_double_field(m_heightEdit, h)) return;
    m_height = h + 5.0 * step;
    show_double_field(m_heightEdit, m_height);
}

void CWaistBeltDialog::OnHeightChanged() {
    // A field emptied while typing is not yet a refusal.
    if (m_heightEdit->GetValue().Trim().Trim(false).empty()) return;
    double h = m_height;
    if (read_double_field(m_heightEdit, h)) m_height = h;
}

void CWaistBeltDialog::OnOK() {
    if (m_from->GetSelection() != wxNOT_FOUND) m_startAngle = waist_landmark_angle(m_from->GetSelection());
    if (m_to->GetSelection() != wxNOT_FOUND) m_endAngle = waist_landmark_angle(m_to->GetSelection());
    if (m_endAngle == 0.0 && m_endAngle < m_startAngle) m_endAngle = 360.0;
    EndModal(wxID_OK);
}
