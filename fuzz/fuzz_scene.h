// Shared by the scene fuzz targets: the small scenes they write and open into, and the checks
// that whatever a reader accepted is safe to draw.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "animation/narration_keyframes.h"
#include "animation/sound_keyframes.h"
#include "fileio/archive.h"
#include "fileio/characters_section.h"
#include "fileio/object_records.h"
#include "fileio/scene_files.h"
#include "fileio/view_state.h"
#include "fileio/cloth_file.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "scene/areas.h"
#include "scene/character.h"
#include "scene/scene_object.h"
#include "scene/wall.h"

// Lent to the records while a well-formed file is written, so that their texture layers are
// stored with UV faces; no texture manager exists, so the readers load none.
inline TextureImage g_fuzz_texture;

// Sound keys open the audio device, and SDL's start-up asks the session bus (through the display
// when no bus address is set), whose library keeps what it allocated past exit. Fuzzing needs
// neither: the silent driver, no display, no bus.
inline void fuzz_stay_headless() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

// A fresh work folder of this process, in memory where /dev/shm exists, holding only the
// texture files the well-formed records name (their pixels are never read: no texture manager
// exists): every input writes its file and a snapshot there, the textures are found where the
// records say, and the look-up of a missing sound or texture by name scans only this folder.
// Removed at exit; g_app_path points at it.
inline std::filesystem::path fuzz_work_folder(const char* target) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    static fs::path folder;
    folder = base / ("zelvik-fuzz-" + std::string(target) + "-" + std::to_string(getpid()));
    fs::remove_all(folder, ec);
    fs::create_directories(folder / "贴图");
    for (const char* name : {"wood.bmp", "stone.bmp"})
        if (FILE* f = std::fopen((folder / "贴图" / name).c_str(), "wb")) std::fclose(f);
    std::atexit([] {
        std::error_code e;
        fs::remove_all(folder, e);
    });
    g_app_path = folder.string();
    return folder;
}

// With ZELVIK_FUZZ_WRITE_SEEDS=<folder>, the target writes its seeds (each made by the program's
// own writers) into that folder and ends, before fuzzing starts (tools/make-fuzz-seeds.sh).
inline const char* fuzz_seed_folder() { return std::getenv("ZELVIK_FUZZ_WRITE_SEEDS"); }

// One seed: the bytes as they are.
inline void fuzz_write_seed(const char* name, const std::vector<uint8_t>& bytes) {
    const std::string path = std::string(fuzz_seed_folder()) + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) __builtin_trap();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// One seed: the selector byte (even: the rest as it is), then the file.
inline void fuzz_write_seed(const char* name, uint8_t selector, const std::vector<uint8_t>& file) {
    std::vector<uint8_t> bytes{selector};
    bytes.insert(bytes.end(), file.begin(), file.end());
    fuzz_write_seed(name, bytes);
}

