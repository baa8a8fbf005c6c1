// File > 扫描照片 as a user takes it, from SANE's "test" backend: the source chosen in the source
// window with the device's mode, resolution and area, the picture shown in an image window at its size; grey pictures shown through their
// table; a cancelled choice scanning nothing. The display size rule, the image window's picture
// made from a bitmap, and the 3D mouse's events reaching the frame and the views from a source of
// the test's own.
#include "file_command_fixture.h"

#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/spinctrl.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <fstream>
#include <set>

#include "app/image_window.h"
#include "app/velmor_doc.h"
#include "dialogs/scan_source_dialog.h"
#include "dialogs/space_ball_dialog.h"
#include "imaging/dib_image.h"
#include "scene/selection.h"
#include "views/space_mouse_motion.h"

namespace {

namespace fs = std::filesystem;

// SANE takes its configuration folder once per process: one folder, rewritten per scan.
void configure_test_backend(const std::string& mode, int dpi = 50) {
    static const fs::path folder = fresh_test_folder("scan") / "sane";
    fs::create_directories(folder);
    std::ofstream(folder / "dll.conf") << "test\n";
    std::ofstream conf(folder / "test.conf");
    conf << "number_of_devices 2\nmode " << mode << "\ndepth 8\nhand-scanner false\nthree-pass false\n"
         << "resolution_min 1.0\nresolution_max 1200.0\nresolution_quant 1.0\nresolution " << dpi << "\n"
         << "test-picture \"Color pattern\"\nread-status-code \"Default\"\nppl-loss 0\n"
         << "geometry_min 0.0\ngeometry_max 200.0\ngeometry_quant 1.0\n"
         << "tl_x 0.0\ntl_y 0.0\nbr_x 50.0\nbr_y 25.0\n";
    setenv("SANE_CONFIG_DIR", folder.c_str(), 1);
}

// The source window, when it comes, answers with the line (or Cancel for -1).
void answer_source_dialog(int line, std::vector<std::string>* offered) {
    retry_from_event_loop([line, offered] {
        CScanSourceDialog* dialog = find_modal<CScanSourceDialog>();
        if (!dialog) return false;
        for (unsigned i = 0; i < dialog->SourceList()->GetCount(); ++i)
            offered->push_back(std::string(dialog->SourceList()->GetString(i).utf8_str()));
        if (line >= 0) dialog->SourceList()->SetSelection(line);
        dialog->EndModal(line >= 0 ? wxID_OK : wxID_CANCEL);
        return true;
    });
}

class ScanCommandTest : public FileCommandTest {
protected:
    void TearDown() override {
        destroy_image_window();
        g_main_frame->closeManager();
        FileCommandTest::TearDown();
    }

    CkvImage* scanned_window() const {
        CVelmorDoc* doc = g_main_frame->GetDocument();
        return doc ? dynamic_cast<CkvImage*>(doc->m_imageWindow) : nullptr;
    }
};

class ScriptedSpaceMouse : public SpaceMouseSource {
public:
    explicit ScriptedSpaceMouse(std::deque<SpaceMouseEvent> events) : events_(std::move(events)) {}
    bool poll(SpaceMouseEvent& event) override {
        if (events_.empty()) return false;
        event = events_.front();
        events_.pop_front();
        return true;
    }

private:
    std::deque<SpaceMouseEvent> events_;
};

SpaceMouseEvent motion(int tx, int ty, int tz, int rx, int ry, int rz) {
    SpaceMouseEvent e;
    e.kind = SpaceMouseEvent::kMotion;
    e.tx = tx, e.ty = ty, e.tz = tz, e.rx = rx, e.ry = ry, e.rz = rz;
    return e;
}

SpaceMouseEvent button(int number, bool pressed) {
    SpaceMouseEvent e;
    e.kind = SpaceMouseEvent::kButton;
    e.button = number;
    e.pressed = pressed;
    return e;
}

}  // namespace

