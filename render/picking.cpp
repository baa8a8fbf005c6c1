/*
 * Finds what the mouse rectangle covers in a 3D view and turns it into selection records.
 * run_pick_pass narrows the projection to the rectangle, then the branch for the measuring state
 * or for g_mouse_mode gathers hit records, either by drawing under GL names or by clipping faces
 * on the CPU. Both routes fill the same record layout, so the pick_ functions read either through
 * HitWalker. The number of names in a record says what kind of item was hit, so the naming code
 * and the pick function of a mode must change together. The CPU searches read the current GL
 * matrices and must run before the pass restores them.
 */
#include "render/picking.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "scene/cursor_guard.h"
#include "scene/cloth_store.h"
#include "render/object_drawing.h"
#include "render/view_camera.h"
#include "scene/character.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/selection_transforms.h"
#include "scene/triangle_selection.h"
#include "scene/view_settings.h"
#include "scene/wall.h"

namespace {

// Walks the hit records of a select buffer. Each record is: name count, two depths, the names.
// A record that would reach past the buffer ends the walk, so no count can make it overrun.
class HitWalker {
public:
    // Keeps only the pointer, so the buffer has to outlive the walker. A negative hit count, GL's
    // sign of overflow, makes the first next() return false.
    HitWalker(int hits, const uint32_t* buffer, int size) : left_(hits), buffer_(buffer), size_(size) {}
    // The next record's names, or false at the end.
    bool next(const uint32_t*& names, uint32_t& count) {
        if (left_ <= 0 || !buffer_ || pos_ + 3 > size_) return false;
        count = buffer_[pos_];
        // The check above leaves size_ - pos_ - 3 at zero or more, so the cast is exact. Comparing
        // the count with what is left, rather than adding it to pos_, keeps a huge count from
        // overflowing. With 10 entries and pos_ 4, a count of 3 fits and a count of 4 ends the
        // walk.
        if (count > static_cast<uint32_t>(size_ - pos_ - 3)) return false;
        names = buffer_ + pos_ + 3;
        pos_ += 3 + static_cast<int>(count);
        --left_;
        return true;
    }

private:
    int left_;
    const uint32_t* buffer_;
    int size_;
    int pos_ = 0;
};

// May be null when neither camera is set; eye_point then gives the origin.
const Camera* eye_camera() { return g_active_camera ? g_active_camera : g_perspective_camera; }

// The active view's eye in scene coordinates.
Point5 eye_point() {
    // The camera holds its eye in GL coordinates, where z has the opposite sign to scene z.
    // Negating it here lets distances to scene vertices be taken directly.
    Point5 p{};
    if (const Camera* c = eye_camera()) p = {c->eye[0], c->eye[1], -static_cast<double>(c->eye[2]), 0, 0};
    return p;
}

// Scene z is negated on its way to GL. The CPU path makes the same change in mayHit and transform;
// all three must agree, or the two routes would pick different things.
void vertex_gl(const Point5& p) { glVertex3d(p.x, p.y, -p.z); }

// Turns a 1-based hit name into an object, or null for 0 and for numbers past the count. A
// negative number cast to unsigned becomes huge and is refused by the same test.
SceneObject* object_by_number(uint32_t n) {
    if (!g_scene_objects || n < 1 || n > static_cast<uint32_t>(g_scene_object_count)) return nullptr;
    return &g_scene_objects[n - 1];
}

SceneObject* limb_by_numbers(uint32_t character, uint32_t limb) {
    if (!g_characters || character < 1 || character > static_cast<uint32_t>(g_character_count)) return nullptr;
    Character& c = g_characters[character - 1];
    // The limb number is held to kMaxLimbs as well as to limb_count, the same cap the naming loops
    // apply.
    if (!c.limbs || limb < 1 || limb > static_cast<uint32_t>(c.limb_count) || limb > kMaxLimbs) return nullptr;
    return &c.limbs[limb - 1];
}

// The planes of the pick volume, read once per name pass from the current matrices.
struct PickVolume {
    float planes[6][4];
    void read() {
        // extract_frustum_planes writes its result into the global g_frustum_planes. The old
        // planes are put back after copying, so other users of the global do not end up with the
        // narrow pick volume.
        float saved[6][4];
        std::memcpy(saved, g_frustum_planes, sizeof saved);
        extract_frustum_planes();
        std::memcpy(planes, g_frustum_planes, sizeof planes);
        std::memcpy(g_frustum_planes, saved, sizeof saved);
    }
    // False only when every vertex lies outside one plane: such a mesh can give no hit, so the
    // name pass may leave it out. The box is taken from the vertices themselves, as the stored
    // bounds may be older than a vertex edit.
    bool mayHit(const SceneObject* o) const {
        if (!o || !o->vertices || o->vertex_count <= 0) return false;
        // The bounds start inverted, so the first vertex sets both ends on every axis.
        float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
        for (int i = 0; i < o->vertex_count; ++i) {
            const float v[3] = {static_cast<float>(o->vertices[i].x), static_cast<float>(o->vertices[i].y),
                                static_cast<float>(-o->vertices[i].z)};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], v[k]);
                hi[k] = std::max(hi[k], v[k]);
            }
        }
        for (const auto& p : planes) {
            // The box corner farthest along the plane's normal.
            const float x = p[0] >= 0 ? hi[0] : lo[0], y = p[1] >= 0 ? hi[1] : lo[1], z = p[2] >= 0 ? hi[2] : lo[2];
            // If even this corner is outside, the whole box is. For the plane (1, 0, 0, -5) and a
            // box with x from 0 to 3, the corner gives 3 - 5 = -2, below the tolerance of -0.006,
            // and the mesh is left out. The tolerance grows with the plane's offset so that
            // rounding does not drop a mesh that just touches the volume.
            if (p[0] * x + p[1] * y + p[2] * z + p[3] < -1e-3f * (1 + std::fabs(p[3]))) return false;
        }
        return true;
    }
};

