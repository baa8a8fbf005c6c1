// Shared by the importer fuzz targets: a work folder in memory, the input written there once per
// run, the checks that what an importer accepted is safe to draw, and the reset between runs.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "animation/keyframes.h"
#include "platform/paths.h"
#include "platform/ui_services.h"
#include "scene/object_group.h"
#include "scene/scene_object.h"

inline ScriptedUiServices g_import_fuzz_ui;

// /dev/shm/zelvik-fuzz-<target>-<pid> (the temporary folder without /dev/shm), removed at exit.
inline const std::filesystem::path& import_fuzz_folder(const char* target) {
    namespace fs = std::filesystem;
    static fs::path folder;
    if (folder.empty()) {
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        folder = base / ("zelvik-fuzz-" + std::string(target) + "-" + std::to_string(getpid()));
        fs::remove_all(folder, ec);
        fs::create_directories(folder, ec);
        std::atexit([] {
            std::error_code e;
            fs::remove_all(folder, e);
        });
        g_app_path = folder.string();
        g_current_folder = folder.string();
    }
    return folder;
}

inline bool import_fuzz_write(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return true;
}

// Starts a run: the scripted services answer Yes to every question.
inline void import_fuzz_begin() {
    set_ui_services(&g_import_fuzz_ui);
    g_import_fuzz_ui.reset();
}

// Every corner within its array; then the records give back what they own (the table itself stays:
// allocating 10,000 records each run would be most of the run).
inline void import_fuzz_check_and_reset() {
    const int32_t count = g_scene_objects ? g_scene_object_count : 0;
    if (count < 0 || count > kMaxSceneObjects) __builtin_trap();
    for (int32_t i = 0; i < count; ++i) {
        const SceneObject& o = g_scene_objects[i];
        if (o.face_count > 0 && (!o.faces || !o.vertices)) __builtin_trap();
        for (int32_t f = 0; f < o.face_count; ++f) {
            const ObjectFace& face = o.faces[f];
            for (int32_t c : {face.c0, face.c1, face.c2})
                if (c < 0 || c >= o.vertex_count) __builtin_trap();
            if (o.uv1_faces) {
                for (int32_t c : {o.uv1_faces[f].c0, o.uv1_faces[f].c1, o.uv1_faces[f].c2})
                    if (c < 0 || c >= o.uv1_count) __builtin_trap();
            }
            if (o.uv2_faces) {
                for (int32_t c : {o.uv2_faces[f].c0, o.uv2_faces[f].c1, o.uv2_faces[f].c2})
                    if (c < 0 || c >= o.uv2_count) __builtin_trap();
            }
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        free_object_keyframes(&g_scene_objects[i]);
        free_object_arrays(&g_scene_objects[i]);
    }
    if (g_scene_objects) g_scene_object_count = 0;
    g_object_groups.clear();
}