TEST_F(ScanCommandTest, AScannedPictureOpensInAnImageWindow) {
    for (const char* mode : {"Color", "Gray"}) {
        configure_test_backend(mode);
        std::vector<std::string> offered;
        answer_source_dialog(1, &offered);
        EXPECT_TRUE(send_command(kCmdScanPhoto)) << mode;
        pump_events(10);
        EXPECT_TRUE(ui.texts("message").empty()) << testing::PrintToString(ui.texts("message"));
        ASSERT_EQ(offered.size(), 2u) << mode;
        EXPECT_EQ(offered[0].rfind("test:0", 0), 0u) << offered[0];
        EXPECT_EQ(g_main_frame->sourceIdentity().productName, "test:1") << mode;

        CkvImage* window = scanned_window();
        ASSERT_NE(window, nullptr) << mode;
        EXPECT_TRUE(window->IsShown()) << mode;
        EXPECT_EQ(std::string(window->GetTitle().utf8_str()), "New Scanned Image") << mode;
        EXPECT_EQ(window->GetParent(), g_main_frame->GetActiveView()) << mode;
        // 50 dpi over 50 x 25 mm: about 98 x 49, shown at its own size.
        EXPECT_NEAR(window->width, 98, 3) << mode;
        EXPECT_NEAR(window->height, 49, 3) << mode;
        EXPECT_EQ(window->GetClientSize(), wxSize(window->width, window->height)) << mode;
        ASSERT_NE(window->pixels, nullptr) << mode;
        // The test pattern, not one colour; grey pictures stay grey.
        std::set<uint32_t> colours;
        bool grey = true;
        for (int i = 0; i < window->width * window->height; ++i) {
            const uint8_t* p = window->pixels + 3 * i;
            colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            grey = grey && p[0] == p[1] && p[1] == p[2];
        }
        EXPECT_GT(colours.size(), 2u) << mode;
        EXPECT_EQ(grey, std::string(mode) == "Gray") << mode;
        window->Destroy();
        g_main_frame->GetDocument()->m_imageWindow = nullptr;
        g_main_frame->closeManager();
    }
}

// The source window shows the chosen device's own mode, resolution and area, and the scan takes
// what the user sets there.
TEST_F(ScanCommandTest, TheSourceWindowSetsTheDevicesModeResolutionAndArea) {
    configure_test_backend("Color", 50);
    ScanSettings shown;
    std::vector<std::string> modes;
    retry_from_event_loop([&] {
        CScanSourceDialog* dialog = find_modal<CScanSourceDialog>();
        if (!dialog) return false;
        dialog->SourceList()->SetSelection(1);
        wxCommandEvent pick(wxEVT_LISTBOX, dialog->SourceList()->GetId());
        pick.SetEventObject(dialog->SourceList());
        pick.SetInt(1);
        dialog->SourceList()->GetEventHandler()->ProcessEvent(pick);
        EXPECT_TRUE(dialog->Settings(shown));
        for (unsigned i = 0; i < dialog->ModeChoice()->GetCount(); ++i)
            modes.push_back(std::string(dialog->ModeChoice()->GetString(i).utf8_str()));
        EXPECT_EQ(dialog->ModeChoice()->GetStringSelection(), "Color");
        EXPECT_TRUE(dialog->ResolutionField()->IsEnabled());
        EXPECT_DOUBLE_EQ(dialog->ResolutionField()->GetValue(), 50);
        EXPECT_DOUBLE_EQ(dialog->ResolutionField()->GetMax(), 1200);
        EXPECT_DOUBLE_EQ(dialog->AreaField(2)->GetValue(), 50);
        EXPECT_DOUBLE_EQ(dialog->AreaField(3)->GetValue(), 25);
        EXPECT_DOUBLE_EQ(dialog->AreaField(2)->GetMax(), 200);
        // Grey, 100 dpi, 20 x 10 mm from 5 mm in and down.
        dialog->ModeChoice()->SetStringSelection("Gray");
        dialog->ResolutionField()->SetValue(100);
        const double area[4] = {5, 5, 25, 15};
        for (int k = 0; k < 4; ++k) dialog->AreaField(k)->SetValue(area[k]);
        dialog->EndModal(wxID_OK);
        return true;
    });
    EXPECT_TRUE(send_command(kCmdScanPhoto));
    pump_events(10);
    EXPECT_TRUE(ui.texts("message").empty()) << testing::PrintToString(ui.texts("message"));
    EXPECT_TRUE(shown.hasMode && shown.hasResolution && shown.hasArea);
    EXPECT_FALSE(shown.areaInPixels);
    EXPECT_NE(std::find(modes.begin(), modes.end(), "Gray"), modes.end()) << testing::PrintToString(modes);
    EXPECT_EQ(g_main_frame->sourceIdentity().productName, "test:1");
    CkvImage* window = scanned_window();
    ASSERT_NE(window, nullptr);
    // 100 dpi over 20 x 10 mm: about 79 x 39, grey.
    EXPECT_NEAR(window->width, 79, 3);
    EXPECT_NEAR(window->height, 39, 3);
    ASSERT_NE(window->pixels, nullptr);
    bool grey = true;
    for (int i = 0; i < window->width * window->height; ++i) {
        const uint8_t* p = window->pixels + 3 * i;
        grey = grey && p[0] == p[1] && p[1] == p[2];
    }
    EXPECT_TRUE(grey);
    EXPECT_FALSE(g_main_frame->sourceOpen()) << "the source closes after its scan";
}