// The select buffer as GL's selection mode fills it, for the name passes done on the CPU: per hit
// primitive the name count, the lowest and highest window depth scaled to 32 bits, the names.
// Entries past the end are counted but not written, and then the hit count is -1, as in GL.
class HitRecorder {
public:
    // A null buffer counts as size 0, so nothing is written through it and any record added turns
    // the result into -1.
    HitRecorder(uint32_t* buffer, int size) : buffer_(buffer), size_(size > 0 && buffer ? size : 0) {}
    void add(const uint32_t* names, int count, float zmin, float zmax) {
        put(static_cast<uint32_t>(count));
        put(scaled_depth(zmin));
        put(scaled_depth(zmax));
        for (int k = 0; k < count; ++k) put(names[k]);
        ++records_;
    }
    // Filling the buffer exactly is no overflow. With 8 entries, one record of five names uses 3 +
    // 5 = 8 and gives 1; a second brings used_ to 16 and gives -1.
    int hits() const { return used_ > size_ ? -1 : records_; }

private:
    void put(uint32_t v) {
        if (used_ < size_) buffer_[used_] = v;
        ++used_;
    }
    static uint32_t scaled_depth(float z) {
        // The scaling is done in double because a float cannot hold 4294967295 and would round it
        // up past the range of uint32_t. The clamp keeps the cast in range too: 0.5 becomes
        // 2147483647.
        const double d = std::clamp(static_cast<double>(z), 0.0, 1.0) * 4294967295.0;
        return static_cast<uint32_t>(d);
    }
    uint32_t* buffer_;
    int size_;
    // Goes on counting past size_, which is how hits() learns of an overflow; 64 bits keep a very
    // large scene from wrapping it.
    long long used_ = 0;
    int records_ = 0;
};

