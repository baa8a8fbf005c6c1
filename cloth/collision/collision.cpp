/*
 * Finds where cloth particles touch obstacle meshes or particles of other panels, and pushes them
 * apart. Detection reads the bound tables, appends to one shared contact list and a fixed-size
 * record table for the caller, and marks the touched nodes; the response functions walk that list
 * and change positions, velocities and collision forces. The state lives in file-level globals, so
 * one simulation is served at a time. Call order matters: bind first, then for a step
 * begin_collision_detection, which drops the previous contacts, then the detectors, then the
 * responses. Obstacles are searched through two triangle trees, cloth against cloth through a
 * hashed grid.
 */
#include "cloth/collision/collision.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cloth/collision/triangle_tree.h"
#include "cloth/workers/worker_pool.h"
#include "records/character.h"
#include "records/scene_object.h"

namespace collision {
namespace {

// The pointers belong to the caller and nothing here frees them. Scalars are read through value_or
// and count_of at the moment of use, so a value changed by the caller takes effect at the next
// call without binding again.
struct Binding {
    double* cloth_self_distance = nullptr;
    double* cloth_self_friction = nullptr;
    ClothSet* cloth_sets = nullptr;
    int32_t* cloth_set_count = nullptr;
    double* max_speed = nullptr;
    double* time_step = nullptr;
    SceneObject* objects = nullptr;
    int32_t* object_count = nullptr;
    Character* characters = nullptr;
    int32_t* character_count = nullptr;
    double* object_distance = nullptr;
    double* object_friction = nullptr;
    int32_t* contact_count = nullptr;
};

// The values index g_trees and g_tree_built, and loops run over 0 and 1, so they must stay 0 and
// 1.
enum Tree { kObjectTree = 0, kLimbTree = 1 };

// A particle by its 0-based place in the bound tables.
struct ParticleRef {
    int32_t set, garment, panel, row, column;
};

// Kept as indices rather than pointers, so that resolve can check a contact against the tables
// again when it is answered or cleared. Which of the later fields mean something depends on kind.
struct Contact {
    ParticleRef particle;
    int32_t kind;      // kNodeContactA or kNodeContactB
    int32_t triangle;  // panel triangle recorded for the particle, -1 when it has none
    // Object contact.
    int32_t tree = -1;
    int32_t obstacle = -1;  // triangle in that tree
    // Points from the obstacle towards the side where the particle belongs, or from the partner
    // towards the particle.
    Vec3 normal{};
    // Distance along the normal. Negative when the particle is behind an obstacle face; for a
    // cloth contact it is the plain distance between the two particles.
    double gap = 0.0;
    Vec3 point{};
    // Cloth contact: the partner particle and its recorded triangle.
    ParticleRef partner{};
    int32_t partner_triangle = -1;
};

// What detection keeps per panel between calls, rebuilt when the panel's grid changes.
struct PanelCache {
    // Not owned. The pointers and sizes are kept so that cache_of can tell whether the panel still
    // has the grid this cache was made for.
    const GridTriangle* triangles = nullptr;
    int32_t triangle_count = 0, rows = 0, columns = 0;
    Point5** positions = nullptr;
    std::vector<int32_t> node_triangle;  // a triangle with the node as a corner, -1 none
    std::vector<Vec3> last;              // position at the previous detection
    // One byte per node, not packed bits: worker threads write the entries of neighbouring rows at
    // the same time, and packed flags would share a word.
    std::vector<uint8_t> has_last;
    std::vector<uint8_t> held;           // an object contact at the previous detection
    // A tree over blocks of the grid, its boxes refitted at every detection to the particles'
    // swept bounds (from the previous detection to now, widened by the detecting distance);
    // only the particles of leaves that meet an obstacle tree are queried.
    struct Block {
        int32_t r0, r1, c0, c1;  // node ranges [r0, r1) x [c0, c1)
        // Both are -1 in a leaf and both are set otherwise, so testing left is enough.
        int32_t left = -1, right = -1;
        double lo[3], hi[3];
    };
    // The root is at index 0 and a parent lies before its children; the refit in mark_candidates
    // depends on that order.
    std::vector<Block> blocks;
    std::vector<uint8_t> candidate;
};

constexpr int32_t kBlockSide = 4;

// Appends the block and then, recursively, its halves, and returns the block's index. The longer
// side is halved until neither exceeds kBlockSide. A 10 x 6 grid is cut into 5 x 6, then 5 x 3,
// then 2 x 3 and 3 x 3 blocks: 8 leaves, 15 blocks.
int32_t build_blocks(std::vector<PanelCache::Block>& blocks, int32_t r0, int32_t r1, int32_t c0, int32_t c1) {
    const int32_t index = static_cast<int32_t>(blocks.size());
    blocks.push_back(PanelCache::Block{r0, r1, c0, c1, -1, -1, {}, {}});
    if (r1 - r0 <= kBlockSide && c1 - c0 <= kBlockSide) return index;
    int32_t left, right;
    if (r1 - r0 >= c1 - c0) {
        const int32_t mid = (r0 + r1) / 2;
        left = build_blocks(blocks, r0, mid, c0, c1);
        right = build_blocks(blocks, mid, r1, c0, c1);
    } else {
        const int32_t mid = (c0 + c1) / 2;
        left = build_blocks(blocks, r0, r1, c0, mid);
        right = build_blocks(blocks, r0, r1, mid, c1);
    }
    // Written through the index, because the recursive calls push to the vector and may move its
    // storage; a reference taken before them would dangle.
    blocks[index].left = left;
    blocks[index].right = right;
    return index;
}


Binding g_bind;
bool g_enabled = false;
// One switch for both trees: enabling objects or limbs sets it, and detection then asks both
// trees.
bool g_obstacles_on = false;
TriangleTree g_trees[2];
// Kept apart from the trees' content, so that a tree without triangles still counts as built and
// is not rebuilt at every detection.
bool g_tree_built[2] = {false, false};
// Not limited in size. Contacts that find no room in g_table are still here and still get their
// response.
std::vector<Contact> g_contacts;
// The first g_table_count entries are valid. A cloth contact can take two of them, one for each
// particle.
CollisionContact g_table[kMaxCollisionContacts];
int32_t g_table_count = 0;
// Callers hold references into this map while others are looked up; unordered_map keeps references
// to its elements valid when it grows.
std::unordered_map<uint64_t, PanelCache> g_panel_caches;

// How far beyond the object distance a particle still counts as in contact.
constexpr double kContactReach = 1.1;

double value_or(const double* p, double fallback) { return p ? *p : fallback; }
int32_t count_of(const int32_t* p) { return p && *p > 0 ? *p : 0; }

Vec3 vec(const Point5& p) { return {p.x, p.y, p.z}; }
// Touches x, y and z alone; whatever else a Point5 holds stays as it is. The same goes for
// set_xyz.
void add_to(Point5& p, Vec3 d) {
    p.x += d.x;
    p.y += d.y;
    p.z += d.z;
}
void set_xyz(Point5& p, Vec3 d) {
    p.x = d.x;
    p.y = d.y;
    p.z = d.z;
}

bool movable_kind(int32_t kind) { return is_particle_kind(kind) && kind != kNodeFixed; }

// Tells whether the arrays that detection and response index without further tests are there.
// triangles and normals are not required, so code that uses them must test them itself.
bool panel_has_arrays(const ClothPanel& p) {
    return p.rows > 0 && p.columns > 0 && p.node_states && p.positions && p.velocities &&
           p.internal_forces && p.external_forces && p.cloth_collision_forces &&
           p.object_collision_forces;
}

// The panel at 0-based indices of the bound tables, or null when any of them is out of range.
ClothPanel* panel_at(int32_t s, int32_t g, int32_t p) {
    if (!g_bind.cloth_sets || s < 0 || s >= count_of(g_bind.cloth_set_count)) return nullptr;
    ClothSet& set = g_bind.cloth_sets[s];
    if (!set.garments || g < 0 || g >= std::min(set.garment_count, kMaxGarments)) return nullptr;
    Garment& garment = set.garments[g];
    if (!garment.panels || p < 0 || p >= std::min(garment.panel_count, kMaxPanels)) return nullptr;
    ClothPanel& panel = garment.panels[p];
    return panel_has_arrays(panel) ? &panel : nullptr;
}

// Adds the row and column checks to panel_at. Contacts outlive the detection that made them, so a
// panel may have shrunk or gone by the time they are answered.
ClothPanel* resolve(const ParticleRef& ref) {
    ClothPanel* panel = panel_at(ref.set, ref.garment, ref.panel);
    if (!panel || ref.row < 0 || ref.row >= panel->rows || ref.column < 0 ||
        ref.column >= panel->columns)
        return nullptr;
    return panel;
}

// Distinct as long as garment and panel indices fit in 16 bits: set 1, garment 2, panel 3 gives
// 0x100020003.
uint64_t panel_key(int32_t s, int32_t g, int32_t p) {
    return (static_cast<uint64_t>(s) << 32) | (static_cast<uint64_t>(g) << 16) |
           static_cast<uint64_t>(p);
}

// Returns the panel's cache, creating or rebuilding it first when needed. A new entry has null
// positions, which differ from those of a panel that passed panel_has_arrays, so it is filled at
// once. Because it may insert into the shared map, it is called before worker tasks start, not
// inside them.
PanelCache& cache_of(int32_t s, int32_t g, int32_t p, const ClothPanel& panel) {
    PanelCache& cache = g_panel_caches[panel_key(s, g, p)];
    // The comparison is by address and size, so a grid whose contents change in place keeps its
    // cache, along with the previous positions.
    if (cache.triangles != panel.triangles || cache.triangle_count != panel.triangle_count ||
        cache.rows != panel.rows || cache.columns != panel.columns ||
        cache.positions != panel.positions) {
        cache.triangles = panel.triangles;
        cache.triangle_count = panel.triangle_count;
        cache.rows = panel.rows;
        cache.columns = panel.columns;
        cache.positions = panel.positions;
        const size_t n = static_cast<size_t>(panel.rows) * panel.columns;
        cache.node_triangle.assign(n, -1);
        cache.last.assign(n, Vec3{});
        // After a rebuild no particle has a previous position, so the crossing test is skipped for
        // it until one has been recorded.
        cache.has_last.assign(n, 0);
        cache.held.assign(n, 0);
        cache.candidate.assign(n, 0);
        cache.blocks.clear();
        build_blocks(cache.blocks, 0, panel.rows, 0, panel.columns);
        // Prefer a triangle whose first corner is the node: the drawing colours a contact
        // triangle by its first corner's kind.
        auto note = [&](int32_t r, int32_t c, int32_t t, bool first) {
            if (r < 0 || r >= panel.rows || c < 0 || c >= panel.columns) return;
            int32_t& slot = cache.node_triangle[static_cast<size_t>(r) * panel.columns + c];
            if (slot < 0 || first) slot = t;
        };
        // The first pass fills empty slots from second and third corners; the next overwrites them
        // from first corners, going down so that the lowest index stays. A node that is second
        // corner of triangle 12 and first corner of 9 and 4 gets 12, then 9, then 4.
        if (panel.triangles)
            for (int32_t t = panel.triangle_count - 1; t >= 0; --t) {
                const GridTriangle& tri = panel.triangles[t];
                note(tri.row1, tri.column1, t, false);
                note(tri.row2, tri.column2, t, false);
            }
        if (panel.triangles)
            for (int32_t t = panel.triangle_count - 1; t >= 0; --t)
                note(panel.triangles[t].row0, panel.triangles[t].column0, t, true);
    }
    return cache;
}

// Sets the kinds of the triangle's nodes: from the movable contact kinds 1..3 to `kind`, or, with
// kind 1, from 2 and 3 back to 1. Outline, fixed and other kinds are kept.
void mark_triangle(ClothPanel& panel, int32_t triangle, int32_t kind) {
    // A triangle of -1 is allowed and does nothing, so callers can pass a contact's triangle
    // unchecked.
    if (!panel.triangles || triangle < 0 || triangle >= panel.triangle_count) return;
    const GridTriangle& t = panel.triangles[triangle];
    const int32_t nodes[3][2] = {{t.row0, t.column0}, {t.row1, t.column1}, {t.row2, t.column2}};
    for (const auto& n : nodes) {
        if (n[0] < 0 || n[0] >= panel.rows || n[1] < 0 || n[1] >= panel.columns) continue;
        int32_t& state = panel.node_states[n[0]][n[1]];
        if (kind == kNodeParticle) {
            if (state == kNodeContactA || state == kNodeContactB) state = kNodeParticle;
        } else if (state == kNodeParticle || state == kNodeContactA || state == kNodeContactB) {
            // The last mark wins: a node touched by an obstacle and by cloth shows the kind marked
            // later.
            state = kind;
        }
    }
}

// `who` must refer to c.particle or c.partner itself, not to a copy, because the other side of a
// cloth contact is chosen by comparing addresses.
void write_record(const Contact& c, const ParticleRef& who, int32_t triangle) {
    // Particles without a triangle get no record, and neither do contacts found once the table is
    // full. The contact itself is not affected.
    if (triangle < 0 || g_table_count >= kMaxCollisionContacts) return;
    CollisionContact& rec = g_table[g_table_count++];
    std::memset(&rec, 0, sizeof rec);
    // Set, garment and panel numbers count from 1 in the records; triangle, row and column stay
    // counted from 0.
    rec.cloth_set_number = who.set + 1;
    rec.panel_number = who.panel + 1;
    rec.garment_number = who.garment + 1;
    rec.triangle_index = triangle;
    rec.row = who.row;
    rec.column = who.column;
    rec.kind = c.kind;
    // Here other[] tells the tree (1 objects, 2 limbs), the owner and limb counted from 1, and the
    // face from 0. Face 17 of limb index 3 of character index 0 gives 2, 1, 4, 17. An object has
    // limb -1, which is stored as 0.
    if (c.kind == kNodeContactA) {
        const Triangle& t = g_trees[c.tree].triangles()[c.obstacle];
        rec.other[0] = c.tree == kObjectTree ? 1 : 2;
        rec.other[1] = t.owner + 1;
        rec.other[2] = t.limb + 1;
        rec.other[3] = t.face;
    } else {
        const ParticleRef& o = &who == &c.particle ? c.partner : c.particle;
        rec.other[0] = o.garment + 1;
        rec.other[1] = o.panel + 1;
        rec.other[2] = o.row;
        rec.other[3] = o.column;
    }
    // Both records of a cloth pair carry the same normal, gap and point; the normal is not turned
    // round for the partner.
    rec.normal[0] = c.normal.x;
    rec.normal[1] = c.normal.y;
    rec.normal[2] = c.normal.z;
    rec.gap = c.gap;
    rec.point[0] = c.point.x;
    rec.point[1] = c.point.y;
    rec.point[2] = c.point.z;
}

void publish_count() {
    if (g_bind.contact_count) *g_bind.contact_count = g_table_count;
}

// Clears the forces and contact kinds that the previous detection left.
void clear_previous_contacts() {
    auto clear = [](const ParticleRef& ref, int32_t triangle) {
        ClothPanel* panel = resolve(ref);
        // A contact whose place no longer exists in the tables is passed over.
        if (!panel) return;
        Point5& fc = panel->cloth_collision_forces[ref.row][ref.column];
        Point5& fo = panel->object_collision_forces[ref.row][ref.column];
        // The responses add to these forces, so what is left here would pile up from one detection
        // to the next.
        fc.x = fc.y = fc.z = 0.0;
        fo.x = fo.y = fo.z = 0.0;
        mark_triangle(*panel, triangle, kNodeParticle);
    };
    for (const Contact& c : g_contacts) {
        clear(c.particle, c.triangle);
        // An object contact has an all-zero partner, which is also the place of a real particle;
        // without the test on kind that particle would lose its forces.
        if (c.kind == kNodeContactB) clear(c.partner, c.partner_triangle);
    }
    g_contacts.clear();
    g_table_count = 0;
    publish_count();
}

// Walks every panel with a grid: f(s, g, p, panel).
template <typename F>
void each_panel(F f) {
    const int32_t sets = g_bind.cloth_sets ? count_of(g_bind.cloth_set_count) : 0;
    for (int32_t s = 0; s < sets; ++s) {
        const ClothSet& set = g_bind.cloth_sets[s];
        if (!set.garments) continue;
        for (int32_t g = 0; g < std::min(set.garment_count, kMaxGarments); ++g) {
            const Garment& garment = set.garments[g];
            if (!garment.panels) continue;
            for (int32_t p = 0; p < std::min(garment.panel_count, kMaxPanels); ++p)
                if (panel_has_arrays(garment.panels[p])) f(s, g, p, garment.panels[p]);
        }
    }
}

// Walks every particle of every panel with a grid: f(s, g, p, panel, r, c).
template <typename F>
void each_particle(F f) {
    // Fixed nodes are not sorted out here. A callback that needs movable particles tests
    // inverse_mass itself.
    const int32_t sets = g_bind.cloth_sets ? count_of(g_bind.cloth_set_count) : 0;
    for (int32_t s = 0; s < sets; ++s) {
        const ClothSet& set = g_bind.cloth_sets[s];
        if (!set.garments) continue;
        for (int32_t g = 0; g < std::min(set.garment_count, kMaxGarments); ++g) {
            const Garment& garment = set.garments[g];
            if (!garment.panels) continue;
            for (int32_t p = 0; p < std::min(garment.panel_count, kMaxPanels); ++p) {
                ClothPanel& panel = garment.panels[p];
                if (!panel_has_arrays(panel)) continue;
                for (int32_t r = 0; r < panel.rows; ++r)
                    for (int32_t c = 0; c < panel.columns; ++c)
                        if (is_particle_kind(panel.node_states[r][c])) f(s, g, p, panel, r, c);
            }
        }
    }
}

// --- obstacle meshes -------------------------------------------------------------------------

bool mesh_usable(const SceneObject& o) {
    return o.face_count > 0 && o.vertex_count > 0 && o.faces && o.vertices;
}

// Every usable mesh of one tree: f(owner, limb, mesh).
template <typename F>
void each_mesh(int tree, F f) {
    // Skipping an unusable mesh does not renumber the ones after it: the callback gets the place
    // in the bound table. Objects are passed with limb -1.
    if (tree == kObjectTree) {
        if (!g_bind.objects) return;
        const int32_t n = std::min(count_of(g_bind.object_count), kMaxSceneObjects);
        for (int32_t i = 0; i < n; ++i)
            if (mesh_usable(g_bind.objects[i])) f(i, -1, g_bind.objects[i]);
        return;
    }
    if (!g_bind.characters) return;
    const int32_t n = std::min(count_of(g_bind.character_count), kMaxCharacters);
    for (int32_t i = 0; i < n; ++i) {
        const Character& ch = g_bind.characters[i];
        if (!ch.limbs) continue;
        for (int32_t l = 0; l < std::min(ch.limb_count, kMaxLimbs); ++l)
            if (mesh_usable(ch.limbs[l])) f(i, l, ch.limbs[l]);
    }
}

// Copies the corner positions of both kinds of mesh into triangles, so a mesh changed afterwards
// is seen only once its tree is built again.
void build_tree(int tree) {
    std::vector<Triangle> triangles;
    each_mesh(tree, [&](int32_t owner, int32_t limb, const SceneObject& m) {
        for (int32_t f = 0; f < m.face_count; ++f) {
            const ObjectFace& face = m.faces[f];
            // A face that names a vertex outside the mesh is left out. The others keep their own
            // face number through t.face, so records still point at the right face.
            if (face.c0 < 0 || face.c1 < 0 || face.c2 < 0 || face.c0 >= m.vertex_count ||
                face.c1 >= m.vertex_count || face.c2 >= m.vertex_count)
                continue;
            Triangle t;
            t.a = vec(m.vertices[face.c0]);
            t.b = vec(m.vertices[face.c1]);
            t.c = vec(m.vertices[face.c2]);
            // The program's outward normal: (c2 - c1) x (c1 - c0).
            const Vec3 n = cross(t.c - t.b, t.b - t.a);
            const double len = std::sqrt(dot(n, n));
            // A face without area gets a zero normal instead of a division by zero.
            t.normal = len > 0.0 ? n * (1.0 / len) : Vec3{0, 0, 0};
            t.owner = owner;
            t.limb = limb;
            t.face = f;
            triangles.push_back(t);
        }
    });
    g_trees[tree].build(std::move(triangles));
    g_tree_built[tree] = true;
}

// Objects and limbs do not move during a simulation: set_collision builds the trees once, and
// a detection builds only a tree that is missing.
void refresh_tree(int tree) {
    if (!g_tree_built[tree]) build_tree(tree);
}

bool movable_particle(const ClothPanel& panel, int32_t r, int32_t c);

// Refits the panel's block tree to the swept bounds of its movable particles and marks the
// particles of the leaves that meet an obstacle tree.
void mark_candidates(ClothPanel& panel, PanelCache& cache, double d) {
    std::fill(cache.candidate.begin(), cache.candidate.end(), 0);
    if (cache.blocks.empty()) return;
    const int32_t cols = panel.columns;
    for (int32_t b = static_cast<int32_t>(cache.blocks.size()) - 1; b >= 0; --b) {
        PanelCache::Block& block = cache.blocks[b];
        for (int k = 0; k < 3; ++k) {
            // An inverted box is the neutral start for a union: the first fmin and fmax replace
            // it, and a block without movable particles keeps it, which the walk below recognises.
            block.lo[k] = HUGE_VAL;
            block.hi[k] = -HUGE_VAL;
        }
        if (block.left >= 0) {
            // Children come after their parent: already refitted.
            for (int32_t child : {block.left, block.right})
                for (int k = 0; k < 3; ++k) {
                    block.lo[k] = std::fmin(block.lo[k], cache.blocks[child].lo[k]);
                    block.hi[k] = std::fmax(block.hi[k], cache.blocks[child].hi[k]);
                }
            continue;
        }
        for (int32_t r = block.r0; r < block.r1; ++r)
            for (int32_t c = block.c0; c < block.c1; ++c) {
                if (!movable_particle(panel, r, c)) continue;
                const size_t i = static_cast<size_t>(r) * cols + c;
                const Vec3 x = vec(panel.positions[r][c]);
                // Without a previous position the sweep shrinks to the particle's present place.
                const Vec3 from = cache.has_last[i] ? cache.last[i] : x;
                const double a[3] = {x.x, x.y, x.z}, f[3] = {from.x, from.y, from.z};
                // A particle that went from 1.0 to 1.5 on an axis, with d = 0.1, widens the block
                // to 0.9 .. 1.6 there. Covering the whole path lets the crossing test find
                // particles that jumped over a thin obstacle.
                for (int k = 0; k < 3; ++k) {
                    // fmin and fmax pass over a NaN: a broken particle does not hide the block.
                    block.lo[k] = std::fmin(block.lo[k], std::fmin(a[k], f[k]) - d);
                    block.hi[k] = std::fmax(block.hi[k], std::fmax(a[k], f[k]) + d);
                }
            }
    }
    // Each step takes one block and adds at most two, so the stack grows by at most one per level.
    // Halving 32-bit sides gives about sixty levels, well under 128.
    int32_t stack[128];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const PanelCache::Block& block = cache.blocks[stack[--top]];
        if (!(block.lo[0] <= block.hi[0])) continue;  // no movable particle
        if (!g_trees[kObjectTree].meets_box(block.lo, block.hi) &&
            !g_trees[kLimbTree].meets_box(block.lo, block.hi))
            continue;
        // The whole leaf is marked, fixed nodes included; the query drops those by their inverse
        // mass.
        if (block.left < 0) {
            for (int32_t r = block.r0; r < block.r1; ++r)
                for (int32_t c = block.c0; c < block.c1; ++c)
                    cache.candidate[static_cast<size_t>(r) * cols + c] = 1;
            continue;
        }
        stack[top++] = block.left;
        stack[top++] = block.right;
    }
}

// Resetting the flags makes refresh_tree build the trees again at the next detection. Responses
// use the normal and gap stored in the contact and do not read the trees.
void release_trees() {
    for (int t = 0; t < 2; ++t) {
        g_trees[t].clear();
        g_tree_built[t] = false;
    }
}

int32_t count_meshes(int tree) {
    int32_t n = 0;
    each_mesh(tree, [&](int32_t, int32_t, const SceneObject&) { ++n; });
    return n;
}

// --- response helpers --------------------------------------------------------------------------

// Removes the approaching normal part of v (along unit n) and takes Coulomb friction off the
// tangential part; returns the normal speed removed.
double stop_approach(Vec3& v, Vec3 n, double friction) {
    const double vn = dot(v, n);
    // A particle that rests or moves away keeps its velocity, and then there is no friction
    // either.
    if (vn >= 0.0) return 0.0;
    v = v - n * vn;
    // Projects once more to take out the normal part that rounding left.
    const Vec3 vt = v - n * dot(v, n);
    const double t = std::sqrt(dot(vt, vt));
    // Friction takes at most the whole tangential speed, so it cannot reverse the motion. With v =
    // (3,-2,0), n = (0,1,0) and friction 0.5 the approach of 2 is removed, friction takes 1, and v
    // becomes (2,0,0).
    if (t > 0.0) v = v - vt * (std::min(t, friction * -vn) / t);
    return -vn;
}

// Zero stands for a particle that cannot be moved: its panel is not simulated or its node is not a
// movable kind. The zero is returned exactly, so callers may compare with ==. Without a positive
// mass, 1 is used.
double inverse_mass(const ClothPanel& panel, int32_t r, int32_t c) {
    if (!panel.simulate || !movable_kind(panel.node_states[r][c])) return 0.0;
    return panel.particle_mass > 0.0 ? 1.0 / panel.particle_mass : 1.0;
}

bool movable_particle(const ClothPanel& panel, int32_t r, int32_t c) {
    return inverse_mass(panel, r, c) > 0.0;
}

// Collision forces are left out on purpose: the responses compute those from this sum and must not
// feed on their own result.
Vec3 total_force(const ClothPanel& panel, int32_t r, int32_t c) {
    return vec(panel.internal_forces[r][c]) + vec(panel.external_forces[r][c]);
}

// Answers the contacts of one tree and returns how many it handled. For each it corrects the
// position first, then the velocity, then adds a support and friction force.
int32_t respond_objects(int tree) {
    const double d = value_or(g_bind.object_distance, 0.0);
    const double mu = std::max(0.0, value_or(g_bind.object_friction, 0.0));
    const double dt = value_or(g_bind.time_step, 0.0);
    int32_t hits = 0;
    for (const Contact& c : g_contacts) {
        if (c.kind != kNodeContactA || c.tree != tree) continue;
        const ParticleRef& ref = c.particle;
        ClothPanel* panel = resolve(ref);
        if (!panel || inverse_mass(*panel, ref.row, ref.column) == 0.0) continue;
        ++hits;
        Point5& x = panel->positions[ref.row][ref.column];
        // Support against the forces that press the particle onto the obstacle, and friction
        // that opposes the tangential motion, at most mu times the support.
        const Vec3 f = total_force(*panel, ref.row, ref.column);
        const double fn = dot(f, c.normal);
        // The gap dates from detection and is not refreshed by the push, so one response per
        // detection is assumed.
        if (c.gap < d) add_to(x, c.normal * (d - c.gap));
        Vec3 v = vec(panel->velocities[ref.row][ref.column]);
        stop_approach(v, c.normal, mu);
        set_xyz(panel->velocities[ref.row][ref.column], v);
        Vec3 response{0, 0, 0};
        // Forces that pull the particle away need no support, and without support there is no
        // friction.
        if (fn < 0.0) {
            const double support = -fn;
            response = c.normal * support;
            const double m = panel->particle_mass > 0.0 ? panel->particle_mass : 0.0;
            // The friction that would hold the particle still: it cancels the tangential force
            // and, with a positive time step, also the force that would stop the remaining
            // tangential velocity within that step.
            Vec3 want = (f - c.normal * fn) * -1.0;
            if (dt > 0.0) want = want - (v - c.normal * dot(v, c.normal)) * (m / dt);
            const double w = std::sqrt(dot(want, want));
            const double limit = mu * support;
            // With support 10 and mu 0.3 the limit is 3. A wanted force of length 2 is given in
            // full and the particle sticks; one of length 5 is scaled by 0.6 and it slides.
            response = response + (w > limit && w > 0.0 ? want * (limit / w) : want);
        }
        add_to(panel->object_collision_forces[ref.row][ref.column], response);
        // Marked again because cloth detection may have given these nodes the other contact kind
        // in the meantime.
        mark_triangle(*panel, c.triangle, kNodeContactA);
        PanelCache& cache = cache_of(ref.set, ref.garment, ref.panel, *panel);
        const size_t i = static_cast<size_t>(ref.row) * panel->columns + ref.column;
        // The next sweep must start from the corrected place. From the old one, which may lie
        // inside the obstacle, the crossing test would miss or misjudge the next entry.
        cache.last[i] = vec(x);
        cache.has_last[i] = 1;
    }
    return hits;
}

// --- cloth-self pairs ------------------------------------------------------------------------

struct PairKey {
    // Built through pair_key, which puts the smaller id first, so a pair compares equal whichever
    // particle is named first.
    uint64_t a, b;
    bool operator==(const PairKey&) const = default;
};
struct PairHash {
    size_t operator()(const PairKey& k) const {
        return std::hash<uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b);
    }
};

