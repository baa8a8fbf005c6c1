// The motion file readers: object motions (.ofm) opened onto an object and onto a character,
// character motions (.kfm) opened onto a character (recorded, or walked along a motion path), and
// read back into a character's key lists. The first byte chooses the input (fuzz_input.h): the
// bytes as they are, or a well-formed file of this program (bits 1-2 pick .ofm with or without
// its header, or .kfm) patched and cut by the rest; bit 3 gives the motion path two points. A
// damaged file must change nothing; keys read back must write back to the same bytes.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "animation/keyframes.h"
#include "animation/motion_path.h"
#include "animation/motions.h"
#include "fileio/archive.h"
#include "fileio/motion_files.h"
#include "fileio/object_records.h"
#include "fuzz_input.h"
#include "fuzz_scene.h"
#include "platform/ui_services.h"
#include "scene/character.h"
#include "scene/scene_object.h"

namespace {

ScriptedUiServices g_ui;
std::string g_path;
constexpr int kLimbs = 3;

// Keys at 0, 0.5 and 1 s on every limb and on object 1.
void key_scene() {
    Character* c = &g_characters[0];
    for (double t : {0.0, 0.5, 1.0}) {
        insert_character_limb_keyframes(c, t);
        insert_object_keyframe(t, &g_scene_objects[0], 0);
    }
    double v = 1.0;
    for (ObjectKeyframe* k = g_scene_objects[0].keyframes; k; k = k->next, v += 1.0) {
        k->position.x = -v;
        k->orientation = {0, 0.6, 0, 0.8};
    }
}

std::vector<uint8_t> well_formed(uint8_t selector) {
    key_scene();
    std::vector<uint8_t> bytes;
    const int kind = (selector >> 1) & 3;
    Archive ar = Archive::toMemory();
    if (kind == 0 || kind == 1) {
        if (kind == 0) ar.writeHeader(kObjectMotionFileVersion);
        write_object_keyframes(g_scene_objects[0], ar);
    } else {
        write_character_keyframes(&g_characters[0], ar);
    }
    bytes = ar.bytes();
    clear_all_keyframes();
    return bytes;
}

void build_scene() {
    fuzz_add_object("mover", 0, false);
    fuzz_add_character("body", kLimbs, false);
    for (int k = 0; k < kLimbs; ++k) store_initial_shape(&g_characters[0].limbs[k]);
}

// The object and the limbs as built: every input starts from them (building the tables anew
// for each input would cost far more than reading the file).
struct Saved {
    SceneObject* record;
    SceneObject copy;
    std::vector<Point5> vertices, initial;
};
std::vector<Saved> g_saved;
std::string g_character_name;

void save_scene() {
    auto save = [](SceneObject* o) {
        g_saved.push_back({o, *o, std::vector<Point5>(o->vertices, o->vertices + o->vertex_count),
                           std::vector<Point5>(o->initial_vertices, o->initial_vertices + o->vertex_count)});
    };
    save(&g_scene_objects[0]);
    for (int k = 0; k < kLimbs; ++k) save(&g_characters[0].limbs[k]);
    g_character_name = g_characters[0].name;
}

void restore_scene() {
    clear_all_keyframes();
    for (Saved& s : g_saved) {
        *s.record = s.copy;
        std::copy(s.vertices.begin(), s.vertices.end(), s.record->vertices);
        std::copy(s.initial.begin(), s.initial.end(), s.record->initial_vertices);
    }
    copy_to_field(g_characters[0].name, g_character_name);
    g_characters[0].limb_count = kLimbs;
    g_characters[0].centre = {};
}

void free_scene() {
    clear_all_keyframes();
    free_all_characters();
    free_object_table();
}

std::vector<uint8_t> character_keys() {
    Archive out = Archive::toMemory();
    write_character_keyframes(&g_characters[0], out);
    return out.bytes();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_stay_headless();
    set_ui_services(&g_ui);
    fuzz_work_folder("motion_files");
    g_path = g_app_path + "/input.mot";
    if (fuzz_seed_folder()) {
        build_scene();
        fuzz_write_seed("ofm_with_header", 1, well_formed(1));
        fuzz_write_seed("ofm_without_header", 3, well_formed(3));
        fuzz_write_seed("kfm", 5, well_formed(5));
        fuzz_write_seed("kfm_walked", 13, well_formed(13));
        fuzz_write_seed("raw_ofm", 0, well_formed(1));
        fuzz_write_seed("raw_kfm", 0, well_formed(5));
        free_scene();
        std::exit(0);
    }
    build_scene();
    save_scene();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    restore_scene();
    const std::vector<uint8_t> file = fuzz_patched_input(data, size, well_formed);
    if (!fuzz_write_file(g_path, file)) __builtin_trap();
    g_motion_path.clear();
    if (data[0] & 8) {
        g_motion_path.addPoint({0, 0, 0, 0, 0});
        g_motion_path.addTime(0.0);
        g_motion_path.addPoint({10, 0, 5, 0, 0});
        g_motion_path.addTime(0.6);
    }
    g_curve_path_on = (data[0] >> 4) & 1;
    g_animation_time = 2.0;

    // A damaged file leaves the loaded motions and the targets' keys as they were.
    g_object_motion.keys.assign(1, MotionKey{});
    g_character_motion.clear();
    g_character_motion.name = "before";
    SceneObject* object = &g_scene_objects[0];
    Character* character = &g_characters[0];
    if (!load_object_motion_file(object, g_path)) {
        if (g_object_motion.keys.size() != 1 || object->keyframes) std::abort();
    }
    clear_all_keyframes();
    load_object_motion_to_character(character, g_path);
    clear_all_keyframes();
    if (!load_character_motion_file(character, g_path)) {
        if (g_character_motion.name != "before" || character->limbs[0].keyframes) std::abort();
    }
    set_animation_time(2.5);

    // Read back into the limbs under the names the file gives the character and its limbs.
    clear_all_keyframes();
    Archive ar = Archive::fromBytes(file);
    copy_to_field(character->name, ar.readText());
    ar = Archive::fromBytes(file);
    if (read_character_keyframes(character, ar)) {
        const std::vector<uint8_t> first = character_keys();
        Archive again = Archive::fromBytes(first);
        if (!read_character_keyframes(character, again) || character_keys() != first) std::abort();
    }
    g_motion_path.clear();
    g_curve_path_on = 0;
    restore_scene();
    g_ui.reset();
    return 0;
}