// A mesh's corners in clip coordinates of the pick volume, with their outside-plane bits, and the
// triangle test GL's clipper makes: a face is hit when some part of it is left after clipping
// against the six planes -w <= x, y, z <= w.
class ClipSpaceFaces {
public:
    // The current projection times model-view, as GL's transform uses them (single precision).
    void readMatrices() {
        float p[16], m[16];
        glGetFloatv(GL_PROJECTION_MATRIX, p);
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                // Both matrices are column-major, with row r of column c at c * 4 + r. The sum is
                // projection times model-view, in that order, so a vertex goes through the
                // model-view first.
                float s = 0;
                for (int k = 0; k < 4; ++k) s += p[k * 4 + r] * m[c * 4 + k];
                mvp_[c * 4 + r] = s;
            }
    }
    void transform(const SceneObject* o) {
        const size_t n = static_cast<size_t>(o->vertex_count);
        // The arrays only grow, so one instance serves many meshes without allocating again. After
        // a smaller mesh the tail still holds an earlier mesh's corners, so hit() may only be
        // given indices below the vertex count of the last transformed mesh.
        if (clip_.size() < n) {
            clip_.resize(n);
            codes_.resize(n);
        }
        const float* m = mvp_;
        for (size_t i = 0; i < n; ++i) {
            const float x = static_cast<float>(o->vertices[i].x), y = static_cast<float>(o->vertices[i].y),
                        z = static_cast<float>(-o->vertices[i].z);
            Clip& c = clip_[i];
            for (int r = 0; r < 4; ++r) c.v[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
            const float w = c.v[3];
            // Bit k is set when the corner is outside plane k: x >= -w, x <= w, then the same pair
            // for y and z. plane_distance uses the same numbering, and clipped_hit relies on that
            // when it reads these bits as planes to clip against.
            codes_[i] = static_cast<uint8_t>((c.v[0] + w < 0) | (w - c.v[0] < 0) << 1 | (c.v[1] + w < 0) << 2 |
                                             (w - c.v[1] < 0) << 3 | (c.v[2] + w < 0) << 4 | (w - c.v[2] < 0) << 5);
        }
    }
    // Whether face (a, b, c) of the last transformed mesh meets the volume; its depth range if so.
    bool hit(int a, int b, int c, float& zmin, float& zmax) const {
        const uint8_t ca = codes_[a], cb = codes_[b], cc = codes_[c];
        // A bit shared by all three corners means the face lies wholly beyond one plane. Codes 1,
        // 1 and 5 share bit 0 and are rejected; codes 1, 2 and 0 share none, so that face may
        // still cross the volume and goes to clipping.
        if (ca & cb & cc) return false;
        // With no bit set the whole face is inside, so its corners give the depth range and
        // clipping is skipped.
        if ((ca | cb | cc) == 0) {
            zmin = zmax = window_z(clip_[a]);
            for (int v : {b, c}) {
                const float z = window_z(clip_[v]);
                zmin = std::min(zmin, z);
                zmax = std::max(zmax, z);
            }
            return true;
        }
        return clipped_hit(clip_[a], clip_[b], clip_[c], ca | cb | cc, zmin, zmax);
    }

private:
    struct Clip {
        float v[4];
    };
    // The perspective divide gives -1 to 1 between the near and far planes, which is mapped to 0
    // to 1.
    static float window_z(const Clip& c) { return c.v[2] / c.v[3] * 0.5f + 0.5f; }
    static float plane_distance(const Clip& c, int plane) {
        // The plane number shifted right picks the axis and its lowest bit the sign. Plane 3 gives
        // axis 1 with a minus, so the distance is w - y, negative outside.
        const float s = (plane & 1) ? -c.v[plane >> 1] : c.v[plane >> 1];
        return s + c.v[3];
    }
    // The polygon clipped plane by plane against the planes the corners cross.
    static bool clipped_hit(const Clip& a, const Clip& b, const Clip& c, uint8_t planes, float& zmin, float& zmax) {
        // Two buffers take turns as input and output. A convex polygon gains at most one corner
        // per plane, so a triangle has at most 3 + 6 = 9 after all six; the checks against 12
        // bound the writes even if rounding upsets that.
        Clip poly[2][12];
        int n = 3;
        poly[0][0] = a, poly[0][1] = b, poly[0][2] = c;
        int cur = 0;
        for (int plane = 0; plane < 6; ++plane) {
            // Planes that no corner is outside of cannot cut the face and are passed over.
            if (!(planes & (1 << plane))) continue;
            const Clip* in = poly[cur];
            Clip* out = poly[cur ^ 1];
            int m = 0;
            for (int i = 0; i < n; ++i) {
                const Clip& p = in[i];
                const Clip& q = in[(i + 1) % n];
                const float dp = plane_distance(p, plane), dq = plane_distance(q, plane);
                if (dp >= 0) out[m++] = p;
                // The edge from p to q crosses the plane, so the crossing point is added after p
                // if p was kept. As the signs differ, dp - dq is not zero: dp 3 and dq -1 give t =
                // 0.75, three quarters of the way to q.
                if ((dp >= 0) != (dq >= 0) && m < 12) {
                    const float t = dp / (dp - dq);
                    Clip r;
                    for (int k = 0; k < 4; ++k) r.v[k] = p.v[k] + t * (q.v[k] - p.v[k]);
                    out[m++] = r;
                }
                if (m >= 12) break;
            }
            n = m;
            cur ^= 1;
            // Fewer than three corners means nothing of the face is left inside, although no
            // single plane excluded all its corners at the start.
            if (n < 3) return false;
        }
        zmin = 1, zmax = 0;
        for (int i = 0; i < n; ++i) {
            const float z = window_z(poly[cur][i]);
            zmin = std::min(zmin, z);
            zmax = std::max(zmax, z);
        }
        return true;
    }
    float mvp_[16] = {};
    std::vector<Clip> clip_;
    std::vector<uint8_t> codes_;
};

