/*
 * Draws objects, characters and walls with fixed-function OpenGL: shaded, as wireframes, in plan
 * view or as picking geometry. draw_view_scene runs a 3D frame: it sorts objects by distance,
 * clears, sets the projection, takes the frustum planes from it, then draws wireframes or the
 * shaded passes. draw_shaded_passes walks the scene four times, and g_draw_pass tells
 * draw_textured_object which objects to let through. Filled triangles end in draw_faces_as_arrays,
 * which picks an indexed or an unshared stream. Distance table and planes are globals that must be
 * fresh before draw_sorted_objects. Scene z is negated for OpenGL, except in plan view, which
 * swaps y and z.
 */
#include "render/object_drawing.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "animation/keyframes.h"
#include "platform/text_codec.h"
#include "render/cloth_drawing.h"
#include "scene/cursor_guard.h"
#include "scene/drawing_switch.h"
#include "render/scene_overlays.h"
#include "render/view_camera.h"
#include "scene/billboards.h"
#include "scene/character.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/view_settings.h"
#include "scene/wall.h"

// While nonzero, the shaded passes leave out the selected objects and the selected character.
int32_t g_view_changed = 0;
int32_t g_animation_playing = 0;

// Nonzero only after init_multitexture found all three entry points, so code that tests this flag
// calls the pointers below without a null check.
int32_t g_multitexture_supported = 0;
ActiveTextureFn g_gl_active_texture_arb = nullptr;
MultiTexCoord2fFn g_gl_multi_tex_coord2f_arb = nullptr;
ClientActiveTextureFn g_gl_client_active_texture_arb = nullptr;

// Pass being drawn, set by draw_shaded_passes in the order 0, 1, 3, 2. The numbers are labels for
// in_current_pass, not a sequence.
int32_t g_draw_pass = 0;
// Holds indices into g_scene_objects, farthest first once sort_objects_by_distance has run. It
// goes stale when objects move, come or go, or when the perspective camera moves.
ObjectDistance g_object_distance_table[10000];
// Each plane is a, b, c, d with a*x + b*y + c*z + d positive on the inner side, in the order
// right, left, top, bottom, far, near. Points tested against them need their scene z negated
// first.
float g_frustum_planes[6][4];
int32_t g_drawn_object_count = 0;

namespace {

bool name_contains_mirror(const char* name) {
    // strnlen stops at the field size, so a name that fills its field without a terminator is not
    // read past its end. Lowering the case first makes "Mirror" and "MIRROR" match as well.
    return lower_ascii(std::string(name, strnlen(name, kObjectNameSize))).find("mirror") != std::string::npos;
}

bool is_rgba(const TextureImage* image) { return image && image->format == kTextureFormatRgba; }

// Whether the object belongs to the current pass; t is its transparency.
bool in_current_pass(double t, bool rgba) {
    // Pass 0 takes opaque objects without an RGBA texture, pass 1 takes RGBA textures, and passes
    // 3 and 2 split the rest by transparency. Without an RGBA texture, t = 0 goes to pass 0, 0.5
    // and 0.95 to pass 3, and 0.96 to pass 2.
    switch (g_draw_pass) {
        case 0: return t <= 0.001 && !rgba;
        case 1: return rgba;
        case 3: return t > 0.001 && t <= 0.95;
        case 2: return t > 0.95;
        default: return false;
    }
}

void material(GLenum pname, const Point5& c, double alpha) {
    const GLfloat v[4] = {static_cast<GLfloat>(c.x), static_cast<GLfloat>(c.y), static_cast<GLfloat>(c.z),
                          static_cast<GLfloat>(alpha)};
    glMaterialfv(GL_FRONT_AND_BACK, pname, v);
}

void material_rgba(GLenum pname, float r, float g, float b, float a) {
    const GLfloat v[4] = {r, g, b, a};
    glMaterialfv(GL_FRONT_AND_BACK, pname, v);
}

void polygon_mode_of(const SceneObject* o) {
    if (o->solid == 1) glPolygonMode(GL_FRONT, GL_FILL);
    else glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
}

// The texture layers a draw uses, bound and later unbound.
struct TextureLayers {
    bool layer1 = false;  // usable: texture, UV faces and switch
    bool layer2 = false;
    bool bound1 = false;  // GL_TEXTURE_2D enabled on its unit
    bool bound2 = false;
    bool uv1 = false;     // UV set present and filled
    bool uv2 = false;

    // Binds as it constructs, so each instance needs its unbind call after the draw; there is no
    // destructor to do it. With textures switched off every flag stays false and unbind does
    // nothing.
    explicit TextureLayers(const SceneObject* o) {
        if (g_show_textures != 1) return;
        layer1 = o->texture1 && o->uv1_faces && o->texture1_shown == 1;
        layer2 = o->texture2 && o->uv2_faces && o->texture2_shown == 1;
        // A layer can be bound without having coordinates: layer1 asks for the texture and the UV
        // faces, uv1 also for a filled UV set. Only the uv flags let add_texture_streams send
        // coordinates.
        uv1 = layer1 && o->uv1 && o->uv1_count > 0;
        uv2 = layer2 && o->uv2 && o->uv2_count > 0;
        if (g_multitexture_supported) {
            if (layer1) {
                g_gl_active_texture_arb(GL_TEXTURE0_ARB);
                glEnable(GL_TEXTURE_2D);
                glBindTexture(GL_TEXTURE_2D, o->texture1->glName);
                bound1 = true;
            }
            if (layer2) {
                g_gl_active_texture_arb(GL_TEXTURE1_ARB);
                glEnable(GL_TEXTURE_2D);
                glBindTexture(GL_TEXTURE_2D, o->texture2->glName);
                bound2 = true;
            }
        } else if (layer1) {
            // A single texture unit can hold one layer only, so layer 2 is left out here.
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, o->texture1->glName);
            bound1 = true;
        }
    }

