#include "scene/billboards.h"

#include <algorithm>
#include <utility>

#include "records/camera.h"
#include "records/texture_image.h"
#include "records/geometry.h"
#include "scene/scene_object.h"
#include "scene/selection_transforms.h"
#include "scene/selection_walk.h"
#include "scene/view_settings.h"

namespace {

// Radians to degrees with the single-precision pi of every angle conversion (180 / kPi).
constexpr double kRadiansToDegrees = 57.29577791868204;

bool is_billboard(const SceneObject& o) {
    if (o.visible != 1 || !o.texture1) return false;
    const bool see_through = o.texture1->format == kTextureFormatRgba || o.transparency.x >= kBillboardTransparency;
    return see_through && (o.name[0] == 'B' || o.name[0] == 'b');
}

bool is_animated(const SceneObject& o) {
    // An empty name must not let a stale second byte of an older, longer name count.
    if (o.name[0] == '\0' || (o.name[1] != 'A' && o.name[1] != 'a')) return false;
    return o.texture1 && o.visible == 1 && (o.texture1_frame_count > 1 || o.texture2_frame_count > 1);
}

template <typename F>
void for_each_uv(UvPair* uv, int32_t count, F&& f) {
    if (!uv) return;
    for (int32_t i = 0; i < count; ++i) f(uv[i]);
}

void swap_second_and_third(ObjectFace* faces, int32_t count) {
    if (!faces) return;
    for (int32_t f = 0; f < count; ++f) std::swap(faces[f].c1, faces[f].c2);
}

}  // namespace

void update_billboards() {
    if (!g_scene_objects) return;
    const int32_t n = used_objects();
    for (int32_t i = 0; i < n; ++i) {
        g_current_object = &g_scene_objects[i];
        if (is_billboard(*g_current_object)) face_camera(g_current_object);
    }
}

void face_camera(SceneObject* object) {
    // Without a perspective view there is no eye to face, and without vertices or their normals
    // there is no front: the object is left exactly as it is.
    const Camera* camera = g_perspective_camera;
    if (!camera || !object || !object->vertices || object->vertex_count <= 0 || !object->vertex_normals) return;

    recentre_object(object);
    const double current = xz_angle(object->vertex_normals[0]);
    // The camera's eye is in drawing coordinates, where the scene's z is negated.
    const Point5 to_eye{camera->eye[0] - object->centre.x, camera->eye[1] - object->centre.y,
                        -static_cast<double>(camera->eye[2]) - object->centre.z, 0.0, 0.0};
    const double wanted = xz_angle(to_eye);

    Quaternion q;
    quat_from_axis_angle(Point5{0.0, 1.0, 0.0, 0.0, 0.0}, (wanted - current) * kRadiansToDegrees, q);
    rotate_object_about_centre(object, q);
}

bool has_animated_textures() {
    if (!g_scene_objects) return false;
    const int32_t n = used_objects();
    for (int32_t i = 0; i < n; ++i)
        if (is_animated(g_scene_objects[i])) return true;
    return false;
}

void update_animated_textures(double animation_time) {
    if (!g_scene_objects) return;
    const int32_t n = used_objects();
    for (int32_t i = 0; i < n; ++i) {
        SceneObject& o = g_scene_objects[i];
        if (is_animated(o)) advance_animated_texture(&o, animation_time);
    }
}

void advance_animated_texture(SceneObject* object, double animation_time) {
    if (!object) return;
    const double t = animation_time;
    if (object->visible == 1 && object->texture_animation_on != 0) {
        // The clock went back (wrapped or restarted): count the interval from the new time.
        if (object->frame_switch_time > t) object->frame_switch_time = t;
        if (t - object->frame_switch_time < object->frame_interval) return;
        TextureImage* next = object->texture1 ? object->texture1->nextFrame : nullptr;
        object->texture1 = next ? next : object->texture1_frames;
        object->frame_switch_time = t;
    } else {
        object->texture1 = object->texture1_frames;
        object->frame_switch_time = t;
    }
}

void flip_uv1_u(SceneObject* object) {
    if (object) for_each_uv(object->uv1, object->uv1_count, [](UvPair& p) { p.u = 1.0 - p.u; });
}

void flip_uv1_v(SceneObject* object) {
    if (object) for_each_uv(object->uv1, object->uv1_count, [](UvPair& p) { p.v = 1.0 - p.v; });
}

void flip_uv2_u(SceneObject* object) {
    if (object) for_each_uv(object->uv2, object->uv2_count, [](UvPair& p) { p.u = 1.0 - p.u; });
}

void flip_uv2_v(SceneObject* object) {
    if (object) for_each_uv(object->uv2, object->uv2_count, [](UvPair& p) { p.v = 1.0 - p.v; });
}

void flip_face_winding(SceneObject* object) {
    if (!object || !object->faces) return;
    swap_second_and_third(object->faces, object->face_count);
    // The UV triangles follow the mesh's triangles one for one, on the layers that have coordinates.
    if (object->uv1_count != 0 && object->uv1) swap_second_and_third(object->uv1_faces, object->face_count);
    if (object->uv2_count != 0 && object->uv2) swap_second_and_third(object->uv2_faces, object->face_count);
    compute_face_normals(object);
}