// The face records of one mesh under `names` (the prefix filled in; the face number and, with
// corners, the three corner numbers go after it), in face order as the name pass sends them.
void record_mesh_faces(ClipSpaceFaces& space, const SceneObject* o, uint32_t* names, int prefix, bool corners,
                       HitRecorder& out) {
    space.transform(o);
    for (int f = 0; f < o->face_count; ++f) {
        const ObjectFace& face = o->faces[f];
        const int c[3] = {face.c0, face.c1, face.c2};
        // hit() indexes its arrays without checks, so faces with a corner outside the vertex array
        // are dropped here. They still use up their number, as f + 1 is the position in the face
        // array.
        if (c[0] < 0 || c[1] < 0 || c[2] < 0 || c[0] >= o->vertex_count || c[1] >= o->vertex_count ||
            c[2] >= o->vertex_count)
            continue;
        float zmin, zmax;
        if (!space.hit(c[0], c[1], c[2], zmin, zmax)) continue;
        names[prefix] = static_cast<uint32_t>(f + 1);
        // The corners are written even when the record leaves them out, so `names` needs room for
        // prefix + 4 entries: 5 for objects, 6 for limbs.
        for (int k = 0; k < 3; ++k) names[prefix + 1 + k] = static_cast<uint32_t>(c[k]);
        out.add(names, prefix + (corners ? 4 : 1), zmin, zmax);
    }
}

}  // namespace

// ---- Face hits on the CPU -------------------------------------------------------------------

int find_object_triangle_hits(uint32_t* buffer, int buffer_size) {
    // Gives the five names pick_objects expects in mode 22: object, face and three corners. Each
    // record takes 8 entries, so kSelectBufferSize holds 10012 triangles and one more makes the
    // result -1.
    HitRecorder out(buffer, buffer_size);
    PickVolume volume;
    volume.read();
    ClipSpaceFaces space;
    space.readMatrices();
    uint32_t names[5];
    if (g_scene_objects)
        for (int i = 0; i < g_scene_object_count; ++i) {
            const SceneObject* o = &g_scene_objects[i];
            // mayHit goes last because it visits every vertex; it also refuses meshes without
            // vertices, which transform would otherwise read.
            if (o->visible != 1 || o->solid == 0 || !o->faces || !volume.mayHit(o)) continue;
            names[0] = static_cast<uint32_t>(i + 1);
            record_mesh_faces(space, o, names, 1, true, out);
        }
    return out.hits();
}

// Records hold character, limb and face, plus the three corners in mode 101. That makes 3 or 6
// names, the counts pick_characters tests for.
int find_limb_face_hits(uint32_t* buffer, int buffer_size) {
    HitRecorder out(buffer, buffer_size);
    PickVolume volume;
    volume.read();
    ClipSpaceFaces space;
    space.readMatrices();
    const bool corners = g_mouse_mode == 101;
    uint32_t names[6];
    if (g_characters)
        for (int i = 0; i < g_character_count; ++i) {
            const Character* c = &g_characters[i];
            if (c->visible != 1 || !c->limbs) continue;
            names[0] = static_cast<uint32_t>(i + 1);
            const int count = c->limb_count < kMaxLimbs ? c->limb_count : kMaxLimbs;
            for (int l = 0; l < count; ++l) {
                const SceneObject* limb = &c->limbs[l];
                if (limb->visible != 1 || limb->solid == 0 || !limb->faces || !volume.mayHit(limb)) continue;
                names[1] = static_cast<uint32_t>(l + 1);
                record_mesh_faces(space, limb, names, 2, corners, out);
            }
        }
    return out.hits();
}

// ---- Name passes ----------------------------------------------------------------------------

void name_scene_objects() {
    // Object numbers are array positions plus one, so skipped objects leave gaps and
    // object_by_number can map a hit straight back. The volume is read from the matrices current
    // at this moment, so the pick projection must already be set.
    glInitNames();
    PickVolume volume;
    volume.read();
    if (g_scene_objects)
        for (int i = 0; i < g_scene_object_count; ++i) {
            SceneObject* o = &g_scene_objects[i];
            if (o->visible != 1 || !volume.mayHit(o)) continue;
            glPushName(static_cast<GLuint>(i + 1));
            name_object_geometry(o);
            glPopName();
        }
    glFlush();
}

void name_characters() {
    glInitNames();
    if (g_characters)
        for (int i = 0; i < g_character_count; ++i) {
            Character* c = &g_characters[i];
            if (c->visible != 1 || !c->limbs) continue;
            glPushName(static_cast<GLuint>(i + 1));
            name_character_limbs(c);
            glPopName();
        }
    glFlush();
}

// Expects the character's number to be on the name stack already, and clears no names itself.
void name_character_limbs(Character* c) {
    if (!c || !c->limbs) return;
    const int count = c->limb_count < kMaxLimbs ? c->limb_count : kMaxLimbs;
    PickVolume volume;
    volume.read();
    for (int l = 0; l < count; ++l) {
        SceneObject* limb = &c->limbs[l];
        if (limb->visible != 1 || !volume.mayHit(limb)) continue;
        glPushName(static_cast<GLuint>(l + 1));
        name_limb_faces(limb);
        glPopName();
    }
}

