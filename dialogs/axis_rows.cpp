/*
 * Builds the shared controls of the 3D tool windows and moves numbers between text fields and the
 * callers' doubles. Nothing is kept here: each function works on the controls and values handed to
 * it, and the callbacks are moved into the event handlers, which hold them from then on.
 */
#include "dialogs/axis_rows.h"

#include "widgets/number_field_rows.h"
#include "views/velmor_3d_view.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <algorithm>

#include <vector>

AxisRow add_axis_row(wxWindow* parent, wxFlexGridSizer* grid, int boxId, const char* label, int editId, int spinId,
                     std::function<void(int)> onSpin) {
    // The check box doubles as the label of its row, which is why it takes the first of the grid's
    // cells.
    auto* box = new wxCheckBox(parent, boxId, wxString::FromUTF8(label));
    auto* edit = new wxTextCtrl(parent, editId, wxEmptyString, wxDefaultPosition, wxSize(90, -1));
    auto* spin = new wxSpinButton(parent, wx_control_id(spinId), wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    bind_spin(spin, std::move(onSpin));
    add_spin_field_row(grid, box, edit, spin);
    return {box, edit};
}

wxSizer* add_axes_radios(wxWindow* parent, int worldId, int screenId, std::function<void()> onWorld,
                         std::function<void()> onScreen, wxRadioButton** world, wxRadioButton** screen) {
    *world = new wxRadioButton(parent, worldId, wxString::FromUTF8("世界坐标"), wxDefaultPosition, wxDefaultSize,
                               wxRB_GROUP);
    *screen = new wxRadioButton(parent, screenId, wxString::FromUTF8("屏幕坐标"));
    (*world)->Bind(wxEVT_RADIOBUTTON, [f = std::move(onWorld)](wxCommandEvent&) { f(); });
    (*screen)->Bind(wxEVT_RADIOBUTTON, [f = std::move(onScreen)](wxCommandEvent&) { f(); });
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(*world, 0, wxRIGHT, 12);
    row->Add(*screen);
    return row;
}

void set_axis_labels(wxCheckBox* const (&boxes)[3], const char* const (&labels)[3]) {
    for (int k = 0; k < 3; ++k) boxes[k]->SetLabel(wxString::FromUTF8(labels[k]));
}

void show_axes_in_use(wxRadioButton* world, wxRadioButton* screen, const std::function<void()>& onWorld,
                      const std::function<void()>& onScreen) {
    // SetValue on a radio button sends no event, so the handler is called by hand; otherwise the
    // labels would not follow the checked radio.
    if (g_rotate_world_axes > 0) {
        world->SetValue(true);
        onWorld();
    } else {
        screen->SetValue(true);
        onScreen();
    }
}

void step_double_field(wxTextCtrl* edit, double& value, double step) {
    // Steps what is typed, not what was stored: with 2 in value, 7 in the field and a step of 1,
    // both end at 8.
    double read = value;
    if (!read_double_field(edit, read)) return;
    value = read + step;
    show_double_field(edit, value);
}

bool read_number_fields(wxTextCtrl* const* edits, double* values, int count) {
    // Works on a copy filled with the present values. If the third field is refused, the first two
    // have changed only the copy, and the caller's array is untouched.
    std::vector<double> read(values, values + count);
    for (int k = 0; k < count; ++k)
        if (!read_double_field(edits[k], read[k])) return false;
    std::copy(read.begin(), read.end(), values);
    return true;
}

wxSizer* add_apply_close_buttons(wxWindow* parent, int applyId, const char* closeLabel, std::function<void()> onApply) {
    auto* apply = new wxButton(parent, applyId, wxString::FromUTF8("应用"));
    auto* close = new wxButton(parent, wxID_CANCEL, wxString::FromUTF8(closeLabel));
    apply->Bind(wxEVT_BUTTON, [f = std::move(onApply)](wxCommandEvent&) { f(); });
    // It hides exactly the window given as parent, so that must be the tool window itself and not
    // a panel inside it.
    close->Bind(wxEVT_BUTTON, [parent](wxCommandEvent&) { parent->Hide(); });
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(apply, 0, wxRIGHT, 8);
    row->Add(close);
    return row;
}
