// The simulation step over the current cloth set, the collision set-up, and the bounds of panels,
// garments and cloth sets.
#include <algorithm>

#include "cloth/collision/collision.h"
#include "cloth/tarnet/tarnet_state.h"
#ifdef TARNET_WITH_SUTREL
#include "cloth/sutrel/sutrel.h"
#endif

namespace tarnet {
namespace {

// What set_collision got from the collision library.
CollisionContact* g_contacts = nullptr;
int32_t g_collision_values[2] = {0, 0};

bool is_on(const int32_t* flag) { return flag && *flag != 0; }

// Every panel with `simulate` set, of every garment of the current cloth set, in table order;
// Tarnet's current garment and panel follow the walk.
template <typename F>
void each_simulated_panel(F f) {
    ClothSet* set = g_state.cloth_set;
    if (!set || !set->garments) return;
    for (int g = 0; g < std::min(set->garment_count, kMaxGarments); ++g) {
        Garment& garment = set->garments[g];
        if (!garment.panels) continue;
        g_state.garment = &garment;
        for (int p = 0; p < std::min(garment.panel_count, kMaxPanels); ++p) {
            if (!garment.panels[p].simulate) continue;
            g_state.panel = &garment.panels[p];
            f();
        }
    }
}

// Binds Sutrel to each garment of the current cloth set and runs its attachments and seams.
void seam_pass() {
#ifdef TARNET_WITH_SUTREL
    ClothSet* set = g_state.cloth_set;
    if (!set || !set->garments) return;
    for (int g = 0; g < std::min(set->garment_count, kMaxGarments); ++g) {
        g_state.garment = &set->garments[g];
        Set_Sutrel_Data(set, g_state.garment, g_state.panel, g_state.time_step,
                        g_state.characters, g_state.character, g_state.character_count,
                        g_state.in_step);
        attach_garment();
        seaming_garment();
    }
#endif
}

// The number of the current cloth set in the cloth-set table (1-based), 0 when it is not in it.
int32_t current_set_number() {
    ClothSet* set = g_state.cloth_set;
    if (!set || !g_state.cloth_sets || !g_state.cloth_set_count) return 0;
    const long index = set - g_state.cloth_sets;
    return index >= 0 && index < *g_state.cloth_set_count ? static_cast<int32_t>(index) + 1 : 0;
}

// The panel of the current cloth set that a contact names, with its triangle arrays; null for
// contacts of other cloth sets (replay frames) and for numbers out of range. Tarnet's current
// garment and panel follow.
ClothPanel* contact_panel(const CollisionContact& contact, int32_t set_number) {
    ClothSet* set = g_state.cloth_set;
    if (set_number && contact.cloth_set_number != set_number) return nullptr;
    if (contact.garment_number < 1 || contact.garment_number > std::min(set->garment_count, kMaxGarments))
        return nullptr;
    Garment& garment = set->garments[contact.garment_number - 1];
    if (!garment.panels || contact.panel_number < 1 ||
        contact.panel_number > std::min(garment.panel_count, kMaxPanels))
        return nullptr;
    ClothPanel& p = garment.panels[contact.panel_number - 1];
    g_state.garment = &garment;
    g_state.panel = &p;
    if (!p.triangles || !p.node_states || contact.triangle_index < 0 || contact.triangle_index >= p.triangle_count)
        return nullptr;
    return &p;
}

int32_t recorded_contacts() {
    ClothSet* set = g_state.cloth_set;
    if (!g_contacts || !g_state.contact_count || !set || !set->garments) return 0;
    return std::min(*g_state.contact_count, kMaxCollisionContacts);
}

// The detection pass's contacts: their triangles' contact kinds back to particles and their
// collision forces cleared, ready for the responses.
void reset_contact_triangles() {
    const int32_t set_number = current_set_number();
    const int32_t count = recorded_contacts();
    for (int32_t i = 0; i < count; ++i) {
        ClothPanel* panel = contact_panel(g_contacts[i], set_number);
        if (!panel) continue;
        ClothPanel& p = *panel;
        const GridTriangle& t = p.triangles[g_contacts[i].triangle_index];
        const int32_t nodes[3][2] = {{t.row0, t.column0}, {t.row1, t.column1}, {t.row2, t.column2}};
        for (const auto& n : nodes) {
            if (n[0] < 0 || n[0] >= p.rows || n[1] < 0 || n[1] >= p.columns) continue;
            int32_t& kind = p.node_states[n[0]][n[1]];
            if (kind == kNodeContactA || kind == kNodeContactB) kind = kNodeParticle;
        }
        for (const auto& n : nodes) {
            if (n[0] < 0 || n[0] >= p.rows || n[1] < 0 || n[1] >= p.columns) continue;
            if (p.node_states[n[0]][n[1]] < 0) continue;
            for (Point5** forces : {p.cloth_collision_forces, p.object_collision_forces}) {
                if (!forces) continue;
                Point5& f = forces[n[0]][n[1]];
                f.x = f.y = f.z = 0.0;
            }
        }
    }
}

// The object contacts whose support presses their particle onto the obstacle, for the solve.
void collect_pressed_contacts() {
    g_pressed.clear();
    const int32_t set_number = current_set_number();
    const int32_t count = recorded_contacts();
    for (int32_t i = 0; i < count; ++i) {
        const CollisionContact& contact = g_contacts[i];
        if (contact.kind != kNodeContactA) continue;
        ClothPanel* p = contact_panel(contact, set_number);
        if (!p || !p->simulate || !p->object_collision_forces || contact.row < 0 || contact.row >= p->rows ||
            contact.column < 0 || contact.column >= p->columns || !is_movable_kind(p->node_states[contact.row][contact.column]))
            continue;
        const double* n = contact.normal;
        const Point5& f = p->object_collision_forces[contact.row][contact.column];
        if (!(f.x * n[0] + f.y * n[1] + f.z * n[2] > 0.0)) continue;
        g_pressed[p].push_back({contact.row * p->columns + contact.column, {n[0], n[1], n[2]}});
    }
}

// Bounds of one record over the particles of kinds 0..10; the six extreme points and the centre.
struct Bounds {
    Point5* min_x;
    Point5* max_x;
    Point5* min_y;
    Point5* max_y;
    Point5* min_z;
    Point5* max_z;
    Point5* centre;
};

template <typename R>
Bounds bounds_of(R& r) {
    return {&r.min_x_point, &r.max_x_point, &r.min_y_point, &r.max_y_point,
            &r.min_z_point, &r.max_z_point, &r.centre};
}

void mark_empty(const Bounds& b) {
    for (Point5* p : {b.min_x, b.max_x, b.min_y, b.max_y, b.min_z, b.max_z})
        p->x = p->y = p->z = kEmptyBoundsMark;
}

void set_centre(const Bounds& b) {
    b.centre->x = (b.min_x->x + b.max_x->x) / 2;
    b.centre->y = (b.min_y->y + b.max_y->y) / 2;
    b.centre->z = (b.min_z->z + b.max_z->z) / 2;
}

// Merges the six points of `part` into `whole` (each side on its own: a part may widen both).
void merge_bounds(const Bounds& whole, const Bounds& part, bool first) {
    if (first) {
        *whole.min_x = *part.min_x;
        *whole.max_x = *part.max_x;
        *whole.min_y = *part.min_y;
        *whole.max_y = *part.max_y;
        *whole.min_z = *part.min_z;
        *whole.max_z = *part.max_z;
        return;
    }
    if (part.min_x->x < whole.min_x->x) *whole.min_x = *part.min_x;
    if (part.max_x->x > whole.max_x->x) *whole.max_x = *part.max_x;
    if (part.min_y->y < whole.min_y->y) *whole.min_y = *part.min_y;
    if (part.max_y->y > whole.max_y->y) *whole.max_y = *part.max_y;
    if (part.min_z->z < whole.min_z->z) *whole.min_z = *part.min_z;
    if (part.max_z->z > whole.max_z->z) *whole.max_z = *part.max_z;
}

}  // namespace
}  // namespace tarnet

