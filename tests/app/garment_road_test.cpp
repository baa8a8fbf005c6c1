// The garment road as a new user walks it in the real main window: the sample character opened
// from the File menu, its waist ring shown by 角色 > 腰部参数, a skirt of two panels drawn in the
// 2D design tab by mouse (one dragged into place), sewn at its sides and hung by waist lines on
// its top edges, then draped by 动画模拟 > 动力学仿真 > Start and stopped; and the shipped
// garment scene opened and draped the same way, which gives the README its picture.
#include "dialog_controls.h"
#include "file_command_fixture.h"
#include "view2d_fixture.h"

#include "app/velmor_doc.h"
#include "scene/cloth_store.h"
#include "dialogs/garment/compute_simulation_window.h"
#include "garment/simulation_setup.h"
#include "dialogs/garment/waist_belt_dialog.h"
#include "dialogs/garment/waist_param_dialog.h"
#include "render/pattern_drawing.h"
#include "render/view_2d_bounds.h"
#include "render/view_camera.h"
#include "scene/grid_snap.h"
#include "scene/character.h"
#include "support/dressed_character.h"
#include "views/velmor_2d_view.h"

#include <wx/checkbox.h>
#include <wx/glcanvas.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// The perspective camera 260 from the target, facing the character's front a little from its
// side and from above by `pitch` degrees.
void aim_camera(Camera& camera, Point5 target, double pitch) {
    reset_view_camera(camera, ViewKind::Perspective, 260.0f);
    look_at_point(camera, target);
    const double turn[3] = {pitch, -70.0, 0.0};
    std::copy(turn, turn + 3, camera.angles);
    update_camera(camera);
    std::fill(camera.angles, camera.angles + 3, 0.0);
}

// The view's frame drawn by `draw` (made current, then drawn again into its back buffer), read back and written as a PNG
// picture in the test output folder; false when the view could not draw or the file not be written.
bool save_view_picture(wxGLCanvas* view, const std::function<void()>& draw, const std::string& png_name) {
    draw();
    if (!glXGetCurrentDrawable()) return false;
    const wxSize size = view->GetClientSize() * view->GetContentScaleFactor();
    std::vector<unsigned char> pixels(static_cast<size_t>(size.x) * size.y * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    wxImage image(size.x, size.y);
    for (int y = 0; y < size.y; ++y)
        std::copy_n(&pixels[static_cast<size_t>(size.y - 1 - y) * size.x * 3], size.x * 3,
                    image.GetData() + static_cast<size_t>(y) * size.x * 3);
    std::filesystem::create_directories(ZELVIK_TEST_OUTPUT);
    return image.SaveFile(wxString::FromUTF8(std::string(ZELVIK_TEST_OUTPUT) + "/" + png_name), wxBITMAP_TYPE_PNG);
}

class GarmentRoadTest : public FileCommandTest {
protected:
    void TearDown() override {
        CVelmorDoc* doc = g_main_frame->GetDocument();
        for (wxWindow** w : {&doc->m_simulationWindow, &doc->m_waistWindow})
            if (*w) {
                (*w)->Destroy();
                *w = nullptr;
            }
        pump_events(2);
        g_cloth_collision_on = g_object_collision_on = 0;
        g_sim_current_time = 0.0;
        g_mouse_mode = 0;
        FileCommandTest::TearDown();
    }

    // The 2D design tab, focused, and the window pixel of a pattern point in it.
    CVelmor2DView* open_2d_tab() {
        g_main_frame->SetActiveObject(kLayout2DView);
        pump_events(6);
        auto* view = dynamic_cast<CVelmor2DView*>(g_main_frame->GetLayoutWindow(kLayout2DView));
        if (view) view->SetFocus();
        pump_events(4);
        return view;
    }
    static wxPoint pixel_of(CVelmor2DView* view, double x, double y) {
        const View2DBounds& b = view->Bounds();
        const wxSize size = view->GetClientSize();
        return wxPoint(static_cast<int>(std::lround((x - b.left) / (b.right - b.left) * size.x)),
                       static_cast<int>(std::lround(size.y - (y - b.bottom) / (b.top - b.bottom) * size.y)));
    }
    // Clicks on the pattern points, then a right click on the last one.
    static void draw_line(CVelmor2DView* view, std::initializer_list<Point2> points) {
        Point2 last{};
        for (const Point2& p : points) {
            view_click(view, pixel_of(view, p.x, p.y));
            last = p;
        }
        view_right_click(view, pixel_of(view, last.x, last.y));
    }
    // A waist line drawn on the points; the waist belt question answered with the two landmarks
    // (0 front, 1 left, 2 back, 3 right).
    static void draw_waist_line(CVelmor2DView* view, std::initializer_list<Point2> points, int from, int to) {
        retry_from_event_loop([from, to] {
            auto* belt = find_modal<CWaistBeltDialog>();
            if (!belt) return false;
            belt->FromList()->SetSelection(from);
            belt->ToList()->SetSelection(to);
            belt->OnOK();
            return true;
        });
        draw_line(view, points);
    }

    // Simulation > Compute Simulation with object collision on, run for `seconds` from Start and
    // stopped with Stop; false when it did not run to its length.
    bool drape(double seconds) {
        EXPECT_TRUE(send_command(kCmdComputeSimulation));
        pump_events(2);
        auto* window = dynamic_cast<CComputeSimulationDialog*>(g_main_frame->GetDocument()->m_simulationWindow);
        if (!window) return false;
        CSimulationRun& run = window->Run();
        set_check(window, CComputeSimulationDialog::IDC_OBJECT_COLLISION, true);
        EXPECT_EQ(g_object_collision_on, 1);
        type_into(window, CComputeSimulationDialog::IDC_TIME_LENGTH, std::to_string(seconds));
        click_button(window, CComputeSimulationDialog::IDC_START);
        EXPECT_TRUE(run.running);
        // No particle goes into a limb on the way either.
        int inside = 0;
        for (long passes = 0; run.running && passes < 2000000; ++passes) {
            wxTheApp->Yield(true);
            wxTheApp->ProcessIdle();
            if (passes % 500 == 0 && g_current_character)
                inside = std::max(inside, measure_drape(*g_current_character).insideLimbs);
        }
        EXPECT_EQ(inside, 0) << "during the run";
        click_button(window, CComputeSimulationDialog::IDC_STOP);
        EXPECT_FALSE(run.running);
        window->Hide();
        return run.finishedTime >= seconds;
    }

    std::string shipped(const char* folder, const char* file) {
        return (shipped_data_dir() / folder / file).string();
    }
};

}  // namespace

