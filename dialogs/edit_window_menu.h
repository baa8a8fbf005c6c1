// The menu bar the two 2D edit windows (动画编辑 and UV编辑) carry, and its switches.
#pragma once

#include <functional>

class wxFrame;
class wxMenuBar;

// Display > Texture and Display > Grid of these windows' menus.
inline constexpr int kEditWindowShowTexture = 33041;
inline constexpr int kEditWindowShowGrid = 33042;

// 编辑, 视景, 显示 and 变换; `withRotate` adds 转动 to 变换 (the UV editors turn points).
wxMenuBar* make_edit_window_menu_bar(bool withRotate);

// On `frame`: the 显示 menu's texture and grid switches, checked while on, each followed by
// `redraw`; Grid Size and Snap at Grid do nothing from this menu.
void bind_edit_window_switches(wxFrame* frame, std::function<void()> redraw);
