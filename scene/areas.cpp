/*
 * Edits, selects and tests polygons on the floor plan. The free functions change one polygon; the
 * set's methods apply them to the selection, which holds places in the areas vector and in each
 * polygon rather than pointers. Insertions and deletions therefore renumber the selection as they
 * go, and the methods that act on it index without checking. Pick hits enter through processHits,
 * which passes them to the toggles, where places are checked against the current areas.
 */
#include "scene/areas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "scene/drawing_switch.h"
#include "scene/grid_snap.h"

CAreaSet g_roaming_areas;
CJumpAreaSet g_jump_areas;

namespace {

// Limits the count to what the array holds: a record claiming 600 vertices is treated as having
// 500, and one claiming -1 as empty.
int used(const AreaPolygon& a) { return std::clamp<int>(a.count, 0, kMaxAreaVertices); }

// Reads vertex 0 even when none is in use, so callers rule out an empty area first. This is the
// middle of the box, not the mean of the vertices: x values 0, 0 and 9 give 4.5, not 3.
Point2 box_centre(const AreaPolygon& a) {
    const int n = used(a);
    double min_x = a.vertices[0].x, max_x = min_x, min_y = a.vertices[0].y, max_y = min_y;
    for (int i = 1; i < n; ++i) {
        min_x = std::min(min_x, a.vertices[i].x);
        max_x = std::max(max_x, a.vertices[i].x);
        min_y = std::min(min_y, a.vertices[i].y);
        max_y = std::max(max_y, a.vertices[i].y);
    }
    return Point2{(min_x + max_x) / 2, (min_y + max_y) / 2};
}

bool contains(const std::vector<AreaVertexRef>& list, int area, int vertex) {
    return std::any_of(list.begin(), list.end(),
                       [&](const AreaVertexRef& r) { return r.area == area && r.vertex == vertex; });
}

}  // namespace

bool insert_area_vertex(AreaPolygon& area, int n) {
    const int count = used(area);
    if (n < 1 || n > count || count >= kMaxAreaVertices) return false;
    const int at = n - 1;
    // Both neighbours are copied before the shift moves them. In the square (0,0), (10,0),
    // (10,10), (0,10), n = 1 takes the last vertex and the first, and puts (0,5) at the front.
    const Point2 before = area.vertices[at == 0 ? count - 1 : at - 1];
    const Point2 after = area.vertices[at];
    // The ranges overlap, hence memmove; the check for a full area guarantees room for the extra
    // vertex.
    std::memmove(&area.vertices[at + 1], &area.vertices[at], sizeof(Point2) * static_cast<size_t>(count - at));
    area.vertices[at] = Point2{(before.x + after.x) / 2, (before.y + after.y) / 2};
    area.count = count + 1;
    return true;
}

void snap_area_to_grid(AreaPolygon& area) {
    const int n = used(area);
    for (int i = 0; i < n; ++i) snap_to_2d_grid(area.vertices[i].x, area.vertices[i].y, &area.vertices[i].x, &area.vertices[i].y);
}

// Sets no minimum and can empty the area; the limit of two vertices is kept by
// deleteSelectedVertices. For the last vertex the move covers zero bytes.
bool remove_area_vertex(AreaPolygon& area, int n) {
    const int count = used(area);
    if (n < 1 || n > count) return false;
    std::memmove(&area.vertices[n - 1], &area.vertices[n], sizeof(Point2) * static_cast<size_t>(count - n));
    area.count = count - 1;
    return true;
}

void move_area(AreaPolygon& area, float dx, float dy) {
    for (int i = 0; i < used(area); ++i) {
        area.vertices[i].x += dx;
        area.vertices[i].y += dy;
    }
}

void scale_area(AreaPolygon& area, float factor) {
    if (used(area) == 0) return;
    // Fixed before the loop, because the box changes as vertices move. A factor of 1 changes
    // nothing, 0 collapses the area onto this point and a negative one also mirrors it.
    const Point2 c = box_centre(area);
    for (int i = 0; i < used(area); ++i) {
        Point2& p = area.vertices[i];
        p = Point2{c.x + factor * (p.x - c.x), c.y + factor * (p.y - c.y)};
    }
}

