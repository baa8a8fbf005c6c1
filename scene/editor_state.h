// The editor state: the pick mode of clicks and drags, the keys held in a 3D view, the axis
// switches of the move, rotate and scale tools, and the status prompt of the current mode.
#pragma once

#include <cstdint>
#include <string>

struct EditorState {
    // Pick mode of clicks and drags (0 view transform, 21-23 object picks, 100 character, ...).
    int32_t pickMode = 0;
    // Key held in a 3D view (-1 none; the pick pass runs only then) and the Ctrl state (picks
    // add to the selection instead of replacing it).
    int32_t lastKey = -1;
    int32_t ctrlDown = 0;
    // The 3D move, rotate and scale tools' axes (1 takes part), and their world-axes switch
    // (1 world axes, 0 view axes).
    int32_t rotateWorldAxes = 1;
    int32_t moveX = 1, moveY = 0, moveZ = 1;
    int32_t rotateX = 0, rotateY = 1, rotateZ = 0;
    int32_t viewRotateX = 1, viewRotateY = 1, viewRotateZ = 0;
    int32_t scaleX = 1, scaleY = 1, scaleZ = 1;
    // Text of the current mode, shown in the status bar.
    std::string statusPrompt;
};
extern EditorState g_editor;

// The names the views, tools and pick passes use.
extern int32_t& g_mouse_mode;
extern int32_t& g_last_key;
extern int32_t& g_ctrl_down;
extern int32_t& g_rotate_world_axes;
extern int32_t &g_move_x_on, &g_move_y_on, &g_move_z_on;
extern int32_t &g_rotate_x_on, &g_rotate_y_on, &g_rotate_z_on;
extern int32_t &g_view_rotate_x_on, &g_view_rotate_y_on, &g_view_rotate_z_on;
extern int32_t &g_scale_x_on, &g_scale_y_on, &g_scale_z_on;
extern std::string& g_status_prompt;
