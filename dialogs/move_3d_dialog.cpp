/*
 * Turns three typed offsets into one scene displacement and applies it either to the whole
 * selection or, in move-centre mode, to reference points and centres alone. The axis boxes, the
 * axes radios and the paste box write at once to globals, and the constructor loads the boxes from
 * those globals. OnApply reads the fields, has Displacement combine them with the current flags
 * and axes, moves, then redraws the active view.
 */
#include "dialogs/move_3d_dialog.h"

#include "widgets/number_field_rows.h"
#include "dialogs/axis_rows.h"
#include "scene/areas.h"
#include "scene/character.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/selection_move.h"
#include "scene/selection_transforms.h"
#include "scene/wall.h"
#include "views/velmor_3d_view.h"
#include "widgets/ui_host.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

namespace {

const char* const kWorldLabels[3] = {"沿X轴", "沿Y轴", "沿Z轴"};
const char* const kScreenLabels[3] = {"沿横向轴", "沿竖向轴", "沿纵向轴"};
// Indexed like the boxes and offsets, 0 X, 1 Y, 2 Z, and holding pointers so that a box writes the
// shared flag itself.
int32_t* const kMoveFlags[3] = {&g_move_x_on, &g_move_y_on, &g_move_z_on};

void add_xyz(Point5& p, Point5 d) {
    p.x += d.x;
    p.y += d.y;
    p.z += d.z;
}

}  // namespace

CMove3DDialog::CMove3DDialog(CVelmor3DView* view, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("三维移动")), m_view(view) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(add_axes_radios(
                    this, IDC_WORLD_AXES, IDC_SCREEN_AXES, [this] { OnWorldAxes(); }, [this] { OnScreenAxes(); },
                    &m_worldRadio, &m_screenRadio),
                0, wxALL, 8);
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8("移动"));
    auto* grid = new wxFlexGridSizer(3, 4, 6);
    const char* const boxLabels[3] = {"X方向", "Y方向", "Z方向"};
    const int edits[3] = {IDC_OFFSET_X, IDC_OFFSET_Y, IDC_OFFSET_Z};
    const int spins[3] = {IDC_SPIN_X, IDC_SPIN_Y, IDC_SPIN_Z};
    for (int k = 0; k < 3; ++k) {
        // IDC_X_AXIS + k needs the three axis ids to stay consecutive (1354 to 1356); the edit and
        // spin ids are not, hence their arrays.
        const AxisRow row = add_axis_row(group->GetStaticBox(), grid, IDC_X_AXIS + k, boxLabels[k], edits[k], spins[k],
                                         [this, k](int step) { OnSpin(k, step); });
        m_axisBox[k] = row.box;
        m_offsetEdit[k] = row.edit;
        m_axisBox[k]->Bind(wxEVT_CHECKBOX, [this, k](wxCommandEvent&) { OnAxisBox(k); });
    }
    group->Add(grid, 0, wxALL, 6);
    column->Add(group, 0, wxLEFT | wxRIGHT | wxEXPAND, 8);
    m_pasteMoveBox = new wxCheckBox(this, IDC_PASTE_MOVE, wxString::FromUTF8("粘贴移动"));
    m_pasteMoveBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnPasteMove(); });
    column->Add(m_pasteMoveBox, 0, wxLEFT | wxTOP, 8);
    column->Add(add_apply_close_buttons(this, IDC_APPLY, "关闭", [this] { OnApply(); }), 0, wxALL | wxALIGN_RIGHT, 8);
    SetSizerAndFit(column);

    // SetValue sends no checkbox event, so loading the boxes here does not write the flags back.
    for (int k = 0; k < 3; ++k) m_axisBox[k]->SetValue(*kMoveFlags[k] != 0);
    m_pasteMove = g_drop_onto_scene;
    m_pasteMoveBox->SetValue(m_pasteMove != 0);
    show_axes_in_use(m_worldRadio, m_screenRadio, [this] { OnWorldAxes(); }, [this] { OnScreenAxes(); });
    for (int k = 0; k < 3; ++k) show_double_field(m_offsetEdit[k], m_offset[k]);
}

