/*
 * Gives the 3D view three further starting cameras and maps the device axes to each. Every
 * constructor and ResetViewState ends in the class's own reset, which sets the side camera and
 * then pan mode. Device motion shares one path: camera angles zeroed, pivot moved, camera updated,
 * frame drawn.
 */
#include "views/velmor_3d_side_views.h"

#include "scene/view_settings.h"

namespace {

// Pivot motion of the 3D mouse in a side view: no turning, no roaming test.
void move_pivot_by_device(CVelmor3DView& view, double x, double y, double z) {
    Camera& camera = view.GetCamera();
    camera.angles[0] = camera.angles[1] = camera.angles[2] = 0;
    const double v[3] = {x * g_transform_speed, y * g_transform_speed, z * g_transform_speed};
    move_camera_pivot(camera, v);
    view.UpdateCamera();
    view.RenderNow();
}

}  // namespace


CVelmor3DFrontView::CVelmor3DFrontView(wxWindow* parent) : CVelmor3DView(parent, ViewKind::Front) {
    ResetFrontView();
}

// The base reset must run first: it sets the perspective camera and rotate mode, which the side
// reset then overwrites.
void CVelmor3DFrontView::ResetViewState() {
    CVelmor3DView::ResetViewState();
    ResetFrontView();
}

void CVelmor3DFrontView::ResetFrontView() {
    ResetSideView(ViewKind::Front);
    g_status_prompt = " 前视窗";
    SetViewMoveMode();
}

void CVelmor3DFrontView::OnSpaceMouseMotion(int tx, int ty, int tz, int, int, int) {
    move_pivot_by_device(*this, tx, ty, -tz);
}

CVelmor3DRightSideView::CVelmor3DRightSideView(wxWindow* parent) : CVelmor3DView(parent, ViewKind::RightSide) {
    ResetRightSideView();
}

void CVelmor3DRightSideView::ResetViewState() {
    CVelmor3DView::ResetViewState();
    ResetRightSideView();
}

void CVelmor3DRightSideView::ResetRightSideView() {
    ResetSideView(ViewKind::RightSide);
    SetViewMoveMode();
}

void CVelmor3DRightSideView::OnSpaceMouseMotion(int tx, int ty, int tz, int, int, int) {
    move_pivot_by_device(*this, tx, ty, -tz);
}

CVelmor3DTopView::CVelmor3DTopView(wxWindow* parent) : CVelmor3DView(parent, ViewKind::Top) { ResetTopView(); }

void CVelmor3DTopView::ResetViewState() {
    CVelmor3DView::ResetViewState();
    ResetTopView();
}

void CVelmor3DTopView::ResetTopView() {
    ResetSideView(ViewKind::Top);
    SetViewMoveMode();
}

void CVelmor3DTopView::OnSpaceMouseMotion(int tx, int ty, int tz, int, int, int) {
    // Device motion (1, 2, 3) at speed 1 becomes (1, 3, -2) here, against (1, 2, -3) in the front
    // view.
    move_pivot_by_device(*this, tx, tz, -ty);
}