// Sixteen bits each for garment, panel, row and column: 1, 2, 3, 4 gives 0x0001000200030004. The
// casts to uint16_t keep a negative row or column from spreading into the higher bits. The set is
// not part of the id, so ids are compared within one set only.
uint64_t particle_id(int32_t g, int32_t p, int32_t r, int32_t c) {
    return (static_cast<uint64_t>(g) << 48) | (static_cast<uint64_t>(p) << 32) |
           (static_cast<uint64_t>(static_cast<uint16_t>(r)) << 16) |
           static_cast<uint64_t>(static_cast<uint16_t>(c));
}
PairKey pair_key(uint64_t x, uint64_t y) { return x < y ? PairKey{x, y} : PairKey{y, x}; }

// The partners of the active seams of one cloth set.
std::unordered_set<PairKey, PairHash> seam_partners(const ClothSet& set) {
    std::unordered_set<PairKey, PairHash> partners;
    for (int32_t g = 0; g < std::min(set.garment_count, kMaxGarments); ++g) {
        const Garment& garment = set.garments[g];
        if (!garment.seams) continue;
        for (int32_t k = 0; k < std::min(garment.seam_count, kMaxSeams); ++k) {
            const Seam& seam = garment.seams[k];
            if (seam.active != 1) continue;
            const LineParticles& a = seam.particles1;
            const LineParticles& b = seam.particles2;
            // The shorter of the two lines decides, and a negative count becomes zero.
            const int32_t n = std::clamp(std::min(a.particle_count, b.particle_count), 0,
                                         kMaxLineParticles);
            // Nodes at the same place in the two lines are sewn to each other, and both panels
            // belong to this garment. Sewn particles have to come closer than the self distance;
            // as contacts they would be pushed apart against the seam.
            for (int32_t i = 0; i < n; ++i)
                partners.insert(pair_key(
                    particle_id(g, a.panel_number - 1, a.nodes[i].row, a.nodes[i].column),
                    particle_id(g, b.panel_number - 1, b.nodes[i].row, b.nodes[i].column)));
        }
    }
    return partners;
}

