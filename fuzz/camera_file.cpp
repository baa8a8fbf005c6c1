// Camera files (.cam) through open_camera_file, and the view-state, lights and wind sections that
// scene files and garments embed, read from the same bytes. A record that reads must write back
// to bytes that read again to the same record.
#include "fileio/view_state.h"
#include "fuzz_scene.h"
#include "platform/ui_services.h"
#include "scene/lights_winds.h"
#include "scene/view_settings.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

static ScriptedUiServices s_ui;
static Camera s_camera;
static float s_background[3];
static std::string s_path;

// Seeds: camera files as the program saves them, without keys and with two.
static void write_seeds() {
    s_camera.orientation = {0, 0, 0, 1};
    for (int keys = 0; keys <= 2; keys += 2) {
        CameraKeyframe* last = nullptr;
        for (int k = 0; k < keys; ++k) {
            auto* key = new CameraKeyframe{};
            key->time = k;
            key->local_eye = {0, 0, 100.0 + k, 0, 0};
            key->orientation = {0, 0, 0, 1};
            key->previous = last;
            (last ? last->next : s_camera.keyframes) = key;
            last = key;
        }
        save_camera_file(s_path);
        fuzz_write_seed(keys ? "two_keys.cam" : "no_keys.cam", fuzz_read_file(s_path));
        std::remove(s_path.c_str());
    }
    std::exit(0);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    set_ui_services(&s_ui);
    g_perspective_camera = &s_camera;
    g_perspective_background = s_background;
    s_path = "/tmp/zelvik_fuzz_camera_" + std::to_string(getpid()) + ".cam";
    if (fuzz_seed_folder()) write_seeds();
    return 0;
}

static std::vector<uint8_t> camera_bytes() {
    Archive out = Archive::toMemory();
    write_camera(s_camera, out);
    return out.bytes();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (FILE* f = std::fopen(s_path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
        open_camera_file(s_path);
    }
    // Write, read, write again: the same bytes.
    g_file_version = kCameraFileVersion;
    std::vector<uint8_t> first = camera_bytes();
    Archive again = Archive::fromBytes(first);
    if (!read_camera(again) || camera_bytes() != first) std::abort();

    const std::vector<uint8_t> bytes(data, data + size);
    for (int32_t version : {0, 20050827, 20211025}) {
        g_file_version = version;
        Archive ar = Archive::fromBytes(bytes);
        if (read_view_state(ar) && read_lights_section(ar)) read_winds_section(ar);
    }
    free_camera_keyframes(s_camera);
    s_ui.reset();
    return 0;
}
