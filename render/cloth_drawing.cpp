/*
 * Draws the cloth panels of the current cloth set: shaded surfaces, wireframes, outlines, seams,
 * fixed particles, contact triangles and normals. The set-wide functions walk 1-based garment and
 * panel numbers and hand them to a per-panel function, which obtains its panel through
 * current_panel. That call also moves the global current garment and panel, so drawing has this
 * side effect. Line and point vertices are gathered in a shared VertexBatch, while shaded
 * triangles use their own interleaved array; both negate z on the way to OpenGL.
 */
#include "render/cloth_drawing.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "cloth/collision/collision.h"
#include "scene/cursor_guard.h"
#include "scene/cloth_store.h"
#include "render/motion_path_drawing.h"
#include "render/object_drawing.h"
#include "scene/drawing_switch.h"
#include "render/texture_manager.h"
#include "render/view_camera.h"
#include "scene/view_settings.h"

// 1-based numbers of the garment and seam that draw_seam_lines_3d shows wider. The initial 0
// matches no seam, as both of its compared numbers start at 1.
int32_t g_seaming_garment_number = 0;
int32_t g_seaming_seam_number = 0;
int32_t g_seaming_attachment_number = 0;

namespace {

constexpr double kSeamColours[7][3] = {{1, 0, 0}, {0, 1, 1}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 0.8, 0.18}, {1, 0.4, 0}};

// Counts are cut to the table sizes and are 0 for a missing table, so a number from 1 to the count
// can index the records directly.
int garment_count(const ClothSet& set) { return set.garments ? std::clamp(set.garment_count, 0, kMaxGarments) : 0; }
int panel_count(const Garment& g) { return g.panels ? std::clamp(g.panel_count, 0, kMaxPanels) : 0; }

// Garment g, panel p of the current cloth set become current; null when missing or without a grid.
ClothPanel* current_panel(int g, int p) {
    ClothSet* set = g_current_cloth_set;
    if (!set || g < 1 || g > garment_count(*set)) return nullptr;
    // The globals move step by step: a bad panel number still leaves this garment current, and a
    // panel without a grid becomes current although null is returned.
    Garment& garment = set->garments[g - 1];
    g_current_garment = &garment;
    if (p < 1 || p > panel_count(garment)) return nullptr;
    ClothPanel* panel = &garment.panels[p - 1];
    g_current_panel = panel;
    if (!panel->positions || !panel->node_states || panel->rows <= 0 || panel->columns <= 0) return nullptr;
    return panel;
}

// The set pointer and each garment's panel count are read before fn runs, so fn may move the
// current garment and panel without disturbing the walk.
template <class Fn>
void for_each_panel(Fn fn) {
    ClothSet* set = g_current_cloth_set;
    if (!set) return;
    for (int g = 1; g <= garment_count(*set); ++g) {
        const int panels = panel_count(set->garments[g - 1]);
        for (int p = 1; p <= panels; ++p) fn(g, p);
    }
}

bool on_grid(const ClothPanel& p, int row, int column) {
    return row >= 0 && row < p.rows && column >= 0 && column < p.columns;
}
bool triangle_on_grid(const ClothPanel& p, const GridTriangle& t) {
    return on_grid(p, t.row0, t.column0) && on_grid(p, t.row1, t.column1) && on_grid(p, t.row2, t.column2);
}
// Without normals the result is zero: a lift then moves nothing, and the wireframe's facing test
// rejects the triangle when back faces are hidden.
Point5 normal_at(const ClothPanel& p, int row, int column) {
    return p.normals ? p.normals[row][column] : Point5{};
}