struct Entry {
    uint64_t cell;
    int32_t index;
};

// Unsigned arithmetic wraps, so negative cells are fine. Different cells may get the same value,
// hence the exact comparison of cells in the search.
uint64_t cell_hash(int64_t x, int64_t y, int64_t z) {
    return static_cast<uint64_t>(x) * 73856093ull ^ static_cast<uint64_t>(y) * 19349663ull ^
           static_cast<uint64_t>(z) * 83492791ull;
}

// Uses h both as the cell size and as the contact distance, so a partner nearer than h lies in the
// particle's own cell or one of its 26 neighbours. h must be positive, which detect_cloth_contacts
// checks.
void detect_cloth_in_set(int32_t s, double h) {
    const ClothSet& set = g_bind.cloth_sets[s];
    if (!set.garments) return;
    struct Item {
        ParticleRef ref;
        ClothPanel* panel;
        Vec3 x;
        int64_t cell[3];
        bool movable;
    };
    std::vector<Item> items;
    for (int32_t g = 0; g < std::min(set.garment_count, kMaxGarments); ++g) {
        const Garment& garment = set.garments[g];
        if (!garment.panels) continue;
        for (int32_t p = 0; p < std::min(garment.panel_count, kMaxPanels); ++p) {
            ClothPanel& panel = garment.panels[p];
            if (!panel_has_arrays(panel)) continue;
            for (int32_t r = 0; r < panel.rows; ++r)
                for (int32_t c = 0; c < panel.columns; ++c) {
                    if (!is_particle_kind(panel.node_states[r][c])) continue;
                    const Vec3 x = vec(panel.positions[r][c]);
                    // Casting a NaN or an infinity to an integer is undefined, so such particles
                    // are left out before their cell is computed.
                    if (!std::isfinite(x.x) || !std::isfinite(x.y) || !std::isfinite(x.z)) continue;
                    // Rounding goes down, not towards zero, so cells have equal width on both
                    // sides of the origin: with h = 0.5, 1.3 falls in cell 2 and -0.2 in cell -1.
                    Item it{{s, g, p, r, c}, &panel, x,
                            {static_cast<int64_t>(std::floor(x.x / h)),
                             static_cast<int64_t>(std::floor(x.y / h)),
                             static_cast<int64_t>(std::floor(x.z / h))},
                            inverse_mass(panel, r, c) > 0.0};
                    items.push_back(it);
                }
        }
    }
    // Items are gathered panel by panel, so if the first and the last share a panel, all of them
    // do.
    if (items.size() < 2 || (items.front().ref.garment == items.back().ref.garment &&
                                 items.front().ref.panel == items.back().ref.panel))
        return;  // one panel: no pair of different panels
    std::vector<Entry> entries(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        entries[i] = {cell_hash(items[i].cell[0], items[i].cell[1], items[i].cell[2]),
                      static_cast<int32_t>(i)};
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.cell < b.cell; });
    std::unordered_map<uint64_t, std::pair<int32_t, int32_t>> cells;
    cells.reserve(entries.size());
    // After sorting, entries of equal hash are neighbours; each hash is given its range [first,
    // end) in entries, whose end moves on with each further entry.
    for (int32_t i = 0; i < static_cast<int32_t>(entries.size()); ++i) {
        auto [at, fresh] = cells.try_emplace(entries[i].cell, i, i + 1);
        if (!fresh) at->second.second = i + 1;
    }
    const auto partners = seam_partners(set);
    const double h2 = h * h;
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& a = items[i];
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    const uint64_t key = cell_hash(a.cell[0] + dx, a.cell[1] + dy, a.cell[2] + dz);
                    const auto found = cells.find(key);
                    if (found == cells.end()) continue;
                    for (auto it = entries.begin() + found->second.first;
                         it != entries.begin() + found->second.second; ++it) {
                        // Takes a pair from its lower index alone, which also keeps a particle
                        // from meeting itself.
                        if (static_cast<size_t>(it->index) <= i) continue;
                        const Item& b = items[it->index];
                        // Without this, two of the 27 cells sharing a hash would also deliver the
                        // same pair twice.
                        if (b.cell[0] != a.cell[0] + dx || b.cell[1] != a.cell[1] + dy ||
                            b.cell[2] != a.cell[2] + dz)
                            continue;  // another cell with the same hash
                        if (a.ref.garment == b.ref.garment && a.ref.panel == b.ref.panel) continue;
                        if (!a.movable && !b.movable) continue;
                        const Vec3 d = a.x - b.x;
                        const double e2 = dot(d, d);
                        if (e2 >= h2) continue;
                        // Asked after the distance test, so that the lookup is paid for near pairs
                        // only.
                        if (partners.count(pair_key(
                                particle_id(a.ref.garment, a.ref.panel, a.ref.row, a.ref.column),
                                particle_id(b.ref.garment, b.ref.panel, b.ref.row, b.ref.column))))
                            continue;
                        Contact c;
                        c.particle = a.ref;
                        c.partner = b.ref;
                        c.kind = kNodeContactB;
                        const double e = std::sqrt(e2);
                        if (e > 0.0) {
                            c.normal = d * (1.0 / e);
                        } else {
                            // Coincident: part them along a's normal, or upwards.
                            Vec3 n{0, 1, 0};
                            if (a.panel->normals) {
                                const Vec3 an = vec(a.panel->normals[a.ref.row][a.ref.column]);
                                const double l = std::sqrt(dot(an, an));
                                if (l > 0.0) n = an * (1.0 / l);
                            }
                            c.normal = n;
                        }
                        c.gap = e;
                        c.point = b.x;
                        c.triangle = cache_of(s, a.ref.garment, a.ref.panel, *a.panel)
                                         .node_triangle[static_cast<size_t>(a.ref.row) *
                                                            a.panel->columns +
                                                        a.ref.column];
                        c.partner_triangle =
                            cache_of(s, b.ref.garment, b.ref.panel, *b.panel)
                                .node_triangle[static_cast<size_t>(b.ref.row) * b.panel->columns +
                                               b.ref.column];
                        // The contact is stored before its records are written, because
                        // write_record is handed references into the stored one.
                        g_contacts.push_back(c);
                        mark_triangle(*a.panel, c.triangle, kNodeContactB);
                        mark_triangle(*b.panel, c.partner_triangle, kNodeContactB);
                        write_record(g_contacts.back(), g_contacts.back().particle, c.triangle);
                        write_record(g_contacts.back(), g_contacts.back().partner,
                                     c.partner_triangle);
                    }
                }
    }
}

}  // namespace
}  // namespace collision