TEST_F(GarmentRoadTest, ASkirtDrawnInThe2DViewHangsOnTheCharactersWaist) {
    // File > 打开角色文件: the sample character.
    ui.files.push_back(shipped("角色", "示例人物.bdy"));
    ASSERT_TRUE(send_command(kCmdOpenBodyFile));
    ASSERT_EQ(g_character_count, 1);
    ASSERT_NE(g_current_character, nullptr);
    const Character& body = g_characters[0];

    // 角色 > 腰部参数 shows the ring in green and its window.
    EXPECT_TRUE(menu_item_enabled(kCmdWaistParameters));
    ASSERT_TRUE(send_command(kCmdWaistParameters));
    pump_events(4);
    auto* waist = dynamic_cast<CWaistParamDialog*>(g_main_frame->GetDocument()->m_waistWindow);
    ASSERT_NE(waist, nullptr);
    EXPECT_TRUE(waist->IsShown());
    EXPECT_GT(green_pixels_of_view(), 20);
    waist->Hide();
    // The user guide's picture of the ring.
    CVelmor3DView* view3d = perspective_view();
    Camera& camera = view3d->GetCamera();
    const Camera kept = camera;
    aim_camera(camera, Point5{0.0, 100.0, 0.0, 0, 0}, -25.0);
    EXPECT_TRUE(save_view_picture(view3d, [view3d] {
        view3d->RenderNow();
        view3d->DrawScene();
    }, "guide_waist_ring.png"));
    camera = kept;

    // The 2D design tab, zoomed in until the grid is fine enough to cut cloth (5 units), then out
    // again to see the pattern whole.
    CVelmor2DView* view = open_2d_tab();
    ASSERT_NE(view, nullptr);
    const wxPoint middle(view->GetClientSize().x / 2, view->GetClientSize().y / 2);
    auto wheel = [&](int rotation) {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.SetPosition(middle);
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        event.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(event);
    };
    for (int k = 0; k < 400 && g_grid_size > 5.0f; ++k) wheel(120);
    for (int k = 0; k < 400 && view->Bounds().right - view->Bounds().left < 700; ++k) wheel(-120);
    ASSERT_FLOAT_EQ(g_grid_size, 5.0f);
    const View2DBounds& b = view->Bounds();
    ASSERT_LT(b.left, -10);
    ASSERT_GT(b.right, 300);
    ASSERT_LT(b.bottom, -10);
    ASSERT_GT(b.top, 70);

    // Two panels 60 x 60: the front, and the back drawn aside and dragged into place beside it.
    ASSERT_TRUE(send_command(kCmdNewPanel));
    draw_line(view, {{0, 0}, {60, 0}, {60, 60}, {0, 60}});
    ASSERT_TRUE(send_command(kCmdNewPanel));
    draw_line(view, {{210, 0}, {270, 0}, {270, 60}, {210, 60}});
    ASSERT_NE(g_cloth_sets, nullptr);
    const Garment& skirt = g_cloth_sets[0].garments[0];
    ASSERT_EQ(skirt.panel_count, 2);
    ASSERT_TRUE(send_command(kCmdSelect2D));
    view_click(view, pixel_of(view, 240, 30));
    ASSERT_EQ(g_pattern_pick[0], 2);
    ASSERT_TRUE(send_command(kCmdMoveSelected));
    // A drag of 120 units in small motions: the panel follows the pointer and lands on the grid.
    view_mouse(view, wxEVT_MOTION, pixel_of(view, 240, 30));
    view_mouse(view, wxEVT_LEFT_DOWN, pixel_of(view, 240, 30));
    for (int k = 1; k <= 12; ++k) view_mouse(view, wxEVT_MOTION, pixel_of(view, 240 - 10 * k, 30));
    view_mouse(view, wxEVT_LEFT_UP, pixel_of(view, 120, 30));
    double left = 1e9;
    for (int k = 0; k < skirt.panels[1].outline_count; ++k) left = std::min(left, skirt.panels[1].layout_outline[k].x);
    EXPECT_DOUBLE_EQ(left, 90.0);

    // Seams down both sides: the front's right edge to the back's left edge (the character's
    // left), the front's left edge to the back's right edge.
    ASSERT_TRUE(send_command(kCmdNewSeamLines));
    draw_line(view, {{60, 60}, {60, 0}});
    draw_line(view, {{90, 60}, {90, 0}});
    draw_line(view, {{0, 60}, {0, 0}});
    draw_line(view, {{150, 60}, {150, 0}});
    ASSERT_EQ(skirt.seam_count, 2);
    // Waist lines on the top edges: the front from the waist's right point to its left point,
    // the back from the left point to the right point.
    ASSERT_TRUE(send_command(kCmdNewWaistLine));
    draw_waist_line(view, {{0, 60}, {60, 60}}, 3, 1);
    draw_waist_line(view, {{90, 60}, {150, 60}}, 1, 3);
    ASSERT_EQ(skirt.attachment_count, 2);
    EXPECT_EQ(skirt.attachments[0].start_angle, 180.0);
    EXPECT_EQ(skirt.attachments[0].end_angle, 360.0);
    EXPECT_EQ(skirt.attachments[1].start_angle, 0.0);
    EXPECT_EQ(skirt.attachments[1].end_angle, 180.0);
    EXPECT_EQ(ui.texts("message"), std::vector<std::string>{});
    ASSERT_TRUE(send_command(kCmdSelect2D));
    // The user guide's picture of the pattern, closer: outlines, seams and waist lines in their colours.
    for (int k = 0; k < 100 && view->Bounds().right - view->Bounds().left > 360; ++k) wheel(120);
    EXPECT_TRUE(save_view_picture(view, [view] {
        view->RenderNow();
        view->DrawScene();
    }, "guide_pattern.png"));

    // Back in the perspective view the garment is built round the waist ring.
    g_main_frame->SetActiveObject(kLayoutPerspectiveView);
    pump_events(4);
    perspective_view()->SetFocus();
    pump_events(4);
    ASSERT_GT(skirt.panels[0].particle_count, 0);
    ASSERT_GT(skirt.panels[1].particle_count, 0);
    expect_round_the_waist(body);

    ASSERT_TRUE(drape(3.0));
    expect_draped_at_the_waist(body);
    const std::vector<std::string> said = ui.texts("message");
    EXPECT_EQ(std::count(said.begin(), said.end(), "仿真完成."), 1);
}

