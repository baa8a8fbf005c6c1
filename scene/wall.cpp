/*
 * Keeps a list of walls, each an open line of plan points raised into a triangle mesh. Moving,
 * turning, scaling or snapping an outline only changes its points and sets the rebuild flag;
 * rebuildMesh later makes vertices, faces, bounds and texture from them, and rebuildAll does so
 * for the whole list. The 3D edits work on the object record instead and leave the outline as it
 * is. Selections hold positions in the wall list and in the outlines, so code that adds or removes
 * entries has to renumber or clear them.
 */
#include "scene/wall.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <utility>

#include "platform/text_codec.h"
#include "scene/drawing_switch.h"
#include "scene/grid_snap.h"
#include "scene/selection_transforms.h"
#include "scene/texture_apply.h"

CWallSet g_walls;

namespace {

// Zeroing first leaves every array pointer null and every count 0, so a wall without a mesh can go
// through the same release calls as a built one.
SceneObject new_wall_object() {
    SceneObject o;
    std::memset(&o, 0, sizeof o);
    o.solid = 1;
    o.visible = 1;
    o.texture1_shown = 1;
    o.texture2_shown = 1;
    o.texture_animation_on = 1;
    o.diffuse = Point5{0.9, 0.9, 0.9, 0, 0};
    o.material_weight = 1.0;
    o.scale = Point5{1, 1, 1, 0, 0};
    quat_identity(o.orientation);
    return o;
}

// Null stays null, while a present array with a count of 0 or less gives an empty array that is
// not null, so tests for presence answer alike on both copies.
template <typename T>
T* copy_array(const T* from, int32_t n) {
    if (!from) return nullptr;
    const size_t count = n > 0 ? static_cast<size_t>(n) : 0;
    T* to = new T[count];
    std::copy(from, from + count, to);
    return to;
}

ObjectKeyframe* copy_keyframes(const ObjectKeyframe* head) {
    ObjectKeyframe* first = nullptr;
    ObjectKeyframe* last = nullptr;
    for (const ObjectKeyframe* k = head; k; k = k->next) {
        // The copied node still carries the links of the source list, so both are set anew;
        // otherwise the new list would lead back into the old one.
        auto* copy = new ObjectKeyframe(*k);
        copy->previous = last;
        copy->next = nullptr;
        (last ? last->next : first) = copy;
        last = copy;
    }
    return first;
}

// Deep copy of the arrays of `from` into `to`, whose own arrays are not touched (the caller has
// released them). UV faces, when present, hold face_count entries like the faces.
void copy_object(const SceneObject& from, SceneObject& to) {
    // The plain assignment copies counts and settings but also the source's pointers; each owned
    // array is then replaced by its own copy. An owned array added to SceneObject needs a line
    // here, or both records would point to the same memory. The texture pointers stay shared.
    to = from;
    const int32_t nv = from.vertices ? from.vertex_count : 0;
    const int32_t nf = from.faces ? from.face_count : 0;
    to.vertices = copy_array(from.vertices, nv);
    to.initial_vertices = copy_array(from.initial_vertices, nv);
    to.vertex_work[0] = copy_array(from.vertex_work[0], nv);
    to.vertex_work[1] = copy_array(from.vertex_work[1], nv);
    to.vertex_normals = copy_array(from.vertex_normals, nv);
    to.vertex_order = copy_array(from.vertex_order, nv);
    to.faces = copy_array(from.faces, nf);
    to.face_order = copy_array(from.face_order, nf);
    to.uv1_faces = copy_array(from.uv1_faces, nf);
    to.uv2_faces = copy_array(from.uv2_faces, nf);
    to.uv1 = copy_array(from.uv1, from.uv1_count);
    to.uv2 = copy_array(from.uv2, from.uv2_count);
    to.keyframes = copy_keyframes(from.keyframes);
}

template <typename T>
void release(T*& array) {
    delete[] array;
    array = nullptr;
}

void snap_point(Point2& p) { snap_to_2d_grid(p.x, p.y, &p.x, &p.y); }

// The middle of the outline's bounding box.
Point2 outline_centre(const std::vector<Point2>& outline) {
    // Needs at least one point. The points (0,0), (10,0) and (10,4) give (5,2); crowding more
    // points at one end does not shift it, as it would an average.
    double min_x = outline[0].x, max_x = min_x, min_y = outline[0].y, max_y = min_y;
    for (const Point2& p : outline) {
        min_x = std::min(min_x, p.x);
        max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y);
        max_y = std::max(max_y, p.y);
    }
    return Point2{(min_x + max_x) / 2, (min_y + max_y) / 2};
}

// Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped, so a three-byte character
// followed by one letter counts as 2.
size_t character_count(const char* utf8) {
    size_t n = 0;
    for (const char* p = utf8; *p; ++p)
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++n;
    return n;
}


}  // namespace

// --- CWall ---

CWall::CWall() : object(new_wall_object()) {}

CWall::~CWall() { discard_object_record(object); }

CWall::CWall(const CWall& other)
    : outline(other.outline), thickness(other.thickness), height(other.height), rebuild(other.rebuild) {
    copy_object(other.object, object);
}

CWall& CWall::operator=(const CWall& other) {
    if (this == &other) return *this;
    // The copy is finished before the old record is discarded, so a failed allocation leaves this
    // wall's arrays in place. The assignment below then hands the new arrays over.
    SceneObject copy;
    copy_object(other.object, copy);
    discard_object_record(object);
    object = copy;
    outline = other.outline;
    thickness = other.thickness;
    height = other.height;
    rebuild = other.rebuild;
    return *this;
}

CWall::CWall(CWall&& other) noexcept
    : object(other.object),
      outline(std::move(other.outline)),
      thickness(other.thickness),
      height(other.height),
      rebuild(other.rebuild) {
    // The arrays now belong to this wall; the source gets a blank record so that its destructor
    // does not release them a second time.
    other.object = blank_object_record(&other.object);
}

CWall& CWall::operator=(CWall&& other) noexcept {
    if (this == &other) return *this;
    discard_object_record(object);
    object = other.object;
    other.object = blank_object_record(&other.object);
    outline = std::move(other.outline);
    thickness = other.thickness;
    height = other.height;
    rebuild = other.rebuild;
    return *this;
}

void CWall::appendPoint(Point2 p) { outline.push_back(p); }

// The new point is the middle of a neighbouring pair. In (0,0), (10,0), (10,10), place 0 puts
// (5,0) at index 1, while place 2, the last, puts (10,5) at index 2 and the old end moves to index
// 3. An outline of fewer than two points stays unchanged.
void CWall::insertPointAfter(int place) {
    const int n = static_cast<int>(outline.size());
    if (n < 2 || place < 0 || place >= n) return;
    if (place < n - 1) {
        const Point2 a = outline[place], b = outline[place + 1];
        outline.insert(outline.begin() + place + 1, Point2{(a.x + b.x) / 2, (a.y + b.y) / 2});
    } else {
        const Point2 a = outline[n - 2], b = outline[n - 1];
        outline.insert(outline.begin() + n - 1, Point2{(a.x + b.x) / 2, (a.y + b.y) / 2});
    }
    rebuild = true;
}

void CWall::moveOutline(float dx, float dy) {
    for (Point2& p : outline) {
        p.x += dx;
        p.y += dy;
    }
    rebuild = true;
}

// Turns about the middle of the bounding box, counter-clockwise with x to the right and y up: a
// quarter turn takes a point 10 to the right of the centre to 10 above it.
void CWall::rotateOutline(float angle) {
    if (outline.empty()) return;
    const Point2 c = outline_centre(outline);
    const double cs = std::cos(angle), sn = std::sin(angle);
    for (Point2& p : outline) {
        const double x = p.x - c.x, y = p.y - c.y;
        p = Point2{c.x + cs * x - sn * y, c.y + sn * x + cs * y};
    }
    rebuild = true;
}

void CWall::scaleOutline(float factor) {
    if (!outline.empty()) {
        const Point2 c = outline_centre(outline);
        for (Point2& p : outline) p = Point2{c.x + factor * (p.x - c.x), c.y + factor * (p.y - c.y)};
    }
    rebuild = true;
}

void CWall::snapOutlineToGrid() {
    for (Point2& p : outline) snap_point(p);
    rebuild = true;
}


// Coordinate sets, their faces and the keyframes are kept. The texture pointers are only cleared,
// not deleted; the file name stays in the record, and rebuildMesh loads by it again.
void CWall::freeMesh() {
    release(object.vertices);
    release(object.initial_vertices);
    release(object.vertex_work[0]);
    release(object.vertex_work[1]);
    release(object.vertex_normals);
    release(object.faces);
    release(object.vertex_order);
    release(object.face_order);
    object.texture1 = nullptr;
    object.texture2 = nullptr;
    object.vertex_count = 0;
    object.face_count = 0;
}

