#include "scene/triangle_selection.h"

#include <cmath>

#include "scene/character.h"
#include "scene/scene_object.h"

double g_pick_tolerance = 1.0;

void CPickSelection::setPickPoint(double x, double y, double z) {
    measuring_point[0] = x;
    measuring_point[1] = y;
    measuring_point[2] = z;
    has_measuring_point = true;
}

template <typename Record>
static void delete_records(GrowableArray<Record*>& array) {
    for (int32_t i = 0; i < array.count; ++i) delete array[i];
    array.freeData();
}

// The mean distance of the triangle's three corners (the mesh's own face record) from the point.
static bool mean_corner_distance(const SceneObject& mesh, int32_t triangle, const double point[3], double& mean) {
    if (!mesh.faces || !mesh.vertices || triangle < 1 || triangle > mesh.face_count) return false;
    const ObjectFace& face = mesh.faces[triangle - 1];
    double sum = 0.0;
    for (int32_t corner : {face.c0, face.c1, face.c2}) {
        if (corner < 0 || corner >= mesh.vertex_count) return false;
        const Point5& p = mesh.vertices[corner];
        const double dx = p.x - point[0], dy = p.y - point[1], dz = p.z - point[2];
        sum += std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    mean = sum * 0.3333333333333333;
    return true;
}

// Keeps the picks whose mean distance lies within the tolerance of the smallest. `measure` makes
// the pick's mesh current and gives its mean, or false for a pick that names no triangle (the
// picker leaves a slot null when a hit did not carry a whole pick); such picks are dropped.
template <typename Pick, typename Measure>
static void keep_nearest(GrowableArray<Pick*>& picks, GrowableArray<double>& distances, Measure measure) {
    auto remove_at = [&](int32_t i) {
        delete picks[i];
        const int32_t last = picks.count - 1;
        picks[i] = picks[last];
        picks.setCount(last, true);
        if (i < distances.count) {
            distances[i] = distances[distances.count - 1];
            distances.setCount(distances.count - 1, true);
        }
    };
    for (int32_t i = 0; i < picks.count;) {
        double mean = 0.0;
        if (picks[i] && measure(*picks[i], mean)) {
            distances.append(mean);
            ++i;
        } else {
            remove_at(i);  // the last pick moves here and is measured next
        }
    }
    if (picks.count > 0) {
        double nearest = distances[0];
        for (int32_t i = 1; i < distances.count; ++i)
            if (distances[i] < nearest) nearest = distances[i];
        for (int32_t i = 0; i < picks.count;) {
            if (distances[i] - nearest > g_pick_tolerance)
                remove_at(i);
            else
                ++i;
        }
    }
    distances.setCount(0, true);
}

CObjectTriangleSelection::~CObjectTriangleSelection() {
    delete_records(picks);
    delete_records(vertex_list);
    delete_records(new_faces);
}

void CObjectTriangleSelection::keepNearestTriangles() {
    if (!has_measuring_point) return;
    distances.setCount(0, true);
    if (kind != kObjectTriangleKind) return;
    keep_nearest(picks, distances, [&](const ObjectTrianglePick& pick, double& mean) {
        if (!g_scene_objects || pick.object < 1 || pick.object > g_scene_object_count) return false;
        g_current_object = &g_scene_objects[pick.object - 1];
        return mean_corner_distance(*g_current_object, pick.triangle, measuring_point, mean);
    });
}

CCharacterTriangleSelection::~CCharacterTriangleSelection() {
    delete_records(picks);
    delete_records(vertex_list);
    delete_records(new_faces);
}

void CCharacterTriangleSelection::keepNearestTriangles() {
    if (!has_measuring_point) return;
    distances.setCount(0, true);
    if (kind != kCharacterTriangleKind) return;
    keep_nearest(picks, distances, [&](const CharacterTrianglePick& pick, double& mean) {
        if (!g_characters || pick.character < 1 || pick.character > g_character_count) return false;
        Character& character = g_characters[pick.character - 1];
        if (!character.limbs || pick.limb < 1 || pick.limb > character.limb_count || pick.limb > kMaxLimbs)
            return false;
        g_current_character = &character;
        g_current_object = &character.limbs[pick.limb - 1];
        return mean_corner_distance(*g_current_object, pick.triangle, measuring_point, mean);
    });
}
