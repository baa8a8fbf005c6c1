// The 2D view in a window of its own, driven by its commands and synthesized events: the mode
// setters and what they refuse, the wheel and arrow keys, Undo's messages, the end of a seam
// pair across two right clicks, panel copies and the panel limit, and the outline dropped when
// the view loses the focus.
#include "views/velmor_2d_view.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <algorithm>
#include <string>
#include <vector>

#include "widgets/menu_commands.h"
#include "scene/cloth_store.h"
#include "render/pattern_drawing.h"
#include "render/picking.h"
#include "render/view_camera.h"
#include "scene/grid_snap.h"
#include "scene/view_settings.h"
#include "support/scripted_ui.h"
#include "tests/views/view_frames.h"

namespace {

class View2DTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "2d");
        view_ = new CVelmor2DView(frame_);
        show_filling(frame_, view_, wxSize(300, 200));
        pump();
        g_mouse_mode = 0;
        g_transform_speed = 1.0;
        g_last_key = -1;
        g_ctrl_down = 0;
        g_current_garment_number = 1;
    }
    void TearDown() override {
        frame_->Destroy();
        pump();
        free_all_cloth_sets();
        g_mouse_mode = 0;
        g_transform_speed = 1.0;
        g_last_key = -1;
        g_ctrl_down = 0;
        g_grid_size = 30.0f;
    }

    void command(int id) {
        wxCommandEvent event(wxEVT_MENU, wx_id(id));
        event.SetEventObject(view_);
        view_->GetEventHandler()->ProcessEvent(event);
    }
    void key(wxEventType type, int code, bool ctrl = false) {
        wxKeyEvent event(type);
        event.m_keyCode = code;
        event.SetControlDown(ctrl);
        event.SetEventObject(view_);
        view_->GetEventHandler()->ProcessEvent(event);
    }
    void right_up() {
        wxMouseEvent event(wxEVT_RIGHT_UP);
        event.SetEventObject(view_);
        view_->GetEventHandler()->ProcessEvent(event);
    }
    // Garment 1 of a new cloth store with `panels` square panels.
    static Garment& garment_with_panels(int panels) {
        create_cloth_set();
        g_cloth_sets[0].garment_count = 1;
        Garment& g = g_cloth_sets[0].garments[0];
        for (int i = 0; i < panels; ++i) {
            ClothPanel& p = g.panels[g.panel_count++];
            const Point2 corners[4] = {{0, 0}, {60, 0}, {60, 60}, {0, 60}};
            std::copy(corners, corners + 4, p.layout_outline);
            p.outline_count = 4;
        }
        return g;
    }

    wxFrame* frame_ = nullptr;
    CVelmor2DView* view_ = nullptr;
    ScopedScriptedUi scripted_;
};

TEST_F(View2DTest, TransformModesNeedAPick) {
    struct Case {
        int id;
        int CVelmor2DView::*flag;
        int cursor;
    } cases[] = {
        {kCmdMoveSelected, &CVelmor2DView::m_moveFlag, 232},
        {kCmdRotateSelected, &CVelmor2DView::m_rotateFlag, 230},
        {kCmdScaleSelected, &CVelmor2DView::m_scaleFlag, 231},
    };
    for (const Case& c : cases) {
        command(kCmdViewZoom);
        command(c.id);  // nothing picked: zoom mode and its cursor stay
        EXPECT_EQ(view_->m_zoomFlag, 1);
        EXPECT_EQ(view_->*c.flag, 0);
        EXPECT_EQ(view_->CursorId(), 217);

        g_pattern_pick[0] = 1;
        command(c.id);
        EXPECT_EQ(view_->*c.flag, 1);
        EXPECT_EQ(view_->m_zoomFlag + view_->m_panFlag, 0);
        EXPECT_EQ(view_->CursorId(), c.cursor);
        EXPECT_EQ(g_mouse_mode, 0);
        g_pattern_pick[0] = -1;
    }
}

TEST_F(View2DTest, WheelAndArrowKeys) {
    g_transform_speed = 0.2;
    const View2DBounds before = view_->Bounds();
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = 120;
    view_->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_FLOAT_EQ(view_->Bounds().left, before.left + 24);
    EXPECT_FLOAT_EQ(view_->Bounds().right, before.right - 24);
    EXPECT_FLOAT_EQ(view_->Bounds().bottom, before.bottom + 24);

    // In pan mode an arrow key is a one-step drag; with Ctrl held it does nothing.
    g_transform_speed = 4;
    command(kCmdViewMove);
    const View2DBounds panned = view_->Bounds();
    key(wxEVT_KEY_DOWN, WXK_RIGHT);
    key(wxEVT_KEY_UP, WXK_RIGHT);
    EXPECT_FLOAT_EQ(view_->Bounds().left, panned.left - 4);
    key(wxEVT_KEY_DOWN, WXK_CONTROL);
    key(wxEVT_KEY_DOWN, WXK_UP, true);
    key(wxEVT_KEY_UP, WXK_UP, true);
    key(wxEVT_KEY_UP, WXK_CONTROL);
    EXPECT_FLOAT_EQ(view_->Bounds().bottom, panned.bottom);
    EXPECT_FLOAT_EQ(view_->Bounds().left, panned.left - 4);
}

