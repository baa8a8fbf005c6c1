// The perspective view moved by a 3D-mouse event: the view (heading, pivot, eye height, with the
// roaming test) while g_spaceball_moves_view is 1, else the selection. The front, right and top
// views have their own pivot-only motion (CVelmor3DView::OnSpaceMouseMotion overrides).
#pragma once

#include "platform/space_mouse.h"

class CVelmor3DView;

// 1 while the 3D mouse moves the view, 0 while it moves the selection.
extern int g_spaceball_moves_view;

void move_perspective_view_by_space_mouse(CVelmor3DView& view, const SpaceMouseEvent& event);
