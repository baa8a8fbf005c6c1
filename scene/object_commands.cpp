/*
 * Runs one small operation over the current selection and leaves the walk over objects, characters
 * and limbs to shared helpers. The walks take their targets from global selections, and some paths
 * also set the current object or character on the way. Commands that change centres update the
 * selection's centre or pivot after the walk, since it depends on the result. The shape commands
 * instead recompute the normals and bounds of the meshes they touched.
 */
#include "scene/object_commands.h"

#include <algorithm>

#include "scene/limb_posing.h"
#include "scene/cloth_store.h"
#include "scene/character.h"
#include "scene/limbs.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/selection_walk.h"
#include "scene/selection_transforms.h"

namespace {

// Normals and extremes are stored in the record, so they go stale when vertices change. Neither
// call uses the other's result.
void refresh(SceneObject* o) {
    compute_face_normals(o);
    compute_object_bounds(o);
}

// Marks the limb, then descends through its child slots, where 0 means an empty slot. The depth
// limit ends the descent even if the child links form a loop.
void set_tree_solid(Character* c, SceneObject* limb, int32_t flag, int depth) {
    if (!limb || depth > kMaxLimbs) return;
    limb->solid = flag;
    for (int s = 0; s < kMaxChildLimbs; ++s) {
        if (limb->children[s] != 0) set_tree_solid(c, character_limb(c, limb->children[s]), flag, depth + 1);
    }
}

// The character's centre onto its root limb's re-centred centre; false without a root limb.
bool recentre_on_root(Character& c) {
    SceneObject* root = character_limb(&c, find_root_limb(&c));
    if (!root) return false;
    recentre_object(root);
    c.centre = root->centre;
    return true;
}

// Copies the position alone; assigning the whole Point5 would also overwrite the target's other
// two values.
void set_xyz(Point5& p, const Point5& from) {
    p.x = from.x;
    p.y = from.y;
    p.z = from.z;
}

}  // namespace

void recentre_selected_objects() {
    if (!g_object_selection) return;
    for_each_listed_object([](SceneObject* o) { recentre_object(o); });
    update_object_selection_centre();
}

void recentre_selected_characters() {
    CharacterSelection* s = g_character_selection;
    if (!s || !g_characters || used_characters() == 0) return;
    // The pivot becomes the mean of the character centres: x values 2, 4 and 9 give 5. A character
    // without a root limb keeps its old centre and still counts in the mean.
    if (s->character == 0) {
        Point5 sum{};
        for (int32_t n = 1; n <= used_characters(); ++n) {
            Character& c = g_characters[n - 1];
            g_current_character = &c;
            recentre_on_root(c);
            sum.x += c.centre.x;
            sum.y += c.centre.y;
            sum.z += c.centre.z;
        }
        const double count = used_characters();
        s->pivot.x = sum.x / count;
        s->pivot.y = sum.y / count;
        s->pivot.z = sum.z / count;
        return;
    }
    Character* c = character_at(s->character);
    if (!c) return;
    g_current_character = c;
    if (s->limb == 0) {
        if (recentre_on_root(*c)) set_xyz(s->pivot, c->centre);
        return;
    }
    SceneObject* limb = character_limb(c, s->limb);
    if (!limb) return;
    g_current_object = limb;
    recentre_object(limb);
    c->centre = limb->centre;
    set_xyz(s->pivot, limb->centre);
}

void move_selected_objects_to_origin() {
    if (!g_object_selection) return;
    for_each_listed_object([](SceneObject* o) { move_object_to_origin(o); });
    update_object_selection_centre();
}

void move_selected_characters_to_origin() {
    CharacterSelection* s = g_character_selection;
    if (!s || !g_characters) return;
    bool moved = false;
    for_each_selected_character([&](Character* c) {
        move_character(c, Point5{-c->centre.x, -c->centre.y, -c->centre.z, 0.0, 0.0});
        moved = true;
    });
    // The pivot is zeroed only if the walk reached a character; otherwise it stays where it was.
    if (moved) s->pivot.x = s->pivot.y = s->pivot.z = 0.0;
}

void store_selected_objects_initial_shape() {
    for_each_listed_object([](SceneObject* o) {
        store_initial_shape(o);
        refresh(o);
    });
}

void store_selected_character_initial_shape() {
    for_each_selected_character([](Character* c) {
        for_each_limb(c, [](SceneObject* limb) {
            store_initial_shape(limb);
            refresh(limb);
        });
    });
}

void restore_selected_objects_initial_shape() {
    for_each_listed_object([](SceneObject* o) {
        restore_initial_shape(o);
        refresh(o);
    });
}

void restore_selected_character_initial_shape() {
    for_each_selected_character([](Character* c) {
        for_each_limb(c, [](SceneObject* limb) {
            restore_initial_shape(limb);
            refresh(limb);
        });
        // Posing has to wait until the limb walk is over: restoring a limb resets its centre,
        // orientation and vertices, which would undo a pose already applied to it.
        const int32_t root = find_root_limb(c);
        if (root != 0) rotate_limb_tree(c, character_limb(c, root));
    });
}

void set_selection_active(int32_t flag) {
    const ClothSelection* cloth = g_cloth_selection;
    if (cloth && cloth->active == 0 && g_cloth_sets) {
        // Listed garments take precedence: the panel list is read only when no garment is listed,
        // even if none of the garment references resolves.
        if (cloth->garments && cloth->garment_count > 0) {
            for (int32_t i = 0; i < cloth->garment_count; ++i) {
                const GarmentRef& ref = cloth->garments[i];
                if (ref.cloth_set < 1 || ref.cloth_set > g_cloth_set_count) continue;
                ClothSet& set = g_cloth_sets[ref.cloth_set - 1];
                // References are 1-based and may be stale, so one that no longer resolves is
                // skipped and the rest still apply. The stored count is capped as well, so it
                // cannot lead past the garment table.
                if (!set.garments || ref.garment < 1 || ref.garment > std::min(set.garment_count, kMaxGarments))
                    continue;
                Garment& g = set.garments[ref.garment - 1];
                if (!g.panels) continue;
                for (int32_t p = 0; p < std::min(g.panel_count, kMaxPanels); ++p) g.panels[p].simulate = flag;
            }
        } else if (cloth->panels && cloth->panel_count > 0) {
            for (int32_t i = 0; i < cloth->panel_count; ++i) {
                const ClothPanelRef& ref = cloth->panels[i];
                if (ref.cloth_set < 1 || ref.cloth_set > g_cloth_set_count) continue;
                ClothSet& set = g_cloth_sets[ref.cloth_set - 1];
                if (!set.garments || ref.garment < 1 || ref.garment > std::min(set.garment_count, kMaxGarments))
                    continue;
                Garment& g = set.garments[ref.garment - 1];
                if (!g.panels || ref.panel < 1 || ref.panel > std::min(g.panel_count, kMaxPanels)) continue;
                g.panels[ref.panel - 1].simulate = flag;
            }
        }
    }

    for_each_listed_object([flag](SceneObject* o) { o->solid = flag; });

    const CharacterSelection* s = g_character_selection;
    if (!s) return;
    for_each_selected_character([&](Character* c) {
        if (s->limb == 0) {
            for_each_limb(c, [flag](SceneObject* limb) { limb->solid = flag; });
        } else {
            // A limb number that resolves to null changes nothing, because set_tree_solid returns
            // on it at once.
            set_limb_tree_active(c, character_limb(c, s->limb), flag);
        }
    });
}

void set_limb_tree_active(Character* character, SceneObject* limb, int32_t flag) {
    set_tree_solid(character, limb, flag, 0);
}
