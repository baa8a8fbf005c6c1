#include "widgets/dialog_helpers.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <charconv>
#include <string>
#include <system_error>

wxStdDialogButtonSizer* make_ok_cancel_buttons(wxWindow* parent, const char* cancelLabel, wxButton** ok) {
    auto* buttons = new wxStdDialogButtonSizer;
    auto* okButton = new wxButton(parent, wxID_OK, wxString::FromUTF8("确定"));
    buttons->AddButton(okButton);
    buttons->AddButton(new wxButton(parent, wxID_CANCEL, wxString::FromUTF8(cancelLabel)));
    buttons->Realize();
    if (ok) *ok = okButton;
    return buttons;
}

bool read_int_field(const wxTextCtrl* edit, int& out) {
    const std::string text(edit->GetValue().Strip(wxString::both).utf8_str());
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    out = value;
    return true;
}
