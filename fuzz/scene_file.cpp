// Scene files through open_scene_file, as the program opens them. The first byte chooses the
// input: the bytes as they are, or a well-formed scene (every section holding something but the
// garments, which fuzz_cloth_file reads) with the rest of the input applied as byte patches and
// a cut; bit 4 answers the replace question with No (merge). The scene opened into must come
// out of a failed open exactly as it went in; after a successful one, what was read must write
// out, and with bit 8 that file must open again into the same scene (each open allocates and
// frees the 10,000-record object table, most of a run, so not every input pays for it).
// Every file lives in a small work folder in memory, which is also the current folder while an
// input runs, as the program's work folder is: a sound looked up by name scans nothing else.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "animation/narration_keyframes.h"
#include "animation/sound_keyframes.h"
#include "fileio/archive.h"
#include "fileio/scene_files.h"
#include "fileio/view_state.h"
#include "fuzz_input.h"
#include "fuzz_scene.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "scene/areas.h"
#include "scene/character.h"
#include "scene/lights_winds.h"
#include "scene/object_group.h"
#include "scene/scene_object.h"
#include "scene/view_settings.h"
#include "scene/wall.h"

namespace fs = std::filesystem;

namespace {

ScriptedUiServices g_ui;
Camera g_camera{};
float g_background[3] = {0.1f, 0.2f, 0.3f};

fs::path g_work;
// libFuzzer's corpus paths are relative to where it started.
fs::path g_start;

std::string temp_path(const char* what) { return (g_work / what).string(); }

// Everything a scene file keeps, as the writer puts it.
std::vector<uint8_t> scene_bytes() {
    const std::string path = temp_path("out.scn");
    if (!save_scene_file(path)) __builtin_trap();
    std::vector<uint8_t> bytes = fuzz_read_file(path);
    std::remove(path.c_str());
    return bytes;
}

// `extra` more objects, sound keys and narration keys make a larger seed.
std::vector<uint8_t> build_file(int extra = 0) {
    clear_scene();
    fuzz_add_wall(100);
    AreaPolygon area{};
    area.count = 3;
    area.vertices[1] = {50, 0};
    area.vertices[2] = {0, 50};
    g_roaming_areas.addArea(area);
    copy_to_field(area.name, "门口");
    g_jump_areas.addArea(area);
    fuzz_add_object("box", 0, true);
    fuzz_add_object("ball", 5, false);
    CObjectGroup group;
    group.setName("group");
    group.addMember("box");
    group.addMember("ball");
    g_object_groups.addGroup(group);
    fuzz_add_character("Bob", 2, true);
    fuzz_add_camera_key(g_camera);
    SoundKeyframe sound;
    copy_to_field(sound.path, "rain.wav");
    g_sound_keyframes.insert(sound);
    NarrationKeyframe narration;
    copy_to_field(narration.text, "欢迎");
    g_narration_keyframes.insert(narration);
    for (int i = 0; i < extra; ++i) {
        const std::string name = "part" + std::to_string(i);
        fuzz_add_object(name.c_str(), 10 + i, i % 2 == 0);
        sound.time = narration.time = i + 1;
        sound.loop = i % 2;
        copy_to_field(sound.path, ("\\声音\\" + name + ".mp3").c_str());
        g_sound_keyframes.insert(sound);
        copy_to_field(narration.text, ("第" + std::to_string(i) + "段").c_str());
        g_narration_keyframes.insert(narration);
    }

    std::vector<uint8_t> bytes = scene_bytes();
    fuzz_check_snapshot(bytes);
    fuzz_take_back_textures();
    clear_scene();
    return bytes;
}

// Made once, before the first input: making it empties the scene.
std::vector<uint8_t> g_well_formed;

std::vector<uint8_t> input_file(const uint8_t* data, size_t size) {
    return fuzz_patched_input(data, size, [](uint8_t) { return g_well_formed; });
}

// The shared scene opened into, with a sound key that a replace must keep.
void build_present_scene() {
    fuzz_build_present_scene();
    SoundKeyframe sound;
    copy_to_field(sound.path, "kept.wav");
    g_sound_keyframes.insert(sound);
}

// Real scenes as seeds: the well-formed one opened by replace, by merge and again after its
// save, a larger one, and an empty one.
void write_seeds() {
    const std::vector<uint8_t> larger = build_file(12);
    clear_scene();
    set_default_lights();
    const std::vector<uint8_t> empty = scene_bytes();
    fuzz_write_seed("scene_replace", 0, g_well_formed);
    fuzz_write_seed("scene_merge", 4, g_well_formed);
    fuzz_write_seed("scene_reopen", 8, g_well_formed);
    fuzz_write_seed("scene_larger_reopen", 8, larger);
    fuzz_write_seed("scene_empty", 0, empty);
    std::exit(0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_stay_headless();
    g_work = fuzz_work_folder("scene-file");
    g_start = fs::current_path();
    set_ui_services(&g_ui);
    g_camera.orientation = {0, 0, 0, 1};
    g_perspective_camera = &g_camera;
    g_perspective_background = g_background;
    set_default_lights();
    fs::current_path(g_work);
    g_well_formed = build_file();
    if (fuzz_seed_folder()) write_seeds();
    fs::current_path(g_start);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A failed open leaves the scene as it was (checked below), so the scene opened into is
    // built again only after an open that changed it.
    static std::vector<uint8_t> before;
    if (before.empty()) {
        build_present_scene();
        before = fuzz_scene_snapshot();
    }
    std::error_code ec;
    fs::current_path(g_work, ec);
    const std::string path = temp_path("input.scn");
    fuzz_write_file(path, input_file(data, size));

    g_ui.reset();
    if (size > 0 && (data[0] & 4)) g_ui.answers = {MessageAnswer::No};
    if (!open_scene_file(path)) {
        if (fuzz_scene_snapshot() != before) __builtin_trap();
    } else {
        fuzz_check_scene();
        const std::vector<uint8_t> written = scene_bytes();
        if (size > 0 && (data[0] & 8)) {
            fuzz_write_file(path, written);
            clear_scene();
            g_ui.reset();
            if (!open_scene_file(path)) __builtin_trap();
            if (scene_bytes() != written) __builtin_trap();
        }
        clear_scene();
        set_default_lights();
        g_wind_count = 0;
        before.clear();
    }
    std::remove(path.c_str());
    fs::current_path(g_start, ec);
    return 0;
}
