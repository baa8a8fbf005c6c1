// Scene descriptions through open_scene_description, from a folder that holds the object files
// of a well-formed description. The first byte chooses the input: the bytes as they are, or that
// description with the rest of the input applied as byte patches and a cut. The scene opened
// into must come out of a failed open exactly as it went in. After a successful one, what was
// read must save as a description into a second folder, nothing of it landing outside that
// folder, and open again from there with the same objects. Every folder lies in a small work
// folder in memory, so the files each input writes and the look-ups by name cost little.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fileio/archive.h"
#include "fileio/scene_description.h"
#include "fileio/scene_files.h"
#include "fileio/view_state.h"
#include "fuzz_input.h"
#include "fuzz_scene.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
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

// <root>/Fuzz.dsc holds the well-formed description, its object files and the input;
// <root>/Again.dsc takes what each successful read saves; <root>/贴图 the textures.
fs::path g_root;
// What the work folder holds before the description is written: the textures.
std::set<fs::path> g_work_files;
fs::path g_folder;
fs::path g_again;
// The opens and the save run in their folder, as the commands do; libFuzzer's corpus paths are
// relative to where it started.
fs::path g_start;

// Everything a scene file keeps, as the writer puts it.
std::vector<uint8_t> scene_bytes() {
    const fs::path path = g_root / "snapshot.scn";
    if (!save_scene_file(path.string())) __builtin_trap();
    std::vector<uint8_t> bytes = fuzz_read_file(path.string());
    fs::remove(path);
    return bytes;
}

std::set<fs::path> files_under(const fs::path& root) {
    std::set<fs::path> files;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root, ec)) files.insert(e.path());
    return files;
}

// Writes the well-formed description with its object files into g_folder; gives its bytes.
// `extra` more objects and one more character make a larger one.
std::vector<uint8_t> build_description(int extra = 0) {
    clear_scene();
    fuzz_add_wall(100);
    fuzz_add_object("box", 0, true);
    fuzz_add_object("Box", 5, false);  // a second file name for names equal but for case
    fuzz_add_object("a/b", 9, false);
    CObjectGroup group;
    group.setName("group");
    group.addMember("box");
    group.addMember("a/b");
    g_object_groups.addGroup(group);
    fuzz_add_character("Bob", 2, true);
    fuzz_add_camera_key(g_camera);
    for (int i = 0; i < extra; ++i) fuzz_add_object(("part" + std::to_string(i)).c_str(), 10 + i, i % 2 == 0);
    if (extra > 0) fuzz_add_character("Cy", 4, false);
    if (!save_scene_description(g_folder.string())) __builtin_trap();
    fuzz_take_back_textures();
    clear_scene();
    return fuzz_read_file((g_folder / g_folder.filename()).string());
}

// Made once, before the first input: making them empties the scene. Their object files stay
// in g_folder, where raw inputs find them.
std::vector<uint8_t> g_larger;
std::vector<uint8_t> g_well_formed;

std::vector<uint8_t> input_file(const uint8_t* data, size_t size) {
    return fuzz_patched_input(data, size, [](uint8_t) { return g_well_formed; });
}

// Opens as the command does: the description's folder is the current one.
bool open_in(const fs::path& folder, const fs::path& file) {
    g_current_folder = folder.string();
    std::error_code ec;
    fs::current_path(folder, ec);
    return open_scene_description(file.string());
}

// Real descriptions as seeds, as they are: the well-formed one and the larger one.
void write_seeds() {
    fuzz_write_seed("description", 0, g_well_formed);
    fuzz_write_seed("description_larger", 0, g_larger);
    std::exit(0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_stay_headless();
    set_ui_services(&g_ui);
    g_camera.orientation = {0, 0, 0, 1};
    g_perspective_camera = &g_camera;
    g_perspective_background = g_background;
    set_default_lights();
    g_root = fuzz_work_folder("scene-description");
    g_work_files = files_under(g_root);
    g_folder = g_root / "Fuzz.dsc";
    g_again = g_root / "Again.dsc";
    fs::create_directories(g_folder);
    g_start = fs::current_path();
    g_larger = build_description(12);
    g_well_formed = build_description();
    fuzz_build_present_scene();
    fuzz_check_snapshot(scene_bytes());
    clear_scene();
    if (fuzz_seed_folder()) write_seeds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A failed open leaves the scene as it was (checked below), so the scene opened into is
    // built again only after an open that changed it.
    static std::vector<uint8_t> before;
    if (before.empty()) {
        fuzz_build_present_scene();
        before = fuzz_scene_snapshot();
    }
    const fs::path path = g_folder / "input.dsc";
    fuzz_write_file(path.string(), input_file(data, size));

    g_ui.reset();
    if (!open_in(g_folder, path)) {
        if (fuzz_scene_snapshot() != before) __builtin_trap();
    } else {
        fuzz_check_scene();
        std::vector<int32_t> vertex_counts;
        for (int32_t i = 0; g_scene_objects && i < g_scene_object_count; ++i)
            vertex_counts.push_back(g_scene_objects[i].vertex_count);

        fs::remove_all(g_again);
        fs::create_directories(g_again);
        const std::set<fs::path> outside = files_under(g_folder);
        std::error_code ec;
        fs::current_path(g_again, ec);
        if (!save_scene_description(g_again.string())) __builtin_trap();
        // Every file the save made lies directly in its folder.
        if (files_under(g_folder) != outside) __builtin_trap();
        for (const fs::path& p : files_under(g_root))
            if (p != g_folder && p != g_again && p.parent_path() != g_again && p.parent_path() != g_folder &&
                !g_work_files.count(p))
                __builtin_trap();

        clear_scene();
        g_ui.reset();
        if (!open_in(g_again, g_again / "Again.dsc")) __builtin_trap();
        std::vector<int32_t> again;
        for (int32_t i = 0; g_scene_objects && i < g_scene_object_count; ++i) again.push_back(g_scene_objects[i].vertex_count);
        if (again != vertex_counts) __builtin_trap();
        clear_scene();
        set_default_lights();
        g_wind_count = 0;
        before.clear();
    }
    fs::remove(path);
    std::error_code ec;
    fs::current_path(g_start, ec);
    return 0;
}