void CWall::rebuildMesh() {
    if (!rebuild) return;
    // Both values must be read before freeMesh, which sets the counts to 0 and the pointers to
    // null.
    const int32_t old_faces = object.faces ? object.face_count : 0;
    const bool had_mesh = object.vertices && object.vertex_count > 0;
    freeMesh();
    const int32_t n = static_cast<int32_t>(std::min<size_t>(outline.size(), kMaxWallPoints));
    const int32_t segments = n >= 2 ? n - 1 : 0;
    // Each segment is a grid of 4 x 4 vertices with 3 x 3 cells of two triangles, and neighbouring
    // segments share no vertices. Three points make 2 segments, hence 32 vertices and 36 faces.
    const int32_t nv = 16 * segments, nf = 18 * segments;
    // UV faces that the kept layers hold must match the faces they are drawn with.
    if (nf != old_faces) {
        release(object.uv1_faces);
        release(object.uv2_faces);
    }
    if (segments == 0) {
        rebuild = false;
        return;
    }
    const size_t vn = static_cast<size_t>(nv), fn = static_cast<size_t>(nf);
    object.vertex_count = nv;
    object.face_count = nf;
    object.vertices = new Point5[vn]();
    object.initial_vertices = new Point5[vn]();
    object.vertex_normals = new Point5[vn]();
    object.vertex_work[0] = new Point5[vn]();
    object.vertex_work[1] = new Point5[vn]();
    object.vertex_order = new int32_t[vn]();
    object.faces = new ObjectFace[fn]();
    object.face_order = new int32_t[fn]();

    const double h = height;
    for (int32_t g = 0; g < segments; ++g) {
        const Point2 a = outline[g], b = outline[g + 1];
        for (int bi = 0; bi < 4; ++bi) {
            for (int j = 0; j < 4; ++j) {
                const int32_t k = 16 * g + 4 * bi + j;
                // Plan x stays x and plan y becomes z, while height runs along y. For a segment
                // from (0,0) to (30,0) and height 240, bi = 1 and j = 2 give vertex 6 of the
                // segment at (10, 160, 0).
                object.vertices[k] = Point5{a.x + bi * (b.x - a.x) / 3, j * h / 3, a.y + bi * (b.y - a.y) / 3, 0, 0};
                object.vertex_order[k] = k;
            }
        }
        int32_t f = 18 * g;
        for (int c = 0; c < 3; ++c) {
            for (int r = 0; r < 3; ++r) {
                // k + 1 is the vertex above and k + 4 the one in the next column, so the two
                // triangles share the diagonal from k to k + 5. Stopping c and r at 2 keeps k + 5
                // inside the segment's 16 vertices.
                const int32_t k = 16 * g + 4 * c + r;
                object.faces[f] = ObjectFace{k, k + 4, k + 5, {}};
                object.face_order[f] = f;
                ++f;
                object.faces[f] = ObjectFace{k, k + 5, k + 1, {}};
                object.face_order[f] = f;
                ++f;
            }
        }
    }
    // A wall built for the first time has no centre yet: take its own, so that its initial
    // shape lies about it rather than about the origin.
    if (!had_mesh) recentre_object(&object);
    store_initial_shape(&object);
    compute_face_normals(&object);
    compute_object_bounds(&object);
    const Point5* e = object.extremes;
    // Each coordinate is the middle of the two extremes of its own axis. This has to follow the
    // calls above, which work on the new vertices.
    object.centre.x = (e[kMinX].x + e[kMaxX].x) / 2;
    object.centre.y = (e[kMinY].y + e[kMaxY].y) / 2;
    object.centre.z = (e[kMinZ].z + e[kMaxZ].z) / 2;
    for (Point5& a : object.axis_points) a = object.centre;
    // The marks lie 10 units from the centre, the third one towards negative z.
    object.axis_points[0].x += 10;
    object.axis_points[1].y += 10;
    object.axis_points[2].z -= 10;
    // A name of one character or none counts as no texture file.
    if (character_count(object.texture1_file) > 1) apply_texture_file(object.texture1_file, 1, 1, &object);
    rebuild = false;
}

void CWall::setName(const std::string& name) { copy_to_field(object.name, name); }

std::string CWall::getName() const { return object.name; }




// --- CWallSet ---

CWallSet::CWallSet() = default;

CWallSet::~CWallSet() = default;

void CWallSet::clear() {
    walls.clear();
    selectedPoints.clear();
    selectedWalls.clear();
}