void rotate_area(AreaPolygon& area, float angle) {
    if (used(area) == 0) return;
    const Point2 c = box_centre(area);
    // The angle is in radians; a positive one turns +x towards +y, so a quarter turn takes the
    // offset (1,0) to (0,1).
    const double cs = std::cos(angle), sn = std::sin(angle);
    for (int i = 0; i < used(area); ++i) {
        Point2& p = area.vertices[i];
        const double x = p.x - c.x, y = p.y - c.y;
        p = Point2{c.x + cs * x - sn * y, c.y + sn * x + cs * y};
    }
}

// --- CAreaSet ---

CAreaSet::CAreaSet() = default;

CAreaSet::~CAreaSet() { clear(); }

void CAreaSet::clearSelection() {
    DrawingOff drawing_off;
    selectedVertices.clear();
    selectedAreas.clear();
}

void CAreaSet::clear() {
    areas.clear();
    selectedVertices.clear();
    selectedAreas.clear();
}

void CAreaSet::addArea(const AreaPolygon& area) {
    areas.push_back(area);
    // The corrections go to the stored copy: the count is brought into range and the name is cut
    // at its last byte if it was not terminated.
    AreaPolygon& added = areas.back();
    added.count = used(added);
    added.name[kAreaNameSize - 1] = '\0';
}

// Only -1 fails the first area and only 1 fails a later one, so the boundary result passes both
// tests. With a walkable square from 0 to 10 and an obstacle from 4 to 6, (5,5) is refused and
// (4,5) allowed.
bool CAreaSet::isWalkable(Point5 p) const {
    for (size_t i = 0; i < areas.size(); ++i) {
        const int inside = point_in_polygon(areas[i].vertices, used(areas[i]), p.x, p.z);
        if (i == 0 && inside == -1) return false;
        if (i > 0 && inside == 1) return false;
    }
    return true;
}

void CAreaSet::selectAll() {
    // Without this, the toggles would deselect the areas already selected.
    selectedAreas.clear();
    for (int a = 0; a < static_cast<int>(areas.size()); ++a) toggleAreaSelection(a);
}

void CAreaSet::toggleAreaSelection(int area) {
    // This check keeps bad places out of the selection, which later methods use as an index
    // unchecked.
    if (area < 0 || area >= static_cast<int>(areas.size())) return;
    auto it = std::find(selectedAreas.begin(), selectedAreas.end(), area);
    if (it == selectedAreas.end()) {
        selectedAreas.push_back(area);
        return;
    }
    DrawingOff drawing_off;
    selectedAreas.erase(it);
}

void CAreaSet::toggleVertexSelection(int area, int vertex) {
    if (area < 0 || area >= static_cast<int>(areas.size()) || vertex < 0 || vertex >= used(areas[area])) return;
    if (!contains(selectedVertices, area, vertex)) {
        selectedVertices.push_back(AreaVertexRef{area, vertex});
        return;
    }
    deselectVertex(area, vertex);
}

void CAreaSet::deselectArea(int area) {
    DrawingOff drawing_off;
    std::erase(selectedAreas, area);
}

void CAreaSet::deselectVertex(int area, int vertex) {
    DrawingOff drawing_off;
    std::erase_if(selectedVertices, [&](const AreaVertexRef& r) { return r.area == area && r.vertex == vertex; });
}

void CAreaSet::deleteSelected() {
    if (!selectedVertices.empty()) {
        deleteSelectedVertices();
    } else {
        deleteSelectedAreas();
    }
    // Also drops vertices that stayed because their area was down to two.
    clearSelection();
}

void CAreaSet::deleteSelectedVertices() {
    DrawingOff drawing_off;
    // The index advances only past a vertex that stays, since erasing brings the next one to the
    // same place. With vertices 1 and 3 selected, removing 1 turns the other reference into 2. A
    // triangle with all three selected loses just the first picked.
    for (size_t i = 0; i < selectedVertices.size();) {
        const AreaVertexRef r = selectedVertices[i];
        AreaPolygon& area = areas[static_cast<size_t>(r.area)];
        if (used(area) <= 2) {
            ++i;
            continue;
        }
        remove_area_vertex(area, r.vertex + 1);
        selectedVertices.erase(selectedVertices.begin() + static_cast<std::ptrdiff_t>(i));
        for (AreaVertexRef& other : selectedVertices)
            if (other.area == r.area && other.vertex > r.vertex) --other.vertex;
    }
}

void CAreaSet::deleteSelectedAreas() {
    DrawingOff drawing_off;
    std::vector<int> gone = selectedAreas;
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    // Highest place first, so the places still to be erased stay valid. With areas 1 and 3 going,
    // a vertex reference into area 4 drops to 3 and then to 2.
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
        const int a = *it;
        areas.erase(areas.begin() + a);
        std::erase_if(selectedVertices, [a](const AreaVertexRef& r) { return r.area == a; });
        for (AreaVertexRef& r : selectedVertices)
            if (r.area > a) --r.area;
    }
    selectedAreas.clear();
}

