/*
 * Moves the camera, display state, lights and winds between the scene globals and an archive,
 * field by field, in an order each writer shares with its reader. A reader fills local copies,
 * checks ar.ok() and only then assigns to the globals, so a section that breaks off changes none
 * of them. Camera records pass through CameraRead, which owns the keyframes until commit_camera
 * hands them over; the view state and camera files both take this path. Which fields a record
 * holds depends on g_file_version, so that must be right before a read starts.
 */
#include "fileio/view_state.h"

#include <cstring>

#include "fileio/object_records.h"
#include "platform/ui_services.h"
#include "scene/camera_maths.h"
#include "scene/lights_winds.h"
#include "scene/view_settings.h"

namespace {

// Bytes of one stored keyframe: 20 doubles.
constexpr size_t kKeyframeBytes = 20 * 8;
// One int32 and four triples of doubles, 4 + 12 * 8 = 100 bytes. The figure bounds the light count
// on reading, so it has to change together with the fields written per light.
constexpr size_t kLightBytes = 4 + 12 * 8;
constexpr size_t kWindBytes = 4 + 6 * 8;

void write_floats(Archive& ar, const float (&v)[3]) {
    for (float f : v) ar.writeFloat(f);
}
void read_floats(Archive& ar, float (&v)[3]) {
    for (float& f : v) f = ar.readFloat();
}

// A camera record as read, before it is put into the camera.
struct CameraRead {
    Camera pose{};
    CameraKeyframe* keyframes = nullptr;  // a new list to replace the camera's; null keeps it

    CameraRead() = default;
    CameraRead(const CameraRead&) = delete;
    CameraRead& operator=(const CameraRead&) = delete;
    // Frees a list that was read but not handed over, as when the record breaks off or there is no
    // camera to take it. Copying is deleted because two copies would free the same nodes.
    ~CameraRead() { free_camera_keyframe_chain(keyframes); }
};

bool read_camera_record(Archive& ar, CameraRead& out) {
    Camera& c = out.pose;
    read_floats(ar, c.eye);
    read_floats(ar, c.up);
    read_floats(ar, c.target);
    for (double& a : c.angles) a = ar.readDouble();
    read_xyz(ar, c.pivot);
    c.orientation.x = ar.readDouble();
    c.orientation.y = ar.readDouble();
    c.orientation.z = ar.readDouble();
    c.orientation.w = ar.readDouble();
    read_floats(ar, c.local_eye);
    read_floats(ar, c.local_up);
    read_floats(ar, c.local_target);
    // Checked ahead of the version test because an older record ends here, and true has to mean
    // that the pose was read whole.
    if (!ar.ok()) return false;
    if (g_file_version < kCameraKeyframesVersion) return true;

    // Any flag but 1 ends the record with no count after it, which is how write_camera stores a
    // camera without keyframes. The list pointer then stays null.
    if (ar.readInt32() != 1 || !ar.ok()) return ar.ok();
    const int32_t count = ar.readInt32();
    if (!ar.ok() || count <= 0) return ar.ok();
    // Tested before the loop so that a damaged count cannot allocate nodes for data that is not
    // there. With 400 bytes left, 400 / 160 gives 2, so a count of 3 fails the archive.
    if (static_cast<size_t>(count) > ar.remaining() / kKeyframeBytes) {
        ar.fail();
        return false;
    }
    CameraKeyframe* last = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        auto* k = new CameraKeyframe{};
        k->time = ar.readDouble();
        read_xyz(ar, k->local_target);
        read_xyz(ar, k->local_eye);
        read_xyz(ar, k->local_up);
        read_xyz(ar, k->spare);
        read_xyz(ar, k->pivot);
        k->orientation.x = ar.readDouble();
        k->orientation.y = ar.readDouble();
        k->orientation.z = ar.readDouble();
        k->orientation.w = ar.readDouble();
        // Each node joins the chain before the next is allocated, and out.keyframes holds the
        // first, so the destructor reaches them all even when the reads fail midway. Such a
        // failure is reported once, after the loop.
        k->previous = last;
        if (last) last->next = k;
        else out.keyframes = k;
        last = k;
    }
    return ar.ok();
}