    void unbind() const {
        if (g_multitexture_supported) {
            if (bound1) {
                g_gl_active_texture_arb(GL_TEXTURE0_ARB);
                glDisable(GL_TEXTURE_2D);
            }
            if (bound2) {
                g_gl_active_texture_arb(GL_TEXTURE1_ARB);
                glDisable(GL_TEXTURE_2D);
            }
        } else if (bound1) {
            glDisable(GL_TEXTURE_2D);
        }
    }
};

bool collapsed(const ObjectFace& f) { return f.c0 == f.c1 && f.c1 == f.c2; }

// The triangles of one draw go to OpenGL as vertex arrays built from the object's own arrays on
// every call: nothing is cached, so a changed mesh, UV set, normal or texture is drawn as it
// stands. OpenGL receives the very floats that it made of the immediate calls' doubles.
enum class CornerNormals { None, Face, Vertex };

// Describes what accompanies each corner's position. One description drives the buffer size, the
// array pointers and the fill loops, so all of them must agree on the order position, normal, unit
// 0 coordinates, unit 1 coordinates.
struct CornerStreams {
    CornerNormals normals = CornerNormals::None;
    bool plan = false;  // (x, z, y), nothing negated; else (x, y, -z)
    // Texture coordinates on unit 0 and unit 1 (unit 1 only with multitexture), each from a
    // UV set through its UV face table, shifted by an offset.
    const UvPair* uv0 = nullptr;
    const ObjectFace* uv0_faces = nullptr;
    int uv0_count = 0;
    double du0 = 0, dv0 = 0;
    const UvPair* uv1 = nullptr;
    const ObjectFace* uv1_faces = nullptr;
    int uv1_count = 0;
    double du1 = 0, dv1 = 0;

    bool tex0() const { return uv0 && uv0_faces; }
    bool tex1() const { return uv1 && uv1_faces && g_multitexture_supported; }
    // Floats per corner: normals and one texture give 3 + 3 + 2 = 8, and a second texture makes it
    // 10.
    int stride() const { return 3 + (normals != CornerNormals::None ? 3 : 0) + (tex0() ? 2 : 0) + (tex1() ? 2 : 0); }
};

// Faces per draw call of unshared corners, and the most vertices an object may have to be sent
// once with an index per corner: both keep the scratch small whatever the object's size.
constexpr int kBatchFaces = 1024;
// At the widest stride of 10 floats, 65,536 shared vertices take about 2.6 MB of scratch; a larger
// object goes through the unshared path in small batches instead.
constexpr int kMaxSharedVertices = 1 << 16;
constexpr int kSharedBatchFaces = 1 << 16;

int corner_of(const ObjectFace& f, int slot) { return slot == 0 ? f.c0 : slot == 1 ? f.c1 : f.c2; }

// Serves positions and normals alike, so both get the same axis mapping: (1, 2, 3) becomes (1, 2,
// -3), or (1, 3, 2) in plan. Each mapping mirrors the scene once, so a face's corners wind the
// same way under both. Returns the next write position.
float* put3(float* w, const Point5& p, bool plan) {
    w[0] = static_cast<float>(p.x);
    w[1] = static_cast<float>(plan ? p.z : p.y);
    w[2] = static_cast<float>(plan ? p.y : -p.z);
    return w + 3;
}

// The offset is added in double and only the sum is narrowed to float. Returns the next write
// position, as put3 does.
float* put2(float* w, const UvPair& t, double du, double dv) {
    w[0] = static_cast<float>(t.u + du);
    w[1] = static_cast<float>(t.v + dv);
    return w + 2;
}

// Points the enabled client arrays into `base` with the streams' interleaved layout; the
// matching disable_arrays leaves every client array off and the client texture unit at unit 0.
void enable_arrays(const CornerStreams& s, const float* base) {
    const GLsizei bytes = static_cast<GLsizei>(s.stride() * sizeof(float));
    // Offset in floats of the next attribute; it grows only for attributes present. With normals
    // and both textures the normal starts at 3, the first coordinates at 6 and the second at 8,
    // which is the order in which the fill loops write.
    int offset = 3;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, bytes, base);
    if (s.normals != CornerNormals::None) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, bytes, base + offset);
        offset += 3;
    }
    if (s.tex0()) {
        // glTexCoordPointer and the coordinate array switch act on the client texture unit
        // selected last, so the unit is chosen before either is used.
        if (g_multitexture_supported) g_gl_client_active_texture_arb(GL_TEXTURE0_ARB);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, bytes, base + offset);
        offset += 2;
    }
    if (s.tex1()) {
        g_gl_client_active_texture_arb(GL_TEXTURE1_ARB);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, bytes, base + offset);
        g_gl_client_active_texture_arb(GL_TEXTURE0_ARB);
    }
}

