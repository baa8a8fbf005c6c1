#include "scene/selection_transforms.h"

#include "garment/cloth_records.h"
#include "scene/scene_object.h"
#include "scene/selection.h"

namespace {

// The running midpoint: the first point whole, then each further point halves the way to itself.
class MidpointFold {
public:
    void add(const Point5& p) {
        if (m_empty) {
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
    bool m_empty = true;
};

// Makes the addressed cloth set, garment and panel current; false, leaving the cursors, when one
// of them does not exist. A zero garment or panel number stops after the levels before it.
bool make_cloth_current(int32_t cloth_set, int32_t garment, int32_t panel) {
    if (!g_cloth_sets || cloth_set < 1 || cloth_set > g_cloth_set_count) return false;
    ClothSet& set = g_cloth_sets[cloth_set - 1];
    if (!set.garments || garment < 1 || garment > set.garment_count || garment > kMaxGarments) return false;
    Garment& g = set.garments[garment - 1];
    if (panel != 0 && (!g.panels || panel < 1 || panel > g.panel_count || panel > kMaxPanels)) return false;
    g_current_cloth_set = &set;
    g_current_garment = &g;
    if (panel != 0) g_current_panel = &g.panels[panel - 1];
    return true;
}

void garment_selection_centre(Point5& reference) {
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
void cloth_set_selection_centre(Point5& reference) {
    ClothSet* set = g_current_cloth_set;
    if (!set || !set->garments || set->garment_count < 1) return;
    g_current_garment = &set->garments[0];
    if (set->garment_count == 1) {
        garment_selection_centre(reference);
        return;
    }
    const Point5& a = set->garments[0].centre;
    const Point5& b = set->garments[1].centre;
    reference.x = (b.x + a.x) / 2;
    reference.y = (b.y + a.y) / 2;
    reference.z = (b.z + a.z) / 2;
}

}  // namespace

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
    if (!s || s->active == 1) return;
    if (s->cloth_vertices && s->vertex_count > 0) {
        const ClothVertexRef& ref = s->cloth_vertices[0];
        if (!make_cloth_current(ref.cloth_set, ref.garment, ref.panel)) return;
        const ClothPanel& panel = *g_current_panel;
        if (!panel.positions || ref.row < 1 || ref.row > panel.rows || ref.column < 1 || ref.column > panel.columns)
            return;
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
        g_current_cloth_set = &g_cloth_sets[0];
        cloth_set_selection_centre(s->reference_point);
    }
}
