/*
 * Builds one rotation from three angle fields and applies it to whatever is selected in the 3D
 * view. The check boxes and radio buttons write straight to global flags, which CombinedRotation
 * reads back when Apply runs, so the window keeps no copy of them. The angles live in m_angle and
 * are refreshed from the fields just before use.
 */
#include "dialogs/rotate_3d_dialog.h"

#include "widgets/number_field_rows.h"
#include "dialogs/axis_rows.h"
#include "scene/selection.h"
#include "scene/selection_transforms.h"
#include "scene/wall.h"
#include "views/velmor_3d_view.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

namespace {

const char* const kWorldLabels[3] = {"绕X轴", "绕Y轴", "绕Z轴"};
const char* const kScreenLabels[3] = {"绕横向轴", "绕竖向轴", "绕纵向轴"};

}  // namespace

CRotate3DDialog::CRotate3DDialog(CVelmor3DView* view, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("三维旋转")), m_view(view) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(add_axes_radios(
                    this, IDC_WORLD_AXES, IDC_SCREEN_AXES, [this] { OnWorldAxes(); }, [this] { OnScreenAxes(); },
                    &m_worldRadio, &m_screenRadio),
                0, wxALL, 8);
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8("旋转角"));
    auto* grid = new wxFlexGridSizer(3, 4, 6);
    const int edits[3] = {IDC_ANGLE_X, IDC_ANGLE_Y, IDC_ANGLE_Z};
    const int spins[3] = {IDC_SPIN_X, IDC_SPIN_Y, IDC_SPIN_Z};
    for (int k = 0; k < 3; ++k) {
        // The box ids are counted up from IDC_X_AXIS, so the X, Y and Z ids must stay consecutive.
        const AxisRow row = add_axis_row(group->GetStaticBox(), grid, IDC_X_AXIS + k, kWorldLabels[k], edits[k],
                                         spins[k], [this, k](int step) { OnSpin(k, step); });
        m_axisBox[k] = row.box;
        m_angleEdit[k] = row.edit;
        m_axisBox[k]->Bind(wxEVT_CHECKBOX, [this, k](wxCommandEvent&) { OnAxisBox(k); });
    }
    group->Add(grid, 0, wxALL, 6);
    column->Add(group, 0, wxLEFT | wxRIGHT | wxEXPAND, 8);
    column->Add(add_apply_close_buttons(this, IDC_APPLY, "关闭", [this] { OnApply(); }), 0, wxALL | wxALIGN_RIGHT, 8);
    SetSizerAndFit(column);

    m_worldRadio->SetValue(true);
    // Setting a box from code sends no check box event, so this shows the flags without writing
    // them.
    for (int k = 0; k < 3; ++k) m_axisBox[k]->SetValue(*AxisFlag(k) != 0);
    show_axes_in_use(m_worldRadio, m_screenRadio, [this] { OnWorldAxes(); }, [this] { OnScreenAxes(); });
    PushFields();
}

// The mode is looked up on each call, so the same box can write a different flag once the view
// enters or leaves free-rotate mode. Without a view the selection's flags are used.
int32_t* CRotate3DDialog::AxisFlag(int axis) const {
    static int32_t* const selection[3] = {&g_rotate_x_on, &g_rotate_y_on, &g_rotate_z_on};
    static int32_t* const view[3] = {&g_view_rotate_x_on, &g_view_rotate_y_on, &g_view_rotate_z_on};
    return m_view && m_view->m_rotateViewMode ? view[axis] : selection[axis];
}

bool CRotate3DDialog::PullFields() { return read_number_fields(m_angleEdit, m_angle, 3); }

void CRotate3DDialog::PushFields() {
    for (int k = 0; k < 3; ++k) show_double_field(m_angleEdit[k], m_angle[k]);
}

void CRotate3DDialog::OnAxisBox(int axis) { *AxisFlag(axis) = m_axisBox[axis]->GetValue() ? 1 : 0; }

void CRotate3DDialog::OnWorldAxes() {
    // CombinedRotation tests this for exactly 1; with 0 and a view present, the axes are taken
    // from the camera.
    g_rotate_world_axes = 1;
    set_axis_labels(m_axisBox, kWorldLabels);
}

void CRotate3DDialog::OnScreenAxes() {
    g_rotate_world_axes = 0;
    set_axis_labels(m_axisBox, kScreenLabels);
}

void CRotate3DDialog::OnSpin(int axis, int step) { step_double_field(m_angleEdit[axis], m_angle[axis], step); }

Quaternion CRotate3DDialog::CombinedRotation() const {
    // These are the selection's flags even in free-rotate mode, where the boxes write the view's
    // flags instead.
    const int32_t flags[3] = {g_rotate_x_on, g_rotate_y_on, g_rotate_z_on};
    Quaternion q[3];
    for (int k = 0; k < 3; ++k) {
        // Unit vector of axis k: k = 1 gives (0, 1, 0).
        double axis[3] = {k == 0 ? 1.0 : 0.0, k == 1 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0};
        if (g_rotate_world_axes != 1 && m_view) {
            double world[3];
            m_view->CameraToWorld(axis, world);
            axis[0] = world[0], axis[1] = world[1], axis[2] = -world[2];
        }
        // An axis switched off gets angle zero and so adds no turn, though its field keeps the
        // typed number.
        const double angle = flags[k] == 1 ? m_angle[k] : 0.0;
        quat_from_axis_angle(Point5{axis[0], axis[1], axis[2], 0, 0}, angle, q[k]);
    }
    Quaternion yx, r;
    // The product is q[2] * q[1] * q[0], which turns about X first; quaternion products do not
    // commute, so swapping operands changes the result.
    quat_multiply(q[1], q[0], yx);
    quat_multiply(q[2], yx, r);
    return r;
}

void CRotate3DDialog::OnApply() {
    // A field that cannot be read stops Apply before anything turns.
    if (!PullFields()) return;
    if (!g_cloth_selection && !g_object_selection && !g_character_selection && g_walls.selectedWalls.empty()) return;
    const Quaternion r = CombinedRotation();
    // Outside this mode, or without a view, the selection is left as it is.
    if (m_view && m_view->m_rotateSelectedMode) {
        if (g_cloth_selection) rotate_cloth_selection(r);
        if (g_character_selection) rotate_selected_limb(r);
        if (g_object_selection) rotate_selected_objects(r);
        g_walls.rotateSelected(r);
    }
    if (m_view) m_view->Refresh(false);
}
