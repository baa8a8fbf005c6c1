// Engine-side view state: the display switches, mouse mode, transformation speed and measurement
// results that scene files carry in their view-state section, the keys and measuring state of the
// picks, the perspective view's camera and background colour, which the views lend to the
// engine, and the view settings.
#pragma once

#include <cstdint>
#include <string>

#include "scene/editor_state.h"
#include "records/geometry.h"

struct Camera;

// Display switches read by the drawing and set by the views (0 or 1), one record at a fixed
// place; the names below refer into it. Every 3D view overwrites wireframe, flat and smooth
// shading and textures from its own options before each draw; the others stay until a command
// changes them.
struct DisplaySwitches {
    int32_t show_wireframe = 0;
    int32_t flat_shading = 1;
    int32_t smooth_shading = 1;
    int32_t show_textures = 1;
    int32_t draw_back_faces = 1;  // no culling, no back-face test in wireframes
    int32_t show_normals = 0;
    int32_t show_bounding_boxes = 0;
    int32_t show_axes = 1;
    int32_t show_selected = 1;
    int32_t show_seams = 1;
    int32_t show_areas = 1;
    int32_t draw_all_while_moving = 0;
    int32_t show_lights = 1;
    int32_t show_winds = 1;
};
extern DisplaySwitches g_display_switches;

extern int32_t& g_show_wireframe;
extern int32_t& g_flat_shading;
extern int32_t& g_smooth_shading;
extern int32_t& g_show_textures;
extern int32_t& g_draw_back_faces;
extern int32_t& g_show_normals;
extern int32_t& g_show_bounding_boxes;
extern int32_t& g_show_axes;
extern int32_t& g_show_selected;
extern int32_t& g_show_seams;
extern int32_t& g_show_areas;
extern int32_t& g_draw_all_while_moving;
extern int32_t& g_show_lights;
extern int32_t& g_show_winds;

// Multiplies every mouse and key motion (the settings value x 0.1).
extern double g_transform_speed;

// Measurement: points picked so far, the distance between the two (-10.0 = none) and its
// absolute parts along x, y and z.
extern int32_t g_measure_point_count;
extern double g_measured_distance;
extern double g_measured_axis_distances[3];

// Measuring state: above 0 while the measuring command waits for points (the pick pass then
// takes vertices for it instead of the mode's picks); 0 after every mode command.
extern int32_t g_pick_state;
// The two measured points and how many have been taken (g_measure_point_count).
extern Point5 g_measure_point_a;
extern Point5 g_measure_point_b;

// The perspective view's camera and background colour (red, green, blue, 0..1). The perspective
// view points these at its own members while it exists; both are null while there is none.
extern Camera* g_perspective_camera;
extern float* g_perspective_background;

// Name of the current scene (its file path once opened or saved), shown in the window title.
extern std::string g_scene_name;

// Settings of the [OPTION] section, read at every view reset (read_view_settings).
extern float g_view_angle;          // VIEW_ANGLE, degrees of the vertical field of view
extern double g_visible_distance;   // VISIBLE_DISTANCE
extern int g_full_screen;           // FULL_SCREEN
