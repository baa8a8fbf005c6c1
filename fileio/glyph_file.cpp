#include "fileio/glyph_file.h"

#include <cstring>
#include <new>

#include "fileio/archive.h"
#include "fileio/object_records.h"
#include "platform/ui_services.h"
#include "scene/text3d.h"

namespace {

// A glyph record before anything is read into it.
void reset_glyph_record(SceneObject& o) {
    std::memset(&o, 0, sizeof o);
    o.solid = 1;
}

SceneObject* allocate_glyph_block() {
    auto* block = new (std::nothrow) SceneObject[kFontGlyphBlock];
    if (!block) return nullptr;
    for (int i = 0; i < kFontGlyphBlock; ++i) reset_glyph_record(block[i]);
    return block;
}

}  // namespace

void load_glyph_file(const std::string& path) {
    free_glyph_table();
    const int32_t kept_version = g_file_version;
    g_file_version = 0;
    Archive ar = Archive::openRead(path);
    if (!ar.ok()) {
        g_file_version = kept_version;
        return;
    }
    // The glyph file proper has no version header (read as version 0, from byte 0); an object
    // file of ours carries one and is read in its own layout.
    ar.readHeader();
    const int32_t n = read_object_count_header(ar);
    if (n < 0) {
        show_damaged_file_message(path);
        g_file_version = kept_version;
        return;
    }
    SceneObject* block = allocate_glyph_block();
    if (!block) {
        message_box_ok("没有足够的内存空间来创建新的字体对象");
        g_file_version = kept_version;
        return;
    }
    // Only the block's records fit; further records are left unread.
    const int32_t count = n < kFontGlyphBlock ? n : kFontGlyphBlock;
    for (int32_t i = 0; i < count; ++i) {
        SceneObject& glyph = block[i];
        g_current_object = &glyph;
        if (!read_object_record(glyph, ar)) {
            for (int32_t k = 0; k < i; ++k) discard_object_record(block[k]);
            delete[] block;
            g_current_object = nullptr;
            g_file_version = kept_version;
            show_damaged_file_message(path);
            return;
        }
        glyph.link_path[0] = '\0';
    }
    g_current_object = nullptr;
    g_file_version = kept_version;
    g_font_glyph_objects = block;
    g_font_glyph_count = count;
}