TEST_F(ScanCommandTest, ALargePictureIsShownFittedIntoEightHundredBySixHundred) {
    // 900 dpi over 50 x 25 mm: about 1770 x 885, shown 800 wide.
    configure_test_backend("Color", 900);
    std::vector<std::string> offered;
    answer_source_dialog(0, &offered);
    EXPECT_TRUE(send_command(kCmdScanPhoto));
    pump_events(10);
    CkvImage* window = scanned_window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->width, 800);
    EXPECT_NEAR(window->height, 400, 6);
    EXPECT_EQ(window->GetClientSize(), wxSize(window->width, window->height));
}

TEST_F(ScanCommandTest, ACancelledChoiceScansNothing) {
    configure_test_backend("Color");
    std::vector<std::string> offered;
    answer_source_dialog(-1, &offered);
    EXPECT_TRUE(send_command(kCmdScanPhoto));
    pump_events(4);
    EXPECT_EQ(offered.size(), 2u);
    EXPECT_EQ(scanned_window(), nullptr);
    EXPECT_TRUE(ui.texts("message").empty());
    EXPECT_FALSE(g_main_frame->sourceOpen());
}

TEST(ScannedPicture, LargePicturesAreShownWithinEightHundredBySixHundred) {
    struct Case {
        int w, h;
        wxSize shown;
    };
    for (const Case& c : {Case{640, 480, {640, 480}}, Case{800, 600, {800, 600}}, Case{1600, 1200, {800, 600}},
                          Case{1000, 700, {800, 560}}, Case{700, 1200, {350, 600}}, Case{801, 10, {800, 9}}})
        EXPECT_EQ(scanned_picture_size(c.w, c.h), c.shown) << c.w << "x" << c.h;
}

TEST(ScannedPicture, TheImageWindowTakesTheBitmapsRowsInOrder) {
    CDibImage dib;
    ASSERT_TRUE(dib.create(2, 3, 24));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) dib.setPixel24(x, y, uint32_t(0x10 * (y + 1)) << 16 | uint32_t(x + 1));  // blue by row
    auto* window = new CkvImage(g_main_frame);
    ASSERT_TRUE(window->createFromDibImage(dib));
    ASSERT_EQ(window->width, 2);
    ASSERT_EQ(window->height, 3);
    // The display copy holds the bottom row first: the bitmap's rows 2, 1, 0.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(window->displayCopy[size_t(k) * window->rowSize], 0x10 * (3 - k)) << k;
    // pixels: red, green, blue, top row first.
    EXPECT_EQ(window->pixels[0], 1);
    EXPECT_EQ(window->pixels[2], 0x10);
    EXPECT_EQ(std::string(window->GetTitle().utf8_str()), "New Scanned Image");
    const std::unique_ptr<BitmapInfoHeader> header = window->newBitmapInfoHeader();
    EXPECT_EQ(header->size, 40u);
    EXPECT_EQ(header->width, 2);
    EXPECT_EQ(header->height, 3);
    EXPECT_EQ(header->planes, 1);
    EXPECT_EQ(header->bit_count, 24);
    EXPECT_EQ(header->compression | header->image_size | header->colours_used | header->colours_important, 0u);
    CDibImage grey;
    ASSERT_TRUE(grey.create(2, 2, 8));
    EXPECT_FALSE(window->createFromDibImage(grey));
    EXPECT_FALSE(window->createFromDibImage(CDibImage()));
    window->Destroy();
}

