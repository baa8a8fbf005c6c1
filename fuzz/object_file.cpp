// The object-file reader (through a file, as the program opens it), the record reader into a
// given record, and the objects section of scene files (from memory). The first byte chooses the
// input: the bytes as they are, or a well-formed file of this program with the rest of the input
// applied as byte patches and a cut, which reaches the deep parts of the record at once.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "animation/keyframes.h"
#include "fileio/archive.h"
#include "fileio/object_files.h"
#include "fileio/object_records.h"
#include "fuzz_input.h"
#include "fuzz_scene.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "scene/object_group.h"
#include "scene/scene_object.h"
#include "scene/selection.h"

namespace {

ScriptedUiServices g_ui;

SceneObject make_object(const char* name, int keys) {
    SceneObject o = blank_object_record(nullptr);
    fuzz_make_mesh(o, name, 0, true, keys);
    copy_to_field(o.texture1_file, "\\贴图\\wood_00.bmp");  // an animated texture's first frame
    return o;
}

// Well-formed inputs: an object file of two records whose layers both store UV faces, and a
// scene's objects section of the same objects with their group.
std::vector<uint8_t> build_file(bool scene) {
    SceneObject objects[2] = {make_object("aBox", 2), make_object("lid", 0)};
    Archive ar = Archive::toMemory();
    ar.writeHeader(scene ? kSceneFileVersion : kObjectFileVersion);
    write_object_count_header(ar, 2);
    for (SceneObject& o : objects) {
        if (scene) {
            write_scene_object(o, ar);
        } else {
            write_object_record(o, ar);
        }
    }
    if (scene) {
        ar.writeInt32(1);
        ar.writeText("group");
        ar.writeInt32(2);
        for (SceneObject& o : objects) ar.writeText(o.name);
    }
    for (SceneObject& o : objects) {
        o.texture1 = o.texture2 = nullptr;
        discard_object_record(o);
    }
    return ar.bytes();
}

const std::vector<uint8_t>& well_formed_file(bool scene) {
    static const std::vector<uint8_t> object_file = build_file(false);
    static const std::vector<uint8_t> section = build_file(true);
    return scene ? section : object_file;
}

std::vector<uint8_t> input_file(const uint8_t* data, size_t size) {
    return fuzz_patched_input(data, size, [](uint8_t choice) { return well_formed_file(choice & 4); });
}

// Seeds: the well-formed object file and objects section, as they are (the first byte even).
void write_seeds() {
    fuzz_write_seed("object_file", 0, build_file(false));
    fuzz_write_seed("objects_section", 0, build_file(true));
    std::exit(0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (fuzz_seed_folder()) write_seeds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    set_ui_services(&g_ui);
    g_ui.reset();
    const std::vector<uint8_t> file = input_file(data, size);
    const std::string path = "/tmp/zelvik-fuzz-object-file-" + std::to_string(getpid()) + ".ojt";
    if (!fuzz_write_file(path, file)) return 0;

    open_object_file(path);
    const int32_t count = g_scene_objects ? g_scene_object_count : 0;
    for (int32_t i = 0; i < count; ++i) {
        const SceneObject& o = g_scene_objects[i];
        for (int32_t j = 0; j < o.face_count; ++j)
            if (o.faces[j].c0 >= o.vertex_count || o.faces[j].c2 >= o.vertex_count) __builtin_trap();
    }

    SceneObject into = blank_object_record(nullptr);
    if (load_object_file_into(&into, path)) discard_object_record(into);

    // The same bytes as a scene's objects section, in the version their header names.
    Archive section = Archive::fromBytes(file);
    section.readHeader();
    read_objects_section(section);

    // The table stays allocated between runs (allocating 10,000 records each time is most of a
    // run); the records in use give back what they own.
    for (int32_t i = 0; g_scene_objects && i < g_scene_object_count; ++i) {
        free_object_keyframes(&g_scene_objects[i]);
        free_object_arrays(&g_scene_objects[i]);
    }
    g_scene_object_count = 0;
    g_object_groups.clear();
    clear_object_selection();
    std::remove(path.c_str());
    return 0;
}
