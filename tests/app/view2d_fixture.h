// The real main window's 2D design tab driven as a user drives it: commands through the frame,
// mouse clicks at the window pixels of world points, and the view's frame read back.
#pragma once

#include "app_fixture.h"
#include "frame_events.h"

#include <gtest/gtest.h>
#include <GL/gl.h>
#include <GL/glx.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/main_frame.h"
#include "widgets/menu_commands.h"
#include "render/view_2d_bounds.h"
#include "records/geometry.h"
#include "scene/grid_snap.h"
#include "views/velmor_2d_view.h"

inline void view_right_click(wxWindow* view, wxPoint at) {
    view_mouse(view, wxEVT_MOTION, at);
    view_mouse(view, wxEVT_RIGHT_DOWN, at);
    view_mouse(view, wxEVT_RIGHT_UP, at);
}

class View2DFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(g_main_frame, nullptr);
        g_main_frame->SetActiveObject(kLayout2DView);
        g_main_frame->Raise();
        pump_events(8);
        view = dynamic_cast<CVelmor2DView*>(g_main_frame->GetLayoutWindow(kLayout2DView));
        ASSERT_NE(view, nullptr);
        view->SetFocus();
        pump_events(4);
        size = view->GetClientSize();
        ASSERT_GT(size.x, 100);
        ASSERT_GT(size.y, 100);
    }

    // The window pixel of a world point.
    wxPoint pixel_of(double x, double y) const {
        const View2DBounds& b = view->Bounds();
        return wxPoint(static_cast<int>(std::lround((x - b.left) / (b.right - b.left) * size.x)),
                       static_cast<int>(std::lround(size.y - (y - b.bottom) / (b.top - b.bottom) * size.y)));
    }
    wxPoint pixel_of(Point2 p) const { return pixel_of(p.x, p.y); }

    // A grid point near the fraction (fx, fy) of the visible box.
    Point2 grid_point(double fx, double fy) const {
        const View2DBounds& b = view->Bounds();
        double x = b.left + fx * (b.right - b.left), y = b.bottom + fy * (b.top - b.bottom);
        snap_to_2d_grid(x, y, &x, &y);
        return {x, y};
    }

    // The view's frame drawn again into its back buffer and read from there: RGB rows, bottom first.
    std::vector<unsigned char> frame_pixels() {
        view->RenderNow();
        if (!glXGetCurrentDrawable()) return {};
        view->DrawScene();
        std::vector<unsigned char> pixels(static_cast<size_t>(size.x) * size.y * 3);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size.x, size.y, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // Whether a pixel within 2 pixels of window point p has the colour (to `tolerance` in 255).
    bool colour_near(const std::vector<unsigned char>& pixels, wxPoint p, std::array<int, 3> colour,
                     int tolerance = 60) const {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int x = p.x + dx, y = size.y - 1 - (p.y + dy);
                if (x < 0 || y < 0 || x >= size.x || y >= size.y) continue;
                const unsigned char* c = &pixels[(static_cast<size_t>(y) * size.x + x) * 3];
                bool same = true;
                for (int k = 0; k < 3; ++k) same = same && std::abs(c[k] - colour[k]) <= tolerance;
                if (same) return true;
            }
        return false;
    }

    CVelmor2DView* view = nullptr;
    wxSize size;
};