using namespace collision;

extern "C" {

void bind_collision_data(double* cloth_self_distance, double* cloth_self_friction,
                         ClothSet* cloth_sets, int32_t* cloth_set_count, double* max_speed,
                         double* time_step, SceneObject* objects, int32_t* object_count,
                         Character* characters, int32_t* character_count, double* object_distance,
                         double* object_friction, int32_t* contact_count) {
    // The previous contacts name places in the previous tables: forget them, do not touch them.
    g_contacts.clear();
    g_table_count = 0;
    g_panel_caches.clear();
    // The switches and the obstacle trees are not touched here. Trees built from earlier meshes
    // stay in use until they are built again or released.
    g_bind = Binding{cloth_self_distance, cloth_self_friction, cloth_sets, cloth_set_count,
                     max_speed, time_step, objects, object_count, characters, character_count,
                     object_distance, object_friction, contact_count};
    publish_count();
}

void set_collision_worker_threads(int32_t count) { cloth_workers::set_thread_count(count); }

int32_t get_contact_capacity() { return kMaxCollisionContacts; }

int32_t get_obstacle_triangle_count() {
    return static_cast<int32_t>(g_trees[0].triangles().size() + g_trees[1].triangles().size());
}

// Gives out the table itself, not a copy, so its contents change with the next detection.
CollisionContact* get_contact_records() { return g_table; }
CollisionContact* prepare_contact_records() { return g_table; }

void enable_collision() {
    g_enabled = true;
    // Where every particle is now: the start of the first detection's crossing test.
    each_particle([](int32_t s, int32_t g, int32_t p, ClothPanel& panel, int32_t r, int32_t c) {
        PanelCache& cache = cache_of(s, g, p, panel);
        const size_t i = static_cast<size_t>(r) * panel.columns + c;
        cache.last[i] = vec(panel.positions[r][c]);
        cache.has_last[i] = 1;
    });
}

void disable_collision() {
    // Done while the contacts are still known, so that no collision force or contact mark stays
    // behind on the cloth.
    clear_previous_contacts();
    g_enabled = false;
}

// Returns the number of usable meshes and does not build the tree; that happens in
// build_object_tree or at the next detection.
int32_t enable_object_collision() {
    g_obstacles_on = true;
    return count_meshes(kObjectTree);
}

// Builds even when a tree exists, unlike refresh_tree, so this is the call to make after a mesh
// has changed.
void build_object_tree() { build_tree(kObjectTree); }

int32_t enable_limb_collision() {
    g_obstacles_on = true;
    return count_meshes(kLimbTree);
}

void build_limb_tree() { build_tree(kLimbTree); }

void disable_object_collision() { g_obstacles_on = false; }

void release_obstacle_trees() { release_trees(); }

void begin_collision_detection() {
    clear_previous_contacts();
    double fastest = 0.0;
    each_particle([&](int32_t, int32_t, int32_t, ClothPanel& panel, int32_t r, int32_t c) {
        if (inverse_mass(panel, r, c) == 0.0) return;
        const Vec3 v = vec(panel.velocities[r][c]);
        const double s = std::sqrt(dot(v, v));
        if (s > fastest) fastest = s;
    });
    // The bound maximum is only raised here, never lowered. A NaN speed fails the comparison above
    // and does not count.
    if (g_bind.max_speed && fastest > *g_bind.max_speed) *g_bind.max_speed = fastest;
    if (g_enabled && g_obstacles_on) {
        refresh_tree(kObjectTree);
        refresh_tree(kLimbTree);
    }
}

void detect_object_contacts() {
    if (!g_enabled || !g_obstacles_on) return;
    // A particle that was in contact at the last detection, or that its forces press towards the
    // obstacle, is in contact a little beyond the distance that the response restores: one that
    // drifted just off the shell keeps its support, and one pressed onto it gets it now, instead
    // of a step without (its neighbours' support against its full pull would set the time step).
    // Others meet the obstacle at the distance itself.
    const double shell = std::max(0.0, value_or(g_bind.object_distance, 0.0));
    const double d = kContactReach * shell;
    // Runs for every panel before the first query, because the swept bounds need the previous
    // positions, which the queries overwrite.
    each_panel([&](int32_t s, int32_t g, int32_t p, ClothPanel& panel) {
        mark_candidates(panel, cache_of(s, g, p, panel), d);
    });
    // The queries of one particle: whether it is in contact, and the contact. They read the
    // trees, the particle and its forces, and write only the particle's own cache entries.
    const auto query = [&](int32_t s, int32_t g, int32_t p, ClothPanel& panel, PanelCache& cache, int32_t r,
                           int32_t c, Contact& contact) -> bool {
        if (inverse_mass(panel, r, c) == 0.0) return false;
        const size_t i = static_cast<size_t>(r) * panel.columns + c;
        const Vec3 x = vec(panel.positions[r][c]);
        // The old position and held flag are read before being replaced. The update comes before
        // the early returns below, so that a particle far from obstacles also has an up-to-date
        // start for its next sweep.
        const bool had_last = cache.has_last[i];
        const Vec3 from = cache.last[i];
        cache.last[i] = x;
        cache.has_last[i] = 1;
        const bool was_held = cache.held[i];
        cache.held[i] = 0;
        if (!cache.candidate[i]) return false;  // its swept bounds meet no obstacle
        if (!std::isfinite(x.x) || !std::isfinite(x.y) || !std::isfinite(x.z)) return false;
        contact = Contact{};
        contact.particle = {s, g, p, r, c};
        contact.kind = kNodeContactA;
        // A particle that passed through a surface since the last detection.
        if (had_last) {
            double first = HUGE_VAL;
            for (int t = 0; t < 2; ++t) {
                const CrossingHit hit = g_trees[t].first_crossing(from, x, true);
                if (hit.triangle < 0 || hit.t >= first) continue;
                // Entered and left again (the cloth was moved across the obstacle): no contact.
                const Vec3 at = from + (x - from) * hit.t;
                if (g_trees[t].first_crossing(at, x, false).triangle >= 0) continue;
                // Keeps the earliest entry over both trees; on a tie the object tree, asked first,
                // stays.
                first = hit.t;
                contact.tree = t;
                contact.obstacle = hit.triangle;
            }
            if (contact.tree >= 0) {
                const Triangle& tri = g_trees[contact.tree].triangles()[contact.obstacle];
                // The face normal is used because the direction from the surface to a particle
                // behind it would point inwards. Three tenths below the face the gap is -0.3, and
                // the response pushes by the object distance plus 0.3. The point is a projection
                // on the face's plane and may lie outside the triangle.
                contact.normal = tri.normal;
                contact.gap = dot(x - tri.a, tri.normal);
                contact.point = x - tri.normal * contact.gap;
            }
        }
        if (contact.tree < 0) {
            NearestHit best;
            for (int t = 0; t < 2; ++t) {
                // The second tree is searched only as far as the first one's hit, since a farther
                // triangle could not win.
                const NearestHit hit = g_trees[t].nearest(x, best.triangle >= 0 ? best.distance : d);
                if (hit.triangle >= 0 && (best.triangle < 0 || hit.distance < best.distance)) {
                    best = hit;
                    contact.tree = t;
                }
            }
            if (best.triangle < 0) return false;
            const Triangle& tri = g_trees[contact.tree].triangles()[best.triangle];
            contact.obstacle = best.triangle;
            contact.point = best.point;
            const Vec3 delta = x - best.point;
            const double side = dot(delta, tri.normal);
            // In front of the face the normal runs from the nearest point to the particle, so it
            // turns gradually around edges and corners. Behind the face, or practically on it,
            // that direction is wrong or undefined and the face normal takes over.
            if (side >= 0.0 && best.distance > 1e-12) {
                contact.normal = delta * (1.0 / best.distance);
                contact.gap = best.distance;
            } else {
                contact.normal = tri.normal;
                contact.gap = side >= 0.0 ? best.distance : -best.distance;
            }
            // With a shell of 0.5 the reach is 0.55: a particle at 0.48 is in contact in any case,
            // one at 0.53 only if it was held before or its forces press it on. Particles that
            // crossed a surface do not come through here.
            if (!was_held && contact.gap > shell && !(dot(total_force(panel, r, c), contact.normal) < 0.0)) return false;
        }
        contact.triangle = cache.node_triangle[i];
        cache.held[i] = 1;
        return true;
    };
    // The contacts join the table in the order of the particles. Marking a contact's triangle
    // turns movable particles into contact particles, which are as movable, so the queries of
    // a large panel's rows can all run before any contact is marked.
    const auto keep = [](ClothPanel& panel, const Contact& contact) {
        g_contacts.push_back(contact);
        mark_triangle(panel, contact.triangle, kNodeContactA);
        write_record(g_contacts.back(), g_contacts.back().particle, contact.triangle);
    };
    each_panel([&](int32_t s, int32_t g, int32_t p, ClothPanel& panel) {
        PanelCache& cache = cache_of(s, g, p, panel);
        const auto rows_of = [&](int32_t r0, int32_t r1, auto&& found) {
            Contact contact;
            for (int32_t r = r0; r < r1; ++r)
                for (int32_t c = 0; c < panel.columns; ++c)
                    if (is_particle_kind(panel.node_states[r][c]) && query(s, g, p, panel, cache, r, c, contact))
                        found(contact);
        };
        if (!cloth_workers::is_large_grid(panel.rows, panel.columns)) {
            rows_of(0, panel.rows, [&](const Contact& contact) { keep(panel, contact); });
            return;
        }
        // With a height of 16 and 40 rows, band 2 covers rows 32 to 39. Each task writes to its
        // own list and to the cache entries of its own rows, so no lock is needed.
        const int h = cloth_workers::band_height(panel.rows);
        std::vector<std::vector<Contact>> found(cloth_workers::band_count(panel.rows));
        cloth_workers::for_tasks(static_cast<int>(found.size()), [&](int b) {
            rows_of(b * h, std::min(panel.rows, (b + 1) * h),
                    [&](const Contact& contact) { found[b].push_back(contact); });
        });
        // Joining the bands in order on the calling thread gives the same contact order as the
        // single-threaded walk, whichever band finished first.
        for (const std::vector<Contact>& band : found)
            for (const Contact& contact : band) keep(panel, contact);
    });
    publish_count();
}

void detect_cloth_contacts() {
    if (!g_enabled || !g_bind.cloth_sets) return;
    const double h = value_or(g_bind.cloth_self_distance, 0.0);
    // Written as a negation so that a NaN distance is refused along with zero and negative ones.
    if (!(h > 0.0)) return;
    // Sets are searched one at a time, so particles of different sets do not form contacts.
    for (int32_t s = 0; s < count_of(g_bind.cloth_set_count); ++s) detect_cloth_in_set(s, h);
    publish_count();
}

int32_t respond_cloth_contacts() {
    const double d = value_or(g_bind.cloth_self_distance, 0.0);
    const double mu = std::max(0.0, value_or(g_bind.cloth_self_friction, 0.0));
    int32_t hits = 0;
    for (const Contact& c : g_contacts) {
        if (c.kind != kNodeContactB) continue;
        ClothPanel* pa = resolve(c.particle);
        ClothPanel* pb = resolve(c.partner);
        if (!pa || !pb) continue;
        const ParticleRef& a = c.particle;
        const ParticleRef& b = c.partner;
        const double wa = inverse_mass(*pa, a.row, a.column);
        const double wb = inverse_mass(*pb, b.row, b.column);
        // Both may have become immovable since detection; the shares below would then divide by
        // zero.
        if (wa + wb == 0.0) continue;
        ++hits;
        // The lighter particle takes the larger share, and an immovable one takes none. Masses 1
        // and 3 give 0.75 and 0.25: with gap 0.2 and distance 0.6 the first moves 0.3 and the
        // second 0.1.
        const double sa = wa / (wa + wb), sb = wb / (wa + wb);
        const Vec3 n = c.normal;  // from b towards a
        if (c.gap < d) {
            add_to(pa->positions[a.row][a.column], n * ((d - c.gap) * sa));
            add_to(pb->positions[b.row][b.column], n * (-(d - c.gap) * sb));
        }
        Vec3 va = vec(pa->velocities[a.row][a.column]);
        Vec3 vb = vec(pb->velocities[b.row][b.column]);
        Vec3 rel = va - vb;
        const Vec3 before = rel;
        stop_approach(rel, n, mu);
        // The change of the relative velocity is split by the same shares, so the pair ends with
        // exactly the corrected relative velocity, and the total momentum of two movable particles
        // is kept.
        const Vec3 change = rel - before;
        va = va + change * sa;
        vb = vb - change * sb;
        set_xyz(pa->velocities[a.row][a.column], va);
        set_xyz(pb->velocities[b.row][b.column], vb);
        // Support: cancel the part of the forces that accelerates the two towards each other.
        const double closing = dot(total_force(*pa, a.row, a.column) * wa -
                                       total_force(*pb, b.row, b.column) * wb,
                                   n);
        if (closing < 0.0) {
            // Equal and opposite forces of this size change the relative acceleration by lambda *
            // (wa + wb). With closing -8 and inverse masses 1 and 1/3, lambda is 6, and 6 * 4/3
            // cancels the 8.
            const double lambda = -closing / (wa + wb);
            if (wa > 0.0) add_to(pa->cloth_collision_forces[a.row][a.column], n * lambda);
            if (wb > 0.0) add_to(pb->cloth_collision_forces[b.row][b.column], n * -lambda);
        }
        mark_triangle(*pa, c.triangle, kNodeContactB);
        mark_triangle(*pb, c.partner_triangle, kNodeContactB);
    }
    return hits;
}

// Objects and limbs are answered by separate calls, so the caller gets a count for each; both work
// on the same contact list.
int32_t respond_object_contacts() { return respond_objects(kObjectTree); }
int32_t respond_limb_contacts() { return respond_objects(kLimbTree); }

}  // extern "C"
