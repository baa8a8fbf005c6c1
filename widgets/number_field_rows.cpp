/*
 * Moves numbers between text fields and variables, and wires the spin buttons and button rows of
 * dialogs. Two parsers sort a field's text into valid, not a number or out of range. The read
 * functions report a failure to the user and return to the field, while the peek functions fail
 * silently, which suits text still being typed. Numbers are shown without raising a text event, so
 * showing one does not set off a bind_field_change callback.
 */
#include "widgets/number_field_rows.h"

#include "platform/ui_services.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <charconv>
#include <cmath>
#include <string>

namespace {

std::string trimmed(const wxTextCtrl* edit) {
    std::string s(edit->GetValue().utf8_str());
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3. std::to_chars writes a
// point whatever the locale, which is what std::from_chars reads back.
wxString limit_text(double v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    return ec == std::errc() ? wxString(buf, end - buf) : wxString("0");
}

// The focus is set after the message, because the box takes it while open. Selecting the text lets
// the next key replace it.
void refuse(wxTextCtrl* edit, const wxString& prompt) {
    message_box_ok(std::string(prompt.utf8_str()));
    edit->SetFocus();
    edit->SelectAll();
}

}  // namespace

wxString field_number_prompt() { return "Please enter a number."; }
wxString field_number_range_prompt(double lower, double upper) {
    return "Please enter a number between " + limit_text(lower) + " and " + limit_text(upper) + ".";
}
wxString field_integer_prompt() { return "Please enter an integer."; }
wxString field_integer_range_prompt(int lower, int upper) {
    return wxString::Format("Please enter an integer between %d and %d.", lower, upper);
}

namespace {

enum class Parse { kOk, kNotNumber, kOutOfRange };

// An out-of-range number is still stored in value; only text that is not a number leaves it alone.
// The limits are inclusive, and null means none.
Parse parse_double_field(const wxTextCtrl* edit, double& value, const FieldLimits* limits) {
    const std::string s = trimmed(edit);
    double v = 0.0;
    const char* begin = s.data();
    if (!s.empty() && s[0] == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, s.data() + s.size(), v);
    // from_chars accepts no leading plus, hence the skip above, and stops at the first character
    // it can't use, so "12abc" fails the end test. It does accept "inf" and "nan", which isfinite
    // rejects.
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return Parse::kNotNumber;
    value = v;
    return limits && (v < limits->lower || v > limits->upper) ? Parse::kOutOfRange : Parse::kOk;
}

Parse parse_int_field(const wxTextCtrl* edit, int& value, int lower, int upper) {
    const std::string s = trimmed(edit);
    long long v = 0;
    const char* begin = s.data();
    if (!s.empty() && s[0] == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, s.data() + s.size(), v);
    // Parsing into long long lets 3000000000 be read and then refused before the cast could change
    // it. It counts as not a number, as does "2.5", which stops at the point.
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size() || v < INT32_MIN || v > INT32_MAX)
        return Parse::kNotNumber;
    value = static_cast<int>(v);
    return v < lower || v > upper ? Parse::kOutOfRange : Parse::kOk;
}

}  // namespace

bool read_double_field(wxTextCtrl* edit, double& value, const FieldLimits* limits) {
    switch (parse_double_field(edit, value, limits)) {
        case Parse::kOk: return true;
        case Parse::kNotNumber: refuse(edit, field_number_prompt()); return false;
        // limits can be used here without a null test, since the parser reports this case only
        // when limits were given.
        case Parse::kOutOfRange: refuse(edit, field_number_range_prompt(limits->lower, limits->upper)); return false;
    }
    return false;
}

bool read_int_field(wxTextCtrl* edit, int& value, int lower, int upper) {
    switch (parse_int_field(edit, value, lower, upper)) {
        case Parse::kOk: return true;
        case Parse::kNotNumber: refuse(edit, field_integer_prompt()); return false;
        case Parse::kOutOfRange: refuse(edit, field_integer_range_prompt(lower, upper)); return false;
    }
    return false;
}

// Parses into a copy, so the caller's value changes only on success, unlike in read_double_field.
bool peek_double_field(const wxTextCtrl* edit, double& value, const FieldLimits* limits) {
    double v = value;
    if (parse_double_field(edit, v, limits) != Parse::kOk) return false;
    value = v;
    return true;
}

bool peek_int_field(const wxTextCtrl* edit, int& value, int lower, int upper) {
    int v = value;
    if (parse_int_field(edit, v, lower, upper) != Parse::kOk) return false;
    value = v;
    return true;
}

// ChangeValue also clears the modified flag, so IsModified in bind_field_spin means the user has
// typed since the last show.
void show_double_field(wxTextCtrl* edit, double value) { edit->ChangeValue(limit_text(value)); }
void show_int_field(wxTextCtrl* edit, int value) { edit->ChangeValue(wxString::Format("%d", value)); }

