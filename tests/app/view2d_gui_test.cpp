// A user draws a panel in the real main window's 2D design tab: the tab brings the 2D menu bar,
// Create > New Panel and four clicks on the grid with a right click to end make a four-point
// panel whose outline is what was clicked, drawn in the view, picked by Edit > Select, saved as
// a .2d pattern and opened again; Undo takes back a point, and two points ended by a right
// click make no panel.
#include "app_fixture.h"

#include <gtest/gtest.h>
#include <GL/gl.h>
#include <GL/glx.h>
#include <wx/menu.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "app/main_frame.h"
#include "app/menu_commands.h"
#include "garment/cloth_records.h"
#include "render/pattern_drawing.h"
#include "render/render_globals.h"
#include "scene/grid_snap.h"
#include "scene/view_settings.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"
#include "views/velmor_2d_view.h"

namespace {

void send_command(int id) {
    wxCommandEvent event(wxEVT_MENU, wx_id(id));
    event.SetEventObject(g_main_frame);
    g_main_frame->GetEventHandler()->ProcessEvent(event);
}

bool menu_enabled(int id) {
    wxMenuBar* bar = g_main_frame->GetMenuBar();
    for (size_t m = 0; m < bar->GetMenuCount(); ++m) bar->GetMenu(m)->UpdateUI(g_main_frame->GetEventHandler());
    const wxMenuItem* item = bar->FindItem(wx_id(id));
    return item && item->IsEnabled();
}

void mouse(CVelmor2DView* view, wxEventType type, wxPoint at) {
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.SetEventObject(view);
    view->GetEventHandler()->ProcessEvent(event);
}

void click(CVelmor2DView* view, wxPoint at) {
    mouse(view, wxEVT_MOTION, at);
    mouse(view, wxEVT_LEFT_DOWN, at);
    mouse(view, wxEVT_LEFT_UP, at);
}

// A command of the view that no menu table carries, sent to the view itself.
void send_view_command(CVelmor2DView* view, int id) {
    wxCommandEvent event(wxEVT_MENU, wx_id(id));
    event.SetEventObject(view);
    view->GetEventHandler()->ProcessEvent(event);
}

void right_click(CVelmor2DView* view, wxPoint at) {
    mouse(view, wxEVT_MOTION, at);
    mouse(view, wxEVT_RIGHT_DOWN, at);
    mouse(view, wxEVT_RIGHT_UP, at);
}

class View2DGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(g_main_frame, nullptr);
        free_all_cloth_sets();
        g_current_garment_number = 1;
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
    void TearDown() override {
        free_all_cloth_sets();
        g_mouse_mode = 0;
        g_drawing_enabled = true;
        g_main_frame->SetActiveObject(kLayoutPerspectiveView);
        pump_events(4);
    }

    // The window pixel of a world point.
    wxPoint pixel_of(double x, double y) const {
        const View2DBounds& b = view->Bounds();
        return wxPoint(static_cast<int>(std::lround((x - b.left) / (b.right - b.left) * size.x)),
                       static_cast<int>(std::lround(size.y - (y - b.bottom) / (b.top - b.bottom) * size.y)));
    }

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

    // Whether a dark pixel lies within 2 pixels of window point p.
    bool dark_near(const std::vector<unsigned char>& pixels, wxPoint p) const {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int x = p.x + dx, y = size.y - 1 - (p.y + dy);
                if (x < 0 || y < 0 || x >= size.x || y >= size.y) continue;
                const unsigned char* c = &pixels[(static_cast<size_t>(y) * size.x + x) * 3];
                if (c[0] < 60 && c[1] < 60 && c[2] < 60) return true;
            }
        return false;
    }

    CVelmor2DView* view = nullptr;
    wxSize size;
};

TEST_F(View2DGuiTest, FourClicksAndARightClickMakeAPanel) {
    EXPECT_EQ(g_main_frame->GetMenuBar(), g_main_frame->Menu2D());
    EXPECT_TRUE(menu_enabled(kCmdNewPanel));
    EXPECT_TRUE(menu_enabled(kCmdSelect2D));

    send_command(kCmdNewPanel);
    EXPECT_EQ(g_mouse_mode, 40);
    const Point2 corners[4] = {grid_point(0.3, 0.3), grid_point(0.7, 0.3), grid_point(0.7, 0.7), grid_point(0.3, 0.7)};
    for (const Point2& c : corners) click(view, pixel_of(c.x, c.y));
    right_click(view, pixel_of(corners[0].x, corners[0].y));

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
    click(view, pixel_of(centre.x, centre.y));
    EXPECT_EQ(g_pattern_pick[0], 1);
    EXPECT_EQ(g_pattern_pick[1], -1);
    click(view, pixel_of(corners[0].x, corners[0].y));
    EXPECT_EQ(g_pattern_pick[0], 1);
    EXPECT_EQ(g_pattern_pick[1], 0);
    click(view, pixel_of(centre.x, centre.y));

    // Saved under a name without extension, the garment goes to coat_1.2d; reopened into an
    // empty store it gives the same outline.
    ScopedScriptedUi scripted;
    const std::filesystem::path dir = fresh_test_folder("view2d_gui");
    scripted.ui.files.push_back((dir / "coat").string());
    send_view_command(view, CVelmor2DView::kCmdSave2DClothFile);
    const std::filesystem::path saved = dir / "coat_1.2d";
    ASSERT_TRUE(std::filesystem::exists(saved));
    free_all_cloth_sets();
    scripted.ui.files.push_back(saved.string());
    send_view_command(view, CVelmor2DView::kCmdOpen2DClothFile);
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
    click(view, pixel_of(a.x, a.y));
    click(view, pixel_of(b.x, b.y));
    click(view, pixel_of(c.x, c.y));
    send_command(kCmdUndo2D);  // c goes; b's copy follows the pointer
    EXPECT_EQ(g_new_outline_count, 3);
    right_click(view, pixel_of(c.x, c.y));
    // a and b: too few for a panel.
    const bool noPanel = !g_cloth_sets || g_cloth_sets[0].garments[0].panel_count == 0;
    EXPECT_TRUE(noPanel);
    EXPECT_EQ(g_new_outline_count, 0);
}

}  // namespace
