/*
 * Edits whatever the object, cloth, character, light and wind selections name: it finds their
 * centres, moves, turns, scales, pins and deletes them. Entry points read the global selections,
 * turn their mostly one-based numbers into records, and make those records current through the
 * g_current_* cursors, which the per-panel, per-garment and per-vertex functions then work on. So
 * a cursor has to be set before such a function is called, and a walk leaves it on another record.
 * Cloth picks are tried from the finest to the coarsest: vertices, panels, garments, then the
 * first cloth set as a whole. Coordinates change in place, and moved objects get their face
 * normals and bounds computed again.
 */
#include "scene/selection_transforms.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "scene/cloth_store.h"
#include "scene/drawing_switch.h"
#include "scene/character.h"
#include "scene/lights_winds.h"
#include "scene/outline_editing.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/selection_walk.h"

// A nonzero value makes move_lights move every light and ignore g_selected_light;
// g_all_winds_selected does the same for the wind sources.
int32_t g_all_lights_selected = 0;
// One-based number of the light to move. No light has the number -1, so the start value selects
// none.
int32_t g_selected_light = -1;
int32_t g_all_winds_selected = 0;
int32_t g_selected_wind = -1;

namespace {

// The running midpoint: the first point whole, then each further point halves the way to itself.
class MidpointFold {
public:
    void add(const Point5& p) {
        // The order of the points counts, since the last one weighs a half: x values 0, 4 and 8
        // give 0, then 2, then 5, where the mean would be 4. Walking the same items in another
        // order can therefore move the reference point.
        if (m_empty) {
            // Copies the whole point, so the fields other than x, y and z come from the first
            // point and are not averaged.
            m_point = p;
            m_empty = false;
            return;
        }
        m_point.x = (p.x + m_point.x) / 2;
        m_point.y = (p.y + m_point.y) / 2;
        m_point.z = (p.z + m_point.z) / 2;
    }
    // A fold over nothing leaves the target as it was.
    void storeInto(Point5& target) const {
        if (!m_empty) target = m_point;
    }

private:
    Point5 m_point{};
    // Tells an empty fold from one whose midpoint happens to be the origin; storeInto relies on it
    // to leave its target alone.
    bool m_empty = true;
};

// Makes the addressed cloth set, garment and panel current; false, leaving the cursors, when one
// of them does not exist. A zero garment or panel number stops after the levels before it.
bool make_cloth_current(int32_t cloth_set, int32_t garment, int32_t panel) {
    // All levels are checked before the first cursor is written, so a failed call never leaves a
    // set from one address beside a garment from another. Numbers are one-based, and garments and
    // panels are also held to kMaxGarments and kMaxPanels in case a stored count is larger.
    if (!g_cloth_sets || cloth_set < 1 || cloth_set > g_cloth_set_count) return false;
    ClothSet& set = g_cloth_sets[cloth_set - 1];
    if (!set.garments || garment < 1 || garment > set.garment_count || garment > kMaxGarments) return false;
    Garment& g = set.garments[garment - 1];
    if (panel != 0 && (!g.panels || panel < 1 || panel > g.panel_count || panel > kMaxPanels)) return false;
    g_current_cloth_set = &set;
    g_current_garment = &g;
    // With panel 0 the panel cursor keeps pointing to whatever panel was current before, possibly
    // one of another garment, so callers that pass 0 go on to use the garment only.
    if (panel != 0) g_current_panel = &g.panels[panel - 1];
    return true;
}

// Folds the panel centres of the current garment, not the garment's own stored centre. The panel
// cursor ends on the last panel visited.
void garment_centre_into(Point5& reference) {
    Garment* g = g_current_garment;
    if (!g || !g->panels) return;
    MidpointFold fold;
    for (int32_t p = 0; p < g->panel_count && p < kMaxPanels; ++p) {
        g_current_panel = &g->panels[p];
        fold.add(g_current_panel->centre);
    }
    fold.storeInto(reference);
}

// A set without garments keeps the reference point.
void cloth_set_centre_into(Point5& reference) {
    ClothSet* set = g_current_cloth_set;
    if (!set || !set->garments || set->garment_count < 1) return;
    g_current_garment = &set->garments[0];
    // A single garment is placed by its panels; from two garments on, the point halfway between
    // the stored centres of the first two is used. Centres at x 2 and 6 give 4.
    if (set->garment_count == 1) {
        garment_centre_into(reference);
        return;
    }
    const Point5& a = set->garments[0].centre;
    const Point5& b = set->garments[1].centre;
    reference.x = (b.x + a.x) / 2;
    reference.y = (b.y + a.y) / 2;
    reference.z = (b.z + a.z) / 2;
}

}  // namespace

// Takes the centres of the picked objects, or the picked vertices when no object is listed.
// Entries that no longer name an existing object or vertex are skipped; if none is left, the
// reference point stays where it was.
void update_object_selection_centre() {
    ObjectSelection* s = g_object_selection;
    if (!s || s->active == 0) return;
    MidpointFold fold;
    if (s->objects && s->object_count > 0) {
        for (int32_t i = 0; i < s->object_count; ++i) {
            const int32_t n = s->objects[i];
            if (!g_scene_objects || n < 1 || n > g_scene_object_count) continue;
            fold.add(g_scene_objects[n - 1].centre);
        }
    } else if (s->object_vertices && s->vertex_count > 0) {
        for (int32_t i = 0; i < s->vertex_count; ++i) {
            const ObjectVertexRef& ref = s->object_vertices[i];
            // Object numbers are one-based, while the vertex index in the same entry is
            // zero-based, hence the different lower limits in this check and the next one.
            if (!g_scene_objects || ref.object < 1 || ref.object > g_scene_object_count) continue;
            const SceneObject& o = g_scene_objects[ref.object - 1];
            // An object deleted meanwhile has no vertices left.
            if (!o.vertices || ref.vertex < 0 || ref.vertex >= o.vertex_count) continue;
            fold.add(o.vertices[ref.vertex]);
        }
    }
    fold.storeInto(s->reference_point);
}