// Puts a whole read record into the camera (or drops it when there is none). Only the stored
// fields change; a new keyframe list replaces the old one, which is freed.
void commit_camera(CameraRead& read, Camera* camera) {
    // Without a camera the keyframes stay with the read record, whose destructor frees them.
    if (!camera) return;
    const Camera& r = read.pose;
    std::memcpy(camera->eye, r.eye, sizeof r.eye);
    std::memcpy(camera->up, r.up, sizeof r.up);
    std::memcpy(camera->target, r.target, sizeof r.target);
    std::memcpy(camera->angles, r.angles, sizeof r.angles);
    camera->pivot.x = r.pivot.x;
    camera->pivot.y = r.pivot.y;
    camera->pivot.z = r.pivot.z;
    camera->orientation = r.orientation;
    std::memcpy(camera->local_eye, r.local_eye, sizeof r.local_eye);
    std::memcpy(camera->local_up, r.local_up, sizeof r.local_up);
    std::memcpy(camera->local_target, r.local_target, sizeof r.local_target);
    if (read.keyframes) {
        // The old list must go before the pointer is overwritten, or its nodes could no longer be
        // reached. Clearing read.keyframes afterwards makes the camera the sole owner; otherwise
        // the destructor would free nodes still in use.
        free_camera_keyframes(*camera);
        camera->keyframes = read.keyframes;
        read.keyframes = nullptr;
    }
}

}  // namespace

// The order of the fields has to match read_camera_record exactly, since nothing in the record
// marks where one field ends and the next begins.
void write_camera(const Camera& camera, Archive& ar) {
    write_floats(ar, camera.eye);
    write_floats(ar, camera.up);
    write_floats(ar, camera.target);
    for (double a : camera.angles) ar.writeDouble(a);
    write_xyz(ar, camera.pivot);
    ar.writeDouble(camera.orientation.x);
    ar.writeDouble(camera.orientation.y);
    ar.writeDouble(camera.orientation.z);
    ar.writeDouble(camera.orientation.w);
    write_floats(ar, camera.local_eye);
    write_floats(ar, camera.local_up);
    write_floats(ar, camera.local_target);
    if (!camera.keyframes) {
        ar.writeInt32(0);
        return;
    }
    // The count precedes the keyframes in the record, so the list is walked once to count and
    // again to write.
    int32_t count = 0;
    for (const CameraKeyframe* k = camera.keyframes; k; k = k->next) ++count;
    ar.writeInt32(1);
    ar.writeInt32(count);
    for (const CameraKeyframe* k = camera.keyframes; k; k = k->next) {
        ar.writeDouble(k->time);
        write_xyz(ar, k->local_target);
        write_xyz(ar, k->local_eye);
        write_xyz(ar, k->local_up);
        write_xyz(ar, k->spare);
        write_xyz(ar, k->pivot);
        ar.writeDouble(k->orientation.x);
        ar.writeDouble(k->orientation.y);
        ar.writeDouble(k->orientation.z);
        ar.writeDouble(k->orientation.w);
    }
}

bool read_camera(Archive& ar) {
    CameraRead read;
    if (!read_camera_record(ar, read)) return false;
    commit_camera(read, g_perspective_camera);
    return true;
}

void write_view_state(Archive& ar) {
    // With no background array three zeros are written, so the fields after it keep their offsets.
    for (int i = 0; i < 3; ++i) ar.writeFloat(g_perspective_background ? g_perspective_background[i] : 0.0f);
    ar.writeInt32(g_measure_point_count);
    ar.writeDouble(g_measured_distance);
    for (double d : g_measured_axis_distances) ar.writeDouble(d);
    ar.writeDouble(g_transform_speed);
    ar.writeDouble(g_transform_speed);
    ar.writeInt32(g_show_wireframe);
    ar.writeInt32(g_smooth_shading);
    ar.writeInt32(g_show_textures);
    ar.writeInt32(g_mouse_mode);
    ar.writeInt32(g_show_axes);
    ar.writeInt32(g_show_seams);
    ar.writeInt32(g_show_selected);
    // Without a perspective view the section keeps its layout with an empty camera.
    write_camera(g_perspective_camera ? *g_perspective_camera : Camera{}, ar);
}

bool read_view_state(Archive& ar) {
    float background[3];
    for (float& f : background) f = ar.readFloat();
    const int32_t measure_count = ar.readInt32();
    const double distance = ar.readDouble();
    double axis_distances[3];
    for (double& d : axis_distances) d = ar.readDouble();
    ar.readDouble();  // the first copy of the speed; the second is the one that stays
    const double speed = ar.readDouble();
    const int32_t wireframe = ar.readInt32();
    const int32_t smooth = ar.readInt32();
    // The switch is missing up to and including the named version: 20050827 has none, 20050828 has
    // one. For older files the current value stands in, so the assignment below changes nothing.
    const bool has_textures = g_file_version > kViewStateTexturesAfter;
    const int32_t textures = has_textures ? ar.readInt32() : g_show_textures;
    const int32_t mouse_mode = ar.readInt32();
    const int32_t axes = ar.readInt32();
    const int32_t seams = ar.readInt32();
    const int32_t selected = ar.readInt32();
    CameraRead camera;
    // The camera is the last part that can fail, so it is read before the first global is
    // assigned. Committing the display switches earlier would leave a half-applied view when the
    // camera record is damaged.
    if (!ar.ok() || !read_camera_record(ar, camera)) return false;

    if (g_perspective_background) std::memcpy(g_perspective_background, background, sizeof background);
    g_measure_point_count = measure_count;
    g_measured_distance = distance;
    std::memcpy(g_measured_axis_distances, axis_distances, sizeof axis_distances);
    g_transform_speed = speed;
    g_show_wireframe = wireframe;
    g_smooth_shading = smooth;
    g_show_textures = textures;
    g_mouse_mode = mouse_mode;
    g_show_axes = axes;
    g_show_seams = seams;
    g_show_selected = selected;
    commit_camera(camera, g_perspective_camera);
    return true;
}