// Positions (and what goes with them) gathered for one draw call of client arrays.
class VertexBatch {
public:
    void clear() { data_.clear(); }
    // The point is moved by lift along n before z is negated: z = 10 with lift 0.1 and n = (0, 0,
    // 1) is stored as -10.1. The default zero normal leaves it in place.
    void position(const Point5& p, double lift = 0.0, const Point5& n = {}) {
        data_.push_back(static_cast<float>(p.x + lift * n.x));
        data_.push_back(static_cast<float>(p.y + lift * n.y));
        data_.push_back(static_cast<float>(-(p.z + lift * n.z)));
    }
    bool empty() const { return data_.empty(); }
    // OpenGL reads the client array during glDrawArrays, so the data can be cleared right after
    // it. Three floats make a vertex: 18 floats are 6 vertices.
    void draw(GLenum mode) {
        if (data_.empty()) return;
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, data_.data());
        glDrawArrays(mode, 0, static_cast<GLsizei>(data_.size() / 3));
        glDisableClientState(GL_VERTEX_ARRAY);
        data_.clear();
    }

private:
    std::vector<float> data_;
};

// One batch per thread, emptied on each request. A function that still has undrawn vertices in it
// must not call another that requests the batch, or those vertices are lost.
VertexBatch& scratch_batch() {
    thread_local VertexBatch batch;
    batch.clear();
    return batch;
}

// The point list of draw_fixed_cloth_vertices, filled panel by panel.
VertexBatch* g_fixed_points = nullptr;

// A range query returns smallest and largest; the 1.0 stays as the answer if the query writes
// nothing.
float smallest_of(GLenum range) {
    GLfloat r[2] = {1.0f, 1.0f};
    glGetFloatv(range, r);
    return r[0];
}

void material(GLenum pname, double r, double g, double b, double a) {
    const GLfloat v[4] = {static_cast<GLfloat>(r), static_cast<GLfloat>(g), static_cast<GLfloat>(b), static_cast<GLfloat>(a)};
    glMaterialfv(GL_FRONT_AND_BACK, pname, v);
}

// The ranges overlap on purpose of the thresholds: without an RGBA texture, t = 0.1 is drawn in
// passes 0, 2 and 3, but t = 0.5 only in 2 and 3. An RGBA panel with t = 0 is drawn in pass 1
// alone.
bool in_cloth_pass(double t, bool rgba) {
    switch (g_draw_pass) {
        case 0: return t <= 0.2 && !rgba;
        case 1: return rgba;
        case 2:
        case 3: return t > 0.01;
        default: return false;
    }
}

}  // namespace

// --- Shaded ------------------------------------------------------------------------------------

void draw_current_cloth_set_shaded() {
    if (!g_drawing_enabled) return;
    for_each_panel([](int g, int p) { draw_cloth_panel_shaded(g, p); });
}

