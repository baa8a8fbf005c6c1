// Makes the 3D font's glyph file (物体/英文字体/QOT3DFont.ojt): one solid letter mesh for each
// character from '!' (33) to '~' (126), glyph g standing for the character g + 33. Each letter
// is the outline of an installed outline font (FreeType), its curves flattened, its face
// triangulated with the GLU tessellator and extruded into a solid with side walls. The letters
// stand on the baseline at y = 0, start at x = 0 and face +z; an em is kEm units, so a letter is
// about as wide as the blank the text builder leaves (32). Written through our object file writer.
//
//   make_glyph_font <outline font file> <output .ojt>
//
// tools/make-glyph-font.sh builds and runs it on the repository's data/.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <GL/glu.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fileio/object_files.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "scene/scene_object.h"
#include "scene/text3d.h"

namespace fs = std::filesystem;

namespace {

constexpr double kEm = 40.0;      // units per em
constexpr double kDepth = 8.0;    // thickness along z, from -kDepth/2 to +kDepth/2
constexpr int kCurveSteps = 6;    // segments per flattened curve
constexpr int kLastCode = 126;

class ConsoleUi final : public ScriptedUiServices {
public:
    MessageAnswer messageBox(const std::string& text, MessageButtons buttons, const std::string& caption) override {
        std::fprintf(stderr, "make_glyph_font: %s\n", text.c_str());
        failed = true;
        return ScriptedUiServices::messageBox(text, buttons, caption);
    }
    bool failed = false;
};

struct P2 {
    double x, y;
};
using Contour = std::vector<P2>;

// --- outline flattening ---

struct Flattener {
    std::vector<Contour> contours;
    P2 pen{0, 0};
    double scale = 1.0;

    P2 at(const FT_Vector* v) const { return {v->x * scale, v->y * scale}; }
    void add(P2 p) {
        Contour& c = contours.back();
        if (!c.empty() && std::fabs(c.back().x - p.x) < 1e-9 && std::fabs(c.back().y - p.y) < 1e-9) return;
        c.push_back(p);
    }
};

int move_to(const FT_Vector* to, void* user) {
    auto* f = static_cast<Flattener*>(user);
    f->contours.emplace_back();
    f->pen = f->at(to);
    f->add(f->pen);
    return 0;
}

int line_to(const FT_Vector* to, void* user) {
    auto* f = static_cast<Flattener*>(user);
    f->pen = f->at(to);
    f->add(f->pen);
    return 0;
}

int conic_to(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* f = static_cast<Flattener*>(user);
    const P2 a = f->pen, c = f->at(control), b = f->at(to);
    for (int k = 1; k <= kCurveSteps; ++k) {
        const double t = static_cast<double>(k) / kCurveSteps, s = 1 - t;
        f->add({s * s * a.x + 2 * s * t * c.x + t * t * b.x, s * s * a.y + 2 * s * t * c.y + t * t * b.y});
    }
    f->pen = b;
    return 0;
}

int cubic_to(const FT_Vector* c1v, const FT_Vector* c2v, const FT_Vector* to, void* user) {
    auto* f = static_cast<Flattener*>(user);
    const P2 a = f->pen, c1 = f->at(c1v), c2 = f->at(c2v), b = f->at(to);
    for (int k = 1; k <= kCurveSteps; ++k) {
        const double t = static_cast<double>(k) / kCurveSteps, s = 1 - t;
        const double w0 = s * s * s, w1 = 3 * s * s * t, w2 = 3 * s * t * t, w3 = t * t * t;
        f->add({w0 * a.x + w1 * c1.x + w2 * c2.x + w3 * b.x, w0 * a.y + w1 * c1.y + w2 * c2.y + w3 * b.y});
    }
    f->pen = b;
    return 0;
}

// --- face triangulation ---

// The tessellator's output: its points (those handed in and those it made where contours
// cross), and either triangles or, in boundary mode, closed loops.
struct Tessellation {
    std::vector<P2> points;
    std::vector<int> triangles;   // corners, three per triangle
    std::vector<std::vector<int>> loops;
    bool failed = false;
};

void tess_begin(GLenum, void* user) { static_cast<Tessellation*>(user)->loops.emplace_back(); }
void tess_end(void*) {}
void tess_edge_flag(GLboolean, void*) {}  // present, so only separate triangles come
void tess_vertex(void* vertex, void* user) {
    auto* t = static_cast<Tessellation*>(user);
    const int index = static_cast<int>(reinterpret_cast<intptr_t>(vertex));
    t->triangles.push_back(index);
    if (!t->loops.empty()) t->loops.back().push_back(index);
}
void tess_combine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* user) {
    auto* t = static_cast<Tessellation*>(user);
    t->points.push_back({coords[0], coords[1]});
    *out = reinterpret_cast<void*>(static_cast<intptr_t>(t->points.size() - 1));
}
void tess_error(GLenum, void* user) { static_cast<Tessellation*>(user)->failed = true; }