void update_cloth_selection_centre() {
    ClothSelection* s = g_cloth_selection;
    // The cloth selection reads its flag the other way round from the object selection: here 1
    // means there is nothing to do, there 0 does.
    if (!s || s->active == 1) return;
    if (s->cloth_vertices && s->vertex_count > 0) {
        // For picked vertices the first entry alone gives the reference point; the others are not
        // folded in.
        const ClothVertexRef& ref = s->cloth_vertices[0];
        if (!make_cloth_current(ref.cloth_set, ref.garment, ref.panel)) return;
        const ClothPanel& panel = *g_current_panel;
        if (!panel.positions || ref.row < 1 || ref.row > panel.rows || ref.column < 1 || ref.column > panel.columns)
            return;
        // Rows and columns in a ClothVertexRef are one-based, the position grid is zero-based.
        s->reference_point = panel.positions[ref.row - 1][ref.column - 1];
    } else if (s->panels && s->panel_count > 0) {
        MidpointFold fold;
        for (int32_t i = 0; i < s->panel_count; ++i) {
            const ClothPanelRef& ref = s->panels[i];
            if (make_cloth_current(ref.cloth_set, ref.garment, ref.panel)) fold.add(g_current_panel->centre);
        }
        fold.storeInto(s->reference_point);
    } else if (s->garments && s->garment_count > 0) {
        MidpointFold fold;
        for (int32_t i = 0; i < s->garment_count; ++i) {
            const GarmentRef& ref = s->garments[i];
            if (make_cloth_current(ref.cloth_set, ref.garment, 0)) fold.add(g_current_garment->centre);
        }
        fold.storeInto(s->reference_point);
    } else if (g_cloth_sets && g_cloth_set_count > 0) {
        // Nothing finer is picked, so the first cloth set stands for the selection and becomes the
        // current one.
        g_current_cloth_set = &g_cloth_sets[0];
        cloth_set_centre_into(s->reference_point);
    }
}

// Uses the current cloth set, whichever it is, and does not look at the picks; the caller makes
// the set current first. garment_selection_centre does the same with the current garment.
void cloth_set_selection_centre() {
    if (g_cloth_selection) cloth_set_centre_into(g_cloth_selection->reference_point);
}

void garment_selection_centre() {
    if (g_cloth_selection) garment_centre_into(g_cloth_selection->reference_point);
}

