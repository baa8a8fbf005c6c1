/*
 * Defines the shared view state with its start values, which hold until a view, a command or a
 * loaded scene changes them. The g_show_ and shading names are references bound to the fields of
 * g_display_switches, so a write through either is seen through both, and assigning the whole
 * record changes what every name reads.
 */
#include "scene/view_settings.h"

DisplaySwitches g_display_switches{};

int32_t& g_show_wireframe = g_display_switches.show_wireframe;
int32_t& g_flat_shading = g_display_switches.flat_shading;
int32_t& g_smooth_shading = g_display_switches.smooth_shading;
int32_t& g_show_textures = g_display_switches.show_textures;
int32_t& g_draw_back_faces = g_display_switches.draw_back_faces;
int32_t& g_show_normals = g_display_switches.show_normals;
int32_t& g_show_bounding_boxes = g_display_switches.show_bounding_boxes;
int32_t& g_show_axes = g_display_switches.show_axes;
int32_t& g_show_selected = g_display_switches.show_selected;
int32_t& g_show_seams = g_display_switches.show_seams;
int32_t& g_show_areas = g_display_switches.show_areas;
int32_t& g_draw_all_while_moving = g_display_switches.draw_all_while_moving;
int32_t& g_show_lights = g_display_switches.show_lights;
int32_t& g_show_winds = g_display_switches.show_winds;

double g_transform_speed = 0.1;

int32_t g_measure_point_count = 0;
// A real distance is never negative, so -10.0 cannot be taken for a measured one.
double g_measured_distance = -10.0;
double g_measured_axis_distances[3] = {0.0, 0.0, 0.0};
int32_t g_pick_state = 0;
Point5 g_measure_point_a{};
Point5 g_measure_point_b{};

Camera* g_perspective_camera = nullptr;
float* g_perspective_background = nullptr;

std::string g_scene_name = "未命名场景";

float g_view_angle = 60.0f;
double g_visible_distance = 16000.0;
int g_full_screen = 0;
