#include "scene/text3d.h"

#include <cstring>
#include <new>

#include "platform/text_codec.h"
#include "platform/ui_services.h"

SceneObject* g_font_glyph_objects = nullptr;
int32_t g_font_glyph_count = 0;

namespace {

// The glyph of byte b, or null when the font has none (no font, or a code past the table).
const SceneObject* glyph_for(signed char b) {
    const int g = static_cast<int>(b) - kFirstGlyphCode;
    if (!g_font_glyph_objects || g < 0 || g >= g_font_glyph_count) return nullptr;
    const SceneObject& glyph = g_font_glyph_objects[g];
    return glyph.vertex_count > 0 && glyph.vertices ? &glyph : nullptr;
}

// Normals, extremes and centre after the vertices moved.
void finish_moved_object(SceneObject* o) {
    SceneObject* const kept = g_current_object;
    g_current_object = o;
    compute_face_normals(o);
    compute_object_bounds(o);
    centre_from_extremes(o);
    g_current_object = kept;
}

}  // namespace

void free_glyph_table() {
    if (!g_font_glyph_objects && g_font_glyph_count == 0) return;
    for (int32_t i = 0; g_font_glyph_objects && i < g_font_glyph_count; ++i) {
        g_current_object = &g_font_glyph_objects[i];
        // Not free_object_arrays: that also strikes the name from the scene's object groups, and a
        // glyph named "A" must not take a scene object "A" out of its group.
        discard_object_record(g_font_glyph_objects[i]);
    }
    g_font_glyph_count = 0;
    delete[] g_font_glyph_objects;
    g_font_glyph_objects = nullptr;
    g_current_object = nullptr;
}

void copy_object_mesh(const SceneObject* s, SceneObject* t) {
    if (!s || !t || s == t) return;
    // At most the first 256 bytes of the name, cut on a character boundary.
    copy_to_field(t->name, 257, std::string_view(s->name, strnlen(s->name, sizeof s->name)));
    const int32_t vc = s->vertices && s->vertex_count > 0 ? s->vertex_count : 0;
    const int32_t fc = s->faces && s->face_count > 0 ? s->face_count : 0;
    const size_t nv = static_cast<size_t>(vc);
    const size_t nf = static_cast<size_t>(fc);
    t->vertex_count = vc;
    t->face_count = fc;
    t->vertex_order = new int32_t[nv];
    t->face_order = new int32_t[nf];
    t->vertices = new Point5[nv];
    t->initial_vertices = new Point5[nv];
    t->vertex_normals = new Point5[nv]();
    t->vertex_work[0] = new Point5[nv]();
    t->vertex_work[1] = new Point5[nv]();
    t->faces = new ObjectFace[nf]();
    t->texture1 = nullptr;
    t->texture2 = nullptr;
    t->keyframes = nullptr;

    t->ambient = s->ambient;
    t->diffuse = s->diffuse;
    t->specular = s->specular;
    t->emission = s->emission;
    t->transparency = s->transparency;
    t->shininess = s->shininess;
    t->fuzziness = s->fuzziness;
    t->material_weight = s->material_weight;
    t->parent = s->parent;
    for (int k = 0; k < kMaxChildLimbs; ++k) t->children[k] = s->children[k];
    t->centre = s->centre;

    for (int32_t i = 0; i < vc; ++i) {
        t->vertex_order[i] = i;
        t->vertices[i] = s->vertices[i];
        t->initial_vertices[i] = s->vertices[i];
    }
    for (int32_t j = 0; j < fc; ++j) {
        t->face_order[j] = j;
        t->faces[j].c0 = s->faces[j].c0;
        t->faces[j].c1 = s->faces[j].c1;
        t->faces[j].c2 = s->faces[j].c2;
    }
    SceneObject* const kept = g_current_object;
    g_current_object = t;
    compute_object_bounds(t);
    centre_from_extremes(t);
    store_initial_shape(t);
    compute_face_normals(t);
    g_current_object = kept;
}

void place_object_at_x(SceneObject* o, Point5 target) {
    if (!o || !o->vertices || o->vertex_count <= 0) return;
    const double m = o->extremes[kMinX].x;
    for (int32_t i = 0; i < o->vertex_count; ++i) o->vertices[i].x = target.x + (o->vertices[i].x - m);
    finish_moved_object(o);
}

void scale_object_from_corner(SceneObject* o, double f) {
    if (!o || !o->vertices || o->vertex_count <= 0) return;
    const double a = o->extremes[kMinX].x, b = o->extremes[kMinY].y, c = o->extremes[kMinZ].z;
    for (int32_t i = 0; i < o->vertex_count; ++i) {
        Point5& v = o->vertices[i];
        v.x = a + f * (v.x - a);
        v.y = b + f * (v.y - b);
        v.z = c + f * (v.z - c);
    }
    finish_moved_object(o);
}

int build_3d_text(std::string_view text) {
    if (!g_scene_objects && g_scene_object_count == 0 && !allocate_object_table()) {
        message_box_ok("没有足够的内存空间来创建新的字体对象");
        return 0;
    }
    if (!g_scene_objects) return 0;
    double x = 0.0;
    int made = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const signed char b = static_cast<signed char>(text[i]);
        // Both bytes of a double-byte character advance and make nothing: its second byte may
        // lie in the printing range and must not be taken for a letter.
        const unsigned char u = static_cast<unsigned char>(b);
        if (u >= 0x81 && u <= 0xFE && i + 1 < text.size()) {
            x += 2 * kText3DBlankAdvance;
            ++i;
            continue;
        }
        const SceneObject* glyph = b > kFirstGlyphCode ? glyph_for(b) : nullptr;
        if (!glyph) {
            x += kText3DBlankAdvance;
            continue;
        }
        if (g_scene_object_count >= kMaxSceneObjects) {
            message_box_ok("场景中的物体已达上限, 不能再生成三维字符.");
            break;
        }
        SceneObject* target = &g_scene_objects[g_scene_object_count];
        // The slot's flags stay; no pointer of an earlier occupant survives into the letter.
        *target = blank_object_record(target);
        copy_object_mesh(glyph, target);
        place_object_at_x(target, Point5{x, 0.0, 0.0, 0.0, 0.0});
        ++g_scene_object_count;
        note_object_slots_used(g_scene_object_count);
        ++made;
        x += (target->extremes[kMaxX].x - target->extremes[kMinX].x) + kText3DLetterGap;
    }
    return made;
}

std::string text3d_code_page_bytes(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (i + length > utf8.size()) length = utf8.size() - i;
        const std::string_view character = utf8.substr(i, length);
        i += length;
        if (length == 1 && lead < 0x80) {
            out += static_cast<char>(lead);
            continue;
        }
        const std::string gbk = utf8_to_gbk(character);
        // '?' is what the conversion gives for a character GBK lacks.
        if (gbk.size() == 1 && gbk[0] == '?') out += "\xA1\xA1";
        else out += gbk;
    }
    return out;
}