void CAreaSet::insertVertexBeforeSelected() {
    if (selectedVertices.empty()) return;
    DrawingOff drawing_off;
    for (size_t i = 0; i < selectedVertices.size(); ++i) {
        // A copy, because the loop below changes the entry itself. With vertices 1 and 2 of a
        // square selected, the first insertion makes them 2 and 3, the second 2 and 4. A full area
        // fails the insertion and its references stay.
        const AreaVertexRef r = selectedVertices[i];
        if (!insert_area_vertex(areas[static_cast<size_t>(r.area)], r.vertex + 1)) continue;
        // Every selected vertex from this place on moved up by one, this one included.
        for (AreaVertexRef& other : selectedVertices)
            if (other.area == r.area && other.vertex >= r.vertex) ++other.vertex;
    }
}

void CAreaSet::moveSelection(float dx, float dy) {
    if (!selectedVertices.empty()) {
        moveSelectedVertices(dx, dy);
    } else {
        moveSelectedAreas(dx, dy);
    }
}

void CAreaSet::moveSelectedVertices(float dx, float dy) {
    for (const AreaVertexRef& r : selectedVertices) {
        Point2& p = areas[static_cast<size_t>(r.area)].vertices[r.vertex];
        p.x += dx;
        p.y += dy;
    }
}

void CAreaSet::moveSelectedAreas(float dx, float dy) {
    if (!selectedVertices.empty()) return;
    for (int a : selectedAreas) move_area(areas[static_cast<size_t>(a)], dx, dy);
}

void CAreaSet::snapSelectionToGrid() {
    auto snap = [](Point2& p) { snap_to_2d_grid(p.x, p.y, &p.x, &p.y); };
    if (!selectedVertices.empty()) {
        for (const AreaVertexRef& r : selectedVertices) snap(areas[static_cast<size_t>(r.area)].vertices[r.vertex]);
        return;
    }
    for (int a : selectedAreas) snap_area_to_grid(areas[static_cast<size_t>(a)]);
}

// Each area scales about its own box centre, not a common one, so several selected areas keep
// their positions.
void CAreaSet::scaleSelectedAreas(float factor) {
    if (!selectedVertices.empty()) return;
    for (int a : selectedAreas) scale_area(areas[static_cast<size_t>(a)], factor);
}

void CAreaSet::rotateSelectedAreas(float angle) {
    if (!selectedVertices.empty()) return;
    for (int a : selectedAreas) rotate_area(areas[static_cast<size_t>(a)], -angle);
}

// A record 2, depth, depth, area_name, 4 toggles area 4 and advances by five words. A negative hit
// count, which GL returns when the buffer overflows, processes nothing. A place named by two
// records is toggled twice and ends as it began.
void CAreaSet::processHits(int hit_count, const uint32_t* records, size_t words, uint32_t area_name,
                           uint32_t vertex_name) {
    size_t at = 0;
    for (int h = 0; h < hit_count && records && at < words; ++h) {
        const size_t names = records[at];
        // Written as subtractions so that a huge name count cannot wrap around; the first test
        // keeps the second difference from going below zero.
        if (names > words - at || 3 > words - at - names) break;  // record cut short
        const uint32_t* name = records + at + 3;
        if (names == 2 && name[0] == area_name) {
            toggleAreaSelection(static_cast<int>(name[1]));
        } else if (names == 3 && name[0] == vertex_name) {
            toggleVertexSelection(static_cast<int>(name[1]), static_cast<int>(name[2]));
        }
        at += 3 + names;
    }
}

void CAreaSet::processPickHits2D(int hit_count, const uint32_t* records, size_t words) {
    processHits(hit_count, records, words, 78, 79);
}

// --- CJumpAreaSet ---

CJumpAreaSet::CJumpAreaSet() = default;

CJumpAreaSet::~CJumpAreaSet() { clear(); }

void CJumpAreaSet::clear() { CAreaSet::clear(); }

// Hides the base method rather than overriding it: called through a CAreaSet reference, the names
// 78 and 79 would be used instead.
void CJumpAreaSet::processPickHits2D(int hit_count, const uint32_t* records, size_t words) {
    processHits(hit_count, records, words, 76, 77);
}