TEST_F(View2DTest, UndoMessagesByMode) {
    command(kCmdNewPanel);
    command(kCmdUndo2D);
    EXPECT_EQ(scripted_.ui.texts("message"), std::vector<std::string>{"对不起,不能撤销前一次操作 !"});
    EXPECT_EQ(g_status_prompt, "撤销前一次操作");

    scripted_.ui.reset();
    command(kCmdNewSeamLines);  // no cloth yet
    EXPECT_EQ(scripted_.ui.texts("message"), std::vector<std::string>{"请先生成布料 !"});
    EXPECT_EQ(g_mouse_mode, 40);

    garment_with_panels(1);
    scripted_.ui.reset();
    command(kCmdNewSeamLines);
    EXPECT_EQ(g_mouse_mode, 50);
    command(kCmdUndo2D);
    EXPECT_TRUE(scripted_.ui.texts("message").empty()) << "the seam mode says nothing";
}

TEST_F(View2DTest, SeamPairEndsAtTheSecondRightClick) {
    Garment& g = garment_with_panels(2);
    command(kCmdNewSeamLines);
    // The first line as the line-drawing pick leaves it: three points, the last following.
    g_new_seam.line1.panel_number = 1;
    g_new_seam.line1.point_count = 3;
    right_up();
    EXPECT_EQ(g_seam_draw_step, 2);
    EXPECT_EQ(g_new_seam.line1.point_count, 2);
    EXPECT_EQ(g.seam_count, 0);
    right_up();  // the second line ended right after the first
    ASSERT_EQ(g.seam_count, 1);
    EXPECT_EQ(g.seams[0].line1.point_count, 2);
    EXPECT_EQ(g.seams[0].line2.point_count, 0);
    EXPECT_EQ(g.seams[0].active, 1);
    EXPECT_EQ(g_seam_draw_step, 1);
    EXPECT_EQ(g_new_seam.line1.point_count, 0);

    // A full seam table takes no further pair: nothing is written past it.
    g.seam_count = kMaxSeams;
    g_new_seam.line1.point_count = 3;
    right_up();
    g_new_seam.line2.point_count = 2;
    right_up();
    EXPECT_EQ(g.seam_count, kMaxSeams);
    EXPECT_EQ(g_new_seam.line1.point_count + g_new_seam.line2.point_count, 0);
}

TEST_F(View2DTest, CopyPanelAndPanelLimit) {
    Garment& g = garment_with_panels(4);
    g_current_cloth_set = &g_cloth_sets[0];
    g.panels[1].layout_outline[0] = {10, 20};
    g_pattern_pick[0] = 2;
    command(kCmdCopyPanel);
    ASSERT_EQ(g.panel_count, 5);
    EXPECT_STREQ(g.panels[4].name, "G1_P5");
    EXPECT_DOUBLE_EQ(g.panels[4].layout_outline[0].x, 13);
    EXPECT_DOUBLE_EQ(g.panels[4].layout_outline[0].y, 17);
    EXPECT_EQ(g.panels[4].rebuild, 1);
    EXPECT_EQ(g_pattern_pick[0], 5) << "the copy becomes the picked panel";

    // The 201st panel of a garment is refused and the count stays.
    g.panel_count = kMaxPanels;
    command(kCmdNewPanel);
    g_new_outline_count = 5;
    right_up();
    EXPECT_EQ(g.panel_count, kMaxPanels);
    EXPECT_EQ(scripted_.ui.texts("message"), std::vector<std::string>{"不能生成大于 200 个面片 !"});
    EXPECT_EQ(g_new_outline_count, 0);
}

TEST_F(View2DTest, LosingTheFocusDropsTheOutline) {
    command(kCmdNewPanel);
    g_new_outline_count = 3;
    wxFocusEvent lost(wxEVT_KILL_FOCUS);
    view_->GetEventHandler()->ProcessEvent(lost);
    EXPECT_EQ(g_new_outline_count, 0);
}

}  // namespace