void name_limb_faces(SceneObject* limb) {
    if (!limb || limb->solid == 0 || !limb->faces || !limb->vertices) return;
    const bool corners = g_mouse_mode == 101;
    for (int f = 0; f < limb->face_count; ++f) {
        const ObjectFace& face = limb->faces[f];
        const int c[3] = {face.c0, face.c1, face.c2};
        bool inside = true;
        for (int v : c) inside = inside && v >= 0 && v < limb->vertex_count;
        if (!inside) continue;
        // GL does not allow names to change between glBegin and glEnd, and it writes a hit record
        // only when the name stack changes or selection mode ends. So each face gets its own names
        // and its own glBegin.
        glPushName(static_cast<GLuint>(f + 1));
        if (corners)
            for (int v : c) glPushName(static_cast<GLuint>(v));
        glBegin(GL_POLYGON);
        for (int v : c) vertex_gl(limb->vertices[v]);
        glEnd();
        // Must match the pushes above, the face plus its three corners in mode 101, or later faces
        // would carry leftover names.
        for (int k = corners ? 4 : 1; k > 0; --k) glPopName();
    }
}

void name_cloth_sets() {
    const CCursorGuard keep;
    glInitNames();
    if (g_cloth_sets)
        for (int s = 0; s < g_cloth_set_count; ++s) {
            // name_cloth_garments takes its set from this global rather than from a parameter, so
            // it has to be repointed on every turn.
            g_current_cloth_set = &g_cloth_sets[s];
            glPushName(static_cast<GLuint>(s + 1));
            name_cloth_garments();
            glPopName();
        }
    glFlush();
}

void name_cloth_garments() {
    ClothSet* set = g_current_cloth_set;
    if (!set || !set->garments) return;
    // In mode 13 panels push no name, so all panels of a garment fall into one record of two
    // names, set and garment. Mode 12 adds the panel for three, and mode 11 adds row and column as
    // well for five; pick_cloth_items tests for these counts.
    const bool panel_names = g_mouse_mode == 11 || g_mouse_mode == 12;
    const int garments = set->garment_count < kMaxGarments ? set->garment_count : kMaxGarments;
    for (int g = 0; g < garments; ++g) {
        Garment& garment = set->garments[g];
        glPushName(static_cast<GLuint>(g + 1));
        if (garment.panels) {
            const int panels = garment.panel_count < kMaxPanels ? garment.panel_count : kMaxPanels;
            for (int p = 0; p < panels; ++p) {
                // A skipped panel keeps its number, as names come from the array position.
                if (garment.panels[p].simulate == 0) continue;
                if (panel_names) glPushName(static_cast<GLuint>(p + 1));
                name_cloth_panel_items(g + 1, p + 1);
                if (panel_names) glPopName();
            }
        }
        glPopName();
    }
}

void name_cloth_panel_items(int32_t garment, int32_t panel) {
    ClothSet* set = g_current_cloth_set;
    if (!set || !set->garments || garment < 1 || garment > set->garment_count) return;
    Garment& g = set->garments[garment - 1];
    if (!g.panels || panel < 1 || panel > g.panel_count) return;
    ClothPanel& pn = g.panels[panel - 1];
    if (!pn.node_states || !pn.positions || pn.rows <= 0 || pn.columns <= 0) return;
    const int rows = pn.rows, cols = pn.columns;
    // The double modulo wraps an index into the grid even when it is negative, so neighbours of
    // border nodes can be asked for without a range check. With 8 rows, row -1 reads row 7 and row
    // 8 reads row 0.
    auto state = [&](int r, int c) { return pn.node_states[((r % rows) + rows) % rows][((c % cols) + cols) % cols]; };
    if (g_mouse_mode == 11) {
        const Point5 dir = back_face_direction();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                if (pn.node_states[r][c] < 0) continue;
                // Unless back faces are drawn, a particle is named only when its normal has a
                // positive dot product with dir. A panel without normals then gives no particles
                // at all.
                if (g_draw_back_faces != 1) {
                    if (!pn.normals) continue;
                    const Point5& n = pn.normals[r][c];
                    if (n.x * dir.x + n.y * dir.y + n.z * dir.z <= 0) continue;
                }
                glPushName(static_cast<GLuint>(r + 1));
                glPushName(static_cast<GLuint>(c + 1));
                glBegin(GL_POINTS);
                vertex_gl(pn.positions[r][c]);
                glEnd();
                glPopName();
                glPopName();
            }
        return;
    }
    if (g_mouse_mode != 12 && g_mouse_mode != 13) return;
    auto in = [&](int r, int c) { return is_particle_kind(state(r, c)); };
    auto corner = [&](int r, int c) {
        r = ((r % rows) + rows) % rows;
        c = ((c % cols) + cols) % cols;
        if (pn.normals) {
            const Point5& n = pn.normals[r][c];
            glNormal3d(n.x, n.y, -n.z);
        }
        vertex_gl(pn.positions[r][c]);
    };
    // One glBegin covers the whole panel because the names do not change inside it.
    glBegin(GL_TRIANGLES);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            if (pn.node_states[r][c] < 0) continue;
            if (!in(r - 1, c) && in(r - 1, c + 1)) {
                corner(r, c), corner(r, c + 1), corner(r - 1, c + 1);
            }
            if (!in(r, c + 1) && in(r - 1, c + 1)) {
                corner(r, c), corner(r - 1, c + 1), corner(r - 1, c);
            }
            // A grid square with both (r, c) and (r + 1, c + 1) present is split along that
            // diagonal. This half needs (r, c + 1) and the next needs (r + 1, c), so three present
            // nodes give one triangle and four give two. The two tests above handle squares where
            // an end of this diagonal is absent, and split along the other one.
            if (in(r, c + 1) && in(r + 1, c + 1)) {
                corner(r, c), corner(r + 1, c + 1), corner(r, c + 1);
            }
            if (in(r + 1, c) && in(r + 1, c + 1)) {
                corner(r, c), corner(r + 1, c), corner(r + 1, c + 1);
            }
        }
    glEnd();
}