// Names follow the position in the list, so index 0 becomes number 0001. Names given by hand are
// overwritten, and removing a wall renumbers those behind it.
void CWallSet::renameAll() {
    for (size_t i = 0; i < walls.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "墙面_%04zu", i + 1);
        walls[i].setName(name);
    }
}

void CWallSet::appendAndRename(CWall&& wall) {
    walls.push_back(std::move(wall));
    renameAll();
}

// Works on a copy, so the caller's wall keeps its own mesh and name.
void CWallSet::addWall(const CWall& wall) { appendAndRename(CWall(wall)); }

// The index advances only past a kept wall, because erasing brings the next one to the same place.
// When wall 2 goes, selected walls 1, 2 and 4 become 1 and 3.
void CWallSet::rebuildAll() {
    for (size_t i = 0; i < walls.size();) {
        if (walls[i].outline.size() >= 2) {
            walls[i].rebuildMesh();
            ++i;
            continue;
        }
        const int gone = static_cast<int>(i);
        walls.erase(walls.begin() + gone);
        // The selections follow the walls that move up and lose the erased one.
        std::erase(selectedWalls, gone);
        for (int& w : selectedWalls)
            if (w > gone) --w;
        std::erase_if(selectedPoints, [gone](const WallPointRef& r) { return r.wall == gone; });
        for (WallPointRef& r : selectedPoints)
            if (r.wall > gone) --r.wall;
    }
}



// --- Selection and the 3D edits of the selected walls ---

namespace {

bool contains(const std::vector<int>& list, int w) { return std::find(list.begin(), list.end(), w) != list.end(); }

}  // namespace

void CWallSet::clearSelection() {
    DrawingOff off;
    selectedPoints.clear();
    selectedWalls.clear();
}

void CWallSet::toggleWallSelection(int wall) {
    if (wall < 0 || static_cast<size_t>(wall) >= walls.size()) return;
    if (contains(selectedWalls, wall)) {
        DrawingOff off;
        std::erase(selectedWalls, wall);
        return;
    }
    selectedWalls.push_back(wall);
    // The centre is worked out again from the whole list, each wall pulling it halfway towards
    // itself. It therefore depends on the order of picking: centres at x = 0, 10 and 20 give 0,
    // then 5, then 12.5.
    bool first = true;
    for (int w : selectedWalls) {
        if (w < 0 || static_cast<size_t>(w) >= walls.size()) continue;
        const Point5& c = walls[w].object.centre;
        if (first) {
            selectionCentre = c;
            first = false;
            continue;
        }
        selectionCentre.x = (selectionCentre.x + c.x) / 2;
        selectionCentre.y = (selectionCentre.y + c.y) / 2;
        selectionCentre.z = (selectionCentre.z + c.z) / 2;
    }
}

void CWallSet::selectAll() {
    {
        DrawingOff off;
        selectedWalls.clear();
    }
    // The list was emptied above, so each toggle can only add its wall; with old entries left in,
    // those walls would be switched off instead.
    for (size_t w = 0; w < walls.size(); ++w) toggleWallSelection(static_cast<int>(w));
}


void CWallSet::transformSelected(int32_t code, Point5 move, Point5 axis, double angle, double factor) {
    // Every wall is transformed about the same centre, so the selected walls keep their
    // arrangement among themselves.
    const Point5 centre = selectionCentre;
    forSelectedWalls([&](CWall& w) { transform_object_by_code(&w.object, code, move, centre, axis, angle, factor); });
}

void CWallSet::rotateSelected(Quaternion q) {
    if (selectedWalls.empty()) return;
    const Point5 c = selectionCentre;
    Matrix4 m, r;
    matrix_identity(m);
    // The steps are combined in this order: the shared centre goes to the origin, the turn is
    // applied, and the centre goes back. Without the two shifts the walls would swing about the
    // world origin.
    matrix_translate(m, -c.x, -c.y, -c.z);
    quat_to_matrix(q, r);
    matrix_multiply(m, r);
    matrix_translate(m, c.x, c.y, c.z);
    forSelectedWalls([&](CWall& w) {
        Quaternion turned;
        // The product goes into a separate quaternion, so the orientation is not overwritten while
        // it is still an input.
        quat_multiply(q, w.object.orientation, turned);
        w.object.orientation = turned;
        apply_matrix_to_object(&w.object, m);
    });
}