void CMove3DDialog::OnAxisBox(int axis) { *kMoveFlags[axis] = m_axisBox[axis]->GetValue() ? 1 : 0; }

void CMove3DDialog::OnPasteMove() {
    m_pasteMove = m_pasteMoveBox->GetValue() ? 1 : 0;
    g_drop_onto_scene = m_pasteMove;
}

void CMove3DDialog::OnWorldAxes() {
    g_rotate_world_axes = 1;
    set_axis_labels(m_axisBox, kWorldLabels);
}

void CMove3DDialog::OnScreenAxes() {
    g_rotate_world_axes = 0;
    set_axis_labels(m_axisBox, kScreenLabels);
}

void CMove3DDialog::OnSpin(int axis, int step) { step_double_field(m_offsetEdit[axis], m_offset[axis], step); }

// An axis switched off counts as 0, though its typed offset is kept: with Y off, offsets 10, 5, 2
// along the world axes give 10, 0, 2. For screen axes the same masked values go through a camera,
// so one typed axis may move all three scene coordinates.
Point5 CMove3DDialog::Displacement() const {
    double v[3] = {m_offset[0], m_offset[1], m_offset[2]};
    for (int k = 0; k < 3; ++k)
        if (*kMoveFlags[k] == 0) v[k] = 0;
    if (g_rotate_world_axes == 1) return Point5{v[0], v[1], v[2], 0, 0};
    // Screen axes turn with the camera of the view being looked at.
    CVelmor3DView* view = g_view_host ? dynamic_cast<CVelmor3DView*>(g_view_host->GetActiveView()) : nullptr;
    // Falls back to the view given at creation when the active view is not a 3D one; with neither,
    // the offsets are taken as world offsets.
    if (!view) view = m_view;
    if (!view) return Point5{v[0], v[1], v[2], 0, 0};
    double d[3];
    view->CameraToWorld(v, d);
    // The z that CameraToWorld returns changes sign on its way into the scene displacement.
    return Point5{d[0], d[1], -d[2], 0, 0};
}

void CMove3DDialog::MoveCentres(Point5 d) {
    // Each kind of selection is handled on its own, so one call can shift the points of objects,
    // cloth and a limb together.
    if (ObjectSelection* s = g_object_selection) {
        add_xyz(s->reference_point, d);
        // Only a single selected object has its own centre moved. Numbers count from 1, so object
        // 3 is g_scene_objects[2], and a number outside 1 to the count is skipped after the
        // reference point has already moved.
        if (s->active == 1 && s->object_count == 1 && s->objects && g_scene_objects && s->objects[0] >= 1 &&
            s->objects[0] <= g_scene_object_count) {
            g_current_object = &g_scene_objects[s->objects[0] - 1];
            // The centre is set equal to the moved reference point, not shifted by d, whereas the
            // axis points keep their distances to each other.
            g_current_object->centre = s->reference_point;
            for (Point5& a : g_current_object->axis_points) add_xyz(a, d);
        }
    }
    if (g_cloth_selection) add_xyz(g_cloth_selection->reference_point, d);
    if (CharacterSelection* cs = g_character_selection) {
        add_xyz(cs->pivot, d);
        if (cs->character >= 1 && cs->limb >= 1 && g_characters && cs->character <= g_character_count) {
            Character& character = g_characters[cs->character - 1];
            if (character.limbs && cs->limb <= character.limb_count) {
                // The limb becomes the current object as well, and its centre is shifted by d from
                // where it was.
                g_current_character = &character;
                g_current_object = &character.limbs[cs->limb - 1];
                add_xyz(g_current_object->centre, d);
            }
        }
    }
}

void CMove3DDialog::MoveSelection(Point5 d) {
    move_selection(d);
}

void CMove3DDialog::OnApply() {
    // A field that cannot be read ends the action before anything moves.
    if (!read_number_fields(m_offsetEdit, m_offset, 3)) return;
    const Point5 d = Displacement();
    if (m_moveCentreMode == 1)
        MoveCentres(d);
    else
        MoveSelection(d);
    redraw_active_view();
}
