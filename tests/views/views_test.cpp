// The 3D views under a display: made from a test Zelvik.ini, drawing a scene built here (read
// back from the window after RenderNow), their starting cameras, the 3D mouse of the side views,
// and what the last view to go takes with it.
#include "views/velmor_3d_side_views.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/wx_ui_services.h"
#include "platform/paths.h"
#include "render/object_drawing.h"
#include "render/texture_manager.h"
#include "scene/scene_object.h"
#include "scene/view_settings.h"
#include "support/scene_builders.h"
#include "tests/views/view_frames.h"

namespace {

namespace fs = std::filesystem;

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

class DisplayEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        char pattern[] = "/tmp/zelvik-views-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base_ = pattern;
        g_app_path = base_.string();
        wxApp::SetInstance(new TestApp);
        static int argc = 1;
        static char name[] = "test_views";
        static char* argv[] = {name, nullptr};
        ASSERT_TRUE(wxEntryStart(argc, argv)) << "no display: run under xvfb-run";
        ASSERT_TRUE(wxTheApp->CallOnInit());
    }
    void TearDown() override {
        destroy_shared_windows();
        wxTheApp->OnExit();
        wxEntryCleanup();
        std::error_code ec;
        fs::remove_all(base_, ec);
    }

private:
    fs::path base_;
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new DisplayEnvironment);

void write_settings(const std::string& text) { std::ofstream(g_app_path + "/Zelvik.ini") << text; }

// The four views side by side in a frame of their own, each 100 x 100 pixels.
class ViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        write_settings("[OPTION]\nVIEW_ANGLE=30\nTRANSFM_SPEED=3\nTEXTURE_SIZE=256\n");
        frame_ = new wxFrame(nullptr, wxID_ANY, "views");
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        views_[0] = new CVelmor3DView(frame_);
        views_[1] = new CVelmor3DFrontView(frame_);
        views_[2] = new CVelmor3DRightSideView(frame_);
        views_[3] = new CVelmor3DTopView(frame_);
        for (CVelmor3DView* v : views_) {
            v->SetMinSize(wxSize(100, 100));
            row->Add(v, 0, wxALL, 2);
        }
        frame_->SetSizerAndFit(row);
        frame_->Show();
        pump_with_idle();
    }
    void TearDown() override {
        if (frame_) frame_->Destroy();
        pump_with_idle();
        free_object_table();
        g_show_axes = 1;
    }

    // RGB of a window pixel (y from the bottom) of the frame just drawn; Mesa keeps the back
    // buffer's content across the swap, and the X server's copy of the window is not readable.
    std::array<int, 3> pixel(CVelmor3DView* view, int x, int y) {
        view->RenderNow();
        glFinish();
        glReadBuffer(GL_BACK);
        unsigned char p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }

    wxFrame* frame_ = nullptr;
    std::array<CVelmor3DView*, 4> views_{};
};

TEST_F(ViewsTest, ViewsReadTheSettingsFileWhenMade) {
    EXPECT_FLOAT_EQ(g_view_angle, 30);
    EXPECT_DOUBLE_EQ(g_transform_speed, 0.3);
    EXPECT_EQ(g_texture_size, 256);
    EXPECT_EQ(g_look_at_length, 2000);
    // Only the perspective view lends the engine its camera and colour.
    EXPECT_EQ(g_perspective_camera, &views_[0]->GetCamera());
    EXPECT_EQ(g_perspective_background, views_[0]->Background());
    EXPECT_EQ(g_status_prompt, "压下鼠标左键进行移动.");  // the last made, the top view, pans

    // A changed file counts from the next reset on.
    write_settings("[OPTION]\nVIEW_ANGLE=45\n");
    EXPECT_FLOAT_EQ(g_view_angle, 30);
    views_[0]->ResetViewState();
    EXPECT_FLOAT_EQ(g_view_angle, 45);
    EXPECT_DOUBLE_EQ(g_transform_speed, 0.1);
}

TEST_F(ViewsTest, EveryViewDrawsTheSceneFromItsOwnSide) {
    ASSERT_TRUE(views_[0]->IsShownOnScreen());
    g_show_axes = 0;  // the floor grid would cover the corner pixel of the top view
    // At 2000 units a 30-degree view spans 1072 units over 100 pixels: 268 units is 25 pixels.
    add_cube({0, 0, 0, 0, 0}, 40, {1, 0, 0, 0, 0});
    add_cube({0, 268, 0, 0, 0}, 40, {0, 0, 1, 0, 0});
    for (CVelmor3DView* view : views_) {
        SCOPED_TRACE(view->ViewIndex());
        // The top view looks down on the raised cube first.
        const std::array<int, 3> centre = view == views_[3] ? std::array<int, 3>{0, 0, 255} : std::array<int, 3>{255, 0, 0};
        EXPECT_EQ(pixel(view, 50, 50), centre);
        EXPECT_EQ(pixel(view, 5, 5), (std::array<int, 3>{153, 153, 153}));
    }
    // Scene up is picture up where the camera looks horizontally.
    for (CVelmor3DView* view : {views_[1], views_[2]}) EXPECT_EQ(pixel(view, 50, 75), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(pixel(views_[3], 50, 75)[2], 153);

    // The background is the view's own colour (the frame restores it from the profile).
    views_[2]->Background()[0] = 0;
    EXPECT_EQ(pixel(views_[2], 5, 5), (std::array<int, 3>{0, 153, 153}));
}

TEST_F(ViewsTest, SideViewsMoveOnlyThePivotByThe3DMouse) {
    CVelmor3DView* front = views_[1];
    const Quaternion before = front->GetCamera().orientation;
    front->OnSpaceMouseMotion(10, 20, 30, 5, 5, 5);
    const Camera& camera = front->GetCamera();
    EXPECT_DOUBLE_EQ(camera.orientation.y, before.y);
    // (10, 20, -30) x 0.3 turned by the front camera: camera x is world -z, camera z world x.
    EXPECT_NEAR(camera.pivot.x, -9, 1e-6);
    EXPECT_NEAR(camera.pivot.y, 6, 1e-6);
    EXPECT_NEAR(camera.pivot.z, -3, 1e-6);
    EXPECT_NEAR(camera.target[0], -9, 1e-3);

    // The top view takes (tx, tz, -ty): the device's y goes down the line of sight.
    CVelmor3DView* top = views_[3];
    top->OnSpaceMouseMotion(0, 10, 0, 0, 0, 0);
    EXPECT_NEAR(top->GetCamera().pivot.x, 0, 1e-6);
    EXPECT_NEAR(top->GetCamera().pivot.y, -3, 1e-6);
    EXPECT_NEAR(top->GetCamera().pivot.z, 0, 1e-6);
}

TEST_F(ViewsTest, TheLastViewToGoTakesTheSharedObjects) {
    add_cube({0, 0, 0, 0, 0}, 40, {1, 0, 0, 0, 0});
    CTextureManager* manager = g_texture_manager;
    ASSERT_NE(manager, nullptr);

    views_[0]->Destroy();
    pump_with_idle();
    EXPECT_EQ(g_perspective_camera, nullptr);
    EXPECT_EQ(g_scene_objects, nullptr);  // the scene went with the first view
    // The others still draw with the same texture manager.
    EXPECT_EQ(g_texture_manager, manager);
    EXPECT_EQ(pixel(views_[1], 5, 5), (std::array<int, 3>{153, 153, 153}));

    frame_->Destroy();
    frame_ = nullptr;
    pump_with_idle();
    EXPECT_EQ(g_texture_manager, nullptr);
}

}  // namespace
