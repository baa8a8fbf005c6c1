// Drawing of the motion path and of its Catmull-Rom curve in the 3D views (plain GL 1.1): the
// definitions of CMotionPath::draw and CSplineCurve::draw (animation/motion_path.h).
//
// Both draw in g_highlight_color with z negated, and nothing while the drawing switch is off.
// The curve marks its control points (the doubled first one skipped) and joins samples taken
// every 0.1 s as GL_LINES, so consecutive samples pair into separate dashes.
#pragma once

// Red, green, blue of selected items, the X axis and the motion path; initially (1, 0, 0).
extern double g_highlight_color[3];
