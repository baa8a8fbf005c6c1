// The overlays of a real perspective view under a display: the floor grid of the coordinate
// system, an object's Chinese label, and the rubber band of a drag in a pick mode, read back
// from the window after RenderNow.
#include "views/velmor_3d_view.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <array>
#include <vector>

#include "render/gl_text.h"
#include "render/picking.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/view_settings.h"
#include "support/scene_builders.h"
#include "tests/views/view_frames.h"

namespace {

constexpr int kWidth = 160, kHeight = 120;

class ViewOverlaysTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "overlays");
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        view_ = new CVelmor3DView(frame_);
        view_->SetMinSize(wxSize(kWidth, kHeight));
        row->Add(view_, 0, wxALL, 2);
        frame_->SetSizerAndFit(row);
        frame_->Show();
        pump_with_idle();
        ASSERT_TRUE(view_->IsShownOnScreen());
    }
    void TearDown() override {
        g_mouse_mode = 0;
        clear_object_selection();
        if (frame_) frame_->Destroy();
        pump_with_idle();
        free_object_table();
    }
    // The frame's pixels, bottom row first.
    std::vector<std::array<int, 3>> frame() {
        view_->RenderNow();
        glFinish();
        glReadBuffer(GL_BACK);
        std::vector<unsigned char> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<std::array<int, 3>> out(static_cast<size_t>(kWidth) * kHeight);
        for (size_t i = 0; i < out.size(); ++i) out[i] = {rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2]};
        return out;
    }
    static int count(const std::vector<std::array<int, 3>>& px, std::array<int, 3> rgb) {
        int n = 0;
        for (const auto& p : px) n += p == rgb;
        return n;
    }
    wxFrame* frame_ = nullptr;
    CVelmor3DView* view_ = nullptr;
};

}  // namespace

TEST_F(ViewOverlaysTest, CoordinateSystemDrawsTheFloorGridAndLabelsDrawInChinese) {
    const std::array<int, 3> grid{204, 204, 204}, white{255, 255, 255};
    g_show_axes = 1;
    EXPECT_GT(count(frame(), grid), 100);
    g_show_axes = 0;
    EXPECT_EQ(count(frame(), grid), 0);

    SceneObject* o = add_box_object("桌子", {0, 0, 0, 0, 0}, {60, 60, 60, 0, 0}, {0.2, 0.2, 0.8, 0, 0});
    ASSERT_NE(o, nullptr);
    const int before = count(frame(), white);
    o->name_visible = 1;
    EXPECT_GT(count(frame(), white), before + 20);  // the label's glyphs, drawn white last
    ASSERT_NE(g_gl_text, nullptr);
    g_show_axes = 1;
}

TEST_F(ViewOverlaysTest, DragInAPickModeDrawsTheRedRubberBand) {
    g_show_axes = 0;
    g_last_key = -1;
    g_mouse_mode = 23;
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.m_x = 20, down.m_y = 20;
    down.m_leftDown = true;
    view_->OnLButtonDown(down);
    wxMouseEvent move(wxEVT_MOTION);
    move.m_x = 120, move.m_y = 90;
    move.m_leftDown = true;
    view_->OnMouseMove(move);
    ASSERT_TRUE(view_->LeftDrag());
    const auto px = frame();
    const std::array<int, 3> red{255, 0, 0};
    // The edges run along pixel boundaries: either neighbour may hold them.
    auto red_near = [&](int x, int y_from_top) {
        for (int dy = -1; dy <= 0; ++dy)
            for (int dx = -1; dx <= 0; ++dx)
                if (px[static_cast<size_t>(kHeight - y_from_top + dy) * kWidth + x + dx] == red) return true;
        return false;
    };
    EXPECT_TRUE(red_near(70, 20));   // top edge
    EXPECT_TRUE(red_near(70, 90));   // bottom edge
    EXPECT_TRUE(red_near(20, 50));   // left edge
    EXPECT_TRUE(red_near(120, 50));  // right edge
    EXPECT_FALSE(red_near(70, 50));  // the band is only outlined

    wxMouseEvent up(wxEVT_LEFT_UP);
    up.m_x = 120, up.m_y = 90;
    view_->OnLButtonUp(up);
    EXPECT_EQ(count(frame(), red), 0);
    g_show_axes = 1;
}