using tarnet::g_state;

extern "C" {

void set_collision() {
    using namespace tarnet;
    g_pressed.clear();
    const bool objects = is_on(g_state.object_collision_on);
    if (objects || is_on(g_state.cloth_collision_on)) {
        g_contacts = prepare_contact_records();
        enable_collision();
    } else {
        disable_collision();
    }
    if (objects) {
        g_collision_values[0] = enable_object_collision();
        build_object_tree();
        g_collision_values[1] = enable_limb_collision();
        build_limb_tree();
    } else {
        disable_object_collision();
        release_obstacle_trees();
    }
}

int32_t animate_cloth(double* time_step_used, int32_t* cloth_hits, int32_t* object_hits,
                      double* time_value) {
    using namespace tarnet;
    const bool cloth_on = is_on(g_state.cloth_collision_on);
    const bool objects_on = is_on(g_state.object_collision_on);
    if (g_state.in_step) *g_state.in_step = 0;
    each_simulated_panel([] {
        calculate_panel();
        calculate_force_ex();
    });
    if (g_state.max_speed) *g_state.max_speed = 0.0;
    double distance = 0.0;
    const int32_t interval = g_state.collision_interval ? *g_state.collision_interval : 0;
    if (g_state.step_count && *g_state.step_count > interval && (cloth_on || objects_on)) {
        *g_state.step_count = 0.0;
        begin_collision_detection();
        detect_object_contacts();
        // Cloth-self contacts only when asked for: with the cloth switch off nothing answers
        // them, and their search would cost more than the rest of the step.
        if (cloth_on) detect_cloth_contacts();
        reset_contact_triangles();
        if (cloth_on) {
            const int32_t hits = respond_cloth_contacts();
            if (cloth_hits) *cloth_hits = hits;
            distance = g_state.cloth_self_distance ? *g_state.cloth_self_distance : 0.0;
        }
        if (objects_on) {
            const int32_t hits = respond_object_contacts() + respond_limb_contacts();
            if (object_hits) *object_hits = hits;
            const double d = g_state.object_distance ? *g_state.object_distance : 0.0;
            distance = cloth_on ? std::min(distance, d) : d;
        }
    }
    each_simulated_panel([] { add_collision_force(); });
    if (objects_on) collect_pressed_contacts();
    else g_pressed.clear();
    seam_pass();
    int32_t stable = 1;
    adapte_delta_flexible(&stable);
    if ((cloth_on || objects_on) && g_state.time_step && g_state.max_speed &&
        *g_state.max_speed > 0.0 &&
        ((cloth_hits && *cloth_hits != 0) || (object_hits && *object_hits != 0)))
        *g_state.time_step = std::min(*g_state.time_step, 0.25 * distance / *g_state.max_speed);
    each_simulated_panel([] { calculat_new_position_velocity(); });
    if (time_step_used && g_state.time_step) *time_step_used = *g_state.time_step;
    if (g_state.sim_time && time_value) *g_state.sim_time = *time_value;
    if (g_state.step_count) *g_state.step_count += 1.0;
    if (!cloth_on && !objects_on) {
        if (cloth_hits) *cloth_hits = -1;
        if (object_hits) *object_hits = -1;
    }
    if (g_state.in_step) *g_state.in_step = 1;
    seam_pass();
    return stable;
}

void get_panel_center_minmax() {
    using namespace tarnet;
    if (!g_state.panel) return;
    ClothPanel& p = *g_state.panel;
    const Bounds b = bounds_of(p);
    bool first = true;
    if (p.rows > 0 && p.columns > 0 && p.node_states && p.positions)
        for (int r = 0; r < p.rows; ++r)
            for (int c = 0; c < p.columns; ++c) {
                if (!is_particle_kind(p.node_states[r][c])) continue;
                const Point5& x = p.positions[r][c];
                if (first) {
                    for (Point5* e : {b.min_x, b.max_x, b.min_y, b.max_y, b.min_z, b.max_z}) *e = x;
                    first = false;
                    continue;
                }
                if (x.x < b.min_x->x) *b.min_x = x;
                else if (x.x > b.max_x->x) *b.max_x = x;
                if (x.y < b.min_y->y) *b.min_y = x;
                else if (x.y > b.max_y->y) *b.max_y = x;
                if (x.z < b.min_z->z) *b.min_z = x;
                else if (x.z > b.max_z->z) *b.max_z = x;
            }
    // No particle at all (no rows, or every node outside): the empty marker, centre kept.
    if (first) {
        mark_empty(b);
        return;
    }
    set_centre(b);
}

void get_garment_center_minmax() {
    using namespace tarnet;
    if (!g_state.garment) return;
    Garment& garment = *g_state.garment;
    const Bounds whole = bounds_of(garment);
    bool first = true;
    if (garment.panels)
        for (int i = 0; i < std::min(garment.panel_count, kMaxPanels); ++i) {
            ClothPanel& p = garment.panels[i];
            g_state.panel = &p;
            get_panel_center_minmax();
            if (p.min_x_point.x == kEmptyBoundsMark) continue;
            merge_bounds(whole, bounds_of(p), first);
            first = false;
        }
    if (first) {
        mark_empty(whole);
        return;
    }
    set_centre(whole);
}

void get_cloth_center_minmax() {
    using namespace tarnet;
    if (!g_state.cloth_set) return;
    ClothSet& set = *g_state.cloth_set;
    const Bounds whole = bounds_of(set);
    bool first = true;
    if (set.garments)
        for (int i = 0; i < std::min(set.garment_count, kMaxGarments); ++i) {
            Garment& garment = set.garments[i];
            g_state.garment = &garment;
            get_garment_center_minmax();
            if (garment.min_x_point.x == kEmptyBoundsMark) continue;
            merge_bounds(whole, bounds_of(garment), first);
            first = false;
        }
    if (first) {
        mark_empty(whole);
        return;
    }
    set_centre(whole);
}

}  // extern "C"