// Outline fonts fill by the non-zero rule. In boundary mode the result is the outline of the
// filled region with the crossings resolved: outer loops counter-clockwise, holes clockwise.
bool tessellate(const std::vector<Contour>& contours, bool boundary, Tessellation& t) {
    GLUtesselator* tess = gluNewTess();
    if (!tess) return false;
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(tess_begin));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(tess_end));
    if (!boundary) gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(tess_edge_flag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(tess_vertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(tess_combine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(tess_error));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessProperty(tess, GLU_TESS_BOUNDARY_ONLY, boundary ? GL_TRUE : GL_FALSE);
    gluTessNormal(tess, 0, 0, 1);
    std::vector<std::vector<GLdouble>> coords;
    for (const Contour& c : contours)
        for (const P2& p : c) coords.push_back({p.x, p.y, 0.0});
    gluTessBeginPolygon(tess, &t);
    size_t k = 0;
    for (const Contour& c : contours) {
        gluTessBeginContour(tess);
        for (size_t i = 0; i < c.size(); ++i, ++k) {
            t.points.push_back(c[i]);
            gluTessVertex(tess, coords[k].data(), reinterpret_cast<void*>(static_cast<intptr_t>(t.points.size() - 1)));
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    if (boundary) t.triangles.clear();
    return !t.failed && t.triangles.size() % 3 == 0;
}

// --- the solid ---

struct Mesh {
    std::vector<Point5> vertices;
    std::vector<ObjectFace> faces;

    int add(double x, double y, double z) {
        vertices.push_back({x, y, z, 0, 0});
        return static_cast<int>(vertices.size()) - 1;
    }
    // A triangle whose program normal, (c2 - c1) x (c1 - c0), points along `out`.
    void face(int a, int b, int c, double ox, double oy, double oz) {
        const Point5 &pa = vertices[a], &pb = vertices[b], &pc = vertices[c];
        const double ux = pb.x - pa.x, uy = pb.y - pa.y, uz = pb.z - pa.z;
        const double vx = pc.x - pb.x, vy = pc.y - pb.y, vz = pc.z - pb.z;
        const double nx = vy * uz - vz * uy, ny = vz * ux - vx * uz, nz = vx * uy - vy * ux;
        if (nx * ox + ny * oy + nz * oz < 0) std::swap(b, c);
        faces.push_back({a, b, c, {}});
    }
};

// Signed area: positive for a counter-clockwise contour.
double signed_area(const Contour& c) {
    double a = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        const P2 &p = c[i], &q = c[(i + 1) % c.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

bool build_glyph(FT_Face face, int code, Mesh& mesh) {
    if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0) return false;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    FT_Outline& outline = face->glyph->outline;
    Flattener f;
    f.scale = kEm / face->units_per_EM;
    FT_Outline_Funcs funcs{};
    funcs.move_to = move_to;
    funcs.line_to = line_to;
    funcs.conic_to = conic_to;
    funcs.cubic_to = cubic_to;
    if (FT_Outline_Decompose(&outline, &funcs, &f) != 0) return false;
    // Closing points repeat the first; contours too small to hold area are dropped.
    std::vector<Contour> contours;
    for (Contour& c : f.contours) {
        if (c.size() > 1 && std::fabs(c.front().x - c.back().x) < 1e-9 && std::fabs(c.front().y - c.back().y) < 1e-9)
            c.pop_back();
        if (c.size() >= 3 && std::fabs(signed_area(c)) > 1e-9) contours.push_back(c);
    }
    if (contours.empty()) return false;
    // Letters start at x = 0.
    double min_x = contours[0][0].x;
    for (const Contour& c : contours)
        for (const P2& p : c) min_x = std::fmin(min_x, p.x);
    for (Contour& c : contours)
        for (P2& p : c) p.x -= min_x;

    // First the outline of the filled region (overlapping contours merged), then its faces.
    Tessellation outline_loops;
    if (!tessellate(contours, true, outline_loops)) return false;
    std::vector<Contour> loops;
    for (const std::vector<int>& loop : outline_loops.loops) {
        Contour c;
        for (int index : loop) c.push_back(outline_loops.points[static_cast<size_t>(index)]);
        if (c.size() >= 3) loops.push_back(c);
    }
    Tessellation t;
    if (loops.empty() || !tessellate(loops, false, t) || t.triangles.empty()) return false;
    // Walls must meet the faces edge for edge: a point the second pass made would split one.
    size_t loop_points = 0;
    for (const Contour& c : loops) loop_points += c.size();
    if (t.points.size() != loop_points) return false;

    const double zf = kDepth / 2, zb = -kDepth / 2;
    // Front and back faces share no vertex with the walls, so each keeps its own normal.
    const int front0 = static_cast<int>(mesh.vertices.size());
    for (const P2& p : t.points) mesh.add(p.x, p.y, zf);
    const int back0 = static_cast<int>(mesh.vertices.size());
    for (const P2& p : t.points) mesh.add(p.x, p.y, zb);
    for (size_t i = 0; i + 2 < t.triangles.size(); i += 3) {
        const int a = t.triangles[i], b = t.triangles[i + 1], c = t.triangles[i + 2];
        // The tessellator joins collinear points of different loops with triangles of no area:
        // they would only bring zero normals.
        const P2 &pa = t.points[static_cast<size_t>(a)], &pb = t.points[static_cast<size_t>(b)],
                 &pc = t.points[static_cast<size_t>(c)];
        if (std::fabs((pb.x - pa.x) * (pc.y - pa.y) - (pc.x - pa.x) * (pb.y - pa.y)) < 1e-9) continue;
        mesh.face(front0 + a, front0 + b, front0 + c, 0, 0, 1);
        mesh.face(back0 + a, back0 + b, back0 + c, 0, 0, -1);
    }
    // Walls: the loops have the filled region on their left, so an edge faces to its right.
    for (const Contour& c : loops) {
        for (size_t i = 0; i < c.size(); ++i) {
            const P2 &p = c[i], &q = c[(i + 1) % c.size()];
            const double ox = q.y - p.y, oy = -(q.x - p.x);
            const int a = mesh.add(p.x, p.y, zf), b = mesh.add(q.x, q.y, zf);
            const int c2 = mesh.add(q.x, q.y, zb), d = mesh.add(p.x, p.y, zb);
            mesh.face(a, b, c2, ox, oy, 0);
            mesh.face(a, c2, d, ox, oy, 0);
        }
    }
    return true;
}

SceneObject* add_glyph_object(int code, const Mesh& mesh) {
    if (!allocate_object_table() || g_scene_object_count >= kMaxSceneObjects) return nullptr;
    SceneObject* o = &g_scene_objects[g_scene_object_count++];
    const char name[2] = {static_cast<char>(code), '\0'};
    copy_to_field(o->name, name);
    const int n = static_cast<int>(mesh.vertices.size()), m = static_cast<int>(mesh.faces.size());
    o->vertex_count = n;
    o->face_count = m;
    o->vertices = new Point5[n];
    o->initial_vertices = new Point5[n]{};
    o->vertex_normals = new Point5[n]{};
    o->faces = new ObjectFace[m];
    for (int i = 0; i < n; ++i) o->vertices[i] = mesh.vertices[i];
    for (int j = 0; j < m; ++j) o->faces[j] = mesh.faces[j];
    o->solid = 1;
    o->visible = 1;
    o->scale = {1, 1, 1, 0, 0};
    o->orientation = {0, 0, 0, 1};
    o->diffuse = {0.85, 0.68, 0.2, 0, 0};
    o->ambient = {0.34, 0.27, 0.08, 0, 0};
    o->specular = {0.6, 0.6, 0.6, 0, 0};
    o->shininess = 40;
    compute_face_normals(o);
    compute_object_bounds(o);
    centre_from_extremes(o);
    o->axis_points[0] = {o->centre.x + 10, o->centre.y, o->centre.z, 0, 0};
    o->axis_points[1] = {o->centre.x, o->centre.y + 10, o->centre.z, 0, 0};
    o->axis_points[2] = {o->centre.x, o->centre.y, o->centre.z - 10, 0, 0};
    store_initial_shape(o);
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_glyph_font <outline font file> <output .ojt>\n");
        return 2;
    }
    ConsoleUi ui;
    set_ui_services(&ui);
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0) {
        std::fprintf(stderr, "make_glyph_font: cannot read the font %s\n", argv[1]);
        return 1;
    }
    free_object_table();
    for (int code = kFirstGlyphCode; code <= kLastCode; ++code) {
        Mesh mesh;
        if (!build_glyph(face, code, mesh)) {
            std::fprintf(stderr, "make_glyph_font: the font has no outline for '%c'\n", code);
            return 1;
        }
        if (!add_glyph_object(code, mesh)) {
            std::fprintf(stderr, "make_glyph_font: out of memory\n");
            return 1;
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    const fs::path out = fs::absolute(argv[2]);
    std::error_code ec;
    fs::create_directories(out.parent_path(), ec);
    const bool ok = save_objects_file(out.string());
    std::printf("make_glyph_font: %d glyphs written to %s\n", g_scene_object_count, out.string().c_str());
    free_object_table();
    return ok && !ui.failed ? 0 : 1;
}
