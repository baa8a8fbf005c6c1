// What several dialogs are built from: the row of OK ("确定") and cancel buttons, the reading
// of a whole-number field, and the place of a tool window beside what it acts on.
#pragma once

class wxButton;
class wxStdDialogButtonSizer;
class wxTextCtrl;
class wxRect;
class wxPoint;
class wxSize;
class wxWindow;

// OK (wxID_OK) and cancel (wxID_CANCEL, labelled `cancelLabel`) in the platform's order; `ok`,
// when given, receives the OK button. The caller places the row.
wxStdDialogButtonSizer* make_ok_cancel_buttons(wxWindow* parent, const char* cancelLabel = "取消",
                                               wxButton** ok = nullptr);

// The field, blanks around it aside, as a decimal int; false (out untouched) for anything else.
bool read_int_field(const wxTextCtrl* edit, int& out);

// Where a window of `size` hides the least of `target` (both in screen pixels) within `area`:
// right of it, left of it, below or above it, else over one of its corners.
wxPoint place_beside(const wxSize& size, const wxRect& target, const wxRect& area);
// Moves the tool window there beside `target` (a view it acts on), on target's display.
void place_beside(wxWindow* tool, const wxWindow* target);