// ---- Hit processing -------------------------------------------------------------------------

void pick_object_vertices(int hits, const uint32_t* buffer, int buffer_size) {
    // The old selection goes in every mode, even if no vertex is then added. Records after the
    // first one without exactly two names, object and vertex, are not looked at.
    clear_object_selection();
    if (g_mouse_mode != 21) return;
    HitWalker walk(hits, buffer, buffer_size);
    const uint32_t* names;
    uint32_t n;
    while (walk.next(names, n) && n == 2) {
        if (!append_selected_object_vertex({static_cast<int32_t>(names[0]), static_cast<int32_t>(names[1])})) return;
    }
}

void pick_objects(int hits, const uint32_t* buffer, int buffer_size) {
    if (hits < 0) return;  // the select buffer overflowed
    const Point5 eye = eye_point();
    // Comes after the overflow check, so an overflowing pass leaves the selection as it was. With
    // Ctrl down the selection stays, and in mode 23 a hit then toggles its object.
    if (!g_ctrl_down) clear_object_selection();
    CObjectTriangleSelection* tool = nullptr;
    if (g_mouse_mode == 22) {
        delete g_object_triangle_selection;
        tool = g_object_triangle_selection = new CObjectTriangleSelection;
        tool->setPickPoint(eye.x, eye.y, eye.z);
        tool->kind = kObjectTriangleKind;
        tool->picks.setCount(hits, false);
        // Every slot gets its own zeroed pick first, so slots the walk does not reach are still
        // valid objects when keepNearestTriangles runs. The walk yields at most `hits` records,
        // which keeps the index i below inside the array.
        for (int i = 0; i < hits; ++i) tool->picks[i] = new ObjectTrianglePick{};
    }
    HitWalker walk(hits, buffer, buffer_size);
    const uint32_t* names;
    uint32_t n;
    for (int i = 0; walk.next(names, n); ++i) {
        if (g_mouse_mode == 22 && n == 5) {
            *tool->picks[i] = {static_cast<int32_t>(names[0]), static_cast<int32_t>(names[1]),
                               static_cast<int32_t>(names[2]), static_cast<int32_t>(names[3]),
                               static_cast<int32_t>(names[4])};
        } else if (g_mouse_mode == 23 && n == 1) {
            if (!ensure_object_selection()) break;
            const SceneObject* o = object_by_number(names[0]);
            // A number that names no visible object is skipped and the walk goes on, whereas a
            // record with the wrong number of names ends it.
            if (!o || o->visible != 1) continue;
            if (g_ctrl_down) toggle_selected_object(static_cast<int32_t>(names[0]));
            else append_selected_object(static_cast<int32_t>(names[0]));
        } else if (g_mouse_mode == 21 && n == 2) {
            if (!append_selected_object_vertex({static_cast<int32_t>(names[0]), static_cast<int32_t>(names[1])}))
                break;
        } else {
            break;
        }
    }
    if (tool) tool->keepNearestTriangles();
}

