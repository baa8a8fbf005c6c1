#include "scene/selection.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "scene/drawing_switch.h"
#include "scene/object_group.h"
#include "scene/scene_object.h"
#include "scene/selection_transforms.h"
#include "scene/triangle_selection.h"

ClothSelection* g_cloth_selection = nullptr;
ObjectSelection* g_object_selection = nullptr;
CharacterSelection* g_character_selection = nullptr;
CObjectTriangleSelection* g_object_triangle_selection = nullptr;
CCharacterTriangleSelection* g_character_triangle_selection = nullptr;

template <typename T>
static void free_list(T*& list, int32_t& count) {
    std::free(list);
    list = nullptr;
    count = 0;
}

static void free_record(SelectionRecord*& record) {
    // The cloth and the object vertex lists share vertex_count; each kind uses one of them.
    int32_t vertex_count = record->vertex_count;
    free_list(record->cloth_vertices, record->vertex_count);
    free_list(record->object_vertices, vertex_count);
    free_list(record->panels, record->panel_count);
    free_list(record->garments, record->garment_count);
    free_list(record->objects, record->object_count);
    std::free(record);
    record = nullptr;
}

void clear_object_selection() {
    delete g_object_triangle_selection;
    g_object_triangle_selection = nullptr;
    if (g_object_selection) free_record(g_object_selection);
}

void clear_character_selection() {
    delete g_character_triangle_selection;
    g_character_triangle_selection = nullptr;
    std::free(g_character_selection);
    g_character_selection = nullptr;
}

void clear_cloth_selection() {
    if (!g_cloth_selection) return;
    g_drawing_enabled = false;
    free_record(g_cloth_selection);
    g_drawing_enabled = true;
}

static SelectionRecord* new_record(int32_t active) {
    auto* record = static_cast<SelectionRecord*>(std::calloc(1, sizeof(SelectionRecord)));
    if (record) record->active = active;
    return record;
}

ObjectSelection* ensure_object_selection() {
    if (!g_object_selection) g_object_selection = new_record(1);
    return g_object_selection;
}

ClothSelection* ensure_cloth_selection() {
    if (!g_cloth_selection) g_cloth_selection = new_record(0);
    return g_cloth_selection;
}

// Grows the list by one entry; the list and its count are unchanged when memory runs out.
template <typename T>
static bool append_entry(T*& list, int32_t& count, const T& entry) {
    void* block = std::realloc(list, sizeof(T) * (static_cast<size_t>(count) + 1));
    if (!block) return false;
    list = static_cast<T*>(block);
    list[count++] = entry;
    return true;
}

bool append_selected_object(int32_t object) {
    ObjectSelection* s = ensure_object_selection();
    return s && append_entry(s->objects, s->object_count, object);
}

bool append_selected_object_vertex(ObjectVertexRef ref) {
    ObjectSelection* s = ensure_object_selection();
    return s && append_entry(s->object_vertices, s->vertex_count, ref);
}

bool append_selected_cloth_vertex(ClothVertexRef ref) {
    ClothSelection* s = ensure_cloth_selection();
    return s && append_entry(s->cloth_vertices, s->vertex_count, ref);
}

bool append_selected_panel(ClothPanelRef ref) {
    ClothSelection* s = ensure_cloth_selection();
    return s && append_entry(s->panels, s->panel_count, ref);
}

bool append_selected_garment(GarmentRef ref) {
    ClothSelection* s = ensure_cloth_selection();
    return s && append_entry(s->garments, s->garment_count, ref);
}

bool toggle_selected_object(int32_t object) {
    ObjectSelection* s = ensure_object_selection();
    if (!s) return false;
    int32_t kept = 0;
    for (int32_t i = 0; i < s->object_count; ++i) {
        if (s->objects[i] != object) s->objects[kept++] = s->objects[i];
    }
    if (kept == s->object_count) return append_entry(s->objects, s->object_count, object);
    s->object_count = kept;
    if (kept == 0) free_list(s->objects, s->object_count);
    return true;
}

CharacterSelection* set_character_selection(int32_t character, int32_t limb, Point5 pivot) {
    std::free(g_character_selection);
    g_character_selection = static_cast<CharacterSelection*>(std::malloc(sizeof(CharacterSelection)));
    if (g_character_selection) *g_character_selection = CharacterSelection{character, limb, pivot};
    return g_character_selection;
}

void select_loaded_group(const CObjectGroup& group) {
    clear_object_selection();
    if (group.members.empty()) return;
    // Every object a member names is taken, also past one per member (objects without faces may
    // share a name), so the list is gathered before it is allocated.
    std::vector<int32_t> numbers;
    if (g_scene_objects) {
        // The objects by name once, in number order, so that a large group costs no more than
        // one look at each object.
        std::unordered_map<std::string_view, std::vector<int32_t>> by_name;
        for (int32_t n = 1; n <= g_scene_object_count; ++n) by_name[g_scene_objects[n - 1].name].push_back(n);
        for (const std::string& member : group.members) {
            const auto named = by_name.find(member);
            if (named != by_name.end()) numbers.insert(numbers.end(), named->second.begin(), named->second.end());
        }
    }
    ObjectSelection* s = ensure_object_selection();
    if (!s) return;
    if (!numbers.empty()) {
        s->objects = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * numbers.size()));
        if (!s->objects) {
            clear_object_selection();
            return;
        }
        std::memcpy(s->objects, numbers.data(), sizeof(int32_t) * numbers.size());
        s->object_count = static_cast<int32_t>(numbers.size());
    }
    update_object_selection_centre();
}
