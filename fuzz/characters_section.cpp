// The characters section of scene files, from memory, in the version the input names. The
// first byte chooses the input: the bytes as they are, or a well-formed section (two characters,
// one an empty slot) with the rest of the input applied as byte patches and a cut. A character
// already in the table must come out of a failed read as it went in.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fileio/archive.h"
#include "fileio/characters_section.h"
#include "fileio/object_records.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "fuzz_input.h"
#include "fuzz_scene.h"
#include "scene/character.h"

namespace {

ScriptedUiServices g_ui;

void add_character(const char* name, int limbs) {
    allocate_character_table();
    Character& c = g_characters[g_character_count++];
    copy_to_field(c.name, name);
    if (limbs == 0) return;
    allocate_limb_block(&c);
    c.limb_count = limbs;
    for (int k = 0; k < limbs; ++k) {
        SceneObject& o = c.limbs[k];
        copy_to_field(o.name, "aLimb");
        o.vertex_count = 4;
        o.face_count = 2;
        o.vertices = new Point5[4]{{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {0, 1, 1, 0, 0}};
        o.initial_vertices = new Point5[4]();
        o.faces = new ObjectFace[2]{{0, 1, 2, {}}, {0, 2, 3, {}}};
        o.uv1_count = 4;
        o.uv1 = new UvPair[4]();
        o.uv1_faces = new ObjectFace[2]{{0, 1, 2, {}}, {0, 2, 3, {}}};
        o.children[0] = k + 2;
        auto* key = new ObjectKeyframe{};
        o.keyframes = key;
    }
}

// Version (4 bytes) then the section.
std::vector<uint8_t> build_section() {
    static TextureImage texture;
    free_all_characters();
    add_character("Bob", 2);
    add_character("empty", 0);
    for (int k = 0; k < 2; ++k) g_characters[0].limbs[k].texture1 = &texture;
    copy_to_field(g_characters[0].limbs[0].texture1_file, "\\贴图\\skin_00.bmp");
    Archive ar = Archive::toMemory();
    ar.writeInt32(kSceneFileVersion);
    write_characters_section(ar);
    for (int k = 0; k < 2; ++k) g_characters[0].limbs[k].texture1 = nullptr;
    free_all_characters();
    return ar.bytes();
}

std::vector<uint8_t> input(const uint8_t* data, size_t size) {
    return fuzz_patched_input(data, size, [](uint8_t) {
        static const std::vector<uint8_t> section = build_section();
        return section;
    });
}

// Seeds: the well-formed section, as it is (the first byte even).
void write_seeds() {
    fuzz_write_seed("two_characters", 0, build_section());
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
    std::vector<uint8_t> bytes = input(data, size);
    if (bytes.size() < 4) return 0;
    int32_t version;
    std::memcpy(&version, bytes.data(), 4);
    add_character("present", 1);
    const SceneObject* limbs = g_characters[0].limbs;
    g_file_version = version;
    Archive ar = Archive::fromBytes(std::vector<uint8_t>(bytes.begin() + 4, bytes.end()));
    if (!read_characters_section(ar) && ar.ok() == false) {
        if (g_character_count != 1 || g_characters[0].limbs != limbs) __builtin_trap();
    }
    for (int32_t i = 0; i < g_character_count; ++i) {
        const Character& c = g_characters[i];
        if (c.limb_count < 0 || c.limb_count > kMaxLimbs) __builtin_trap();
        for (int32_t k = 0; k < c.limb_count; ++k) {
            const SceneObject& o = c.limbs[k];
            for (int32_t j = 0; j < o.face_count; ++j) {
                if (o.faces[j].c1 >= o.vertex_count) __builtin_trap();
                if (o.uv1_faces && o.uv1_faces[j].c2 >= o.uv1_count) __builtin_trap();
            }
        }
    }
    // What was read must write again.
    Archive out = Archive::toMemory();
    write_characters_section(out);
    free_all_characters();
    return 0;
}