// A pass with no hits or an overflow returns before anything is cleared, so the character
// selection survives it.
void pick_characters(int hits, const uint32_t* buffer, int buffer_size) {
    if (hits <= 0) return;
    const Point5 eye = eye_point();
    HitWalker walk(hits, buffer, buffer_size);
    const uint32_t* names;
    uint32_t n;
    if (g_mouse_mode == 101) {
        delete g_character_triangle_selection;
        auto* tool = g_character_triangle_selection = new CCharacterTriangleSelection;
        tool->setPickPoint(eye.x, eye.y, eye.z);
        tool->kind = kCharacterTriangleKind;
        tool->picks.setCount(hits, false);
        for (int i = 0; i < hits; ++i) tool->picks[i] = new CharacterTrianglePick{};
        for (int i = 0; walk.next(names, n) && n == 6; ++i)
            *tool->picks[i] = {static_cast<int32_t>(names[0]), static_cast<int32_t>(names[1]),
                               static_cast<int32_t>(names[2]), static_cast<int32_t>(names[3]),
                               static_cast<int32_t>(names[4]), static_cast<int32_t>(names[5])};
        tool->keepNearestTriangles();
        return;
    }
    if (g_mouse_mode != 100) return;
    clear_character_selection();
    // A marker for "nothing found yet"; real distances are never negative, so it cannot be
    // mistaken for one.
    constexpr double kNone = -10.0;
    double best = kNone;
    int32_t character = 0, limb = 0;
    while (walk.next(names, n) && n == 3) {
        const SceneObject* l = limb_by_numbers(names[0], names[1]);
        if (!l || !l->faces || !l->vertices || names[2] < 1 || names[2] > static_cast<uint32_t>(l->face_count))
            continue;
        // The face's first corner stands for the whole face when distances are compared, so the
        // result is the limb whose hit face has the nearest first corner to the eye.
        const int v = l->faces[names[2] - 1].c0;
        if (v < 0 || v >= l->vertex_count) continue;
        const Point5& p = l->vertices[v];
        const double d = std::sqrt((p.x - eye.x) * (p.x - eye.x) + (p.y - eye.y) * (p.y - eye.y) +
                                   (p.z - eye.z) * (p.z - eye.z));
        // The strict comparison keeps the earlier record on a tie: distances 7, 5 and 5 select the
        // second.
        if (best == kNone || d < best) {
            best = d;
            character = static_cast<int32_t>(names[0]);
            limb = static_cast<int32_t>(names[1]);
        }
    }
    if (best == kNone) return;
    // The lookup cannot give null here, because best is set only after the same two numbers have
    // found a limb.
    set_character_selection(character, limb, limb_by_numbers(character, limb)->centre);
}

// Clears the selection before looking at the hits, so a click that meets no cloth deselects.
void pick_cloth_items(int hits, const uint32_t* buffer, int buffer_size) {
    clear_cloth_selection();
    if (hits <= 0) return;
    HitWalker walk(hits, buffer, buffer_size);
    const uint32_t* names;
    uint32_t n;
    auto at = [&](int k) { return static_cast<int32_t>(names[k]); };
    while (walk.next(names, n)) {
        bool ok;
        if (g_mouse_mode == 11 && n == 5) ok = append_selected_cloth_vertex({at(0), at(1), at(2), at(3), at(4)});
        else if (g_mouse_mode == 12 && n == 3) ok = append_selected_panel({at(0), at(1), at(2)});
        else if (g_mouse_mode == 13 && n == 2) ok = append_selected_garment({at(0), at(1)});
        else break;
        if (!ok) break;
    }
}

// ---- The frame's pick pass ------------------------------------------------------------------

bool pick_pass_due() { return g_last_key == -1 && g_mouse_mode >= 10 && g_mouse_mode <= 101; }

