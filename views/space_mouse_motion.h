// The perspective view moved by a 3D-mouse event: the view (heading, pivot, eye height, with the
// roaming test) while g_spaceball_moves_view is 1, else the selection. The front, right and top
// views have their own pivot-only motion (CVelmor3DView::OnSpaceMouseMotion overrides).
#pragma once

#include "platform/space_mouse.h"

#include <cstdint>

class CVelmor3DView;

// 1 while the 3D mouse moves the view, 0 while it moves the selection.
extern int g_spaceball_moves_view;
// The axis switches of the 3D mouse, in the order move X, move Y, move Z, rotate X, rotate Y,
// rotate Z (1 = the axis takes part): while it moves the view, and while it moves the selection.
extern int32_t g_spaceball_view_axes[6];
extern int32_t g_spaceball_object_axes[6];

void move_perspective_view_by_space_mouse(CVelmor3DView& view, const SpaceMouseEvent& event);
