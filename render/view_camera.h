// The 3D views' projection and the view settings read from Zelvik.ini; the camera arithmetic
// and starting cameras are the scene's (scene/camera_maths.h). Plain GL + GLU: the views
// (wxGLCanvas) and the off-screen tests share it.
#pragma once

#include <string>

#include "fileio/view_state.h"
#include "records/geometry.h"
#include "scene/camera_maths.h"
#include "scene/editor_state.h"
#include "scene/view_settings.h"

// Near and far planes of every 3D view, for drawing and picking alike.
inline constexpr double kViewNearPlane = 20.0;
inline constexpr double kViewFarPlane = 600000.0;


// The ranges the options allow; a settings file edited by hand is held to them.
inline constexpr int kTransformSpeedMin = 1, kTransformSpeedMax = 800;
inline constexpr int kViewAngleMin = 10, kViewAngleMax = 120;
inline constexpr int kSoundVolumeMax = 10;
inline constexpr int kVisibleDistanceMin = 10;
inline constexpr int kTextureSizeMin = 128, kTextureSizeMax = 8192;

// Reads TRANSFM_SPEED, MIPMAP, VIEW_ANGLE, TEXTURE_SIZE, BACKGROUND_SOUND, FULL_SCREEN,
// SOUND_VOLUME and VISIBLE_DISTANCE from the settings file at `path`, with their defaults,
// each held to its range.
void read_view_settings(const std::string& path);

// Projection of a frame: GL_PROJECTION = perspective(g_view_angle, width / height, near, far)
// times the camera's look-at; the model-view matrix is left alone; the matrix mode stays
// GL_PROJECTION.
void set_view_projection(const Camera& camera, int width, int height);
