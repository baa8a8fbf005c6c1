/*
 * Asks for one float in a small modal box: ShowModal puts m_value into the field, and the OK
 * handler parses the text, checks it and closes the box. Text is written and read with the
 * charconv functions, so the decimal point does not depend on the locale. m_value takes the parsed
 * number before the limits are checked, and OnOK puts the old one back when they fail.
 */
#include "widgets/range_value_dialog.h"

#include "widgets/dialog_helpers.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <charconv>
#include <string>

#include "platform/ui_services.h"

namespace {

std::string format_float(float value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    // to_chars writes no terminating zero, so the string has to end at result.ptr.
    return std::string(text, result.ptr);
}

bool parse_float(const wxString& field, float& out) {
    std::string text(field.utf8_str());
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t");
    if (first == std::string::npos) return false;
    text = text.substr(first, last - first + 1);
    // from_chars takes no leading plus sign, so "+2.5" is read as "2.5".
    if (!text.empty() && text[0] == '+') text.erase(0, 1);
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be used up: "2.5x" stops at the x and is refused.
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

CRangeValueDialog::CRangeValueDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, wxEmptyString) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_edit = new wxTextCtrl(this, IDC_VALUE, wxEmptyString, wxDefaultPosition, wxSize(160, -1));
    column->Add(m_edit, 0, wxEXPAND | wxALL, 8);
    column->Add(make_ok_cancel_buttons(this), 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(column);
    Bind(wxEVT_BUTTON, &CRangeValueDialog::OnOK, this, wxID_OK);
}

int CRangeValueDialog::ShowModal() {
    TransferDataToWindow();
    return wxDialog::ShowModal();
}

bool CRangeValueDialog::TransferDataToWindow() {
    m_edit->ChangeValue(wxString::FromUTF8(format_float(m_value)));
    return true;
}

bool CRangeValueDialog::TransferDataFromWindow() {
    float value = 0.0f;
    if (!parse_float(m_edit->GetValue(), value)) {
        message_box_ok("请输入一个数.");
        m_edit->SetFocus();
        return false;
    }
    m_value = value;
    return true;
}

void CRangeValueDialog::OnOK(wxCommandEvent&) {
    const float previous = m_value;
    if (!TransferDataFromWindow()) return;
    if (m_value > m_upper || m_value < m_lower) {
        m_value = previous;
        TransferDataToWindow();
        m_edit->SetFocus();
        m_edit->SelectAll();
        m_edit->ShowPosition(m_edit->GetLastPosition());
        return;
    }
    EndModal(wxID_OK);
}
