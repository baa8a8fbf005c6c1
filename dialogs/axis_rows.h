// What the 3D tool windows share: rows of an axis check box beside a number field and its spin
// button, the world/screen radio pair with the labels it puts on the boxes, and the reading of
// several number fields at once.
#pragma once

#include <wx/string.h>

#include <functional>

class wxCheckBox;
class wxFlexGridSizer;
class wxRadioButton;
class wxSizer;
class wxSpinButton;
class wxTextCtrl;
class wxWindow;

// One row: the box (its label given), the field, the spin button; onSpin gets +1 for the up
// arrow and -1 for the down arrow.
struct AxisRow {
    wxCheckBox* box;
    wxTextCtrl* edit;
};
AxisRow add_axis_row(wxWindow* parent, wxFlexGridSizer* grid, int boxId, const char* label, int editId, int spinId,
                     std::function<void(int)> onSpin);

// The radios "世界坐标" (worldId) and "屏幕坐标" (screenId) in one row; each calls its handler.
wxSizer* add_axes_radios(wxWindow* parent, int worldId, int screenId, std::function<void()> onWorld,
                         std::function<void()> onScreen, wxRadioButton** world, wxRadioButton** screen);

// The three boxes' labels under world (1) or screen (0) axes.
void set_axis_labels(wxCheckBox* const (&boxes)[3], const char* const (&labels)[3]);

// The radio of the axes in use checked (world while g_rotate_world_axes is above 0, else screen)
// and its handler run.
void show_axes_in_use(wxRadioButton* world, wxRadioButton* screen, const std::function<void()>& onWorld,
                      const std::function<void()>& onScreen);

// A spin arrow on a number field: the field's number plus `step` into value, shown again; nothing
// (value kept) when the field holds no number.
void step_double_field(wxTextCtrl* edit, double& value, double step);

// Reads the fields into values; the first field that holds no number brings "Please enter a
// number." and leaves every value as it was.
bool read_number_fields(wxTextCtrl* const* edits, double* values, int count);

// The Apply ("应用", id 3) and close buttons in a row; the close button hides the window.
wxSizer* add_apply_close_buttons(wxWindow* parent, int applyId, const char* closeLabel, std::function<void()> onApply);
