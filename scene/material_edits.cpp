/*
 * Converts slider positions, colours and typed sizes to the stored fields of objects, cloth panels
 * and walls, and gathers the records an edit applies to. Reading and writing sliders share one
 * clamp, so both sides stay in the same ranges. The scope functions return pointers into the
 * scene's own tables, so they must not be kept once a table is resized or replaced. Numbers are
 * 1-based, and a lookup outside the table yields null or an empty list.
 */
#include "scene/material_edits.h"

#include <algorithm>
#include <cmath>

#include "scene/cloth_store.h"
#include "platform/text_codec.h"
#include "scene/object_group.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/selection_walk.h"
#include "scene/wall.h"

namespace {

// Percent positions are stored as fractions, so transparency 40 becomes 0.4, while shininess is
// stored unscaled. Emission is a copy of specular, so one slider drives both.
template <typename Record>
void write_sliders_into(Record& r, const MaterialSliders& in) {
    const MaterialSliders s = clamp_sliders(in);
    const double grey = s.specular * 0.01;
    r.specular.x = r.specular.y = r.specular.z = grey;
    r.emission = r.specular;
    const double clear = s.transparency * 0.01;
    r.transparency.x = r.transparency.y = r.transparency.z = clear;
    r.fuzziness = s.fuzziness * 0.01;
    r.shininess = s.shininess;
}

// Rounded so that a value written from a position reads back as that position.
int position_of(double value) { return static_cast<int>(std::lround(value)); }

template <typename Record>
MaterialSliders sliders_from(const Record& r) {
    MaterialSliders s;
    // Only x is read, because the writer gives x, y and z the same value. A stored 0.29 times 100
    // comes out just under 29; rounding still gives 29 where a plain cast would give 28.
    s.specular = position_of(r.specular.x * 100);
    s.transparency = position_of(r.transparency.x * 100);
    s.fuzziness = position_of(r.fuzziness * 100);
    s.shininess = position_of(r.shininess);
    return clamp_sliders(s);
}

// Serves as the test for an object that exists: a record without faces counts as an empty place
// and is passed over by the lookups and scopes.
bool has_faces(const SceneObject& o) { return o.faces && o.face_count > 0; }

}  // namespace

MaterialSliders clamp_sliders(MaterialSliders s) {
    s.specular = std::clamp(s.specular, 0, kSpecularMax);
    s.transparency = std::clamp(s.transparency, 0, kPercentMax);
    s.fuzziness = std::clamp(s.fuzziness, 0, kPercentMax);
    s.shininess = std::clamp(s.shininess, kShininessMin, kPercentMax);
    return s;
}

void write_sliders(SceneObject& object, const MaterialSliders& sliders) { write_sliders_into(object, sliders); }
void write_sliders(ClothPanel& panel, const MaterialSliders& sliders) { write_sliders_into(panel, sliders); }
MaterialSliders sliders_of(const SceneObject& object) { return sliders_from(object); }
MaterialSliders sliders_of(const ClothPanel& panel) { return sliders_from(panel); }

void write_colour(Point5& colour, ColourBytes bytes) {
    colour.x = std::clamp(bytes.red, 0, 255) * 0.003921569;
    colour.y = std::clamp(bytes.green, 0, 255) * 0.003921569;
    colour.z = std::clamp(bytes.blue, 0, 255) * 0.003921569;
}

ColourBytes colour_bytes(const Point5& colour) {
    // The cast truncates, yet bytes survive a round trip because the factor in write_colour lies
    // slightly above 1/255: 128 is stored as 0.501960832, and times 255 that is about 128.00001.
    auto byte = [](double c) { return std::clamp(static_cast<int>(c * 255), 0, 255); };
    return {byte(colour.x), byte(colour.y), byte(colour.z)};
}

// Returns the field itself, so callers can read or set it through the reference; a value without a
// case falls back to `visible`.
int32_t& object_switch(SceneObject& o, ObjectSwitch which) {
    switch (which) {
        case ObjectSwitch::Active: return o.solid;
        case ObjectSwitch::Visible: return o.visible;
        case ObjectSwitch::Texture1Visible: return o.texture1_shown;
        case ObjectSwitch::Texture2Visible: return o.texture2_shown;
        case ObjectSwitch::RepeatAnimation: return o.cyclic;
        case ObjectSwitch::AnimatedTexture: return o.texture_animation_on;
        case ObjectSwitch::BackFacesVisible: return o.back_faces_visible;
        case ObjectSwitch::NameVisible: return o.name_visible;
    }
    return o.visible;
}

SceneObject* existing_object(int number) {
    if (!g_scene_objects || number < 1 || number > used_objects()) return nullptr;
    SceneObject& o = g_scene_objects[number - 1];
    return has_faces(o) ? &o : nullptr;
}

std::vector<SceneObject*> selected_objects() {
    std::vector<SceneObject*> items;
    // Saved and put back so that gathering the selection leaves the caller's current object
    // unchanged.
    SceneObject* const current = g_current_object;
    for_each_selected_object([&](SceneObject* o) {
        if (has_faces(*o)) items.push_back(o);
    });
    g_current_object = current;
    return items;
}

std::vector<SceneObject*> objects_in_scope(int first, int last) {
    // An active selection overrides the range completely, even when none of the selected objects
    // has faces.
    if (g_object_selection) return selected_objects();
    std::vector<SceneObject*> items;
    for (int n = std::max(first, 1); n <= last; ++n)
        if (SceneObject* o = existing_object(n)) items.push_back(o);
    return items;
}

