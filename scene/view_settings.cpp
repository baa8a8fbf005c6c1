#include "scene/view_settings.h"

int32_t g_show_wireframe = 0;
int32_t g_smooth_shading = 1;
int32_t g_show_textures = 1;
int32_t g_show_axes = 1;
int32_t g_show_seams = 1;
int32_t g_show_selected = 1;

int32_t g_mouse_mode = 0;
double g_transform_speed = 0.1;

int32_t g_measure_point_count = 0;
double g_measured_distance = -10.0;
double g_measured_axis_distances[3] = {0.0, 0.0, 0.0};
int32_t g_pick_state = 0;
int32_t g_last_key = -1;
int32_t g_ctrl_down = 0;
Point5 g_measure_point_a{};
Point5 g_measure_point_b{};

Camera* g_perspective_camera = nullptr;
float* g_perspective_background = nullptr;

std::string g_scene_name = "未命名场景";

float g_view_angle = 60.0f;
double g_visible_distance = 16000.0;
int g_full_screen = 0;
