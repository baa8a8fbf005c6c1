/*
 * Turns a camera's local eye, target and up vector into the world vectors used for viewing. The
 * orientation rotates all three and the pivot shifts the two points; update_camera does both, so
 * it has to follow a change to any of these inputs. The resets prepare the fields and end in that
 * call. The keyframe chain belongs to the camera and is freed here.
 */
#include "scene/camera_maths.h"

#include <cmath>

#include "scene/view_settings.h"

float g_look_at_length = 2000.0f;
Camera* g_active_camera = nullptr;

namespace {

void set3(float (&v)[3], double x, double y, double z) {
    v[0] = static_cast<float>(x);
    v[1] = static_cast<float>(y);
    v[2] = static_cast<float>(z);
}

}  // namespace

void free_camera_keyframe_chain(CameraKeyframe* node) {
    while (node) {
        // Read before the delete, after which the node is gone.
        CameraKeyframe* next = node->next;
        delete node;
        node = next;
    }
}

void free_camera_keyframes(Camera& camera) {
    free_camera_keyframe_chain(camera.keyframes);
    // A second call then finds an empty chain instead of freed nodes.
    camera.keyframes = nullptr;
}

void clear_camera_keyframes() {
    if (g_perspective_camera) free_camera_keyframes(*g_perspective_camera);
}

void camera_to_world(const Camera& camera, const double p[3], double out[3]) {
    Matrix4 m;
    quat_to_matrix(camera.orientation, m);
    const double* r = m.m;
    // Row vector times matrix, with the translation in elements 12 to 14. The pivot is left to the
    // caller.
    out[0] = p[0] * r[0] + p[1] * r[4] + p[2] * r[8] + r[12];
    out[1] = p[0] * r[1] + p[1] * r[5] + p[2] * r[9] + r[13];
    out[2] = p[0] * r[2] + p[1] * r[6] + p[2] * r[10] + r[14];
}

void update_camera(Camera& camera) {
    Quaternion q;
    quat_from_euler(camera.angles[0], camera.angles[1], camera.angles[2], q);
    // The angles are a further turn on top of the orientation, not an absolute pose; left
    // non-zero, they are applied again at the next call.
    quat_multiply(camera.orientation, q, camera.orientation);

    const double eye[3] = {camera.local_eye[0], camera.local_eye[1], camera.local_eye[2]};
    const double target[3] = {camera.local_target[0], camera.local_target[1], camera.local_target[2]};
    const double up[3] = {camera.local_up[0], camera.local_up[1], camera.local_up[2]};
    double w[3];
    camera_to_world(camera, eye, w);
    set3(camera.eye, w[0] + camera.pivot.x, w[1] + camera.pivot.y, w[2] + camera.pivot.z);
    camera_to_world(camera, target, w);
    set3(camera.target, w[0] + camera.pivot.x, w[1] + camera.pivot.y, w[2] + camera.pivot.z);
    camera_to_world(camera, up, w);
    // Up is a direction, so the pivot is not added.
    set3(camera.up, w[0], w[1], w[2]);
}

// v is a displacement along the camera's own axes. The world eye and target keep their old values
// until update_camera runs.
void move_camera_pivot(Camera& camera, const double v[3]) {
    double w[3];
    camera_to_world(camera, v, w);
    camera.pivot.x += w[0];
    camera.pivot.y += w[1];
    camera.pivot.z += w[2];
}

void look_at_point(Camera& camera, Point5 p) {
    const double dx = camera.eye[0] - p.x, dy = camera.eye[1] - p.y, dz = camera.eye[2] - p.z;
    camera.pivot = p;
    // Measured from the eye as last computed: offsets of 3, 4 and 12 give 13.
    camera.local_eye[2] = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
    update_camera(camera);
}

// Degrees from -z towards +x, ignoring height. Eye (0,0,10) and target (10,0,0) give f = 10, dx =
// 10 and 45; with both at -10 the result is 180 + 45 = 225.
double free_rotate_heading(const Camera& camera) {
    const double f = static_cast<double>(camera.eye[2]) - camera.target[2];
    const double dx = static_cast<double>(camera.target[0]) - camera.eye[0];
    double h;
    if (f > 0.0 || f < 0.0) {
        const double a = std::atan(std::fabs(dx / f));
        if (f > 0.0) h = dx >= 0.0 ? a : -a;
        else h = dx >= 0.0 ? kHeadingPi - a : kHeadingPi + a;
    } else {
        // No z difference to divide by; a view straight up or down has dx = 0 and counts as 90.
        h = (dx >= 0.0 ? 90.0 : -90.0) / kHeadingRadToDeg;
    }
    return h * kHeadingRadToDeg;
}

void reset_camera_heading(Camera& camera) {
    // Taken first, because update_camera overwrites the eye and target it is derived from.
    const double h = free_rotate_heading(camera);
    quat_identity(camera.orientation);
    camera.angles[0] = 0.0;
    camera.angles[1] = h;
    camera.angles[2] = 0.0;
    update_camera(camera);
}

void reset_view_camera(Camera& camera, ViewKind kind, float look_at_length) {
    free_camera_keyframes(camera);
    // Starting from identity makes the angles set below the whole orientation.
    quat_identity(camera.orientation);
    camera.pivot = Point5{};
    set3(camera.local_up, 0, 1, 0);
    set3(camera.local_target, 0, 0, 0);
    const double eye_y = kind == ViewKind::Perspective ? look_at_length / 2.0 : 0.0;
    set3(camera.local_eye, 0, eye_y, look_at_length);
    double ax = 0, ay = 0;
    switch (kind) {
        case ViewKind::Perspective: ay = -45; break;
        case ViewKind::Front: ay = -90; break;
        case ViewKind::RightSide: break;
        case ViewKind::Top: ax = 90; break;
    }
    camera.angles[0] = ax;
    camera.angles[1] = ay;
    camera.angles[2] = 0;
    update_camera(camera);
}