void draw_cloth_panel_shaded(int g, int p) {
    if (!g_drawing_enabled) return;
    ClothPanel* cp = current_panel(g, p);
    if (!cp) return;
    const ClothPanel& panel = *cp;
    // This comes before the pass test, so normals are drawn even in a pass that leaves the panel's
    // surface out.
    if (g_show_normals == 1) draw_panel_normals(g, p);
    const bool rgba = panel.texture && panel.texture->format == kTextureFormatRgba;
    if (!in_cloth_pass(panel.transparency.x, rgba)) return;
    if (!panel.triangles || panel.triangle_count <= 0) return;

    if (panel.simulate == 1) glPolygonMode(GL_FRONT, GL_FILL);
    else glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    const bool textured = g_show_textures == 1 && panel.texture;
    material(GL_AMBIENT, panel.ambient.x, panel.ambient.y, panel.ambient.z, 1.0);
    // In pass 0 a textured panel gets white instead of its own diffuse colour, which would tint
    // the picture where texture and lighting are multiplied.
    if (g_draw_pass == 0 && textured) material(GL_DIFFUSE, 1.0, 1.0, 1.0, 1.0);
    else material(GL_DIFFUSE, panel.diffuse.x, panel.diffuse.y, panel.diffuse.z, 1.0);
    material(GL_SPECULAR, panel.specular.x, panel.specular.y, panel.specular.z, 1.0);
    material(GL_EMISSION, panel.emission.x, panel.emission.y, panel.emission.z, 0.2);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, static_cast<GLfloat>(panel.shininess));
    if (textured) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, panel.texture->glName);
    }

    // Corners second, first, third; each as position, normal and (textured) u, v.
    const int stride = textured ? 8 : 6;
    // Kept between calls so that its memory is reused; clear drops the contents but not the
    // capacity.
    thread_local std::vector<float> corners;
    corners.clear();
    corners.reserve(static_cast<size_t>(panel.triangle_count) * 3 * static_cast<size_t>(stride));
    for (int t = 0; t < panel.triangle_count; ++t) {
        const GridTriangle& tri = panel.triangles[t];
        if (!triangle_on_grid(panel, tri)) continue;
        // Negating z mirrors the triangle and reverses its winding. Swapping the first two corners
        // reverses it once more, so front and back faces keep the sense they have in cloth
        // coordinates.
        const int rc[3][2] = {{tri.row1, tri.column1}, {tri.row0, tri.column0}, {tri.row2, tri.column2}};
        for (const auto& [r, c] : rc) {
            const Point5& v = panel.positions[r][c];
            const Point5 n = normal_at(panel, r, c);
            corners.insert(corners.end(), {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(-v.z),
                                           static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(-n.z)});
            if (textured) corners.insert(corners.end(), {static_cast<float>(v.u), static_cast<float>(v.v)});
        }
    }
    if (!corners.empty()) {
        // The arrays interleave in one block: position at float 0, normal at 3, texture
        // coordinates at 6. With stride 8, 100 triangles fill 2400 floats and are drawn as 300
        // vertices.
        const GLsizei bytes = static_cast<GLsizei>(stride * sizeof(float));
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, bytes, corners.data());
        glNormalPointer(GL_FLOAT, bytes, corners.data() + 3);
        if (textured) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, bytes, corners.data() + 6);
        }
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(corners.size() / static_cast<size_t>(stride)));
        if (textured) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    if (textured) glDisable(GL_TEXTURE_2D);
    // Lines of a non-solid panel must not carry over to what is drawn next.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

// --- Wireframes and outlines -------------------------------------------------------------------

void draw_cloth_wireframes() {
    if (!g_drawing_enabled) return;
    for_each_panel([](int g, int p) { draw_cloth_panel_wireframe(g, p); });
}

void draw_cloth_panel_wireframe(int g, int p) {
    if (!g_drawing_enabled) return;
    ClothPanel* cp = current_panel(g, p);
    if (!cp || !cp->triangles) return;
    const ClothPanel& panel = *cp;
    // With textures shown, the lines take the complement of the diffuse colour to stand out: (1,
    // 0.4, 0) becomes (0, 0.6, 1).
    if (panel.simulate == 0) glColor3d(0.3, 0.3, 0.3);
    else if (g_show_textures == 1) glColor3d(1.0 - panel.diffuse.x, 1.0 - panel.diffuse.y, 1.0 - panel.diffuse.z);
    else glColor3d(panel.diffuse.x, panel.diffuse.y, panel.diffuse.z);
    const Point5 dir = g_draw_back_faces == 1 ? Point5{} : back_face_direction();
    VertexBatch& lines = scratch_batch();
    for (int t = 0; t < panel.triangle_count; ++t) {
        const GridTriangle& tri = panel.triangles[t];
        if (!triangle_on_grid(panel, tri)) continue;
        const int rc[3][2] = {{tri.row0, tri.column0}, {tri.row1, tri.column1}, {tri.row2, tri.column2}};
        // One corner normal with a positive product is enough to keep the triangle, so those on
        // the edge of the visible side are not dropped.
        if (g_draw_back_faces != 1) {
            bool facing = false;
            for (const auto& [r, c] : rc) facing = facing || point_dot(normal_at(panel, r, c), dir) > 0;
            if (!facing) continue;
        }
        // The loop as its three sides.
        for (int k = 0; k < 3; ++k) {
            // Sides 0-1, 1-2 and 2-0 give six vertices per triangle. The lift of 0.1 along the
            // normals holds the lines off the surface they would otherwise coincide with.
            for (int e : {k, (k + 1) % 3}) {
                const auto [r, c] = rc[e];
                lines.position(panel.positions[r][c], 0.1, normal_at(panel, r, c));
            }
        }
    }
    lines.draw(GL_LINES);
}

