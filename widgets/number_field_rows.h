// Number fields of the keyframe dialogs, exchanged as the dialogs' data exchange does: a text that
// is not a number or a value outside the field's limits brings the prompt and stops the reading at
// that field (an out-of-range value is kept, so that the change handlers can bound it).
#pragma once

#include <wx/string.h>

#include <functional>

class wxBoxSizer;
class wxDialog;
class wxFlexGridSizer;
class wxSpinButton;
class wxTextCtrl;
class wxWindow;

// The window id of a control: wx takes ids below 32767, so the few higher control numbers are
// moved down by 20000 (40060 becomes 20060); the enums keep the numbers themselves.
constexpr int wx_control_id(int id) { return id < 32767 ? id : id - 20000; }

// Limits of a double field; none: any number.
struct FieldLimits {
    double lower;
    double upper;
};

// The prompts of a refused field.
wxString field_number_prompt();                             // "Please enter a number."
wxString field_number_range_prompt(double lower, double upper);
wxString field_integer_prompt();                            // "Please enter an integer."
wxString field_integer_range_prompt(int lower, int upper);

// Read a field into value; false after the prompt (the focus goes to the field).
bool read_double_field(wxTextCtrl* edit, double& value, const FieldLimits* limits = nullptr);
bool read_int_field(wxTextCtrl* edit, int& value, int lower, int upper);
// The same without a prompt, for a field being typed in: a text that is no number, or one outside
// the limits, is passed over and `value` stays.
bool peek_double_field(const wxTextCtrl* edit, double& value, const FieldLimits* limits = nullptr);
bool peek_int_field(const wxTextCtrl* edit, int& value, int lower, int upper);
// Show a value in a field (fifteen significant digits, independent of the locale).
void show_double_field(wxTextCtrl* edit, double value);
void show_int_field(wxTextCtrl* edit, int value);
// floor(x * 100 + 0.5) / 100.
double round_to_hundredths(double x);

// Calls onSpin(+1) for the up arrow and onSpin(-1) for the down arrow; the button's own position
// never moves, so it never stops at a limit of its own.
void bind_spin(wxSpinButton* spin, std::function<void(int)> onSpin);
// bind_spin for the spin of a field whose change runs on Enter or on leaving it: a text typed in
// the field and not yet taken runs onChange first, so the spin steps what was typed (the spin
// button takes no focus, so the field may not have been left).
void bind_field_spin(wxSpinButton* spin, wxTextCtrl* edit, std::function<void()> onChange,
                     std::function<void(int)> onSpin);
// Calls onLeave when the field loses the focus while its dialog is shown.
void bind_field_leave(wxTextCtrl* edit, std::function<void()> onLeave);

// Calls onChange at every change the user makes to the field's text (showing a value does not).
void bind_field_change(wxTextCtrl* edit, std::function<void()> onChange);

// One row of a field grid: the label (centred on the row), the field and its spin button.
void add_spin_field_row(wxFlexGridSizer* grid, wxWindow* label, wxTextCtrl* edit, wxSpinButton* spin);

// The key row of a keyframe editor and what its buttons do: "插入帧" (the default button, wxID_OK),
// "前一帧", "下一帧", "删除当前帧" under the given ids, and "关闭" (wxID_CANCEL).
struct KeyframeButtons {
    int previousId, nextId, deleteCurrentId;
    std::function<void()> onInsert, onPrevious, onNext, onDeleteCurrent;
};
wxBoxSizer* add_keyframe_buttons(wxDialog* dialog, const KeyframeButtons& buttons);

// The row of a modeless dialog: "确定" (the default button, wxID_OK) calls onOK; "关闭"
// (wxID_CANCEL) and the close box only hide the dialog.
wxBoxSizer* add_ok_close_buttons(wxDialog* dialog, std::function<void()> onOK);