void CWallSet::dropSelectedAt(Point5 target) {
    bool first = true;
    Point5 r{};
    double floor = 0;
    // The first pass only measures: it gathers a common centre by halves, as the selection does,
    // and the lowest y of all selected walls. The move must wait until every wall has been seen,
    // since all of them take the same shift.
    forSelectedWalls([&](CWall& w) {
        SceneObject& o = w.object;
        g_current_object = &o;
        recentre_object(&o);
        const double low = o.extremes[kMinY].y;
        if (first) {
            r = o.centre;
            floor = low;
            first = false;
            return;
        }
        r.x = (r.x + o.centre.x) / 2;
        r.y = (r.y + o.centre.y) / 2;
        r.z = (r.z + o.centre.z) / 2;
        floor = std::min(floor, low);
    });
    // Still set when no wall was visited, in which case there is nothing to move.
    if (first) return;
    // The lowest point ends 0.5 above the target: with floor = -20 and target.y = 0, dy is 20.5.
    // In x and z the common centre lands on the target.
    const double dx = target.x - r.x, dy = target.y + 0.5 - floor, dz = target.z - r.z;
    selectionCentre.x += dx;
    selectionCentre.y += dy;
    selectionCentre.z += dz;
    Matrix4 m;
    matrix_identity(m);
    matrix_translate(m, dx, dy, dz);
    forSelectedWalls([&](CWall& w) {
        g_current_object = &w.object;
        apply_matrix_to_object(&w.object, m);
    });
}

// Selected points take precedence; whole outlines are snapped only when no point is selected.
// References past the lists are skipped.
void CWallSet::snapSelectionToGrid() {
    if (!selectedPoints.empty()) {
        for (const WallPointRef& ref : selectedPoints) {
            if (ref.wall < 0 || static_cast<size_t>(ref.wall) >= walls.size()) continue;
            CWall& w = walls[ref.wall];
            if (ref.point < 0 || static_cast<size_t>(ref.point) >= w.outline.size()) continue;
            snap_point(w.outline[ref.point]);
            w.rebuild = true;
        }
        return;
    }
    forSelectedWalls([](CWall& w) { w.snapOutlineToGrid(); });
}


// A record is a name count, two depth words and then the names. With 2 names, the wall index is
// the fifth word and the next record starts 5 words on.
void CWallSet::processPickHits3D(int hit_count, const uint32_t* records, size_t words) {
    size_t at = 0;
    for (int h = 0; h < hit_count && records && at < words; ++h) {
        const size_t names = records[at];
        // Subtracting from the words left, rather than adding to the position, keeps a huge name
        // count from wrapping past the test. Reading stops here because the start of the next
        // record is unknown.
        if (names > words - at || 3 > words - at - names) break;  // record cut short
        const uint32_t* name = records + at + 3;
        if (names == 2 && name[0] == kWallPickName3D && name[1] < walls.size())
            toggleWallSelection(static_cast<int>(name[1]));
        at += 3 + names;
    }
}



// --- The 2D view's edits, drawing and picking ---

namespace {

bool same_point(const WallPointRef& a, const WallPointRef& b) { return a.wall == b.wall && a.point == b.point; }

}  // namespace


// The range tests also turn away pick names too large for an int, which arrive here as negative
// numbers.
void CWallSet::toggleVertexSelection(int wall, int point) {
    if (wall < 0 || static_cast<size_t>(wall) >= walls.size()) return;
    if (point < 0 || static_cast<size_t>(point) >= walls[wall].outline.size()) return;
    const WallPointRef ref{wall, point};
    if (std::any_of(selectedPoints.begin(), selectedPoints.end(), [&](const WallPointRef& r) { return same_point(r, ref); })) {
        deselectVertex(wall, point);
        return;
    }
    selectedPoints.push_back(ref);
}

void CWallSet::deselectWall(int wall) {
    DrawingOff off;
    std::erase(selectedWalls, wall);
}

void CWallSet::deselectVertex(int wall, int point) {
    DrawingOff off;
    std::erase_if(selectedPoints, [&](const WallPointRef& r) { return same_point(r, WallPointRef{wall, point}); });
}

