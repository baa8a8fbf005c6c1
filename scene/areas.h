// Roaming areas (where the walking viewer may go: the first area is the walkable region, every
// further one an obstacle in it) and jump areas (named regions). Both are closed polygons of the
// floor plan. A vertex (x, y) is the ground point x, z = y in the coordinates handed to OpenGL
// (scene z negated); the 2D view shows it at (x, -y).
//
// The drawing members are defined in render/area_drawing.cpp and the sections in
// fileio/area_sections.cpp: scene/ itself draws and reads nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "records/geometry.h"

class Archive;

inline constexpr int kMaxAreaVertices = 500;
inline constexpr int kAreaNameSize = 260;

// Fixed-size record: the 2D view draws new outlines straight into one.
struct AreaPolygon {
    Point2 vertices[kMaxAreaVertices];  // the last joins the first
    int32_t count;                      // in use, 0..kMaxAreaVertices
    char name[kAreaNameSize];           // jump areas only; zero-terminated
};

// Places n are 1-based. Each returns false and changes nothing when n is out of range (or, for
// an insertion, when the area is full).
// New vertex at place n: the midpoint of the edge ending at the vertex that was there (for n = 1
// the closing edge).
bool insert_area_vertex(AreaPolygon& area, int n);
bool remove_area_vertex(AreaPolygon& area, int n);
void move_area(AreaPolygon& area, float dx, float dy);
// Both about the middle of the bounding box of the vertices in use.
void scale_area(AreaPolygon& area, float factor);
void rotate_area(AreaPolygon& area, float angle);
// Every vertex in use onto the 2D grid (snap_to_2d_grid).
void snap_area_to_grid(AreaPolygon& area);

// A vertex of an area, by 0-based places.
struct AreaVertexRef {
    int area;
    int vertex;
};

// While any vertex is selected, moves and deletions act on the selected vertices and the area
// moves, scalings and rotations do nothing.
class CAreaSet {
public:
    CAreaSet();
    virtual ~CAreaSet();
    virtual void clearSelection();

    void clear();
    void addArea(const AreaPolygon& area);
    // p in OpenGL coordinates (x, z compare with the vertices' x, y): inside the first area,
    // boundary included, and outside every further one. True for a set without areas.
    bool isWalkable(Point5 p) const;

    // Areas and vertices by 0-based place; places that do not exist are ignored.
    void selectAll();
    void toggleAreaSelection(int area);
    void toggleVertexSelection(int area, int vertex);
    void deselectArea(int area);
    void deselectVertex(int area, int vertex);

    void deleteSelected();
    // Each selected vertex goes while its area keeps more than two.
    void deleteSelectedVertices();
    void deleteSelectedAreas();
    // One new vertex before each selected vertex; the selection follows its vertices.
    void insertVertexBeforeSelected();

    void moveSelection(float dx, float dy);
    void moveSelectedVertices(float dx, float dy);
    void moveSelectedAreas(float dx, float dy);
    void scaleSelectedAreas(float factor);
    // With the angle negated, so that areas (shown with y negated) turn on screen as walls do.
    void rotateSelectedAreas(float angle);
    // After a drag in the 2D view: each selected vertex onto the grid, or without selected
    // vertices every vertex of the selected areas.
    void snapSelectionToGrid();

    // The areas in a 3D view, as closed loops at height 5: the first roaming area orange
    // (1, 0.7, 0), the others black; jump areas green.
    void draw3D() const;
    // The areas in the 2D view as closed loops at (x, -y, 5), in the colours of draw3D, then
    // drawSelection2D.
    void draw2D() const;
    // With vertices selected: every vertex of the set in black, then the selected ones in
    // g_highlight_color (smallest point size + 5); otherwise the selected areas' loops in
    // g_highlight_color (smallest line width + 1).
    void drawSelection2D() const;
    // Each vertex i of area a at (x, -y, 5) under the names 79, a, i, then each area's open
    // polyline (no closing edge) under 78, a.
    void drawForPick2D() const;

    // OpenGL hit records (name count, two depths, the names), `words` values in all: toggles
    // the areas named (78, a) and the vertices named (79, a, i).
    void processPickHits2D(int hit_count, const uint32_t* records, size_t words);

    // Appends the section's areas; a damaged section is reported and leaves the set as it was.
    bool readSection(Archive& ar);
    void writeSection(Archive& ar) const;

    std::vector<AreaPolygon> areas;            // creation order
    std::vector<AreaVertexRef> selectedVertices;  // in the order picked
    std::vector<int> selectedAreas;            // 0-based places, in the order picked

protected:
    void processHits(int hit_count, const uint32_t* records, size_t words, uint32_t area_name,
                     uint32_t vertex_name);
    bool readAreas(Archive& ar, bool named);
    void drawLoops(bool jump) const;
    void drawLoops2D(bool jump) const;
    void drawForPick2D(uint32_t area_name, uint32_t vertex_name) const;
    void writeAreas(Archive& ar, bool named) const;
};

class CJumpAreaSet : public CAreaSet {
public:
    CJumpAreaSet();
    ~CJumpAreaSet() override;

    void clear();
    void draw3D() const;
    void draw2D() const;
    // Names 77 (vertices) and 76 (areas).
    void drawForPick2D() const;
    // Names (76, a) for areas and (77, a, i) for vertices.
    void processPickHits2D(int hit_count, const uint32_t* records, size_t words);
    // The section stores each area's name as well.
    bool readSection(Archive& ar);
    void writeSection(Archive& ar) const;
};

extern CAreaSet g_roaming_areas;
extern CJumpAreaSet g_jump_areas;
