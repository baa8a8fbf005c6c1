// A dialog's controls used as a user uses them: typing into a field and pressing Enter, clicking
// a button, ticking a check box, clicking a spin arrow, and reading a field. Controls are found
// by their control numbers (through wx_control_id).
#pragma once

#include "widgets/number_field_rows.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include <string>

template <class T>
T* dialog_control(wxWindow* dialog, int id) {
    return dynamic_cast<T*>(dialog->FindWindow(wx_control_id(id)));
}

inline void type_into(wxWindow* dialog, int id, const std::string& text) {
    auto* edit = dialog_control<wxTextCtrl>(dialog, id);
    ASSERT_NE(edit, nullptr) << id;
    edit->SetValue(wxString::FromUTF8(text));
    wxCommandEvent enter(wxEVT_TEXT_ENTER, edit->GetId());
    enter.SetEventObject(edit);
    edit->GetEventHandler()->ProcessEvent(enter);
}

inline void click_button(wxWindow* dialog, int id) {
    wxCommandEvent click(wxEVT_BUTTON, wx_control_id(id));
    click.SetEventObject(dialog);
    dialog->GetEventHandler()->ProcessEvent(click);
}

inline void set_check(wxWindow* dialog, int id, bool on) {
    auto* box = dialog_control<wxCheckBox>(dialog, id);
    ASSERT_NE(box, nullptr) << id;
    box->SetValue(on);
    wxCommandEvent e(wxEVT_CHECKBOX, box->GetId());
    e.SetInt(on);
    e.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(e);
}

inline void click_spin(wxWindow* dialog, int id, bool up) {
    auto* button = dialog_control<wxSpinButton>(dialog, id);
    ASSERT_NE(button, nullptr) << id;
    wxSpinEvent e(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, button->GetId());
    e.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(e);
}

inline std::string field_text(wxWindow* dialog, int id) {
    auto* edit = dialog_control<wxTextCtrl>(dialog, id);
    return edit ? std::string(edit->GetValue().utf8_str()) : std::string("<none>");
}

inline bool is_checked(wxWindow* dialog, int id) {
    auto* box = dialog_control<wxCheckBox>(dialog, id);
    return box && box->GetValue();
}

// A click on the dialog's button of wx id `id` (wxID_OK, wxID_CANCEL, ...), not a control number.
inline void click(wxWindow* dialog, int id) {
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(dialog->FindWindow(id));
    dialog->GetEventHandler()->ProcessEvent(e);
}

inline std::string text(wxTextCtrl* edit) { return std::string(edit->GetValue().utf8_str()); }

// A box ticked or a radio button chosen as a click does it: the value changes, then its event.
inline void toggle(wxCheckBox* box) {
    box->SetValue(!box->GetValue());
    wxCommandEvent e(wxEVT_CHECKBOX, box->GetId());
    e.SetEventObject(box);
    e.SetInt(box->GetValue());
    box->GetEventHandler()->ProcessEvent(e);
}

inline void choose(wxRadioButton* radio) {
    radio->SetValue(true);
    wxCommandEvent e(wxEVT_RADIOBUTTON, radio->GetId());
    e.SetEventObject(radio);
    radio->GetEventHandler()->ProcessEvent(e);
}
