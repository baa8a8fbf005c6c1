/*
 * Defines the one EditorState and binds global references to its fields. A write through either
 * name changes the same storage, so the two never need copying into step, and a reference cannot
 * be bound to another field later.
 */
#include "scene/editor_state.h"

EditorState g_editor;

int32_t& g_mouse_mode = g_editor.pickMode;
int32_t& g_last_key = g_editor.lastKey;
int32_t& g_ctrl_down = g_editor.ctrlDown;
int32_t& g_rotate_world_axes = g_editor.rotateWorldAxes;
int32_t& g_move_x_on = g_editor.moveX;
int32_t& g_move_y_on = g_editor.moveY;
int32_t& g_move_z_on = g_editor.moveZ;
int32_t& g_rotate_x_on = g_editor.rotateX;
int32_t& g_rotate_y_on = g_editor.rotateY;
int32_t& g_rotate_z_on = g_editor.rotateZ;
int32_t& g_view_rotate_x_on = g_editor.viewRotateX;
int32_t& g_view_rotate_y_on = g_editor.viewRotateY;
int32_t& g_view_rotate_z_on = g_editor.viewRotateZ;
int32_t& g_scale_x_on = g_editor.scaleX;
int32_t& g_scale_y_on = g_editor.scaleY;
int32_t& g_scale_z_on = g_editor.scaleZ;
std::string& g_status_prompt = g_editor.statusPrompt;
