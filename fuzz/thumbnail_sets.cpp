// The thumbnail sets' own readers: the first byte picks an object, DXF, 3DS or body file, the
// rest is the file. What a set accepted must be safe to draw, and the scene must stay empty.
#include "fileio/thumbnail_sets.h"
#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    import_fuzz_begin();
    static const char* const kEndings[4] = {"in.ojt", "in.dxf", "in.3ds", "in.bdy"};
    const int kind = data[0] % 4;
    const std::filesystem::path path = import_fuzz_folder("thumbnail-sets") / kEndings[kind];
    if (!import_fuzz_write(path, data + 1, size - 1)) return 0;
    if (kind == 3) {
        CThumbnailBodySet holder;
        holder.loadBodyFile(path.string());
    } else {
        const std::unique_ptr<CThumbnailObjectSet> set = load_thumbnail_set(path.string());
        double box[6], centre[3];
        set->bounds(box, centre);
        for (const SceneObject& o : set->objects) {
            if (o.vertex_count <= 0 || !o.vertices || (o.face_count > 0 && !o.faces)) __builtin_trap();
            for (int32_t f = 0; f < o.face_count; ++f)
                for (int32_t c : {o.faces[f].c0, o.faces[f].c1, o.faces[f].c2})
                    if (c < 0 || c >= o.vertex_count) __builtin_trap();
        }
    }
    if (g_scene_objects || g_characters) __builtin_trap();
    return 0;
}