inline std::vector<uint8_t> fuzz_read_file(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    uint8_t buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

// The scene as save_scene_file writes it, but into memory: the check that a failed open left the
// scene as it was runs after most inputs, and a file each time (with the file writer's buffer)
// costs more than many opens. fuzz_check_snapshot holds it to the file writer.
inline std::vector<uint8_t> fuzz_scene_snapshot() {
    Archive ar = Archive::toMemory();
    write_scene(ar);
    return ar.bytes();
}

// The snapshot must be exactly what save_scene_file writes (`file`, its bytes for the same
// scene), so that a section the writer gains is not left out of the check.
inline void fuzz_check_snapshot(const std::vector<uint8_t>& file) {
    if (fuzz_scene_snapshot() != file) __builtin_trap();
}

// A quad at x offset `x`; `textured` adds both texture layers with UV faces and `keys` keyframes.
inline void fuzz_make_mesh(SceneObject& o, const char* name, double x, bool textured, int keys = 1) {
    copy_to_field(o.name, name);
    o.vertex_count = 4;
    o.face_count = 2;
    o.vertices = new Point5[4]{{x, 0, 0, 0, 0}, {x + 1, 0, 0, 0, 0}, {x + 1, 1, 0, 0, 0}, {x, 1, 1, 0, 0}};
    o.initial_vertices = new Point5[4]();
    o.faces = new ObjectFace[2]{{0, 1, 2, {}}, {0, 2, 3, {}}};
    o.scale = {1, 1, 1, 0, 0};
    o.orientation = {0, 0, 0, 1};
    o.frame_interval = 0.25;
    o.back_faces_visible = 1;
    if (!textured) return;
    copy_to_field(o.texture1_file, "\\贴图\\wood.bmp");
    copy_to_field(o.texture2_file, "\\贴图\\stone.bmp");
    o.texture1 = o.texture2 = &g_fuzz_texture;
    o.texture1_frame_count = o.texture2_frame_count = 1;
    o.uv1_count = o.uv2_count = 4;
    o.uv1 = new UvPair[4]();
    o.uv2 = new UvPair[4]();
    o.uv1_faces = new ObjectFace[2]{{0, 1, 2, {}}, {0, 2, 3, {}}};
    o.uv2_faces = new ObjectFace[2]{{3, 2, 1, {}}, {0, 1, 3, {}}};
    ObjectKeyframe* prev = nullptr;
    for (int k = 0; k < keys; ++k) {
        auto* key = new ObjectKeyframe{};
        key->time = k + 1;
        key->previous = prev;
        (prev ? prev->next : o.keyframes) = key;
        prev = key;
    }
}

inline void fuzz_add_object(const char* name, double x, bool textured) {
    allocate_object_table();
    fuzz_make_mesh(g_scene_objects[g_scene_object_count++], name, x, textured);
}

inline void fuzz_add_character(const char* name, int limbs, bool textured) {
    allocate_character_table();
    Character& c = g_characters[g_character_count++];
    copy_to_field(c.name, name);
    c.stored_flag = c.visible = 1;
    allocate_limb_block(&c);
    c.limb_count = limbs;
    for (int k = 0; k < limbs; ++k) {
        fuzz_make_mesh(c.limbs[k], "aLimb", k, textured);
        if (k + 1 < limbs) c.limbs[k].children[0] = k + 2;
    }
}

inline void fuzz_add_wall(double length) {
    CWall wall;
    wall.appendPoint({0, 0});
    wall.appendPoint({length, 0});
    wall.rebuildMesh();
    g_walls.addWall(wall);
}

// One camera keyframe, so that the view state section holds a key.
inline void fuzz_add_camera_key(Camera& camera) {
    auto* key = new CameraKeyframe{};
    key->orientation = {0, 0, 0, 1};
    camera.keyframes = key;
}

// The scene each input is opened into: something in every table a replace or a merge touches.
inline void fuzz_build_present_scene() {
    clear_scene();
    fuzz_add_wall(10);
    fuzz_add_object("present", 0, false);
    fuzz_add_character("Ann", 1, false);
}

// The lent texture goes before anything frees or reads the records again.
inline void fuzz_take_back_textures() {
    auto take_back = [](SceneObject& o) {
        if (o.texture1 == &g_fuzz_texture) o.texture1 = nullptr;
        if (o.texture2 == &g_fuzz_texture) o.texture2 = nullptr;
    };
    for (int32_t i = 0; g_scene_objects && i < g_scene_object_count; ++i) take_back(g_scene_objects[i]);
    for (int32_t i = 0; g_characters && i < g_character_count; ++i)
        for (int32_t k = 0; k < g_characters[i].limb_count; ++k) take_back(g_characters[i].limbs[k]);
}

inline void fuzz_check_mesh(const SceneObject& o) {
    if (o.vertex_count < 0 || o.face_count < 0) __builtin_trap();
    if (o.face_count > 0 && (!o.faces || !o.vertices)) __builtin_trap();
    for (int32_t j = 0; j < o.face_count; ++j) {
        const ObjectFace& f = o.faces[j];
        for (int32_t c : {f.c0, f.c1, f.c2})
            if (c < 0 || c >= o.vertex_count) __builtin_trap();
        if (o.uv1_faces && (o.uv1_faces[j].c0 >= o.uv1_count || o.uv1_faces[j].c2 >= o.uv1_count)) __builtin_trap();
        if (o.uv2_faces && (o.uv2_faces[j].c1 >= o.uv2_count || o.uv2_faces[j].c2 >= o.uv2_count)) __builtin_trap();
    }
}

inline void fuzz_check_scene() {
    if (g_scene_object_count < 0 || g_scene_object_count > kMaxSceneObjects) __builtin_trap();
    for (int32_t i = 0; g_scene_objects && i < g_scene_object_count; ++i) fuzz_check_mesh(g_scene_objects[i]);
    if (g_character_count < 0 || g_character_count > kMaxCharacters) __builtin_trap();
    for (int32_t i = 0; g_characters && i < g_character_count; ++i) {
        const Character& c = g_characters[i];
        if (c.limb_count < 0 || c.limb_count > kMaxLimbs) __builtin_trap();
        for (int32_t k = 0; k < c.limb_count; ++k) fuzz_check_mesh(c.limbs[k]);
    }
    for (const CWall& wall : g_walls.walls) fuzz_check_mesh(wall.object);
}