// 文件 > 打开场景文件 on the shipped garment scene and Start: the skirt settles at the waist. The
// picture of it is the README's.
TEST_F(GarmentRoadTest, TheSampleGarmentSceneDrapesOnItsCharacter) {
    ui.files.push_back(shipped("场景", "示例服装.scn"));
    ASSERT_TRUE(send_command(kCmdOpenScene));
    ASSERT_EQ(g_character_count, 1);
    ASSERT_EQ(g_cloth_set_count, 1);
    g_current_character = &g_characters[0];
    ASSERT_TRUE(drape(3.0));
    expect_draped_at_the_waist(g_characters[0]);

    CVelmor3DView* view = perspective_view();
    ASSERT_NE(view, nullptr);
    g_main_frame->SetActiveObject(kLayoutPerspectiveView);
    g_main_frame->Raise();
    // The skirt in a warm red, seen from the front a little to the side and from above.
    for (int k = 0; k < g_cloth_sets[0].garments[0].panel_count; ++k) {
        ClothPanel& p = g_cloth_sets[0].garments[0].panels[k];
        p.diffuse = Point5{0.75, 0.12, 0.15, 0, 0};
        p.ambient = Point5{0.3, 0.05, 0.06, 0, 0};
    }
    Camera& camera = view->GetCamera();
    aim_camera(camera, Point5{0.0, 95.0, 0.0, 0, 0}, -8.0);
    int red = 0;
    ASSERT_TRUE(shoot_main_window(
        view,
        [&](const wxImage& image, const wxRect& area) {
            view->RenderNow();
            red = 0;
            for (int y = area.y; y < area.GetBottom(); y += 2)
                for (int x = area.x; x < area.GetRight(); x += 2)
                    red += image.GetRed(x, y) > image.GetGreen(x, y) + 60 && image.GetRed(x, y) > image.GetBlue(x, y) + 60;
            return red >= 500;
        },
        "draped_garment.png"));
    EXPECT_GE(red, 500) << "the skirt shows in the view";
}