void draw_panel_outlines_3d() {
    if (!g_drawing_enabled) return;
    for_each_panel([](int g, int p) { draw_panel_outline_3d(g, p); });
}

void draw_panel_outline_3d(int g, int p) {
    if (!g_drawing_enabled) return;
    ClothPanel* cp = current_panel(g, p);
    if (!cp) return;
    const ClothPanel& panel = *cp;
    glColor3d(panel.diffuse.x, panel.diffuse.y, panel.diffuse.z);
    VertexBatch& loop = scratch_batch();
    const int n = std::clamp(panel.outline_count, 0, kMaxOutlinePoints);
    for (int k = 0; k < n; ++k) {
        const GridNode& node = panel.outline_nodes[k];
        // A node off the grid is left out, and the loop then joins its neighbours directly.
        if (on_grid(panel, node.row, node.column)) loop.position(panel.positions[node.row][node.column]);
    }
    loop.draw(GL_LINE_LOOP);
}

// --- Seams, fixed particles, contacts, normals -------------------------------------------------

void draw_particle_line(const ClothPanel& panel, const LineParticles& line, int count) {
    if (!panel.positions) return;
    const int n = std::clamp(count, 0, kMaxLineParticles);
    VertexBatch& lines = scratch_batch();
    for (int k = 0; k + 1 < n; ++k) {
        const GridNode& a = line.nodes[k];
        const GridNode& b = line.nodes[k + 1];
        // A segment needs both ends on the grid; otherwise it is skipped and leaves a gap. Four
        // particles give the segments 0-1, 1-2 and 2-3, and fewer than two give none.
        if (!on_grid(panel, a.row, a.column) || !on_grid(panel, b.row, b.column)) continue;
        lines.position(panel.positions[a.row][a.column]);
        lines.position(panel.positions[b.row][b.column]);
    }
    lines.draw(GL_LINES);
}

void draw_seam_lines_3d() {
    if (!g_drawing_enabled) return;
    ClothSet* set = g_current_cloth_set;
    if (!set) return;
    const float w = smallest_of(GL_LINE_WIDTH_RANGE);
    for (int k = 1; k <= garment_count(*set); ++k) {
        Garment& garment = set->garments[k - 1];
        g_current_garment = &garment;
        if (!garment.seams) continue;
        const int seams = std::clamp(garment.seam_count, 0, kMaxSeams);
        for (int i = 0; i < seams; ++i) {
            const bool shown = k == g_seaming_garment_number && i + 1 == g_seaming_seam_number;
            glLineWidth(shown ? w + 0.1f : w);
            // Colours repeat after seven seams, so seam index 7 is red again like index 0.
            const double* colour = kSeamColours[i % 7];
            glColor3d(colour[0], colour[1], colour[2]);
            const Seam& seam = garment.seams[i];
            for (const LineParticles* line : {&seam.particles1, &seam.particles2}) {
                // The two sides of a seam name their panels separately. A side whose panel is
                // missing or has no grid is skipped without affecting the other.
                const ClothPanel* panel = current_panel(k, line->panel_number);
                if (panel) draw_particle_line(*panel, *line, line->particle_count);
            }
        }
    }
    glLineWidth(w);
}

void draw_fixed_cloth_vertices() {
    if (!g_drawing_enabled || !g_current_cloth_set) return;
    GLfloat previous_size = 1.0f;
    glGetFloatv(GL_POINT_SIZE, &previous_size);
    glPointSize(smallest_of(GL_POINT_SIZE_RANGE) + 5.0f);
    glColor3d(1.0, 1.0, 0.0);
    VertexBatch& points = scratch_batch();
    // Lends the batch to the per-panel function so that the points of the whole set go out in one
    // draw call. That function must not request the scratch batch itself, as this would empty it.
    g_fixed_points = &points;
    for_each_panel([](int g, int p) { draw_panel_fixed_particles(g, p); });
    g_fixed_points = nullptr;
    points.draw(GL_POINTS);
    glPointSize(previous_size);
}