// Sets up selection mode and the pick projection, lets one branch gather and process hits, and
// returns their count. Every branch must call finish() exactly once, or GL would stay in selection
// mode with an extra matrix on the model-view stack.
int run_pick_pass(const Camera& camera, int press_x, int press_y, int release_x, int release_y) {
    static GLuint buffer[kSelectBufferSize];
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int height = viewport[3];
    // Mouse y counts down from the top while GL counts up from the bottom. In a viewport 600 high,
    // a press at 100 and a release at 140 give 500 and 460, so cy is 480 and h is 42.
    const double y0 = height - press_y, y1 = height - release_y;
    const double cx = (press_x + release_x) / 2.0, cy = (y0 + y1) / 2.0;
    // The added 2 keeps the rectangle from being empty when press and release are at the same
    // point.
    const double w = std::abs(release_x - press_x) + 2.0, h = std::abs(y1 - y0) + 2.0;

    // GL needs the select buffer set before it enters selection mode and writes to it until that
    // mode ends; a static array stays valid throughout and keeps its 80096 entries off the stack.
    glSelectBuffer(kSelectBufferSize, buffer);
    glRenderMode(GL_SELECT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Has to come before gluPerspective: each call multiplies on the right, so the first one acts
    // last on a vertex and magnifies the rectangle after the projection.
    gluPickMatrix(cx, cy, w, h, viewport);
    const double aspect = viewport[3] > 0 ? static_cast<double>(viewport[2]) / viewport[3] : 1.0;
    gluPerspective(g_view_angle, aspect, kViewNearPlane, kViewFarPlane);
    // The view goes into the projection matrix and the model-view stays identity, so the name
    // passes can send plain scene vertices with z negated.
    gluLookAt(camera.eye[0], camera.eye[1], camera.eye[2], camera.target[0], camera.target[1], camera.target[2],
              camera.up[0], camera.up[1], camera.up[2]);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Faces are named from both sides: a pick never depends on the winding of a mesh.
    const GLboolean cull = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_CULL_FACE);

    auto finish = [&]() {
        // Leaving selection mode is what writes out the last pending record and returns the count,
        // so the buffer may be processed only after this call.
        const int hits = glRenderMode(GL_RENDER);
        if (cull) glEnable(GL_CULL_FACE);
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        return hits;
    };
    uint32_t* hitsBuffer = buffer;
    int hits = 0;
    // The measuring state comes before the mouse mode, so while it is on none of the mode branches
    // below runs.
    if (g_pick_state > 0) {
        name_scene_objects();
        hits = finish();
        pick_object_vertices(hits, hitsBuffer);
        if (g_object_selection && g_object_selection->vertex_count > 0) {
            // Copied out because the selection is cleared below; only the first vertex hit is used
            // for measuring.
            const ObjectVertexRef ref = g_object_selection->object_vertices[0];
            const SceneObject* o = object_by_number(static_cast<uint32_t>(ref.object));
            const bool valid = o && o->vertices && ref.vertex >= 0 && ref.vertex < o->vertex_count;
            if (valid) {
                const Point5 p = o->vertices[ref.vertex];
                if (g_measure_point_count == 0) g_measure_point_a = p;
                else if (g_measure_point_count == 1) g_measure_point_b = p;
            }
            clear_object_selection();
            ++g_measure_point_count;
            // Worked out once, when the second point arrives; later picks change neither the
            // points nor the distances here. Points (1, 2, 0) and (4, 6, 12) give a distance of 13
            // and axis distances of 3, 4 and 12.
            if (g_measure_point_count == 2) {
                const double dx = g_measure_point_b.x - g_measure_point_a.x;
                const double dy = g_measure_point_b.y - g_measure_point_a.y;
                const double dz = g_measure_point_b.z - g_measure_point_a.z;
                g_measured_distance = std::sqrt(dx * dx + dy * dy + dz * dz);
                g_measured_axis_distances[0] = std::fabs(dx);
                g_measured_axis_distances[1] = std::fabs(dy);
                g_measured_axis_distances[2] = std::fabs(dz);
            }
        }
    } else if (g_mouse_mode == 10) {
        g_walls.drawForPick3D();
        hits = finish();
        if (hits > 0) g_walls.processPickHits3D(hits, hitsBuffer, kSelectBufferSize);
    } else if (g_mouse_mode >= 11 && g_mouse_mode <= 13) {
        name_cloth_sets();
        hits = finish();
        pick_cloth_items(hits, hitsBuffer);
        update_cloth_selection_centre();
    } else if (g_mouse_mode == 22) {
        // Triangles are found on the CPU: naming every face to GL takes a second for a band over
        // a million of them.
        hits = find_object_triangle_hits(hitsBuffer, kSelectBufferSize);
        // Comes after the search because it pops the model-view matrix the search reads. Its count
        // is ignored: nothing was drawn, so GL has no hits and leaves the records in the buffer
        // untouched.
        finish();
        // Without hits the object selection is left alone, unlike the cloth modes, where an empty
        // pass clears it.
        if (hits > 0) {
            pick_objects(hits, hitsBuffer);
            update_object_selection_centre();
        }
    } else if (g_mouse_mode >= 21 && g_mouse_mode <= 23) {
        name_scene_objects();
        hits = finish();
        if (hits > 0) {
            pick_objects(hits, hitsBuffer);
            update_object_selection_centre();
        }
    } else if (g_mouse_mode == 100 || g_mouse_mode == 101) {
        // The same order as in mode 22: search while the pick matrices are current, then leave
        // selection mode. pick_characters itself turns away a zero or negative count.
        hits = find_limb_face_hits(hitsBuffer, kSelectBufferSize);
        finish();
        pick_characters(hits, hitsBuffer);
    } else {
        // Modes of the 2D editor: nothing is named here, and no frame is left in selection mode.
        hits = finish();
    }
    return hits;
}
