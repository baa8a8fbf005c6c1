// Triangle selection tools: the triangles picked in the object-triangle mode (22) and the
// character-triangle mode (101), kept only where they lie nearest to the eye. The marks are drawn
// by render/triangle_selection_drawing.cpp.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>

// An array of pointer-sized elements that grows by its own rule (setCount). Elements past the old
// count are zero when the count grows, so an unfilled record slot reads as null.
template <typename T>
class GrowableArray {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) == sizeof(void*));

public:
    T* data = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    GrowableArray() = default;
    GrowableArray(const GrowableArray&) = delete;
    GrowableArray& operator=(const GrowableArray&) = delete;
    ~GrowableArray() { freeData(); }

    // Growing past the capacity adds 16 plus four tenths of the old capacity (at least 8); with
    // `shrink`, a count of at most half a capacity of 9 or more gives the block back down to the
    // count (at least 8).
    void setCount(int32_t n, bool shrink) {
        if (n < 0) n = 0;
        if (n > capacity) {
            int32_t grown = n + 16 + static_cast<int32_t>(1.4 * capacity) - capacity;
            reallocate(grown < 8 ? 8 : grown);
        } else if (shrink && capacity >= 9 && n <= capacity / 2) {
            reallocate(n < 8 ? 8 : n);
        }
        for (int32_t i = count; i < n; ++i) data[i] = T{};
        count = n;
    }

    // Taken by value: an element of this very array stays valid while the block moves.
    void append(T element) {
        setCount(count + 1, false);
        data[count - 1] = element;
    }

    void freeData() {
        std::free(data);
        data = nullptr;
        count = 0;
        capacity = 0;
    }

    T& operator[](int32_t i) { return data[i]; }
    const T& operator[](int32_t i) const { return data[i]; }

private:
    void reallocate(int32_t new_capacity) {
        void* block = std::realloc(data, sizeof(T) * static_cast<size_t>(new_capacity));
        if (!block) throw std::bad_alloc();
        data = static_cast<T*>(block);
        capacity = new_capacity;
    }
};

// One picked triangle of a scene object: numbers 1-based, corners 0-based.
struct ObjectTrianglePick {
    int32_t object;
    int32_t triangle;
    int32_t c0, c1, c2;
};
// A distinct source vertex of the picked triangles.
struct ObjectPickVertex {
    int32_t object;
    int32_t vertex;
};
// A face of the pasted object: its number, the pick it comes from, three vertex-list positions.
struct ObjectPickFace {
    int32_t object;
    int32_t pick;
    int32_t v0, v1, v2;
};

struct CharacterTrianglePick {
    int32_t character;
    int32_t limb;
    int32_t triangle;
    int32_t c0, c1, c2;
};
struct CharacterPickVertex {
    int32_t character;
    int32_t limb;
    int32_t vertex;
};
struct CharacterPickFace {
    int32_t character;
    int32_t limb;  // the new limb
    int32_t pick;
    int32_t v0, v1, v2;
};

inline constexpr int32_t kObjectTriangleKind = 22;
inline constexpr int32_t kCharacterTriangleKind = 101;

struct SceneObject;
struct Character;

// The scene object, character or limb a pick names by its 1-based number; null when there is none.
SceneObject* picked_scene_object(int32_t n);
Character* picked_character(int32_t n);
SceneObject* picked_limb(Character* c, int32_t n);

// Margin of keepNearestTriangles: picks farther than this beyond the nearest are dropped.
extern double g_pick_tolerance;

class CPickSelection {
public:
    CPickSelection() = default;
    CPickSelection(const CPickSelection&) = delete;
    CPickSelection& operator=(const CPickSelection&) = delete;
    virtual ~CPickSelection() = default;

    virtual void keepNearestTriangles() {}
    // Edit > Paste: a copy of the picked triangles as a new object or limb segment.
    virtual void createFromPickedTriangles() {}

    // The point the picks are measured against (the eye, in scene coordinates).
    void setPickPoint(double x, double y, double z);
    // The marker point as one GL point (z negated), green, smallest point size + 5. Nothing
    // moves the marker from the origin, so that is where it shows.
    void drawPickPoint() const;

    double marker_point[3] = {0.0, 0.0, 0.0};
    bool has_measuring_point = false;
    double measuring_point[3] = {0.0, 0.0, 0.0};
    GrowableArray<double> distances;  // scratch of keepNearestTriangles, empty between calls
    int32_t kind = 0;                 // set by the picker right after construction
};

// The picker sizes `picks` with setCount and stores one new record per hit; the tool owns them.
class CObjectTriangleSelection : public CPickSelection {
public:
    CObjectTriangleSelection() = default;
    ~CObjectTriangleSelection() override;

    void keepNearestTriangles() override;
    // Appends "new object %d" (its number) to the object table: the picked triangles, their
    // corners 0.2 along the source vertices' normals so that the copy does not coincide with
    // them, red, with the first pick's object as parent and source of the other materials.
    // Nothing without picks, for another kind, or with a full table. Picks whose object or
    // corners no longer exist are left out. The picks stay: pasting again makes another copy.
    void createFromPickedTriangles() override;
    // The picks' triangles as line loops lifted 0.2 along the vertex normals (g_highlight_color,
    // smallest point size + 5), then the marker point.
    void draw() const;
    // Position of the source vertex in the vertex list, appended when absent.
    int32_t addVertex(int32_t object, int32_t vertex);

    GrowableArray<ObjectTrianglePick*> picks;
    GrowableArray<ObjectPickVertex*> vertex_list;
    GrowableArray<ObjectPickFace*> new_faces;
};

class CCharacterTriangleSelection : public CPickSelection {
public:
    CCharacterTriangleSelection() = default;
    ~CCharacterTriangleSelection() override;

    void keepNearestTriangles() override;
    // Appends "new segment %d" (its limb number) to the first pick's character, below the limb
    // of the first pick (first free child link; none free leaves it unlinked), made as the
    // object tool makes its copy; the limb keeps its source's centre as its joint. Nothing
    // without picks, for another kind, or with a full limb block.
    void createFromPickedTriangles() override;
    // As the object tool's, the corners lifted 0.1 along the normal's x and 0.2 along y and z.
    void draw() const;
    int32_t addVertex(int32_t character, int32_t limb, int32_t vertex);

    GrowableArray<CharacterTrianglePick*> picks;
    GrowableArray<CharacterPickVertex*> vertex_list;
    GrowableArray<CharacterPickFace*> new_faces;
};