TEST(SpaceMouseInput, EventsReachTheFrameAndThePerspectiveView) {
    ASSERT_NE(g_main_frame, nullptr);
    g_main_frame->SetActiveObject(kLayoutPerspectiveView);
    pump_events(4);
    CVelmor3DView* view = perspective_view();
    ASSERT_NE(view, nullptr);
    const int savedCheck = g_roam_collision_check;
    const int savedMoves = g_spaceball_moves_view;
    g_roam_collision_check = 0;
    g_spaceball_moves_view = 1;
    for (int32_t& a : g_spaceball_view_axes) a = 1;

    // Buttons write their text; the fit button has its own.
    g_main_frame->SetSpaceMouseSource(std::make_unique<ScriptedSpaceMouse>(std::deque{button(31, true)}));
    EXPECT_TRUE(g_main_frame->OnSpaceWareMessage());
    EXPECT_EQ(g_main_frame->SpaceMouseText(), "Fit Button Pressed ");
    g_main_frame->SetSpaceMouseSource(std::make_unique<ScriptedSpaceMouse>(std::deque{button(2, false)}));
    g_main_frame->OnSpaceWareMessage();
    EXPECT_EQ(g_main_frame->SpaceMouseText(), "Button 2 Released");

    // A turn about x raises the eye by one degree's rise per unit; a move shifts the pivot.
    Camera& camera = view->GetCamera();
    const Camera savedCamera = camera;  // the later tests draw from where the view stood
    const float eyeY = camera.local_eye[1];
    const Point5 pivot = camera.pivot;
    g_main_frame->SetSpaceMouseSource(std::make_unique<ScriptedSpaceMouse>(std::deque{motion(0, 0, 0, 10, 0, 0)}));
    g_main_frame->OnSpaceWareMessage();
    EXPECT_NEAR(camera.local_eye[1] - eyeY, std::sin(0.01745331111111111) * g_look_at_length * 10 * 0.2, 0.01);
    g_main_frame->SetSpaceMouseSource(std::make_unique<ScriptedSpaceMouse>(std::deque{motion(50, 0, 0, 0, 0, 0)}));
    g_main_frame->OnSpaceWareMessage();
    const double shift = std::hypot(camera.pivot.x - pivot.x, camera.pivot.y - pivot.y, camera.pivot.z - pivot.z);
    EXPECT_NEAR(shift, 50 * g_transform_speed, 1e-6);
    // With its axis switched off the same move does nothing.
    g_spaceball_view_axes[kMoveX] = 0;
    const Point5 before = camera.pivot;
    g_main_frame->SetSpaceMouseSource(std::make_unique<ScriptedSpaceMouse>(std::deque{motion(50, 0, 0, 0, 0, 0)}));
    g_main_frame->OnSpaceWareMessage();
    EXPECT_EQ(camera.pivot.x, before.x);
    EXPECT_EQ(camera.pivot.z, before.z);
    g_spaceball_view_axes[kMoveX] = 1;

    // With the front view active the device still moves the perspective view, not the front one.
    g_main_frame->SetActiveObject(kLayoutFrontView);
    pump_events(4);
    auto* front = dynamic_cast<CVelmor3DView*>(g_main_frame->GetLayoutWindow(kLayoutFrontView));
    ASSERT_NE(front, nullptr);
    ASSERT_EQ(g_main_frame->GetActiveView(), front);
    const Camera savedFront = front->GetCamera();
    const Point5 frontPivot = front->GetCamera().pivot, perspectivePivot = camera.pivot;
    g_main_frame->SetSpaceMouseSource(std::make_unique<ScriptedSpaceMouse>(std::deque{motion(50, 0, 0, 0, 0, 0)}));
    g_main_frame->OnSpaceWareMessage();
    EXPECT_NEAR(std::hypot(camera.pivot.x - perspectivePivot.x, camera.pivot.y - perspectivePivot.y,
                           camera.pivot.z - perspectivePivot.z),
                50 * g_transform_speed, 1e-6);
    EXPECT_EQ(front->GetCamera().pivot.x, frontPivot.x);
    EXPECT_EQ(front->GetCamera().pivot.y, frontPivot.y);
    EXPECT_EQ(front->GetCamera().pivot.z, frontPivot.z);

    // Moving the selection: the selected box goes by the device's move, whichever way the view
    // faces; with the move switches off it stays.
    g_main_frame->SetActiveObject(kLayoutPerspectiveView);
    pump_events(2);
    g_spaceball_moves_view = 0;
    for (int32_t& a : g_spaceball_object_axes) a = 1;
    SceneObject* box = add_box_object("box", {0, 0, 0, 0, 0}, {10, 10, 10, 0, 0}, {1, 1, 1, 0, 0});
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(append_selected_object(g_scene_object_count));
    const Point5 start = box->vertices[0];
    g_main_frame->SetSpaceMouseSource(std::make_unique<ScriptedSpaceMouse>(std::deque{motion(30, 0, 40, 0, 0, 0)}));
    g_main_frame->OnSpaceWareMessage();
    const Point5 moved = box->vertices[0];
    EXPECT_NEAR(std::hypot(moved.x - start.x, moved.y - start.y, moved.z - start.z), 50.0, 1e-6);
    for (int k : {kMoveX, kMoveY, kMoveZ}) g_spaceball_object_axes[k] = 0;
    g_main_frame->SetSpaceMouseSource(std::make_unique<ScriptedSpaceMouse>(std::deque{motion(30, 0, 40, 0, 0, 0)}));
    g_main_frame->OnSpaceWareMessage();
    EXPECT_EQ(box->vertices[0].x, moved.x);
    EXPECT_EQ(box->vertices[0].z, moved.z);
    for (int32_t& a : g_spaceball_object_axes) a = 1;
    clear_object_selection();
    free_scene_contents();

    g_main_frame->SetSpaceMouseSource(nullptr);
    EXPECT_TRUE(g_main_frame->OnSpaceWareMessage());  // no device: nothing
    g_main_frame->SetActiveObject(kLayoutPerspectiveView);
    pump_events(2);
    g_roam_collision_check = savedCheck;
    g_spaceball_moves_view = savedMoves;
    // The saved records hold their world points too: no update (it would turn them again).
    camera = savedCamera;
    front->GetCamera() = savedFront;
}