// Halves go up, not away from zero: 0.125 gives 0.13 and -0.125 gives -0.12.
double round_to_hundredths(double x) { return std::floor(x * 100.0 + 0.5) / 100.0; }

// Uses the control as two arrows. Each step is vetoed, so its own value stays 0 and never reaches
// an end of the range, where an arrow would stop working.
void bind_spin(wxSpinButton* spin, std::function<void(int)> onSpin) {
    spin->SetRange(-1000000, 1000000);
    spin->SetValue(0);
    spin->Bind(wxEVT_SPIN_UP, [onSpin](wxSpinEvent& e) { e.Veto(); onSpin(+1); });
    spin->Bind(wxEVT_SPIN_DOWN, [onSpin](wxSpinEvent& e) { e.Veto(); onSpin(-1); });
}

void bind_field_spin(wxSpinButton* spin, wxTextCtrl* edit, std::function<void()> onChange,
                     std::function<void(int)> onSpin) {
    bind_spin(spin, [edit, onChange, onSpin](int d) {
        // Typed text is handed over before the step, so a 5 typed over a 3 can be taken up before
        // onSpin counts from it.
        if (edit->IsModified()) onChange();
        onSpin(d);
    });
}

void bind_field_leave(wxTextCtrl* edit, std::function<void()> onLeave) {
    edit->Bind(wxEVT_KILL_FOCUS, [edit, onLeave](wxFocusEvent& e) {
        e.Skip();
        wxWindow* top = wxGetTopLevelParent(edit);
        // A field also loses the focus when its window is hidden or destroyed; onLeave must not
        // run then.
        if (top && top->IsShown() && !top->IsBeingDeleted()) onLeave();
    });
}

void bind_field_change(wxTextCtrl* edit, std::function<void()> onChange) {
    edit->Bind(wxEVT_TEXT, [onChange](wxCommandEvent& e) {
        e.Skip();
        onChange();
    });
}

// Fills three cells, so the grid needs three columns to keep one field per row.
void add_spin_field_row(wxFlexGridSizer* grid, wxWindow* label, wxTextCtrl* edit, wxSpinButton* spin) {
    grid->Add(label, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(edit);
    grid->Add(spin);
}

// The callbacks are copied into the handlers, so b need not outlive the call. The wxID_OK handler
// does not skip its event, so wxDialog's own handling doesn't close the dialog and more frames can
// be inserted. wxID_CANCEL gets no handler here. The caller places the returned row in a sizer.
wxBoxSizer* add_keyframe_buttons(wxDialog* dialog, const KeyframeButtons& b) {
    auto* insert = new wxButton(dialog, wxID_OK, wxString::FromUTF8("插入帧"));
    insert->SetDefault();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(insert, 0, wxRIGHT, 4);
    row->Add(new wxButton(dialog, b.previousId, wxString::FromUTF8("前一帧")), 0, wxRIGHT, 4);
    row->Add(new wxButton(dialog, b.nextId, wxString::FromUTF8("下一帧")), 0, wxRIGHT, 4);
    row->Add(new wxButton(dialog, b.deleteCurrentId, wxString::FromUTF8("删除当前帧")), 0, wxRIGHT, 4);
    row->Add(new wxButton(dialog, wxID_CANCEL, wxString::FromUTF8("关闭")));
    dialog->Bind(wxEVT_BUTTON, [f = b.onInsert](wxCommandEvent&) { f(); }, wxID_OK);
    dialog->Bind(wxEVT_BUTTON, [f = b.onPrevious](wxCommandEvent&) { f(); }, b.previousId);
    dialog->Bind(wxEVT_BUTTON, [f = b.onNext](wxCommandEvent&) { f(); }, b.nextId);
    dialog->Bind(wxEVT_BUTTON, [f = b.onDeleteCurrent](wxCommandEvent&) { f(); }, b.deleteCurrentId);
    return row;
}

// OK runs onOK and leaves the dialog open unless onOK closes it. Closing by button or title bar
// only hides the window, so the same dialog and its fields can be shown again; its owner has to
// destroy it.
wxBoxSizer* add_ok_close_buttons(wxDialog* dialog, std::function<void()> onOK) {
    auto* ok = new wxButton(dialog, wxID_OK, wxString::FromUTF8("确定"));
    auto* close = new wxButton(dialog, wxID_CANCEL, wxString::FromUTF8("关闭"));
    ok->SetDefault();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(ok, 0, wxRIGHT, 8);
    row->Add(close);
    dialog->Bind(wxEVT_BUTTON, [f = std::move(onOK)](wxCommandEvent&) { f(); }, wxID_OK);
    dialog->Bind(wxEVT_BUTTON, [dialog](wxCommandEvent&) { dialog->Hide(); }, wxID_CANCEL);
    dialog->Bind(wxEVT_CLOSE_WINDOW, [dialog](wxCloseEvent&) { dialog->Hide(); });
    return row;
}
