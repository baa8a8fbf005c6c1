// Walls: polylines drawn on the floor plan that stand in the scene as upright meshes. The mesh is
// an embedded SceneObject, so everything that draws, transforms, textures, animates and saves
// scene objects serves walls too. The outline is the wall's source: a rebuild replaces the mesh
// (and any 3D transform of it) with one made from the outline and the height.
//
// Floor-plan point (x, y) is the scene's ground point x = x, z = y; the wall rises along y.
//
// The drawing and picking members are defined in render/wall_drawing.cpp and the record and
// section reading and writing in fileio/wall_section.cpp: scene/ itself draws and reads nothing.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/raytracer.h"
#include "records/geometry.h"
#include "scene/scene_object.h"

class Archive;

// Walls stored from this version on keep their mesh; older ones keep only the outline.
inline constexpr int32_t kWallMeshVersion = 20211025;
// Older records carry a texture only after this version.
inline constexpr int32_t kWallTextureVersion = 20050308;
// A mesh of s segments has 18 s faces: more points than this cannot be counted in int32.
inline constexpr int32_t kMaxWallPoints = INT32_MAX / 18;

// Pick names: a wall's mesh in the 3D views (72, w); in the 2D view an outline point (70, w, i)
// and an outline (71, w).
inline constexpr uint32_t kWallPickName3D = 72;
inline constexpr uint32_t kWallPointPickName2D = 70;
inline constexpr uint32_t kWallPickName2D = 71;

class CWall {
public:
    CWall();
    virtual ~CWall();
    // Copies own their mesh arrays and keyframes; textures stay the texture manager's.
    CWall(const CWall& other);
    CWall& operator=(const CWall& other);
    CWall(CWall&& other) noexcept;
    CWall& operator=(CWall&& other) noexcept;

    void appendPoint(Point2 p);
    // `place` is 0-based. After the last point the new point goes before it.
    void insertPointAfter(int place);
    void moveOutline(float dx, float dy);
    // About the middle of the outline's bounding box.
    void rotateOutline(float angle);
    void scaleOutline(float factor);
    // Every outline point onto the 2D grid (snap_to_2d_grid).
    void snapOutlineToGrid();
    // Segments between consecutive outline points at z 0; nothing below two points.
    void drawOutline2D() const;

    // The mesh inside the names the caller pushed (name_object_geometry).
    void drawForPick();

    // Builds the mesh from the outline and the height while the rebuild flag is set.
    void rebuildMesh();
    // Frees the mesh arrays; the UV arrays and UV faces stay.
    void freeMesh();

    void setThickness(float t) { thickness = t; }
    void setHeight(float h) { height = h; }
    void setName(const std::string& name);
    std::string getName() const;

    // One wall record in the layout of g_file_version. A failed read leaves the wall as it was.
    bool read(Archive& ar);
    void write(Archive& ar);

    SceneObject object;
    std::vector<Point2> outline;
    float thickness = 10.0f;  // kept and edited, not used by the mesh
    float height = 300.0f;
    bool rebuild = true;      // the mesh no longer matches the outline or the height

private:
    bool readOutline(Archive& ar);
};

// A point of a wall's outline, by 0-based places.
struct WallPointRef {
    int wall;
    int point;
};

class CWallSet {
public:
    CWallSet();
    virtual ~CWallSet();

    // Destroys every wall; the selections go with them.
    void clear();
    // Appends a copy and names every wall by its place.
    void addWall(const CWall& wall);
    // Erases walls of fewer than two points and rebuilds the marked ones.
    void rebuildAll();
    // Every wall's mesh to the ray tracer, in set order.
    inline void addToRayTracer();

    // Walls are named by their 0-based place; places that do not exist are ignored.
    // Empties both selections; the selection centre keeps its value.
    void clearSelection();
    // A selected wall leaves the selection; any other joins it and the selection centre is taken
    // again as the running pairwise mean of the selected walls' centres, in selection order
    // (walls a, b, c give a/4 + b/4 + c/2).
    void toggleWallSelection(int wall);
    // Empties the wall selection, then toggles every wall in, in set order.
    void selectAll();
    // A selected point leaves the point selection; any other joins it.
    void toggleVertexSelection(int wall, int point);
    void deselectWall(int wall);
    void deselectVertex(int wall, int point);

