// The 3D font's glyph file reader (through a file, as the document loads it), then the text
// builder over every printing character with the glyphs it loaded. The first byte chooses the
// input: the bytes as they are, or a well-formed glyph file (no version header, two box glyphs)
// with the rest of the input applied as byte patches and a cut.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fileio/archive.h"
#include "fileio/object_records.h"
#include "fuzz_input.h"
#include "platform/ui_services.h"
#include "scene/scene_object.h"
#include "fileio/glyph_file.h"
#include "scene/text3d.h"

namespace {

ScriptedUiServices g_ui;

std::vector<uint8_t> build_file(uint8_t) {
    Archive ar = Archive::toMemory();
    write_object_count_header(ar, 2);
    for (const char* name : {"!", "\""}) {
        ar.writeText(name);
        for (int32_t v : {1, 2, 4 + g_object_file_count_offset, 3, 2 - g_object_file_count_offset}) ar.writeInt32(v);
        for (int k = 0; k < 18; ++k) ar.writeDouble(0.5);
        for (int k = 0; k < 6; ++k) ar.writeInt32(0);
        for (int k = 0; k < 3; ++k) ar.writeDouble(1);
        const double corners[4][3] = {{0, 0, 0}, {4, 0, 0}, {4, 8, 0}, {0, 8, 1}};
        for (const auto& c : corners) ar.writeDoubles(c, 3);
        for (int k = 0; k < 3; ++k) ar.writeDouble(0);
        for (int32_t c : {0, 2, 1, 0, 3, 2}) ar.writeInt32(c);
        for (int k = 0; k < 3 * g_object_file_pad_count; ++k) ar.writeInt32(k);
    }
    return ar.bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    set_ui_services(&g_ui);
    g_ui.reset();
    const std::vector<uint8_t> file = fuzz_patched_input(data, size, build_file);
    const std::string path = "/tmp/zelvik-fuzz-glyph-file-" + std::to_string(getpid()) + ".ojt";
    if (!fuzz_write_file(path, file)) return 0;

    load_glyph_file(path);
    if (g_font_glyph_count < 0 || g_font_glyph_count > kFontGlyphBlock) __builtin_trap();
    std::string text;
    for (int c = 1; c < 128; ++c) text += static_cast<char>(c);
    build_3d_text(text);
    for (int32_t i = 0; g_scene_objects && i < g_scene_object_count; ++i) {
        const SceneObject& o = g_scene_objects[i];
        for (int32_t j = 0; j < o.face_count; ++j)
            if (o.faces[j].c0 >= o.vertex_count || o.faces[j].c2 >= o.vertex_count) __builtin_trap();
    }
    free_glyph_table();
    free_object_table();
    std::remove(path.c_str());
    return 0;
}
