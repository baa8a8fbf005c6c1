// What several dialogs are built from: the row of OK ("确定") and cancel buttons, and the
// reading of a whole-number field.
#pragma once

class wxButton;
class wxStdDialogButtonSizer;
class wxTextCtrl;
class wxWindow;

// OK (wxID_OK) and cancel (wxID_CANCEL, labelled `cancelLabel`) in the platform's order; `ok`,
// when given, receives the OK button. The caller places the row.
wxStdDialogButtonSizer* make_ok_cancel_buttons(wxWindow* parent, const char* cancelLabel = "取消",
                                               wxButton** ok = nullptr);

// The field, blanks around it aside, as a decimal int; false (out untouched) for anything else.
bool read_int_field(const wxTextCtrl* edit, int& out);