    // The 2D edits. While any point is selected they act on the selected points, and the moves,
    // turns and scalings of whole outlines do nothing.
    // Removes the selected points from their walls (marked for rebuilding; a wall left with fewer
    // than two points goes at the next rebuildAll), else erases the selected walls. The
    // selection whose items went is emptied, since its places no longer name them.
    void deleteSelected();
    // One new point after each selected point (CWall::insertPointAfter); the selection keeps
    // naming the points it named, the new points are not selected.
    void insertVertexAfterSelected();
    void moveSelection(float dx, float dy);
    void moveSelectedVertices(float dx, float dy);
    void moveSelectedWalls(float dx, float dy);
    void scaleSelectedOutlines(float factor);
    void rotateSelectedOutlines(float angle);

    // The 3D moves of the selected walls' meshes; none of them looks at the point selection.
    // transform_object_by_code on each, about the selection centre, which stays.
    void transformSelected(int32_t code, Point5 move, Point5 axis, double angle, double factor);
    // Each orientation becomes q (x) it; the mesh turns about the selection centre, which stays.
    void rotateSelected(Quaternion q);
    // Moves the selected walls together so that their running-midpoint centre comes over
    // `target` and their lowest point 0.5 above it; the selection centre moves with them and
    // g_current_object is left at the last one.
    void dropSelectedAt(Point5 target);

    // After a drag in the 2D view: each selected point onto the grid, or without selected
    // points every point of the selected walls; the walls so changed are marked for rebuilding.
    void snapSelectionToGrid();

    // The outlines in black at z 0 (smallest line width + 1), then drawSelection2D.
    void draw2D() const;
    // With points selected: every outline point in black, then the selected ones in
    // g_highlight_color (smallest point size + 5); otherwise the selected walls' outlines in
    // g_highlight_color.
    void drawSelection2D() const;
    // 2D picking: each outline point i of wall w under the names 70, w, i, then each outline
    // under 71, w.
    void drawForPick2D() const;
    // Hit records as for processPickHits3D: (71, w) toggles wall w, (70, w, i) its point i.
    void processPickHits2D(int hit_count, const uint32_t* records, size_t words);

    // 3D picking: each wall's mesh under the names 72, place (the name stack reset first,
    // the commands flushed last).
    void drawForPick3D();
    // The hit records (name count, two depths, the names) of a select buffer of `words` values:
    // a record of the two names 72, w toggles wall w; every other record is stepped over. A
    // record that would reach past the buffer ends the walk.
    void processPickHits3D(int hit_count, const uint32_t* records, size_t words);
    // The selection marks in 3D: the mesh vertices of each selected wall (smallest point size
    // + 5, g_highlight_color), and the selection centre in green while a wall is selected.
    void drawSelection3D();
    void drawSelectionCentre();

    // Appends the section's walls; a damaged section is reported and leaves the set as it was.
    bool readSection(Archive& ar);
    void writeSection(Archive& ar);

    std::vector<CWall> walls;                 // creation order; the 1-based place names a wall
    std::vector<WallPointRef> selectedPoints;  // in the order picked
    std::vector<int> selectedWalls;           // 0-based places, in the order picked
    Point5 selectionCentre{};

private:
    // f(wall) for each selected wall that exists, in selection order.
    template <typename F>
    void forSelectedWalls(F f);
    void appendAndRename(CWall&& wall);
    void renameAll();
};

extern CWallSet g_walls;

template <typename F>
void CWallSet::forSelectedWalls(F f) {
    for (int w : selectedWalls)
        if (w >= 0 && static_cast<size_t>(w) < walls.size()) f(walls[w]);
}

// Inline so that nothing refers to the tracer until the photo front end calls this.
inline void CWallSet::addToRayTracer() {
    for (CWall& wall : walls) add_wall_to_raytracer(&wall.object);
}
