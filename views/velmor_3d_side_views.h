// The front, right and top views: the perspective view with another starting camera. They pan
// by default, move only the pivot by the 3D mouse, and leave roaming and the heading reset to
// the perspective view.
#pragma once

#include "views/velmor_3d_view.h"

class CVelmor3DFrontView : public CVelmor3DView {
public:
    explicit CVelmor3DFrontView(wxWindow* parent);
    void ResetViewState() override;
    void ResetFrontView();
    void SetFreeRotateMode() override {}
    void OnSpaceMouseMotion(int tx, int ty, int tz, int rx, int ry, int rz) override;
};

class CVelmor3DRightSideView : public CVelmor3DView {
public:
    explicit CVelmor3DRightSideView(wxWindow* parent);
    void ResetViewState() override;
    void ResetRightSideView();
    void SetFreeRotateMode() override {}
    void OnSpaceMouseMotion(int tx, int ty, int tz, int rx, int ry, int rz) override;
};

class CVelmor3DTopView : public CVelmor3DView {
public:
    explicit CVelmor3DTopView(wxWindow* parent);
    void ResetViewState() override;
    void ResetTopView();
    void SetFreeRotateMode() override {}
    void OnSpaceMouseMotion(int tx, int ty, int tz, int rx, int ry, int rz) override;
};