void disable_arrays(const CornerStreams& s) {
    glDisableClientState(GL_VERTEX_ARRAY);
    if (s.normals != CornerNormals::None) glDisableClientState(GL_NORMAL_ARRAY);
    // Unit 1 is switched off first and unit 0 selected again, because the next line must act on
    // unit 0's coordinate array.
    if (s.tex1()) {
        g_gl_client_active_texture_arb(GL_TEXTURE1_ARB);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        g_gl_client_active_texture_arb(GL_TEXTURE0_ARB);
    }
    if (s.tex0()) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// Whether every corner's data follows from its vertex index alone: vertex normals (or none) and
// UV face tables that repeat the faces' corners over UV sets as long as the vertex table. Then
// each vertex goes to OpenGL once and the faces as indices, and the driver lights each vertex
// once instead of once per face around it.
bool corners_shared(const SceneObject* o, const CornerStreams& s) {
    // With face normals a vertex needs a different normal for each face around it, so it cannot be
    // sent just once.
    if (s.normals == CornerNormals::Face || o->vertex_count <= 0 || o->vertex_count > kMaxSharedVertices) return false;
    if (s.normals == CornerNormals::Vertex && !o->vertex_normals) return false;
    auto follows_faces = [o](const ObjectFace* uv_faces, int uv_count) {
        // draw_shared_corners reads a coordinate pair for every vertex, even one that no face
        // uses, so a shorter UV set would be read past its end.
        if (uv_count < o->vertex_count) return false;
        // A single differing corner, as at a texture seam where one vertex has two UV positions,
        // sends the whole object down the unshared path.
        for (int f = 0; f < o->face_count; ++f) {
            const ObjectFace &a = o->faces[f], &b = uv_faces[f];
            if (a.c0 != b.c0 || a.c1 != b.c1 || a.c2 != b.c2) return false;
        }
        return true;
    };
    if (s.tex0() && !follows_faces(s.uv0_faces, s.uv0_count)) return false;
    if (s.tex1() && !follows_faces(s.uv1_faces, s.uv1_count)) return false;
    return true;
}

// Needs corners_shared to have returned true: it takes normals and coordinates by vertex index and
// never looks at the UV face tables.
void draw_shared_corners(const SceneObject* o, const std::vector<ObjectDistance>* order, const CornerStreams& s,
                         bool skipCollapsed) {
    // Kept between calls so that the memory is reused; resize to a smaller size does not give
    // capacity back.
    thread_local std::vector<float> vertices;
    thread_local std::vector<GLuint> indices;
    const bool normals = s.normals != CornerNormals::None, tex0 = s.tex0(), tex1 = s.tex1();
    vertices.resize(static_cast<size_t>(o->vertex_count) * static_cast<size_t>(s.stride()));
    float* w = vertices.data();
    for (int v = 0; v < o->vertex_count; ++v) {
        w = put3(w, o->vertices[v], s.plan);
        if (normals) w = put3(w, o->vertex_normals[v], s.plan);
        if (tex0) w = put2(w, s.uv0[v], s.du0, s.dv0);
        if (tex1) w = put2(w, s.uv1[v], s.du1, s.dv1);
    }
    // Takes the address after the resize; a later resize could move the buffer and leave OpenGL
    // with a dangling pointer.
    enable_arrays(s, vertices.data());
    // Room for one batch of whole triangles. The size is never zero, since draw_faces_as_arrays
    // has turned away objects without faces.
    indices.resize(3 * static_cast<size_t>(std::min(o->face_count, kSharedBatchFaces)));
    size_t n = 0;
    const int count = order ? static_cast<int>(order->size()) : o->face_count;
    for (int k = 0; k < count; ++k) {
        const ObjectFace& face = o->faces[order ? (*order)[static_cast<size_t>(k)].index : k];
        if (skipCollapsed && collapsed(face)) continue;
        indices[n] = static_cast<GLuint>(face.c0);
        indices[n + 1] = static_cast<GLuint>(face.c1);
        indices[n + 2] = static_cast<GLuint>(face.c2);
        n += 3;
        // The size is a multiple of three, so a full buffer always ends on a whole triangle. An
        // object of 100,000 faces goes out as 65,536 and then 34,464. The indices may be
        // overwritten afterwards, because glDrawElements has read client memory by the time it
        // returns.
        if (n == indices.size()) {
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n), GL_UNSIGNED_INT, indices.data());
            n = 0;
        }
    }
    // Sends the incomplete last batch; n is zero when the faces filled the batches exactly or were
    // all skipped.
    if (n > 0) glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n), GL_UNSIGNED_INT, indices.data());
    disable_arrays(s);
}

// Every corner on its own, in batches of faces so that the scratch stays warm in the cache.
void draw_unshared_corners(const SceneObject* o, const std::vector<ObjectDistance>* order, const CornerStreams& s,
                           bool skipCollapsed) {
    thread_local std::vector<float> scratch;
    const bool tex0 = s.tex0(), tex1 = s.tex1();
    scratch.resize(static_cast<size_t>(kBatchFaces) * 3 * static_cast<size_t>(s.stride()));
    float* const base = scratch.data();
    // The pointers can be set before the buffer is filled, because client arrays are read only
    // when a draw call is made. The buffer must not be resized between here and disable_arrays.
    enable_arrays(s, base);
    float* w = base;
    int faces_in_batch = 0;
    const int count = order ? static_cast<int>(order->size()) : o->face_count;
    for (int k = 0; k < count; ++k) {
        // f is the face's number in the object's table, not its place in the drawing order. The UV
        // face tables are indexed by the same number, so sorting the faces does not mix up their
        // coordinates.
        const int f = order ? (*order)[static_cast<size_t>(k)].index : k;
        const ObjectFace& face = o->faces[f];
        if (skipCollapsed && collapsed(face)) continue;
        for (int slot = 0; slot < 3; ++slot) {
            const int v = corner_of(face, slot);
            w = put3(w, o->vertices[v], s.plan);
            if (s.normals == CornerNormals::Vertex) w = put3(w, o->vertex_normals[v], s.plan);
            else if (s.normals == CornerNormals::Face) w = put3(w, face.normal, s.plan);
            if (tex0) w = put2(w, s.uv0[corner_of(s.uv0_faces[f], slot)], s.du0, s.dv0);
            if (tex1) w = put2(w, s.uv1[corner_of(s.uv1_faces[f], slot)], s.du1, s.dv1);
        }
        // Counts only faces that were written, so skipped ones leave no gap. After a draw, writing
        // starts again at the front of the same buffer and the array pointers stay valid.
        if (++faces_in_batch == kBatchFaces) {
            glDrawArrays(GL_TRIANGLES, 0, 3 * faces_in_batch);
            faces_in_batch = 0;
            w = base;
        }
    }
    if (faces_in_batch > 0) glDrawArrays(GL_TRIANGLES, 0, 3 * faces_in_batch);
    disable_arrays(s);
}