namespace {

Matrix4 translation_matrix(double x, double y, double z) {
    Matrix4 m;
    matrix_identity(m);
    // Points are row vectors, so the translation belongs in the fourth row, elements 12 to 14. In
    // elements 3, 7 and 11 it would not shift them.
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

// T(-p) x R(q) x T(p): with row vectors this turns points about p by the inverse of q.
Matrix4 rotation_about(Point5 p, Quaternion q) {
    // The order matters: the pivot goes to the origin, the turn happens there, and the last
    // product brings it back. As a result p itself is mapped onto p, whatever q is.
    Matrix4 m = translation_matrix(-p.x, -p.y, -p.z);
    Matrix4 r;
    quat_to_matrix(q, r);
    matrix_multiply(m, r);
    matrix_multiply(m, translation_matrix(p.x, p.y, p.z));
    return m;
}

// One transform code applied to points; the axis rotation is built once, not per point.
class CodeTransform {
public:
    // The cloth honours only the translation, the axis rotation and the scales of all three or
    // of x and z.
    CodeTransform(int32_t code, Point5 translation, Point5 centre, Point5 axis, double angle, double factor,
                  bool cloth)
        : m_code(code), m_translation(translation), m_centre(centre), m_factor(factor) {
        // Relies on the numbering of the codes: the single-axis scales must come after
        // kTransformScaleXZ. Code -1 matches no case in apply, so such a request leaves cloth
        // points unchanged instead of failing.
        if (cloth && code > kTransformScaleXZ) m_code = -1;
        // The matrix is prepared for this code only; for the others m_rotation stays zero-filled
        // and apply does not read it.
        if (m_code == kTransformRotateAxis) {
            matrix_identity(m_rotation);
            matrix_rotate_about_axis(m_rotation, centre, axis, angle);
        }
    }

    void apply(Point5& p) const {
        switch (m_code) {
        case kTransformTranslate:
            p.x += m_translation.x;
            p.y += m_translation.y;
            p.z += m_translation.z;
            break;
        case kTransformRotateAxis:
            transform_point(p, m_rotation, p);
            break;
        case kTransformScale:
            scale(p.x, m_centre.x);
            scale(p.y, m_centre.y);
            scale(p.z, m_centre.z);
            break;
        case kTransformScaleXZ:
            scale(p.x, m_centre.x);
            scale(p.z, m_centre.z);
            break;
        case kTransformScaleX: scale(p.x, m_centre.x); break;
        case kTransformScaleY: scale(p.y, m_centre.y); break;
        case kTransformScaleZ: scale(p.z, m_centre.z); break;
        default: break;
        }
    }

private:
    // Scales the distance to the centre, not the coordinate: with centre 10 and factor 0.5 a value
    // of 14 becomes 12. Factor 1 changes nothing, factor 0 puts the value on the centre, and a
    // negative factor mirrors it.
    void scale(double& value, double centre) const { value = centre + (value - centre) * m_factor; }

    int32_t m_code;
    Point5 m_translation;
    Point5 m_centre;
    double m_factor;
    Matrix4 m_rotation{};
};

// Leaves the remaining fields of the point alone, so a translation can carry anything in them.
void add_xyz(Point5& p, const Point5& d) {
    p.x += d.x;
    p.y += d.y;
    p.z += d.z;
}

// False without a selection, so callers can use g_cloth_selection without a null check of their
// own once this returns true.
bool cloth_selection_of_active(int32_t active) { return g_cloth_selection && g_cloth_selection->active == active; }

// Every particle (state 0 or more) of the current panel with its state.
template <typename F>
void for_each_particle(F&& f) {
    ClothPanel* p = g_current_panel;
    if (!p || !p->positions || !p->node_states) return;
    for (int32_t r = 0; r < p->rows; ++r) {
        for (int32_t c = 0; c < p->columns; ++c) {
            // A negative state marks a grid place that holds no particle; its position is passed
            // over. Both values go to the callback by reference, so it can change them in place.
            if (p->node_states[r][c] >= 0) f(p->positions[r][c], p->node_states[r][c]);
        }
    }
}

// Each panel of the current garment becomes current in turn.
template <typename F>
void for_each_panel(F&& f) {
    Garment* g = g_current_garment;
    if (!g || !g->panels) return;
    // The count and the garment are read once before the loop, so a callback that moves the
    // garment cursor does not change which panels are walked.
    const int32_t count = std::min(g->panel_count, static_cast<int32_t>(kMaxPanels));
    for (int32_t i = 0; i < count; ++i) {
        g_current_panel = &g->panels[i];
        f();
    }
}

// Each garment of the current cloth set becomes current in turn.
template <typename F>
void for_each_garment(F&& f) {
    // Nested walks depend on this cursor order: the garment is made current here, then
    // for_each_panel inside the callback reads it.
    ClothSet* set = g_current_cloth_set;
    if (!set || !set->garments) return;
    const int32_t count = std::min(set->garment_count, static_cast<int32_t>(kMaxGarments));
    for (int32_t i = 0; i < count; ++i) {
        g_current_garment = &set->garments[i];
        f();
    }
}

// The particle a cloth entry names, with its records made current; null when it does not exist.
Point5* picked_particle(const ClothVertexRef& ref, int32_t** state = nullptr) {
    if (!make_cloth_current(ref.cloth_set, ref.garment, ref.panel)) return nullptr;
    ClothPanel& p = *g_current_panel;
    if (!p.positions || ref.row < 1 || ref.row > p.rows || ref.column < 1 || ref.column > p.columns) return nullptr;
    // A panel without state records still yields its position, with the state pointer set to null,
    // so the two results have to be tested separately. When the particle is not found, the
    // caller's state pointer is not written at all.
    if (state) *state = p.node_states ? &p.node_states[ref.row - 1][ref.column - 1] : nullptr;
    return &p.positions[ref.row - 1][ref.column - 1];
}

// A `release` of 0 fixes the node, any other value frees it. Negative states are kept, as fixing
// one would turn a place without a particle into a node. Freeing changes only fixed nodes, so
// other states survive it.
void set_fix_state(int32_t& state, int32_t release) {
    if (state < 0) return;
    if (release == 0) state = kNodeFixed;
    else if (state == kNodeFixed) state = kNodeParticle;
}

SceneObject* scene_object(int32_t number) {
    if (!g_scene_objects || number < 1 || number > g_scene_object_count) return nullptr;
    return &g_scene_objects[number - 1];
}

// The lists are tested in this order by their users: when both are filled, the object list wins
// and the vertex list is ignored.
bool has_object_list(const ObjectSelection* s) { return s->objects && s->object_count > 0; }
bool has_vertex_list(const ObjectSelection* s) { return s->object_vertices && s->vertex_count > 0; }

// Each point of the object that moves with it as a whole: centre, axis points, vertices and the
// attach points of used child slots.
template <typename F>
void for_each_object_point(SceneObject& o, F&& f) {
    f(o.centre);
    for (Point5& a : o.axis_points) f(a);
    if (o.vertices) {
        for (int32_t i = 0; i < o.vertex_count; ++i) f(o.vertices[i]);
    }
    for (int s = 0; s < kMaxChildLimbs; ++s) {
        if (o.children[s] != 0) f(o.child_attach[s]);
    }
}

// Normals and bounds derive from the vertices, so they are stale after any change to these. The
// changes to a whole object end here.
void finish_object(SceneObject* o) {
    compute_face_normals(o);
    compute_object_bounds(o);
}

// Limb numbers are one-based. A child link that names no limb gives null, which ends the walk in
// rotate_limb_tree_about.
SceneObject* limb_of(Character* character, int32_t number) {
    if (!character || !character->limbs || number < 1 || number > character->limb_count || number > kMaxLimbs)
        return nullptr;
    return &character->limbs[number - 1];
}

// A limb tree has at most kMaxLimbs levels; a deeper walk is a loop in the child links.
void rotate_limb_tree_about(Character* character, SceneObject* limb, Point5 p, Quaternion q, const Matrix4& m,
                            int depth) {
    if (!limb || depth > kMaxLimbs) return;
    // The orientation is kept beside the vertices and has to receive the same turn, because
    // apply_matrix_to_object changes points only.
    quat_multiply(q, limb->orientation, limb->orientation);
    // Every limb of the tree gets the same matrix about the same pivot, so the joints between them
    // stay together; a pivot taken per limb would pull them apart.
    apply_matrix_to_object(limb, m);
    for (int s = 0; s < kMaxChildLimbs; ++s) {
        if (limb->children[s] != 0)
            rotate_limb_tree_about(character, limb_of(character, limb->children[s]), p, q, m, depth + 1);
    }
}

}  // namespace

// ---- Cloth

void transform_panel_vertex(int32_t transform_code, int32_t row, int32_t column, Point5 translation,
                            Point5 centre, Point5 axis, double angle, double factor) {
    ClothPanel* p = g_current_panel;
    if (!p || !p->positions || row < 0 || row >= p->rows || column < 0 || column >= p->columns) return;
    CodeTransform(transform_code, translation, centre, axis, angle, factor, true).apply(p->positions[row][column]);
}

void transform_panel(int32_t transform_code, Point5 translation, Point5 centre, Point5 axis, double angle,
                     double factor) {
    if (!g_current_panel) return;
    // The stored centre follows a translation only. A rotation or scale changes the particles and
    // leaves the centre as it is.
    if (transform_code == kTransformTranslate) add_xyz(g_current_panel->centre, translation);
    // Built before the walk so that an axis rotation is computed once for the whole panel.
    const CodeTransform t(transform_code, translation, centre, axis, angle, factor, true);
    for_each_particle([&](Point5& position, int32_t) { t.apply(position); });
}

void transform_garment(int32_t transform_code, Point5 translation, Point5 centre, Point5 axis, double angle,
                       double factor) {
    if (!g_current_garment) return;
    // Each level shifts its own centre and leaves those below to the nested calls: the garment
    // centre here, the panel centres in transform_panel. Shifting a panel centre here too would
    // move it twice.
    if (transform_code == kTransformTranslate) add_xyz(g_current_garment->centre, translation);
    for_each_panel([&] { transform_panel(transform_code, translation, centre, axis, angle, factor); });
}

void transform_cloth_set(int32_t transform_code, Point5 translation, Point5 centre, Point5 axis, double angle,
                         double factor) {
    if (!g_current_cloth_set) return;
    if (transform_code == kTransformTranslate) add_xyz(g_current_cloth_set->centre, translation);
    for_each_garment([&] { transform_garment(transform_code, translation, centre, axis, angle, factor); });
}

void transform_cloth_selection(int32_t transform_code, Point5 translation, Point5 centre, Point5 axis,
                               double angle, double factor) {
    if (!cloth_selection_of_active(0)) return;
    ClothSelection* s = g_cloth_selection;
    // The reference point takes the translation whatever the code is, and before any pick is
    // checked. With a rotation or scale code, a nonzero translation would move it while the
    // particles do not follow.
    add_xyz(s->reference_point, translation);
    if (!g_cloth_sets) return;
    if (s->cloth_vertices && s->vertex_count > 0) {
        for (int32_t i = 0; i < s->vertex_count; ++i) {
            const ClothVertexRef& ref = s->cloth_vertices[i];
            // Called for its check and for the cursor it sets: transform_panel_vertex and the
            // centre argument below both use the panel it makes current.
            if (!picked_particle(ref)) continue;
            transform_panel_vertex(transform_code, ref.row - 1, ref.column - 1, translation, g_current_panel->centre,
                                   axis, angle, factor);
        }
    } else if (s->panels && s->panel_count > 0) {
        for (int32_t i = 0; i < s->panel_count; ++i) {
            const ClothPanelRef& ref = s->panels[i];
            if (!make_cloth_current(ref.cloth_set, ref.garment, ref.panel)) continue;
            // Each picked panel turns or scales about its own centre, and each garment about its
            // own; the caller's `centre` is used only when the whole set is transformed. Two
            // panels scaled by 2 thus grow where they are, without moving apart.
            transform_panel(transform_code, translation, g_current_panel->centre, axis, angle, factor);
        }
    } else if (s->garments && s->garment_count > 0) {
        for (int32_t i = 0; i < s->garment_count; ++i) {
            const GarmentRef& ref = s->garments[i];
            if (!make_cloth_current(ref.cloth_set, ref.garment, 0)) continue;
            transform_garment(transform_code, translation, g_current_garment->centre, axis, angle, factor);
        }
    } else if (g_cloth_set_count > 0) {
        g_current_cloth_set = &g_cloth_sets[0];
        transform_cloth_set(transform_code, translation, centre, axis, angle, factor);
    }
}

// Changes the particles only, skipping places with a negative state; the stored panel, garment and
// set centres are not touched.
void transform_panel_by_matrix(const Matrix4& m) {
    for_each_particle([&](Point5& position, int32_t) { transform_point(position, m, position); });
}

void transform_garment_by_matrix(const Matrix4& m) {
    for_each_panel([&] { transform_panel_by_matrix(m); });
}

void transform_cloth_set_by_matrix(const Matrix4& m) {
    for_each_garment([&] { transform_garment_by_matrix(m); });
}

void rotate_cloth_selection(Quaternion q) {
    if (!cloth_selection_of_active(0) || !g_cloth_sets) return;
    const ClothSelection* s = g_cloth_selection;
    // All picks turn about the one reference point, so they keep their places relative to each
    // other, unlike in transform_cloth_selection, where each pick has its own centre.
    const Matrix4 m = rotation_about(s->reference_point, q);
    if (s->cloth_vertices && s->vertex_count > 0) {
        for (int32_t i = 0; i < s->vertex_count; ++i) {
            // A vertex picked by itself is turned whatever its state, while the panel and garment
            // walks pass over negative states.
            if (Point5* p = picked_particle(s->cloth_vertices[i])) transform_point(*p, m, *p);
        }
    } else if (s->panels && s->panel_count > 0) {
        for (int32_t i = 0; i < s->panel_count; ++i) {
            const ClothPanelRef& ref = s->panels[i];
            if (make_cloth_current(ref.cloth_set, ref.garment, ref.panel)) transform_panel_by_matrix(m);
        }
    } else if (s->garments && s->garment_count > 0) {
        for (int32_t i = 0; i < s->garment_count; ++i) {
            const GarmentRef& ref = s->garments[i];
            if (make_cloth_current(ref.cloth_set, ref.garment, 0)) transform_garment_by_matrix(m);
        }
    } else if (g_cloth_set_count > 0) {
        g_current_cloth_set = &g_cloth_sets[0];
        transform_cloth_set_by_matrix(m);
    }
}

void set_panel_vertex_fix_state(int32_t release) {
    // The positions are not used, but a panel without a position grid is still skipped, because
    // the walk needs both arrays.
    for_each_particle([&](Point5&, int32_t& state) { set_fix_state(state, release); });
}

void set_garment_vertex_fix_state(int32_t release) {
    for_each_panel([&] { set_panel_vertex_fix_state(release); });
}

void set_cloth_set_vertex_fix_state(int32_t release) {
    for_each_garment([&] { set_garment_vertex_fix_state(release); });
}

void fix_selected_cloth_vertices(int32_t release) {
    const ClothSelection* s = g_cloth_selection;
    // Tests for 1 instead of asking for 0, so other values of the flag are let through here,
    // though the moving and turning functions refuse them.
    if (!s || s->active == 1 || !g_cloth_sets) return;
    if (s->cloth_vertices && s->vertex_count > 0) {
        for (int32_t i = 0; i < s->vertex_count; ++i) {
            int32_t* state = nullptr;
            if (picked_particle(s->cloth_vertices[i], &state) && state) set_fix_state(*state, release);
        }
    } else if (s->panels && s->panel_count > 0) {
        for (int32_t i = 0; i < s->panel_count; ++i) {
            const ClothPanelRef& ref = s->panels[i];
            if (make_cloth_current(ref.cloth_set, ref.garment, ref.panel)) set_panel_vertex_fix_state(release);
        }
    } else if (s->garments && s->garment_count > 0) {
        for (int32_t i = 0; i < s->garment_count; ++i) {
            const GarmentRef& ref = s->garments[i];
            if (make_cloth_current(ref.cloth_set, ref.garment, 0)) set_garment_vertex_fix_state(release);
        }
    } else if (g_cloth_set_count > 0) {
        g_current_cloth_set = &g_cloth_sets[0];
        set_cloth_set_vertex_fix_state(release);
    }
}

void delete_selected_panels() {
    if (!cloth_selection_of_active(0)) return;
    const ClothSelection* s = g_cloth_selection;
    g_drawing_enabled = false;
    if (s->panels && s->panel_count > 0 && g_cloth_sets) {
        // Deleting a panel moves the later ones of its garment down, so each garment's panels go
        // from the highest number down; a panel picked twice is deleted once, not with its successor.
        std::vector<ClothPanelRef> refs(s->panels, s->panels + s->panel_count);
        // Panels run downwards inside a garment: picks 2, 5, 3, 5 become 5, 5, 3, 2. Deleting 2
        // first would make the old panel 3 number 2, and the next delete would hit the wrong one.
        // The sort works on a copy, so the selection's own list keeps its order.
        std::sort(refs.begin(), refs.end(), [](const ClothPanelRef& a, const ClothPanelRef& b) {
            if (a.cloth_set != b.cloth_set) return a.cloth_set < b.cloth_set;
            if (a.garment != b.garment) return a.garment < b.garment;
            return a.panel > b.panel;
        });
        // std::unique removes only neighbours that are equal, so it depends on the sort above
        // having put duplicates side by side.
        refs.erase(std::unique(refs.begin(), refs.end(),
                               [](const ClothPanelRef& a, const ClothPanelRef& b) {
                                   return a.cloth_set == b.cloth_set && a.garment == b.garment && a.panel == b.panel;
                               }),
                   refs.end());
        for (const ClothPanelRef& ref : refs) {
            // Panel 0 is passed so that only the set and garment become current; delete_panel
            // takes the panel by number.
            if (make_cloth_current(ref.cloth_set, ref.garment, 0)) delete_panel(ref.panel);
        }
    } else if (!(s->cloth_vertices && s->vertex_count > 0) && g_cloth_sets) {
        // With neither panels nor vertices picked, the garments of the current cloth set lose all
        // their panels, again from the highest number down, as each deletion shifts the later
        // ones.
        for_each_garment([] {
            for (int32_t n = std::min(g_current_garment->panel_count, static_cast<int32_t>(kMaxPanels)); n >= 1; --n)
                delete_panel(n);
        });
    }
    // Runs in the vertex case too, where no panel is deleted: the picks are dropped all the same.
    clear_cloth_selection();
}

// ---- Scene objects

void transform_object_vertex(int32_t transform_code, Point5 translation, Point5 centre, Point5 axis,
                             double angle, double factor, int32_t vertex_number) {
    if (!g_object_selection || g_object_selection->active != 1) return;
    SceneObject* o = g_current_object;
    if (!o || !o->vertices || vertex_number < 1 || vertex_number > o->vertex_count) return;
    CodeTransform(transform_code, translation, centre, axis, angle, factor, false).apply(o->vertices[vertex_number - 1]);
}

void transform_object_by_code(SceneObject* object, int32_t transform_code, Point5 translation, Point5 centre,
                              Point5 axis, double angle, double factor) {
    if (!object) return;
    if (transform_code == kTransformTranslate) {
        translate_object(object, translation);
    } else if (transform_code == kTransformRotateAxis || (transform_code >= kTransformScale &&
                                                          transform_code <= kTransformScaleZ)) {
        const CodeTransform t(transform_code, translation, centre, axis, angle, factor, false);
        if (transform_code == kTransformRotateAxis) t.apply(object->centre);
        // The scale fields gather the factors on the axes the code covers, so scaling x by 2 and
        // then by 3 leaves scale.x six times what it was.
        if (transform_code == kTransformScale || transform_code == kTransformScaleXZ ||
            transform_code == kTransformScaleX)
            object->scale.x *= factor;
        if (transform_code == kTransformScale || transform_code == kTransformScaleY) object->scale.y *= factor;
        if (transform_code == kTransformScale || transform_code == kTransformScaleXZ ||
            transform_code == kTransformScaleZ)
            object->scale.z *= factor;
        if (object->vertices) {
            for (int32_t i = 0; i < object->vertex_count; ++i) t.apply(object->vertices[i]);
        }
    }
    finish_object(object);
}

void transform_selected_objects(int32_t transform_code, Point5 translation, Point5 centre, Point5 axis,
                                double angle, double factor) {
    ObjectSelection* s = g_object_selection;
    if (!s || s->active == 0) return;
    add_xyz(s->reference_point, translation);
    if (has_object_list(s)) {
        for (int32_t i = 0; i < s->object_count; ++i) {
            SceneObject* o = scene_object(s->objects[i]);
            if (!o) continue;
            g_current_object = o;
            // Every object gets the same centre, so a scale also changes the distances between the
            // picked objects.
            transform_object_by_code(o, transform_code, translation, centre, axis, angle, factor);
        }
    } else if (has_vertex_list(s)) {
        for (int32_t i = 0; i < s->vertex_count; ++i) {
            const ObjectVertexRef& ref = s->object_vertices[i];
            SceneObject* o = scene_object(ref.object);
            if (!o) continue;
            g_current_object = o;
            // The stored vertex index is zero-based and the callee counts from one. The callee
            // reaches the object through g_current_object, which is why it is set first.
            transform_object_vertex(transform_code, translation, centre, axis, angle, factor, ref.vertex + 1);
        }
    }
}

void translate_object(SceneObject* object, Point5 translation) {
    if (!object) return;
    for_each_object_point(*object, [&](Point5& p) { add_xyz(p, translation); });
    finish_object(object);
}

// Does not change the orientation or the scale fields. A caller that applies a rotation multiplies
// the orientation itself, as the rotate functions do; a pure translation needs nothing more.
void apply_matrix_to_object(SceneObject* object, const Matrix4& m) {
    if (!object) return;
    for_each_object_point(*object, [&](Point5& p) { transform_point(p, m, p); });
    finish_object(object);
}

// The pivot is taken by value, which matters when it is the object's own centre: that centre is
// among the points being changed.
void rotate_object_about_point(SceneObject* object, Point5 p, Quaternion q) {
    if (!object) return;
    quat_multiply(q, object->orientation, object->orientation);
    apply_matrix_to_object(object, rotation_about(p, q));
}

void rotate_object_about_centre(SceneObject* object, Quaternion q) {
    if (object) rotate_object_about_point(object, object->centre, q);
}

void rotate_selected_objects(Quaternion q) {
    const ObjectSelection* s = g_object_selection;
    if (!s || s->active == 0) return;
    // One matrix serves all picks, so a group turns as a rigid whole about its reference point.
    const Matrix4 m = rotation_about(s->reference_point, q);
    if (has_object_list(s)) {
        for (int32_t i = 0; i < s->object_count; ++i) {
            SceneObject* o = scene_object(s->objects[i]);
            if (!o) continue;
            g_current_object = o;
            quat_multiply(q, o->orientation, o->orientation);
            apply_matrix_to_object(o, m);
        }
    } else if (has_vertex_list(s)) {
        for (int32_t i = 0; i < s->vertex_count; ++i) {
            const ObjectVertexRef& ref = s->object_vertices[i];
            SceneObject* o = scene_object(ref.object);
            if (!o || !o->vertices || ref.vertex < 0 || ref.vertex >= o->vertex_count) continue;
            g_current_object = o;
            // A single vertex has no orientation, so only its position turns; the object's
            // orientation stays, and its normals and bounds are computed again.
            transform_point(o->vertices[ref.vertex], m, o->vertices[ref.vertex]);
            finish_object(o);
        }
    }
}

// Sets the selection down with its lowest point half a unit above p.y and its centre over p in x
// and z. The first pass measures all objects, the second moves them by one common shift; moving
// during the first pass would break up their arrangement.
void place_selected_objects_at(Point5 p) {
    ObjectSelection* s = g_object_selection;
    if (!s || s->active == 0 || !has_object_list(s)) return;
    MidpointFold fold;
    double lowest = 0.0;
    bool any = false;
    for (int32_t i = 0; i < s->object_count; ++i) {
        SceneObject* o = scene_object(s->objects[i]);
        if (!o) continue;
        g_current_object = o;
        compute_object_bounds(o);
        recentre_object(o);
        fold.add(o->centre);
        // The first object found sets the value regardless of its size. Comparing with the initial
        // 0.0 would give 0 for a group that lies wholly above it.
        if (!any || o->extremes[kMinY].y < lowest) lowest = o->extremes[kMinY].y;
        any = true;
    }
    if (!any) return;
    Point5 c{};
    fold.storeInto(c);
    // With p.y = 0 and a lowest point of -3 the y shift is 3.5, which brings that point to 0.5.
    const Point5 d{p.x - c.x, p.y + 0.5 - lowest, p.z - c.z, 0.0, 0.0};
    add_xyz(s->reference_point, d);
    const Matrix4 m = translation_matrix(d.x, d.y, d.z);
    for (int32_t i = 0; i < s->object_count; ++i) {
        SceneObject* o = scene_object(s->objects[i]);
        if (!o) continue;
        g_current_object = o;
        apply_matrix_to_object(o, m);
    }
}

// Takes a one-based object number and ignores picks that belong to other objects, so it can be
// called for each object in turn. An object without a valid pick is left entirely as it is.
void delete_selected_vertices_of_object(int32_t number) {
    const ObjectSelection* s = g_object_selection;
    SceneObject* o = scene_object(number);
    if (!s || !has_vertex_list(s) || !o) return;
    g_current_object = o;
    if (!o->vertices || o->vertex_count <= 0) return;

    const int32_t vertex_count = o->vertex_count;
    // Used twice: first -1 marks the vertices to remove, then the others receive their new index.
    // Removing 1 and 3 of five vertices gives 0, -1, 1, -1, 2. A vertex picked twice is just
    // marked twice.
    std::vector<int32_t> new_index(static_cast<size_t>(vertex_count), 0);
    bool any = false;
    for (int32_t i = 0; i < s->vertex_count; ++i) {
        const ObjectVertexRef& ref = s->object_vertices[i];
        if (ref.object != number || ref.vertex < 0 || ref.vertex >= vertex_count) continue;
        new_index[static_cast<size_t>(ref.vertex)] = -1;
        any = true;
    }
    if (!any) return;

    // Surviving vertices close the gaps, with every per-vertex array kept in step; the stored
    // initial shape too, so that restoring it gives this mesh back.
    Point5* per_vertex[] = {o->vertices, o->vertex_normals, o->vertex_work[0], o->vertex_work[1],
                            o->initial_vertices};
    int32_t kept = 0;
    for (int32_t i = 0; i < vertex_count; ++i) {
        if (new_index[static_cast<size_t>(i)] < 0) continue;
        new_index[static_cast<size_t>(i)] = kept;
        for (Point5* array : per_vertex) {
            // `kept` never exceeds i, so copying forwards in place overwrites no vertex that is
            // still to be read. Arrays the object does not have are skipped.
            if (array) array[kept] = array[i];
        }
        ++kept;
    }

    // Surviving triangles keep their order; the texture triangles of both layers stay one for one
    // with them. A corner outside the mesh counts as removed.
    auto survives = [&](int32_t corner) {
        return corner >= 0 && corner < vertex_count && new_index[static_cast<size_t>(corner)] >= 0;
    };
    int32_t kept_faces = 0;
    if (o->faces) {
        for (int32_t f = 0; f < o->face_count; ++f) {
            ObjectFace face = o->faces[f];
            // A triangle goes as soon as one of its corners does. This must be tested before the
            // corners are renumbered, since the test looks up old indices.
            if (!survives(face.c0) || !survives(face.c1) || !survives(face.c2)) continue;
            face.c0 = new_index[static_cast<size_t>(face.c0)];
            face.c1 = new_index[static_cast<size_t>(face.c1)];
            face.c2 = new_index[static_cast<size_t>(face.c2)];
            o->faces[kept_faces] = face;
            if (o->uv1_faces) o->uv1_faces[kept_faces] = o->uv1_faces[f];
            if (o->uv2_faces) o->uv2_faces[kept_faces] = o->uv2_faces[f];
            ++kept_faces;
        }
    }
    // The old order lists hold indices from before the removal, some now past the end, so both are
    // reset to 0, 1, 2 and so on for the surviving count.
    if (o->vertex_order) {
        for (int32_t i = 0; i < kept; ++i) o->vertex_order[i] = i;
    }
    if (o->face_order) {
        for (int32_t f = 0; f < kept_faces; ++f) o->face_order[f] = f;
    }
    // The counts are written last, as the loops above still need the old number of triangles.
    o->vertex_count = kept;
    o->face_count = kept_faces;
}

void delete_selected_objects() {
    const ObjectSelection* s = g_object_selection;
    if (!s || s->active == 0) return;
    g_drawing_enabled = false;
    if (s->vertex_count != 0 && s->object_vertices) {
        // Picked vertices take precedence over picked objects. Each object is offered the whole
        // pick list and filters out its own entries.
        for (int32_t n = 1; n <= g_scene_object_count; ++n) delete_selected_vertices_of_object(n);
    } else if (s->objects) {
        for (int32_t i = 0; i < s->object_count; ++i) {
            SceneObject* o = scene_object(s->objects[i]);
            if (!o) continue;
            g_current_object = o;
            // The object count is not lowered here, so the loop can go on using the numbers in the
            // selection.
            free_object_arrays(o);
        }
    }
    g_drawing_enabled = true;
}

// ---- Characters, lights and winds

void move_character(Character* character, Point5 translation) {
    if (!character) return;
    // The character has a centre of its own beside those of its limbs; translate_object moves the
    // latter, with vertices and attach points, and refreshes each limb's normals and bounds. The
    // character's own bounds are not computed again here.
    add_xyz(character->centre, translation);
    for (int32_t n = 1; n <= character->limb_count; ++n) {
        SceneObject* limb = limb_of(character, n);
        if (!limb) break;
        g_current_object = limb;
        translate_object(limb, translation);
    }
}

void move_selected_characters(Point5 translation) {
    if (!g_character_selection || !g_characters) return;
    for_each_selected_character([&](Character* c) { move_character(c, translation); });
    // The pivot is shared by the selection and moves once, outside the walk; inside it, the shift
    // would be added once per character.
    add_xyz(g_character_selection->pivot, translation);
}

void move_selected_characters_to(Point5 p) {
    for_each_selected_character([&](Character* c) {
        // The shift uses the lowest point, so the bounds have to be current before it is worked
        // out, and they are computed again after the move. Each character gets its own shift and
        // ends over p, whereas place_selected_objects_at keeps a group's spacing.
        compute_character_bounds(c);
        const Point5 d{p.x - c->centre.x, p.y + 0.5 - c->extremes[kMinY].y, p.z - c->centre.z, 0.0, 0.0};
        move_character(c, d);
        compute_character_bounds(c);
    });
}

void rotate_limb_tree_about_point(Character* character, SceneObject* limb, Point5 p, Quaternion q) {
    rotate_limb_tree_about(character, limb, p, q, rotation_about(p, q), 0);
}

// Turns about the stored pivot as it stands, so the caller sets it beforehand, as
// rotate_selected_limb does.
void rotate_selected_limb_tree(Character* character, SceneObject* limb, Quaternion q) {
    if (g_character_selection) rotate_limb_tree_about_point(character, limb, g_character_selection->pivot, q);
}

void rotate_selected_limb(Quaternion q) {
    CharacterSelection* s = g_character_selection;
    if (!s || s->character == 0 || s->limb == 0 || !g_characters) return;
    if (s->character < 1 || s->character > std::min(g_character_count, static_cast<int32_t>(kMaxCharacters))) return;
    Character* c = &g_characters[s->character - 1];
    SceneObject* limb = limb_of(c, s->limb);
    if (!limb) return;
    // The limb turns about its own centre and takes its child limbs with it; limbs above it in the
    // tree stay. The pivot is a copy, so it holds still while the limb's points change.
    s->pivot = limb->centre;
    rotate_selected_limb_tree(c, limb, q);
}

void delete_selected_character() {
    if (!g_character_selection || g_character_count == 0) return;
    g_drawing_enabled = false;
    free_character(g_character_selection->character);
    // Only empty slots at the end are given up, so the remaining characters keep their numbers.
    // Limb counts 5, 0, 0 reduce the count from 3 to 1, while 5, 0, 7 leave it at 3.
    while (g_characters && g_character_count > 0 && g_characters[g_character_count - 1].limb_count == 0)
        --g_character_count;
    g_drawing_enabled = true;
}

void move_lights(double dx, double dy, double dz) {
    const int32_t count = std::min(g_light_count, static_cast<int32_t>(kMaxLights));
    for (int32_t n = 1; n <= count; ++n) {
        if (g_all_lights_selected == 0 && g_selected_light != n) continue;
        // Set only for lights that move, so with nothing selected the current light stays the
        // same.
        g_current_light = &g_lights[n - 1];
        add_xyz(g_current_light->position, Point5{dx, dy, dz, 0.0, 0.0});
    }
}

void move_wind_sources(double dx, double dy, double dz) {
    const int32_t count = std::min(g_wind_count, static_cast<int32_t>(kMaxWinds));
    for (int32_t n = 1; n <= count; ++n) {
        // Set for each source, selected or not, so after the call the last source is current,
        // unlike in move_lights.
        g_current_wind = &g_winds[n - 1];
        if (g_all_winds_selected != 0 || g_selected_wind == n)
            add_xyz(g_current_wind->position, Point5{dx, dy, dz, 0.0, 0.0});
    }
}

// ---- Matrices

void matrix_multiply_values(Matrix4& m, const double (&values)[16]) {
    Matrix4 n;
    std::memcpy(n.m, values, sizeof n.m);
    matrix_multiply(m, n);
}

void matrix_translate(Matrix4& m, double tx, double ty, double tz) {
    // The translation is multiplied on the right, so with row vectors it acts after everything m
    // already does and its offsets are not turned or scaled by m.
    matrix_multiply(m, translation_matrix(tx, ty, tz));
}
