// A user draws a panel in the real main window's 2D design tab: the tab brings the 2D menu bar,
// Create > New Panel and four clicks on the grid with a right click to end make a four-point
// panel whose outline is what was clicked, drawn in the view, picked by Edit > Select, saved as
// a .2d pattern and opened again; Undo takes back a point, and two points ended by a right
// click make no panel.
#include "view2d_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "app/main_frame.h"
#include "widgets/menu_commands.h"
#include "dialogs/move_2d_dialog.h"
#include "scene/cloth_store.h"
#include "render/pattern_drawing.h"
#include "render/render_globals.h"
#include "scene/grid_snap.h"
#include "scene/view_settings.h"
#include "scene/wall.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"
#include "views/velmor_2d_view.h"

namespace {

// A command of the view that no menu table carries, sent to the view itself.
void send_view_command(CVelmor2DView* view, int id) {
    wxCommandEvent event(wxEVT_MENU, wx_id(id));
    event.SetEventObject(view);
    view->GetEventHandler()->ProcessEvent(event);
}

class View2DGuiTest : public View2DFixture {
protected:
    void SetUp() override {
        free_all_cloth_sets();
        g_current_garment_number = 1;
        View2DFixture::SetUp();
    }
    void TearDown() override {
        free_all_cloth_sets();
        g_mouse_mode = 0;
        g_drawing_enabled = true;
        g_main_frame->SetActiveObject(kLayoutPerspectiveView);
        pump_events(4);
    }

