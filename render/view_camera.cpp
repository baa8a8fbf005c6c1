/*
 * Loads the view options from a settings file into shared globals and builds a frame's projection
 * from a camera. The two meet in g_view_angle, so a newly read angle takes effect at the next
 * set_view_projection call.
 */
#include "render/view_camera.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdlib>

#include "platform/profile.h"
#include "platform/sound.h"
#include "render/texture_manager.h"
#include "scene/view_settings.h"


namespace {

// Each key is read as text into a buffer of 100 bytes and converted like atoi.
int read_option(const std::string& path, const char* key, const char* default_value) {
    return std::atoi(read_profile_string(path, "OPTION", key, default_value, 100).c_str());
}

}  // namespace

void read_view_settings(const std::string& path) {
    // Text that is not a number converts to 0, which the clamp lifts to 1; the stored speed runs
    // from 0.1 to 80.
    g_transform_speed = std::clamp(read_option(path, "TRANSFM_SPEED", "1"), kTransformSpeedMin, kTransformSpeedMax) * 0.1;
    g_mipmap = read_option(path, "MIPMAP", "1") > 0 ? 1 : 0;
    g_view_angle = static_cast<float>(std::clamp(read_option(path, "VIEW_ANGLE", "60"), kViewAngleMin, kViewAngleMax));
    g_texture_size = std::clamp(read_option(path, "TEXTURE_SIZE", "128"), kTextureSizeMin, kTextureSizeMax);
    g_background_sound_on = read_option(path, "BACKGROUND_SOUND", "1") > 0 ? 1 : 0;
    g_full_screen = read_option(path, "FULL_SCREEN", "0") > 0 ? 1 : 0;
    g_sound_volume = std::clamp(read_option(path, "SOUND_VOLUME", "1"), 0, kSoundVolumeMax);
    g_visible_distance = std::max(read_option(path, "VISIBLE_DISTANCE", "16000"), kVisibleDistanceMin);
}

void set_view_projection(const Camera& camera, int width, int height) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A height of zero would divide by zero, so it gets a square aspect.
    const double aspect = height > 0 ? static_cast<double>(width) / height : 1.0;
    gluPerspective(g_view_angle, aspect, kViewNearPlane, kViewFarPlane);
    // GL multiplies on the right, so a vertex passes through the look-at first and the perspective
    // second; the order of the calls matters.
    gluLookAt(camera.eye[0], camera.eye[1], camera.eye[2], camera.target[0], camera.target[1], camera.target[2],
              camera.up[0], camera.up[1], camera.up[2]);
}