// Selected points are deleted first, and then the walls stay, even one left with a single point;
// rebuildAll removes that later. Only without selected points are the selected walls themselves
// erased.
void CWallSet::deleteSelected() {
    DrawingOff off;
    if (!selectedPoints.empty()) {
        // Later places first, so that each removal leaves the places still to go unchanged.
        std::vector<WallPointRef> doomed = selectedPoints;
        std::sort(doomed.begin(), doomed.end(), [](const WallPointRef& a, const WallPointRef& b) {
            return a.wall != b.wall ? a.wall > b.wall : a.point > b.point;
        });
        doomed.erase(std::unique(doomed.begin(), doomed.end(), same_point), doomed.end());
        for (const WallPointRef& ref : doomed) {
            if (ref.wall < 0 || static_cast<size_t>(ref.wall) >= walls.size()) continue;
            CWall& w = walls[ref.wall];
            if (ref.point < 0 || static_cast<size_t>(ref.point) >= w.outline.size()) continue;
            w.outline.erase(w.outline.begin() + ref.point);
            w.rebuild = true;
        }
        selectedPoints.clear();
        return;
    }
    if (selectedWalls.empty()) return;
    std::vector<int> doomed = selectedWalls;
    std::sort(doomed.begin(), doomed.end(), std::greater<>());
    doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
    // The list runs from the highest index down, so erasing wall 5 does not move wall 2. Both
    // selections are cleared afterwards because the remaining indices may name other walls.
    for (int w : doomed)
        if (w >= 0 && static_cast<size_t>(w) < walls.size()) walls.erase(walls.begin() + w);
    selectedWalls.clear();
    selectedPoints.clear();
    renameAll();
}

void CWallSet::insertVertexAfterSelected() {
    DrawingOff off;
    for (size_t s = 0; s < selectedPoints.size(); ++s) {
        // A copy, since the loop below may change this very entry. With points 1 and 2 of four
        // selected, the first insertion lands at 2 and turns the second entry into 3; its own
        // insertion then lands at 4, and the entries still name the points that were picked.
        const WallPointRef ref = selectedPoints[s];
        if (ref.wall < 0 || static_cast<size_t>(ref.wall) >= walls.size()) continue;
        CWall& w = walls[ref.wall];
        const int n = static_cast<int>(w.outline.size());
        if (n < 2 || ref.point < 0 || ref.point >= n) continue;
        w.insertPointAfter(ref.point);
        // After the last point the new one goes before it; every selected point from the new
        // place on moves up by one.
        const int inserted = ref.point < n - 1 ? ref.point + 1 : n - 1;
        for (WallPointRef& other : selectedPoints)
            if (other.wall == ref.wall && other.point >= inserted) ++other.point;
    }
}

// One drag moves either points or whole walls, never both, so a selected point on a selected wall
// is not shifted twice.
void CWallSet::moveSelection(float dx, float dy) {
    if (!selectedPoints.empty()) moveSelectedVertices(dx, dy);
    else moveSelectedWalls(dx, dy);
}

void CWallSet::moveSelectedVertices(float dx, float dy) {
    for (const WallPointRef& ref : selectedPoints) {
        if (ref.wall < 0 || static_cast<size_t>(ref.wall) >= walls.size()) continue;
        CWall& w = walls[ref.wall];
        if (ref.point < 0 || static_cast<size_t>(ref.point) >= w.outline.size()) continue;
        w.outline[ref.point].x += dx;
        w.outline[ref.point].y += dy;
        w.rebuild = true;
    }
}

void CWallSet::moveSelectedWalls(float dx, float dy) {
    // While points are selected, whole-outline edits do nothing, also when called directly;
    // scaling and turning follow the same rule.
    if (!selectedPoints.empty()) return;
    forSelectedWalls([&](CWall& w) { w.moveOutline(dx, dy); });
}

void CWallSet::scaleSelectedOutlines(float factor) {
    if (!selectedPoints.empty()) return;
    forSelectedWalls([&](CWall& w) { w.scaleOutline(factor); });
}

void CWallSet::rotateSelectedOutlines(float angle) {
    if (!selectedPoints.empty()) return;
    forSelectedWalls([&](CWall& w) { w.rotateOutline(angle); });
}




// Reads the same record layout as the 3D pass. Two names pick a whole wall and three pick one
// outline point; a record with another count or first name is stepped over.
void CWallSet::processPickHits2D(int hit_count, const uint32_t* records, size_t words) {
    size_t at = 0;
    for (int h = 0; h < hit_count && records && at < words; ++h) {
        const size_t names = records[at];
        if (names > words - at || 3 > words - at - names) break;  // record cut short
        const uint32_t* name = records + at + 3;
        if (names == 2 && name[0] == kWallPickName2D && name[1] < walls.size())
            toggleWallSelection(static_cast<int>(name[1]));
        else if (names == 3 && name[0] == kWallPointPickName2D && name[1] < walls.size())
            toggleVertexSelection(static_cast<int>(name[1]), static_cast<int>(name[2]));
        at += 3 + names;
    }
}