    // Whether a dark pixel lies within 2 pixels of window point p.
    bool dark_near(const std::vector<unsigned char>& pixels, wxPoint p) const {
        return colour_near(pixels, p, {0, 0, 0}, 59);
    }
};

TEST_F(View2DGuiTest, FourClicksAndARightClickMakeAPanel) {
    EXPECT_EQ(g_main_frame->GetMenuBar(), g_main_frame->Menu2D());
    EXPECT_TRUE(menu_item_enabled(kCmdNewPanel));
    EXPECT_TRUE(menu_item_enabled(kCmdSelect2D));

    send_command(kCmdNewPanel);
    EXPECT_EQ(g_mouse_mode, 40);
    const Point2 corners[4] = {grid_point(0.3, 0.3), grid_point(0.7, 0.3), grid_point(0.7, 0.7), grid_point(0.3, 0.7)};
    for (const Point2& c : corners) view_click(view, pixel_of(c.x, c.y));
    view_right_click(view, pixel_of(corners[0].x, corners[0].y));

    ASSERT_NE(g_cloth_sets, nullptr);
    const Garment& garment = g_cloth_sets[0].garments[0];
    ASSERT_EQ(garment.panel_count, 1);
    const ClothPanel& panel = garment.panels[0];
    ASSERT_EQ(panel.outline_count, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(panel.layout_outline[i].x, corners[i].x) << "corner " << i;
        EXPECT_DOUBLE_EQ(panel.layout_outline[i].y, corners[i].y) << "corner " << i;
    }
    EXPECT_STREQ(garment.name, "面片群1");
    EXPECT_EQ(panel.rebuild, 1);
    EXPECT_EQ(g_new_outline_count, 0);

    // The outline is drawn: dark at the middle of each edge, white in the middle of the panel.
    const std::vector<unsigned char> pixels = frame_pixels();
    ASSERT_FALSE(pixels.empty()) << "the view could not draw";
    for (int i = 0; i < 4; ++i) {
        const Point2 a = corners[i], b = corners[(i + 1) % 4];
        EXPECT_TRUE(dark_near(pixels, pixel_of((a.x + b.x) / 2, (a.y + b.y) / 2))) << "edge " << i;
    }
    const Point2 centre = {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    EXPECT_FALSE(dark_near(pixels, pixel_of(centre.x, centre.y)));

    // Edit > Select and a click inside the panel pick it; a click on its first corner picks
    // that vertex too.
    send_command(kCmdSelect2D);
    EXPECT_EQ(g_mouse_mode, 2);
    view_click(view, pixel_of(centre.x, centre.y));
    EXPECT_EQ(g_pattern_pick[0], 1);
    EXPECT_EQ(g_pattern_pick[1], -1);
    view_click(view, pixel_of(corners[0].x, corners[0].y));
    EXPECT_EQ(g_pattern_pick[0], 1);
    EXPECT_EQ(g_pattern_pick[1], 0);
    view_click(view, pixel_of(centre.x, centre.y));

    // Saved under a name without extension, the garment goes to coat_1.2d; reopened into an
    // empty store it gives the same outline.
    ScopedScriptedUi scripted;
    const std::filesystem::path dir = fresh_test_folder("view2d_gui");
    scripted.ui.files.push_back((dir / "coat").string());
    send_view_command(view, kCmdSave2DClothFile);
    const std::filesystem::path saved = dir / "coat_1.2d";
    ASSERT_TRUE(std::filesystem::exists(saved));
    free_all_cloth_sets();
    scripted.ui.files.push_back(saved.string());
    send_view_command(view, kCmdOpen2DClothFile);
    EXPECT_EQ(scripted.ui.texts("message"), std::vector<std::string>{});
    ASSERT_NE(g_cloth_sets, nullptr);
    EXPECT_EQ(g_cloth_sets[0].garment_count, 1);
    const Garment& reopened = g_cloth_sets[0].garments[0];
    ASSERT_EQ(reopened.panel_count, 1);
    ASSERT_EQ(reopened.panels[0].outline_count, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(reopened.panels[0].layout_outline[i].x, corners[i].x, 1e-6) << "corner " << i;
        EXPECT_NEAR(reopened.panels[0].layout_outline[i].y, corners[i].y, 1e-6) << "corner " << i;
    }
    EXPECT_EQ(g_mouse_mode, 2) << "the open ends in the select mode";
}

TEST_F(View2DGuiTest, UndoAndTooFewPoints) {
    ScopedScriptedUi scripted;
    send_command(kCmdNewPanel);
    send_command(kCmdUndo2D);  // nothing to take back
    EXPECT_EQ(scripted.ui.texts("message"), std::vector<std::string>{"对不起,不能撤销前一次操作 !"});

    const Point2 a = grid_point(0.4, 0.4), b = grid_point(0.6, 0.4), c = grid_point(0.6, 0.6);
    view_click(view, pixel_of(a.x, a.y));
    view_click(view, pixel_of(b.x, b.y));
    view_click(view, pixel_of(c.x, c.y));
    send_command(kCmdUndo2D);  // c goes; b's copy follows the pointer
    EXPECT_EQ(g_new_outline_count, 3);
    view_right_click(view, pixel_of(c.x, c.y));
    // a and b: too few for a panel.
    const bool noPanel = !g_cloth_sets || g_cloth_sets[0].garments[0].panel_count == 0;
    EXPECT_TRUE(noPanel);
    EXPECT_EQ(g_new_outline_count, 0);
}

TEST_F(View2DGuiTest, ADragOrSelectHidesThe2DTransformWindows) {
    CWall wall;
    wall.appendPoint({0, 0});
    wall.appendPoint({100, 0});
    g_walls.addWall(wall);
    g_walls.toggleWallSelection(0);
    auto shown_move_window = [] {
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<CMove2DDialog*>(window) && window->GetParent() == g_main_frame && window->IsShown())
                return window;
        return static_cast<wxWindow*>(nullptr);
    };
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"a left drag", [&] {
             const wxPoint at = pixel_of(500, 500);
             view_mouse(view, wxEVT_LEFT_DOWN, at);
             view_mouse(view, wxEVT_MOTION, at + wxPoint(4, 0));
             view_mouse(view, wxEVT_LEFT_UP, at + wxPoint(4, 0));
         }},
        {"Edit > Select", [] { send_command(kCmdSelect2D); }},
    };
    for (const Case& c : cases) {
        g_walls.clearSelection();
        g_walls.toggleWallSelection(0);
        send_command(kCmdMoveSelected);
        pump_events(2);
        ASSERT_NE(shown_move_window(), nullptr) << c.name;
        c.act();
        EXPECT_EQ(shown_move_window(), nullptr) << c.name;
    }
    // A move without a button leaves it.
    g_walls.toggleWallSelection(0);
    send_command(kCmdMoveSelected);
    view_mouse(view, wxEVT_MOTION, pixel_of(400, 400));
    EXPECT_NE(shown_move_window(), nullptr);
    send_command(kCmdSelect2D);
    g_walls.clearSelection();
    g_walls.clear();
}

}  // namespace