// Draws the faces (in `order` when given, else table order) as GL_TRIANGLES, leaving out faces
// whose corners are all one vertex when `skipCollapsed`.
void draw_faces_as_arrays(const SceneObject* o, const std::vector<ObjectDistance>* order, const CornerStreams& s,
                          bool skipCollapsed = true) {
    // Both drawing paths rely on this check and do not repeat it.
    if (!o->faces || !o->vertices || o->face_count <= 0) return;
    if (corners_shared(o, s)) draw_shared_corners(o, order, s, skipCollapsed);
    else draw_unshared_corners(o, order, s, skipCollapsed);
}

// The texture coordinate streams of the layers in use: with multitexture layer 1 on unit 0 and
// layer 2 (shifted by the mirror offset) on unit 1; without it layer 1 alone, shifted.
void add_texture_streams(const SceneObject* o, const TextureLayers& layers, double du, double dv,
                         CornerStreams& s) {
    // A layer without coordinates leaves its stream null, and tex0 or tex1 then drops it from the
    // layout.
    if (g_multitexture_supported) {
        if (layers.uv1) {
            s.uv0 = o->uv1;
            s.uv0_faces = o->uv1_faces;
            s.uv0_count = o->uv1_count;
        }
        if (layers.uv2) {
            s.uv1 = o->uv2;
            s.uv1_faces = o->uv2_faces;
            s.uv1_count = o->uv2_count;
            s.du1 = du;
            s.dv1 = dv;
        }
    } else if (layers.uv1) {
        s.uv0 = o->uv1;
        s.uv0_faces = o->uv1_faces;
        s.uv0_count = o->uv1_count;
        s.du0 = du;
        s.dv0 = dv;
    }
}

double dot3(const Point5& a, const Point5& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void for_visible_limbs(Character* c, void (*draw)(SceneObject*)) {
    if (!c || !c->limbs) return;
    for (int i = 0; i < c->limb_count; ++i)
        if (c->limbs[i].visible == 1) draw(&c->limbs[i]);
}

}  // namespace

// The eye of the active 3D view in scene coordinates, normalised: the back-face direction.
Point5 back_face_direction() {
    // The active camera comes first, the perspective camera second. The direction runs from the
    // scene origin to the eye and is used for the whole scene, not worked out per vertex.
    const Camera* camera = g_active_camera ? g_active_camera : g_perspective_camera;
    Point5 d{};
    if (camera) d = Point5{camera->eye[0], camera->eye[1], -static_cast<double>(camera->eye[2]), 0, 0};
    const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Without a camera, or with the eye at the origin, the result stays zero. A dot product with
    // it is never positive, so nothing counts as facing the eye.
    if (len > 0.0) {
        d.x /= len;
        d.y /= len;
        d.z /= len;
    }
    return d;
}

MultitextureCheck init_multitexture(GlProcAddressFn getProc) {
    // Everything is reset first, so a repeated call that fails does not leave pointers from an
    // earlier context in use.
    g_multitexture_supported = 0;
    g_gl_active_texture_arb = nullptr;
    g_gl_multi_tex_coord2f_arb = nullptr;
    g_gl_client_active_texture_arb = nullptr;
    // Needs a current OpenGL context; without one glGetString returns null, which is reported as a
    // missing extension.
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions || !std::strstr(extensions, "GL_ARB_multitexture")) return MultitextureCheck::ExtensionMissing;
    if (getProc) {
        g_gl_active_texture_arb = reinterpret_cast<ActiveTextureFn>(getProc("glActiveTextureARB"));
        g_gl_multi_tex_coord2f_arb = reinterpret_cast<MultiTexCoord2fFn>(getProc("glMultiTexCoord2fARB"));
        g_gl_client_active_texture_arb = reinterpret_cast<ClientActiveTextureFn>(getProc("glClientActiveTextureARB"));
    }
    // All or nothing: if one entry point is missing, the other two are cleared as well and drawing
    // stays on a single texture unit.
    if (!g_gl_active_texture_arb || !g_gl_multi_tex_coord2f_arb || !g_gl_client_active_texture_arb) {
        g_gl_active_texture_arb = nullptr;
        g_gl_multi_tex_coord2f_arb = nullptr;
        g_gl_client_active_texture_arb = nullptr;
        return MultitextureCheck::EntryPointMissing;
    }
    g_multitexture_supported = 1;
    return MultitextureCheck::Supported;
}

// --- Distances -------------------------------------------------------------------------------

