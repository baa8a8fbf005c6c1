// The light map reader over a small base scene. The first byte chooses the input: the bytes as
// they are, or the light map that the program writes for the scene, cut and patched by the rest
// of the input, which reaches every field of every entry at once.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "animation/keyframes.h"
#include "fileio/light_map_files.h"
#include "fuzz_input.h"
#include "fuzz_scene.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "scene/scene_object.h"

namespace {

ScriptedUiServices g_ui;
std::string g_path;
std::vector<uint8_t> g_well_formed;

// The base scene: a textured quad, a plain quad and a quad of the same name as the first.
void build_base_scene() {
    for (int32_t i = 0; g_scene_objects && i < g_scene_object_count; ++i) {
        free_object_keyframes(&g_scene_objects[i]);
        free_object_arrays(&g_scene_objects[i]);
    }
    g_scene_object_count = 0;
    fuzz_add_object("aBox", 0, true);
    fuzz_add_object("lid 盖", 2, false);
    fuzz_add_object("aBox", 4, false);
    fuzz_take_back_textures();
}

void check_layer_two() {
    for (int32_t i = 0; i < g_scene_object_count; ++i) {
        const SceneObject& o = g_scene_objects[i];
        if (o.uv2_count < 0 || (o.uv2_count > 0 && !o.uv2)) __builtin_trap();
        for (int32_t f = 0; o.uv2_faces && f < o.face_count; ++f)
            for (int32_t c : {o.uv2_faces[f].c0, o.uv2_faces[f].c1, o.uv2_faces[f].c2})
                if (c < 0 || c >= o.uv2_count) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::filesystem::path work = fuzz_work_folder("light-map-file");
    set_ui_services(&g_ui);
    g_path = (work / "input.lmp").string();
    // The light map the program writes for the base scene (layer 1 of the first quad is lit).
    build_base_scene();
    save_lightmap_file(g_path);
    g_well_formed = fuzz_read_file(g_path);
    if (fuzz_seed_folder()) {
        fuzz_write_seed("written.bin", 1, g_well_formed);
        fuzz_write_seed("raw.lmp", 0, g_well_formed);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_ui.reset();
    const std::vector<uint8_t> file = fuzz_patched_input(data, size, [](uint8_t) { return g_well_formed; });
    build_base_scene();
    if (!fuzz_write_file(g_path, file)) return 0;
    open_lightmap_file(g_path);
    check_layer_two();
    fuzz_check_scene();
    return 0;
}
