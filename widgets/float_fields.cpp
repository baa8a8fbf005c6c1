/*
 * Moves floats between variables and text fields, and builds the rows those fields and their
 * buttons stand in. Showing and refreshing write the text, while reading parses a whole group
 * before it changes a value. The row builders create the controls and connect the callbacks, and
 * leave placing the finished row or grid to the caller.
 */
#include "widgets/float_fields.h"

#include "widgets/number_field_rows.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <charconv>
#include <string>
#include <vector>

void show_float_field(wxTextCtrl* edit, float value) {
    char text[32];
    // Six significant digits: 0.1 shows as "0.1" and 1234567 as "1.23457e+06".
    const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    // ChangeValue sends no text event, so filling a field doesn't look like typing.
    edit->ChangeValue(wxString::FromUTF8(std::string(text, r.ptr)));
}

bool read_float_fields(wxTextCtrl* const* edits, float* values, int count) {
    // Parsed into a copy first, so a bad third field can't leave the first two already changed.
    std::vector<float> read(values, values + count);
    for (int k = 0; k < count; ++k) {
        double v = read[k];
        if (!read_double_field(edits[k], v)) return false;
        read[k] = static_cast<float>(v);
    }
    for (int k = 0; k < count; ++k) values[k] = read[k];
    return true;
}

void refresh_float_field(wxTextCtrl* edit, float value) {
    const std::string s(edit->GetValue().utf8_str());
    float shown = 0.0f;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), shown);
    // Compared as numbers, not as text: "1.50" stays while the value is 1.5. Empty or half-typed
    // text doesn't parse and is replaced.
    if (r.ec == std::errc() && r.ptr == s.data() + s.size() && shown == value) return;
    show_float_field(edit, value);
}

wxTextCtrl* add_float_row(wxWindow* parent, wxFlexGridSizer* grid, const char* label, int editId, int spinId,
                          std::function<void(int)> onSpin) {
    auto* text = new wxStaticText(parent, wxID_ANY, wxString::FromUTF8(label));
    auto* edit = new wxTextCtrl(parent, wx_control_id(editId), wxEmptyString, wxDefaultPosition, wxSize(90, -1));
    auto* spin = new wxSpinButton(parent, wx_control_id(spinId), wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    bind_spin(spin, std::move(onSpin));
    add_spin_field_row(grid, text, edit, spin);
    return edit;
}

wxSizer* add_apply_row(wxDialog* dialog, int applyId, int closeId, const char* closeLabel,
                       std::function<void()> onApply) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxButton(dialog, applyId, wxString::FromUTF8("应用")), 0, wxRIGHT, 8);
    row->Add(new wxButton(dialog, closeId, wxString::FromUTF8(closeLabel)));
    dialog->Bind(wxEVT_BUTTON, [f = std::move(onApply)](wxCommandEvent&) { f(); }, applyId);
    // Hidden, not destroyed, so the dialog and its field texts are still there when it is shown
    // again.
    dialog->Bind(wxEVT_BUTTON, [dialog](wxCommandEvent&) { dialog->Hide(); }, closeId);
    return row;
}