double eye_distance(Point5 p) {
    // Measures from the perspective camera, whichever view is active, or from the origin when
    // there is none. The eye's z is negated to bring it into scene coordinates, where p already
    // is.
    double ex = 0, ey = 0, ez = 0;
    if (g_perspective_camera) {
        ex = g_perspective_camera->eye[0];
        ey = g_perspective_camera->eye[1];
        ez = -static_cast<double>(g_perspective_camera->eye[2]);
    }
    const double dx = p.x - ex, dy = p.y - ey, dz = p.z - ez;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double object_eye_distance(const SceneObject* object) { return object ? eye_distance(object->centre) : 0.0; }

int compare_distance_descending(const void* a, const void* b) {
    const auto* x = static_cast<const ObjectDistance*>(a);
    const auto* y = static_cast<const ObjectDistance*>(b);
    return static_cast<int>(y->distance - x->distance);
}

// Must run again after the camera or the objects move and before draw_sorted_objects. Objects
// beyond kMaxSceneObjects get no entry and so are not drawn shaded.
void sort_objects_by_distance() {
    if (!g_scene_objects) return;
    const int n = std::min<int>(g_scene_object_count, kMaxSceneObjects);
    for (int i = 0; i < n; ++i) g_object_distance_table[i] = {i, object_eye_distance(&g_scene_objects[i])};
    std::qsort(g_object_distance_table, static_cast<size_t>(n), sizeof(ObjectDistance), compare_distance_descending);
}

// The mean of the three corners. The face must belong to this object, since its corner indices are
// used unchecked.
Point5 face_centroid(const SceneObject* object, const ObjectFace* face) {
    const Point5& a = object->vertices[face->c0];
    const Point5& b = object->vertices[face->c1];
    const Point5& c = object->vertices[face->c2];
    return Point5{(a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0, (a.z + b.z + c.z) / 3.0, 0, 0};
}

// --- Frustum ---------------------------------------------------------------------------------

void extract_frustum_planes() {
    // Reads the matrices as they stand, so the view must be set up first. A point is inside the
    // view when its clip x, y and z all lie between -w and w; each of these six limits becomes one
    // plane.
    GLfloat p[16], m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // Clip = P x M (column-major); row r of the product is clip[c * 4 + r] over the columns c.
    float clip[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += p[k * 4 + r] * m[c * 4 + k];
            clip[c * 4 + r] = s;
        }
    auto row = [&](int r, int c) { return clip[c * 4 + r]; };
    for (int i = 0; i < 6; ++i) {
        const int axis = i / 2;
        // i = 0 and 1 combine row 3 with row 0, 2 and 3 with row 1, 4 and 5 with row 2. Even
        // planes subtract the axis row, odd ones add it: i = 3 gives w + y, the bottom.
        const float sign = (i % 2 == 0) ? -1.0f : 1.0f;  // w - x, w + x, w - y, ...
        float* plane = g_frustum_planes[i];
        for (int c = 0; c < 4; ++c) plane[c] = row(3, c) + sign * row(axis, c);
        const float len = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        // Dividing all four numbers by the normal's length turns the plane value into a true
        // distance, which the radius test in sphere_touches_frustum depends on. A zero normal is
        // left as it is to avoid dividing by zero.
        if (len > 0)
            for (float& v : g_frustum_planes[i]) v /= len;
    }
}

// Takes z already negated. A point exactly on a plane counts as outside.
bool point_in_frustum(float x, float y, float z) {
    for (const auto& p : g_frustum_planes)
        if (p[0] * x + p[1] * y + p[2] * z + p[3] <= 0) return false;
    return true;
}

// Looks at the corners only: one corner inside is enough, and the z of each is negated here for
// the planes.
bool triangle_in_frustum(const SceneObject* object, const ObjectFace* face) {
    for (int c : {face->c0, face->c1, face->c2}) {
        const Point5& v = object->vertices[c];
        if (point_in_frustum(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(-v.z))) return true;
    }
    return false;
}

// A centre may lie outside a plane by less than the radius: at distance -3 with radius 5 the
// sphere still reaches in, at -5 it no longer does.
bool sphere_touches_frustum(float x, float y, float z, float radius) {
    for (const auto& p : g_frustum_planes)
        if (p[0] * x + p[1] * y + p[2] * z + p[3] <= -radius) return false;
    return true;
}

// h is half the edge length. The cube is rejected only if all eight corners lie behind one and the
// same plane, so a cube just past an edge of the view may still pass, but one that reaches into it
// is not dropped.
bool cube_in_frustum(float x, float y, float z, float h) {
    for (const auto& p : g_frustum_planes) {
        bool any = false;
        for (int k = 0; k < 8 && !any; ++k) {
            // The three bits of k choose the signs: k = 5, binary 101, gives x + h, y - h, z + h.
            const float cx = x + ((k & 1) ? h : -h), cy = y + ((k & 2) ? h : -h), cz = z + ((k & 4) ? h : -h);
            any = p[0] * cx + p[1] * cy + p[2] * cz + p[3] > 0;
        }
        if (!any) return false;
    }
    return true;
}

// --- Shaded drawing --------------------------------------------------------------------------

int is_object_selected(const SceneObject* object) {
    // Moves g_current_object along as it searches: after a match it points to that object,
    // otherwise to the last valid entry looked at. Callers that need the current object must keep
    // it themselves.
    if (!g_object_selection || !g_object_selection->objects || !g_scene_objects) return 0;
    for (int i = 0; i < g_object_selection->object_count; ++i) {
        // Selection entries count from 1, so entry 1 is g_scene_objects[0]. Entries outside the
        // scene are passed over.
        const int n = g_object_selection->objects[i];
        if (n < 1 || n > g_scene_object_count) continue;
        g_current_object = &g_scene_objects[n - 1];
        if (g_current_object == object) return 1;
    }
    return 0;
}

// The selection holds one character number, also counted from 1; zero or less matches nobody.
// Unlike is_object_selected, it changes no global.
int is_character_selected(const Character* character) {
    if (!g_character_selection || !g_characters) return 0;
    const int n = g_character_selection->character;
    return n > 0 && n <= g_character_count && &g_characters[n - 1] == character ? 1 : 0;
}

// Runs once per pass for each object. Culling and polygon mode are set on every call, because the
// previous object may have left other values.
void draw_textured_object(SceneObject* o) {
    if (!o || o->visible != 1) return;
    if (g_draw_back_faces == 1 || o->back_faces_visible != 0) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
    // Drawn in every pass that reaches the object, before the pass test.
    if (g_show_normals == 1) draw_object_normals(o);
    if (g_show_bounding_boxes == 1) draw_object_box(o);

    const bool mirror = name_contains_mirror(o->name);
    polygon_mode_of(o);

    const double t = o->transparency.x;
    const bool rgba = is_rgba(o->texture1);
    if (!in_current_pass(t, rgba)) return;

    switch (g_draw_pass) {
        case 0:
            // A white material keeps the lit texture from being tinted by the object's own colour.
            if (g_show_textures == 1 && o->texture1) material_rgba(GL_DIFFUSE, 1, 1, 1, 1);
            else material(GL_DIFFUSE, o->diffuse, 1.0);
            break;
        // OpenGL takes a lit surface's alpha from its diffuse material, so a transparency of 0.3
        // is given as alpha 0.7.
        case 3: material(GL_DIFFUSE, o->diffuse, 1.0 - t); break;
        default: material(GL_DIFFUSE, o->diffuse, 1.0); break;
    }
    material(GL_SPECULAR, o->specular, 1.0);
    material(GL_EMISSION, o->emission, 1.0);
    material(GL_AMBIENT, o->ambient, 1.0);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, static_cast<GLfloat>(o->shininess));

    const TextureLayers layers(o);

    double du = 0, dv = 0;
    // Shifts the coordinates by the x and y of the unit view direction, so that the texture slides
    // over the object as the camera turns. A view along (3, 0, 4) has length 5 and shifts by 0.6
    // and 0. The shift goes to layer 2, or to layer 1 when there is no multitexture.
    if (mirror && o->texture2 && g_perspective_camera) {
        const Camera& c = *g_perspective_camera;
        double dx = static_cast<double>(c.target[0]) - c.eye[0];
        double dy = static_cast<double>(c.target[1]) - c.eye[1];
        const double dz = -(static_cast<double>(c.target[2]) - c.eye[2]);
        const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (len > 0) {
            dx /= len;
            dy /= len;
        }
        du = dx;
        dv = dy;
    }

    // Faces of an alpha texture go farthest first so that blending sees what lies behind.
    std::vector<ObjectDistance> order;
    if (rgba && o->faces) {
        order.resize(static_cast<size_t>(std::max(0, o->face_count)));
        for (int f = 0; f < o->face_count; ++f) order[f] = {f, eye_distance(face_centroid(o, &o->faces[f]))};
        std::qsort(order.data(), order.size(), sizeof(ObjectDistance), compare_distance_descending);
    }

    CornerStreams streams;
    // Vertex normals blend the light across faces; without them, or with smooth shading off, each
    // face keeps its single normal.
    streams.normals = g_smooth_shading != 0 && o->vertex_normals ? CornerNormals::Vertex : CornerNormals::Face;
    add_texture_streams(o, layers, du, dv, streams);
    // An empty order means that nothing was sorted, and the faces go in table order.
    draw_faces_as_arrays(o, order.empty() ? nullptr : &order, streams);
    layers.unbind();
}

void draw_character_shaded(Character* c) {
    if (!c || !c->limbs) return;
    for (int i = 0; i < c->limb_count; ++i)
        if (c->limbs[i].visible == 1) draw_textured_object(&c->limbs[i]);
}

// Visibility is tested twice: here for the character and in draw_character_shaded for each limb.
void draw_visible_characters() {
    if (!g_characters) return;
    for (int i = 0; i < g_character_count; ++i) {
        Character* c = &g_characters[i];
        if (g_view_changed && is_character_selected(c)) continue;
        if (c->visible == 1) draw_character_shaded(c);
    }
}

// Needs a table sorted for the present scene. The count restarts with each call, so after
// draw_shaded_passes it is the one from the last pass. It also includes objects that
// draw_textured_object turned away because they belong to another pass.
void draw_sorted_objects() {
    g_drawn_object_count = g_scene_object_count;
    if (!g_scene_objects) return;
    const int n = std::min<int>(g_scene_object_count, kMaxSceneObjects);
    for (int i = 0; i < n; ++i) {
        SceneObject* o = &g_scene_objects[g_object_distance_table[i].index];
        if (g_view_changed && is_object_selected(o)) continue;
        if (o->visible != 1) {
            --g_drawn_object_count;
            continue;
        }
        // Only objects with this text in their name are tested against the frustum; the others are
        // handed on wherever they lie.
        if (std::strstr(o->name, "must_shown")) {
            const Point5* e = o->extremes;
            // Half the largest extent, the half edge of a cube around the centre: extents of 4, 10
            // and 6 give 5.
            const double r = 0.5 * std::max({e[kMaxX].x - e[kMinX].x, e[kMaxY].y - e[kMinY].y, e[kMaxZ].z - e[kMinZ].z});
            if (cube_in_frustum(static_cast<float>(o->centre.x), static_cast<float>(o->centre.y),
                                static_cast<float>(-o->centre.z), static_cast<float>(r)))
                draw_textured_object(o);
            else
                --g_drawn_object_count;
            continue;
        }
        draw_textured_object(o);
    }
}

// Walls are drawn after the sorted objects in each pass and have no place in the distance table,
// but they obey the same pass test.
void draw_walls_shaded() {
    for (CWall& wall : g_walls.walls) draw_textured_object(&wall.object);
}

void draw_walls_wireframe() {
    for (CWall& wall : g_walls.walls) draw_object_wireframe(&wall.object);
}

// The order matters: the distances are needed by the shaded passes, and the frustum planes can be
// read only once the projection is set. While the view is moving, sparse wireframes replace the
// shaded scene unless g_draw_all_while_moving is set.
void draw_view_scene(const Camera& camera, const float background[3], bool moving) {
    const CCursorGuard keep;
    if (!g_drawing_enabled) return;
    sort_objects_by_distance();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);

    glClearColor(background[0], background[1], background[2], 0.2f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    set_view_projection(camera, viewport[2], viewport[3]);
    glPushMatrix();
    extract_frustum_planes();

    if (moving && g_draw_all_while_moving == 0) {
        draw_object_wireframes();
        draw_character_wireframes();
        draw_walls_wireframe();
        draw_panel_outlines_3d();
    } else {
        if (g_show_wireframe == 1) {
            draw_object_full_wireframes();
            draw_character_full_wireframes();
            draw_walls_wireframe();
            draw_cloth_wireframes();
        }
        // Comes before the passes because they bind the textures by their OpenGL names.
        if (g_texture_manager && g_texture_manager->uploaded == 0) g_texture_manager->uploadTextures();
        draw_shaded_passes();
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glFlush();
}

void draw_shaded_passes() {
    if (!g_drawing_enabled) return;
    // Animated textures pick their frame for this time before anything is drawn.
    update_animated_textures(g_animation_time);
    glEnable(GL_LIGHTING);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // With textures, smooth shading and flat shading all off, no pass runs.
    if (g_show_textures == 1 || g_smooth_shading == 1 || g_flat_shading == 1) {
        // Each pass walks the whole scene, and the objects pick themselves out by g_draw_pass.
        auto draw_all = [] {
            draw_visible_characters();
            draw_sorted_objects();
            draw_walls_shaded();
            draw_current_cloth_set_shaded();
        };
        // Opaque surfaces go first and fill the depth buffer, so that the blended passes are
        // hidden behind them where they should be.
        g_draw_pass = 0;
        glDisable(GL_BLEND);
        draw_all();

        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        g_draw_pass = 1;
        glEnable(GL_ALPHA_TEST);
        // Fully transparent texels are discarded and write neither colour nor depth, so what is
        // drawn later behind a hole in the texture still shows through.
        glAlphaFunc(GL_GREATER, 0);
        draw_all();

        glDisable(GL_ALPHA_TEST);
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        g_draw_pass = 3;
        // The surface is added at full strength and what lies behind is scaled by one minus its
        // alpha. For an untextured object of transparency 0.3, alpha is 0.7 and the background
        // keeps 0.3 of its colour.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Transparent surfaces are still tested against the depth buffer but do not write to it,
        // so one does not hide another drawn after it.
        glDepthMask(GL_FALSE);
        draw_all();
        // Must be switched back on: glClear obeys the depth mask too, and with it off the next
        // frame would keep this frame's depths.
        glDepthMask(GL_TRUE);

        g_draw_pass = 2;
        // Additive: the surface's light is added to what is there and nothing is darkened, so a
        // black surface leaves no trace.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glDepthMask(GL_FALSE);
        draw_all();
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glDisable(GL_LIGHTING);
    glDisable(GL_POLYGON_SMOOTH);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// --- Wireframes ------------------------------------------------------------------------------

void draw_object_wireframe(SceneObject* o) {
    // Vertex normals are required here, both for the facing test and for lifting the lines off the
    // surface.
    if (!o || !o->faces || !o->vertices || !o->vertex_normals) return;
    const Point5 dir = g_draw_back_faces == 0 ? back_face_direction() : Point5{};
    if (o->solid == 0) glColor3d(0.3, 0.3, 0.3);
    else if (g_show_textures == 1) glColor3d(1.0 - o->diffuse.x, 1.2 - o->diffuse.y, 1.2 - o->diffuse.z);
    else glColor3d(o->diffuse.x, o->diffuse.y, o->diffuse.z);
    for (int f = 0; f < o->face_count; ++f) {
        const ObjectFace& face = o->faces[f];
        const int c[3] = {face.c0, face.c1, face.c2};
        // A face is kept when at least one corner normal points towards the eye, so faces on the
        // outline stay.
        if (g_draw_back_faces != 1) {
            bool facing = false;
            for (int v : c) facing = facing || dot3(o->vertex_normals[v], dir) > 0;
            if (!facing) continue;
        }
        glBegin(GL_LINE_LOOP);
        for (int v : c) {
            const Point5& p = o->vertices[v];
            const Point5& n = o->vertex_normals[v];
            glVertex3d(p.x + 0.1 * n.x, p.y + 0.1 * n.y, -(p.z + 0.1 * n.z));
        }
        glEnd();
    }
}

void draw_character_wireframe(Character* c) { for_visible_limbs(c, draw_object_wireframe); }

// Leaves g_current_object on the last visible object.
void draw_object_full_wireframes() {
    if (!g_scene_objects) return;
    for (int i = 0; i < g_scene_object_count; ++i) {
        if (g_scene_objects[i].visible != 1) continue;
        g_current_object = &g_scene_objects[i];
        draw_object_wireframe(g_current_object);
    }
}

void draw_character_full_wireframes() {
    if (!g_characters) return;
    for (int i = 0; i < g_character_count; ++i)
        if (g_characters[i].visible == 1) draw_character_wireframe(&g_characters[i]);
}

// Draws a sample of the faces, without normals or facing test, to stay quick while the view moves.
void draw_object_sparse_wireframe(SceneObject* o) {
    if (!o || o->vertex_count == 0 || !o->faces || !o->vertices || o->face_count <= 0) return;
    glColor3d(o->diffuse.x, o->diffuse.y, o->diffuse.z);
    // The step grows with the logarithm of the face count: 1 face gives step 1, 100 faces give 12
    // and so 9 outlines, 1000 give 18 and so 56. It is at least 1, so the loop always advances;
    // the check above keeps zero out of the logarithm.
    const int step = static_cast<int>(std::floor(std::log(o->face_count) / std::log(1.5))) + 1;
    for (int f = 0; f < o->face_count; f += step) {
        const ObjectFace& face = o->faces[f];
        glBegin(GL_LINE_LOOP);
        for (int v : {face.c0, face.c1, face.c2}) {
            const Point5& p = o->vertices[v];
            glVertex3d(p.x, p.y, -p.z);
        }
        glEnd();
    }
}

void draw_character_sparse_wireframe(Character* c) { for_visible_limbs(c, draw_object_sparse_wireframe); }

void draw_object_wireframes() {
    if (!g_scene_objects) return;
    for (int i = 0; i < g_scene_object_count; ++i)
        if (g_scene_objects[i].visible == 1) draw_object_sparse_wireframe(&g_scene_objects[i]);
}

void draw_character_wireframes() {
    if (!g_characters) return;
    for (int i = 0; i < g_character_count; ++i)
        if (g_characters[i].visible == 1) draw_character_sparse_wireframe(&g_characters[i]);
}

// --- Plan view -------------------------------------------------------------------------------

void draw_object_plan_view(SceneObject* o) {
    // Any nonzero visibility counts here, while the shaded 3D drawing asks for exactly 1. There
    // are no passes either: transparency is ignored and each object is drawn once.
    if (!o || o->visible == 0) return;
    polygon_mode_of(o);
    material(GL_DIFFUSE, o->diffuse, 1.0);
    material(GL_SPECULAR, o->specular, 1.0);
    // Black emission and ambient replace the object's own, so its brightness comes from diffuse
    // and specular light alone.
    material_rgba(GL_EMISSION, 0, 0, 0, 1);
    material_rgba(GL_AMBIENT, 0, 0, 0, 1);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, static_cast<GLfloat>(o->shininess));
    const TextureLayers layers(o);
    // Without vertex normals nothing is drawn, but the textures bound above are still released
    // below.
    if (o->vertex_normals) {
        CornerStreams streams;
        streams.normals = CornerNormals::Vertex;
        streams.plan = true;
        add_texture_streams(o, layers, 0, 0, streams);
        draw_faces_as_arrays(o, nullptr, streams);
    }
    layers.unbind();
}

void draw_character_plan_view(Character* c) {
    if (!c || !c->limbs) return;
    for (int i = 0; i < c->limb_count; ++i)
        if (c->limbs[i].visible != 0) draw_object_plan_view(&c->limbs[i]);
}

void draw_all_characters_plan_view() {
    if (!g_characters) return;
    for (int i = 0; i < g_character_count; ++i)
        if (g_characters[i].visible != 0) draw_character_plan_view(&g_characters[i]);
}

// Like draw_object_full_wireframes, it leaves g_current_object on the last object drawn.
void draw_all_objects_plan_view() {
    if (!g_scene_objects) return;
    for (int i = 0; i < g_scene_object_count; ++i) {
        if (g_scene_objects[i].visible == 0) continue;
        g_current_object = &g_scene_objects[i];
        draw_object_plan_view(g_current_object);
    }
}

// The lit plan view: characters first, then objects, in table order. Lighting and polygon offset
// are switched on around them and off again at the end.
void draw_lit_pass() {
    const CCursorGuard keep;
    if (!g_drawing_enabled) return;
    glEnable(GL_LIGHTING);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_POLYGON_OFFSET_FILL);
    draw_all_characters_plan_view();
    draw_all_objects_plan_view();
    glDisable(GL_LIGHTING);
    glDisable(GL_POLYGON_SMOOTH);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// --- Picking geometry and vertex marks -------------------------------------------------------

void name_object_geometry(SceneObject* o) {
    // Draws geometry under OpenGL selection names, which go on top of those the caller has pushed;
    // glPushName has no effect outside selection mode. Each branch leaves the name stack as it
    // found it.
    if (!o || o->solid == 0 || !o->vertices) return;
    switch (g_mouse_mode) {
        case 21: {
            const Point5 dir = back_face_direction();
            for (int i = 0; i < o->vertex_count; ++i) {
                const Point5& p = o->vertices[i];
                // Compares the position, not a normal, with the eye direction: vertices on the far
                // side of the plane through the origin are left out.
                if (g_draw_back_faces != 1 && dot3(p, dir) <= 0) continue;
                // Vertex names count from 0. Names may not change between glBegin and glEnd, so
                // each vertex gets its own pair.
                glPushName(static_cast<GLuint>(i));
                glBegin(GL_POINTS);
                glVertex3d(p.x, p.y, -p.z);
                glEnd();
                glPopName();
            }
            break;
        }
        case 22:
            if (!o->faces) return;
            for (int f = 0; f < o->face_count; ++f) {
                const ObjectFace& face = o->faces[f];
                // Four names per face: its number from 1, then its three vertex indices. The first
                // face with corners 4, 7 and 9 yields 1, 4, 7, 9.
                glPushName(static_cast<GLuint>(f + 1));
                glPushName(static_cast<GLuint>(face.c0));
                glPushName(static_cast<GLuint>(face.c1));
                glPushName(static_cast<GLuint>(face.c2));
                glBegin(GL_POLYGON);
                for (int v : {face.c0, face.c1, face.c2}) glVertex3d(o->vertices[v].x, o->vertices[v].y, -o->vertices[v].z);
                glEnd();
                // Takes off the same four names, so they do not pile up on the limited name stack.
                for (int k = 0; k < 4; ++k) glPopName();
            }
            break;
        case 23:
        case 10:
            // Every face, collapsed ones too, under the caller's names only.
            draw_faces_as_arrays(o, nullptr, CornerStreams{}, false);
            break;
        default: break;
    }
}

// Marks a sample of the current object's vertices, lifted 0.1 along their normals as in
// draw_object_wireframe. An object of 50 vertices shows 25 marks, one of 51 shows 11.
void draw_object_vertices() {
    const SceneObject* o = g_current_object;
    if (!o || !o->vertices || !o->vertex_normals) return;
    const int step = o->vertex_count > 50 ? 5 : 2;
    glBegin(GL_POINTS);
    for (int i = 0; i < o->vertex_count; i += step) {
        const Point5& p = o->vertices[i];
        const Point5& n = o->vertex_normals[i];
        glVertex3d(p.x + 0.1 * n.x, p.y + 0.1 * n.y, -(p.z + 0.1 * n.z));
    }
    glEnd();
}

// --- Vector helpers --------------------------------------------------------------------------

void point_add(Point5 a, Point5 b, Point5& out) {
    // The inputs are copies, so out may be the same variable as a or b. Only x, y and z are
    // written; the other members of out keep their values.
    out.x = a.x + b.x;
    out.y = a.y + b.y;
    out.z = a.z + b.z;
}

void point_subtract(Point5 a, Point5 b, Point5& out) {
    out.x = a.x - b.x;
    out.y = a.y - b.y;
    out.z = a.z - b.z;
}

double point_dot(Point5 a, Point5 b) { return dot3(a, b); }

// A zero vector has no direction and is copied whole to out, so no division by zero occurs.
// Otherwise only x, y and z are written. out may be the variable passed as v.
void point_normalize(Point5 v, Point5& out) {
    const double len = std::sqrt(dot3(v, v));
    if (len > 0) {
        out.x = v.x / len;
        out.y = v.y / len;
        out.z = v.z / len;
    } else {
        out = v;
    }
}