void write_lights_section(Archive& ar) {
    ar.writeInt32(g_light_count);
    for (int i = 0; i < g_light_count; ++i) {
        const SceneLight& light = g_lights[i];
        // The cursor moves along with the loop; with no lights it stays where it was.
        g_current_light = &g_lights[i];
        ar.writeInt32(light.on);
        write_xyz(ar, light.position);
        write_xyz(ar, light.diffuse);
        write_xyz(ar, light.ambient);
        write_xyz(ar, light.specular);
    }
}

bool read_lights_section(Archive& ar) {
    // The count is held to the table size and to the bytes left at 100 per light; a negative
    // result means it was refused. This keeps the loops below inside both arrays.
    const int32_t count = ar.readCount(kMaxLights, kLightBytes);
    if (count < 0) return false;
    // The records as they will be: the table's own, with the stored fields replaced.
    SceneLight read[kMaxLights];
    std::memcpy(read, g_lights, sizeof read);
    for (int i = 0; i < count; ++i) {
        SceneLight& light = read[i];
        light.on = ar.readInt32();
        read_xyz(ar, light.position);
        read_xyz(ar, light.diffuse);
        read_xyz(ar, light.ambient);
        read_xyz(ar, light.specular);
    }
    if (!ar.ok()) return false;
    // Only the first count entries are copied back, so later table entries keep their contents.
    // The light count is set after them.
    for (int i = 0; i < count; ++i) {
        g_current_light = &g_lights[i];
        std::memcpy(&g_lights[i], &read[i], sizeof(SceneLight));
    }
    g_light_count = count;
    return true;
}

void write_winds_section(Archive& ar) {
    ar.writeInt32(g_wind_count);
    for (int i = 0; i < g_wind_count; ++i) {
        const WindSource& wind = g_winds[i];
        g_current_wind = &g_winds[i];
        ar.writeInt32(wind.type);
        ar.writeDouble(wind.start_time);
        ar.writeDouble(wind.end_time);
        ar.writeDouble(wind.speed);
        write_xyz(ar, wind.position);
    }
}

bool read_winds_section(Archive& ar) {
    const int32_t count = ar.readCount(kMaxWinds, kWindBytes);
    if (count < 0) return false;
    WindSource read[kMaxWinds];
    // Starts from the current table so that whatever a wind record does not store survives the
    // copy back.
    std::memcpy(read, g_winds, sizeof read);
    for (int i = 0; i < count; ++i) {
        WindSource& wind = read[i];
        wind.type = ar.readInt32();
        wind.start_time = ar.readDouble();
        wind.end_time = ar.readDouble();
        wind.speed = ar.readDouble();
        read_xyz(ar, wind.position);
    }
    if (!ar.ok()) return false;
    for (int i = 0; i < count; ++i) {
        g_current_wind = &g_winds[i];
        std::memcpy(&g_winds[i], &read[i], sizeof(WindSource));
    }
    g_wind_count = count;
    return true;
}

void save_camera_file(const std::string& path) {
    Archive ar = Archive::openWrite(path);
    ar.writeHeader(kCameraFileVersion);
    write_camera(g_perspective_camera ? *g_perspective_camera : Camera{}, ar);
    // Nothing before this is checked, so close() is the one place where a failure of the save is
    // noticed and reported.
    if (!ar.close()) message_box_ok("文件'" + path + "'不能写." + ar.failureReason());
}

void open_camera_file(const std::string& path) {
    // Zero is below kCameraKeyframesVersion, so a version left by an earlier file cannot make this
    // record seem to have a keyframe part.
    g_file_version = 0;
    Archive ar = Archive::openRead(path);
    if (!ar.ok()) {
        message_refused_file(path, ar.refusal(), path + "该文件不存在.");
        return;
    }
    ar.readHeader();
    CameraRead read;
    // The record is the whole file: bytes after it mean the file is damaged.
    if (!read_camera_record(ar, read) || ar.remaining() != 0) {
        show_damaged_file_message(path);
        return;
    }
    // A camera file replaces the keyframes even when it carries none.
    clear_camera_keyframes();
    commit_camera(read, g_perspective_camera);
}
