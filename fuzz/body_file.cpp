// The body-file reader through a file, as the program opens it. The first byte chooses the
// input: the bytes as they are, or a well-formed body (current layout, or an older one) with
// the rest of the input applied as byte patches and a cut, which reaches the limb records at once.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fileio/archive.h"
#include "fileio/body_files.h"
#include "fileio/object_records.h"
#include "fuzz_input.h"
#include "fuzz_scene.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "scene/character.h"
#include "scene/selection.h"

namespace {

ScriptedUiServices g_ui;

// A current-layout body of two limbs whose layers both store UV faces; with `old_version` the
// same bytes stamped older, which the older reader then walks.
std::vector<uint8_t> build_body(int32_t old_version) {
    Character c{};
    copy_to_field(c.name, "Bob");
    c.limb_count = 2;
    c.limbs = new SceneObject[2]();
    fuzz_make_mesh(c.limbs[0], "aHip", 0, true, 2);
    fuzz_make_mesh(c.limbs[1], "leg", 0, true, 0);
    c.limbs[0].children[0] = 2;
    Archive ar = Archive::toMemory();
    ar.writeHeader(kBodyFileVersion);
    write_object_count_header(ar, 2);
    ar.writeInt32(1);
    ar.writeInt32(1);
    ar.writeText(c.name);
    for (int i = 0; i < 9; ++i) ar.writeDouble(i);
    for (int k = 0; k < 2; ++k) {
        SceneObject& o = c.limbs[k];
        write_object_record(o, ar);
        o.texture1 = o.texture2 = nullptr;
        discard_object_record(o);
    }
    delete[] c.limbs;
    std::vector<uint8_t> bytes = ar.bytes();
    if (old_version)
        for (int i = 0; i < 4; ++i) bytes[3 + i] = static_cast<uint8_t>(static_cast<uint32_t>(old_version) >> (8 * i));
    return bytes;
}

std::vector<uint8_t> input_file(const uint8_t* data, size_t size) {
    return fuzz_patched_input(data, size, [](uint8_t choice) {
        static const int32_t versions[4] = {0, 20111124, 20041224, 20030420};
        static const std::vector<uint8_t> bodies[4] = {build_body(versions[0]), build_body(versions[1]),
                                                       build_body(versions[2]), build_body(versions[3])};
        return bodies[(choice >> 2) & 3];
    });
}

// Seeds: the well-formed body in each layout, as it is (the first byte even).
void write_seeds() {
    const char* names[4] = {"body_current", "body_20111124", "body_20041224", "body_20030420"};
    const int32_t versions[4] = {0, 20111124, 20041224, 20030420};
    for (int i = 0; i < 4; ++i) fuzz_write_seed(names[i], 0, build_body(versions[i]));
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
    const std::string path = "/tmp/zelvik-fuzz-body-file-" + std::to_string(getpid()) + ".bdy";
    if (!fuzz_write_file(path, file)) return 0;

    open_body_file(path);
    for (int32_t i = 0; g_characters && i < g_character_count; ++i) {
        const Character& c = g_characters[i];
        if (c.limb_count < 0 || c.limb_count > kMaxLimbs) __builtin_trap();
        for (int32_t k = 0; k < c.limb_count; ++k) {
            const SceneObject& o = c.limbs[k];
            for (int32_t j = 0; j < o.face_count; ++j) {
                if (o.faces[j].c0 >= o.vertex_count || o.faces[j].c2 >= o.vertex_count) __builtin_trap();
                if (o.uv1_faces && (o.uv1_faces[j].c1 >= o.uv1_count || !o.uv1)) __builtin_trap();
            }
        }
    }
    free_all_characters();
    clear_character_selection();
    std::remove(path.c_str());
    return 0;
}
