// Float number fields of the 2D tool windows and the waist window, exchanged as their dialog data
// exchange does: shown with six significant digits, read back with the "Please enter a number."
// prompt for a text that is not a number (the values then stay as they were).
#pragma once

#include <functional>

class wxFlexGridSizer;
class wxTextCtrl;
class wxWindow;

void show_float_field(wxTextCtrl* edit, float value);
// All fields into the values, or none of them (after the prompt for the first bad one).
bool read_float_fields(wxTextCtrl* const* edits, float* values, int count);
// A field that already shows `value` is left as it is (so a text being typed keeps its form).
void refresh_float_field(wxTextCtrl* edit, float value);

// One row: the label, the field and its spin button; onSpin gets +1 for the up arrow and -1 for
// the down arrow.
wxTextCtrl* add_float_row(wxWindow* parent, wxFlexGridSizer* grid, const char* label, int editId, int spinId,
                          std::function<void(int)> onSpin);

class wxDialog;
class wxSizer;
// The Apply button (its id given) and a button `closeId` labelled `closeLabel` in a row, bound on
// the dialog (so a command from either reaches it); the close button hides the dialog.
wxSizer* add_apply_row(wxDialog* dialog, int applyId, int closeId, const char* closeLabel,
                       std::function<void()> onApply);