GeometryCounts counts_of(const std::vector<SceneObject*>& items) {
    GeometryCounts c;
    for (const SceneObject* o : items) {
        c.faces += std::max(o->face_count, 0);
        c.vertices += std::max(o->vertex_count, 0);
    }
    return c;
}

// A positive delta shortens the interval, down to 0.01 at least: 0.05 with delta 3 gives 0.02.
double step_interval(double interval, int delta) { return std::max(0.01, interval - delta * 0.01); }

double typed_interval(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 9999.0) : 0.0; }

int step_to_existing_object(int number, int delta) {
    const int count = used_objects();
    if (count < 1 || delta == 0) return existing_object(number) ? number : 0;
    // Moves against the sign of delta and skips empty places: from 5 with delta 1 it tries 4, then
    // 3. The clamp makes a step past an end try the end itself; there is no wrapping, and 0 means
    // nothing was found.
    for (int n = std::clamp(number - delta, 1, count); n >= 1 && n <= count; n -= delta)
        if (existing_object(n)) return n;
    return 0;
}

bool rename_object(int number, const std::string& name) {
    SceneObject* o = existing_object(number);
    if (!o) return false;
    // Copied before the field is overwritten, since groups refer to objects by name. Members then
    // take the name as stored in the field, which may be shorter than the one typed.
    const std::string old_name = o->name;
    copy_to_field(o->name, name);
    for (CObjectGroup& group : g_object_groups.groups)
        for (std::string& member : group.members)
            if (member == old_name) member = o->name;
    return true;
}

void write_web_page(const std::vector<SceneObject*>& items, const std::string& page) {
    for (SceneObject* o : items) copy_to_field(o->link_path, page);
}

CWall* existing_wall(int number) {
    if (number < 1 || static_cast<size_t>(number) > g_walls.walls.size()) return nullptr;
    return &g_walls.walls[static_cast<size_t>(number) - 1];
}

int wrap_wall_number(int number, int delta) {
    const int count = static_cast<int>(g_walls.walls.size());
    if (count < 1) return 0;
    // With 4 walls, number 1 and delta 1 give 4, and number 4 and delta -1 give 1. A larger
    // overshoot also lands on the end, not on a remainder.
    int n = number - delta;
    if (n < 1) n = count;
    if (n > count) n = 1;
    return n;
}

bool set_wall_size(int number, float height, float thickness) {
    CWall* wall = existing_wall(number);
    if (!wall || !std::isfinite(height) || !std::isfinite(thickness) || height <= 0 || thickness <= 0) return false;
    // An unchanged size counts as success and spares the mesh rebuild.
    if (wall->height == height && wall->thickness == thickness) return true;
    wall->setHeight(height);
    wall->setThickness(thickness);
    wall->rebuild = true;
    wall->rebuildMesh();
    return true;
}

std::vector<ClothPanel*> panels_in_scope(int garment, int panel, bool all_garments, bool all_panels) {
    std::vector<ClothPanel*> items;
    if (!g_cloth_sets || g_cloth_set_count < 1 || !g_cloth_sets[0].garments) return items;
    ClothSet& set = g_cloth_sets[0];
    const int garments = std::clamp(set.garment_count, 0, kMaxGarments);
    const int first_garment = all_garments ? 1 : garment;
    const int last_garment = all_garments ? garments : garment;
    // Only the first cloth set is used. A single garment number outside 1..garments leaves this
    // loop empty, and all_garments takes every panel whatever `panel` says.
    for (int g = std::max(first_garment, 1); g <= std::min(last_garment, garments); ++g) {
        Garment& gm = set.garments[g - 1];
        if (!gm.panels) continue;
        const int panels = std::clamp(gm.panel_count, 0, kMaxPanels);
        const bool every = all_garments || all_panels;
        for (int p = every ? 1 : std::max(panel, 1); p <= (every ? panels : std::min(panel, panels)); ++p)
            items.push_back(&gm.panels[p - 1]);
    }
    return items;
}

std::vector<SceneObject*> segments_in_scope(int character, int segment, bool all_segments) {
    std::vector<SceneObject*> items;
    if (!g_characters || character < 1 || character > used_characters()) return items;
    Character& c = g_characters[character - 1];
    if (!c.limbs) return items;
    const int limbs = std::clamp(c.limb_count, 0, kMaxLimbs);
    // For a single segment the loop runs at most once; 0 or a number above the limb count gives an
    // empty list.
    for (int n = all_segments ? 1 : segment; n >= 1 && n <= (all_segments ? limbs : std::min(segment, limbs)); ++n)
        items.push_back(&c.limbs[n - 1]);
    return items;
}

std::vector<CWall*> walls_in_scope(int number, bool all, bool switches_first) {
    std::vector<CWall*> items;
    std::vector<CWall*> selected;
    // Selected places are 0-based, hence the + 1; places that no longer name a wall are dropped.
    for (int place : g_walls.selectedWalls)
        if (CWall* w = existing_wall(place + 1)) selected.push_back(w);
    // A selection normally wins over `number` and `all`; with switches_first set, `all` wins over
    // the selection.
    if (!selected.empty() && !(switches_first && all)) return selected;
    if (all) {
        for (CWall& w : g_walls.walls) items.push_back(&w);
        return items;
    }
    if (CWall* w = existing_wall(number)) items.push_back(w);
    return items;
}