void draw_panel_fixed_particles(int g, int p) {
    ClothPanel* cp = current_panel(g, p);
    // Outside draw_fixed_cloth_vertices there is no list to fill, and the call draws nothing.
    if (!cp || !g_fixed_points) return;
    const ClothPanel& panel = *cp;
    for (int i = 0; i < panel.rows; ++i)
        for (int j = 0; j < panel.columns; ++j)
            if (panel.node_states[i][j] == kNodeFixed) g_fixed_points->position(panel.positions[i][j]);
}

void draw_collision_contacts(const CollisionContact* contacts, int32_t count) {
    // Held for the whole function, because the loop below moves the current set and, through
    // current_panel, the current garment and panel.
    const CCursorGuard keep;
    if (!g_drawing_enabled || !contacts || count <= 0 || !g_cloth_sets || g_cloth_set_count <= 0) return;
    const int n = std::min(count, kMaxCollisionContacts);
    for (int k = 0; k < n; ++k) {
        const CollisionContact& contact = contacts[k];
        // Set, garment and panel numbers count from 1, but triangle_index from 0, hence the
        // different bounds.
        if (contact.cloth_set_number < 1 || contact.cloth_set_number > g_cloth_set_count) continue;
        g_current_cloth_set = &g_cloth_sets[contact.cloth_set_number - 1];
        const ClothPanel* cp = current_panel(contact.garment_number, contact.panel_number);
        if (!cp || !cp->triangles || contact.triangle_index < 0 || contact.triangle_index >= cp->triangle_count) continue;
        const ClothPanel& panel = *cp;
        const GridTriangle& tri = panel.triangles[contact.triangle_index];
        if (!triangle_on_grid(panel, tri)) continue;
        // The colour follows the present state of the triangle's first corner; a triangle whose
        // first corner has neither contact kind is not drawn.
        const int kind = panel.node_states[tri.row0][tri.column0];
        if (kind == kNodeContactA) glColor3dv(g_highlight_color);
        else if (kind == kNodeContactB) glColor3d(0.0, 1.0, 1.0);
        else continue;
        // Each triangle needs its own draw call: a line loop would join several into one, and the
        // colour can change between them.
        VertexBatch& loop = scratch_batch();
        loop.position(panel.positions[tri.row0][tri.column0]);
        loop.position(panel.positions[tri.row1][tri.column1]);
        loop.position(panel.positions[tri.row2][tri.column2]);
        loop.draw(GL_LINE_LOOP);
    }
}

void draw_panel_normals(int g, int p) {
    if (!g_drawing_enabled) return;
    ClothPanel* cp = current_panel(g, p);
    if (!cp || !cp->normals) return;
    const ClothPanel& panel = *cp;
    // Drawn from inside the lit passes too: the green shows only unlit.
    const bool lit = glIsEnabled(GL_LIGHTING);
    if (lit) glDisable(GL_LIGHTING);
    glColor3d(0.0, 1.0, 0.0);
    VertexBatch& lines = scratch_batch();
    for (int i = 0; i < panel.rows; ++i)
        for (int j = 0; j < panel.columns; ++j) {
            const int kind = panel.node_states[i][j];
            // Nodes that are no particles and fixed ones get no line. For a normal of length 1 the
            // others get one 30.5 units long.
            if (!is_particle_kind(kind) || kind == kNodeFixed) continue;
            lines.position(panel.positions[i][j]);
            lines.position(panel.positions[i][j], 30.5, panel.normals[i][j]);
        }
    lines.draw(GL_LINES);
    if (lit) glEnable(GL_LIGHTING);
}
