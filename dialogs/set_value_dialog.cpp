/*
 * Turns typing in one edit box into a live change of a factor shared by the whole program.
 * OnChange parses, stores and asks for a redraw, while SetValue only updates the window. The
 * factors are static, so a new dialog starts from the last value stored.
 */
#include "dialogs/set_value_dialog.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <charconv>
#include <string>

#include "platform/ui_services.h"

double CSetValueDialog::s_vectorScales[2] = {0.0001, 1.0};

// A mode other than 1 counts as 0, which keeps m_mode a valid index.
CSetValueDialog::CSetValueDialog(wxWindow* parent, int mode)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("数值设置")), m_mode(mode == 1 ? 1 : 0) {
    m_value = s_vectorScales[m_mode];
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_edit = new wxTextCtrl(this, IDC_VALUE, wxEmptyString, wxDefaultPosition, wxSize(160, -1));
    m_edit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnChange(); });
    column->Add(m_edit, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(column);
    SetValue(m_value);
}

void CSetValueDialog::SetValue(double value) {
    m_value = value;
    char text[64];
    // Writes the shortest text that reads back as the same number, whatever the locale.
    const auto result = std::to_chars(text, text + sizeof text, value);
    // ChangeValue raises no text event, so OnChange does not run.
    m_edit->ChangeValue(wxString(text, result.ptr - text));
}

void CSetValueDialog::OnChange() {
    const std::string text(m_edit->GetValue().utf8_str());
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // A half-typed number ("", "-", "1e") changes nothing until it reads whole.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return;
    m_value = value;
    s_vectorScales[m_mode] = value;
    ui_services().requestRedraw();
}
