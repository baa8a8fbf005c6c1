// Ray-traced photos of a replayed simulation as a user takes them: a loaded series of three
// frames, the 照相 box ticked and the picture size answered, one photo per frame rendered after
// the other, each showing its own frame; the box refused without loaded frames or a size;
// unticked during a run; and the tracer let go of a photo that no window polls any more.
#include "photo_fixture.h"

#include "app/velmor_doc.h"
#include "dialog_controls.h"

#include "dialogs/image_size_dialog.h"
#include "dialogs/photo_progress_dialog.h"
#include "scene/cloth_store.h"
#include "dialogs/garment/replay_simulation_dialog.h"
#include "imaging/image_file.h"
#include "render/raytracer_binding.h"
#include "render/view_camera.h"
#include "scene/lights_winds.h"
#include "support/garment_frames.h"

namespace {

namespace fs = std::filesystem;

using Dialog = CReplaySimulationDialog;

// The mean column of the clearly red pixels of a saved photo (-1 when it has none or does not read).
double red_column(const fs::path& path, int& width, int& height) {
    CImageFile picture;
    width = height = 0;
    if (!picture.loadBmp(path.string())) return -1;
    width = picture.width;
    height = picture.height;
    double columns = 0;
    int red = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* p = picture.pixels + (size_t(y) * picture.width + x) * 3;
            if (p[0] > p[1] + 60 && p[0] > p[2] + 60) {
                ++red;
                columns += x;
            }
        }
    return red > 20 ? columns / red : -1;
}

class ReplayPhotoTest : public PhotoFixture {
protected:
    void SetUp() override {
        PhotoFixture::SetUp();
        if (HasFatalFailure()) return;
        // One lamp on each side of the panel, so that it is lit from wherever the camera looks.
        for (double z : {-3000.0, 3000.0}) {
            SceneLight& l = g_lights[g_light_count++];
            l = SceneLight{};
            l.position = {0, 500, z, 0, 0};
            l.diffuse = {1, 1, 1, 0, 0};
            l.on = 1;
        }
        // The starting camera, whatever earlier tests did to the view: the panel is seen whole.
        reset_view_camera(perspective_view()->GetCamera(), ViewKind::Perspective, 2000.0f);
        prefix = (dir / "run").string();
        // A large red panel facing the perspective view, 150 further along x at every frame.
        ASSERT_TRUE(write_square_frames(prefix, 0, 2, 150.0, 41, {-200, 60, 0, 0, 0}, {0.95, 0.05, 0.05, 0, 0}));
        ui.reset();
    }
    void TearDown() override {
        if (CVelmorDoc* doc = g_main_frame->GetDocument(); doc && doc->m_replayWindow) {
            doc->m_replayWindow->Destroy();
            doc->m_replayWindow = nullptr;
        }
        destroy_top_levels<CPhotoProgressDialog>();
        pump_events(4);
        PhotoFixture::TearDown();
    }

    // The replay window with the series 0..2 loaded and paused.
    Dialog* loaded_window() {
        EXPECT_TRUE(send_command(kCmdPlayBack));
        pump_events(4);
        auto* d = dynamic_cast<Dialog*>(g_main_frame->GetDocument()->m_replayWindow);
        if (!d) return nullptr;
        dialog_control<wxTextCtrl>(d, Dialog::IDC_FILE_NAME)->SetValue(wxString::FromUTF8(prefix));
        type_into(d, Dialog::IDC_LAST_FRAME, "2");
        click_button(d, Dialog::IDC_PLAY_FORWARD);
        click_button(d, Dialog::IDC_PAUSE);
        EXPECT_EQ(g_cloth_set_count, 3);
        return d;
    }

    // Ticks the 照相 box; the picture-size dialog it opens is answered with a custom size and
    // `picture` (BMP filter), or cancelled when `picture` is empty.
    void tick_photos(Dialog* d, const fs::path& picture, int width = 320, int height = 240) {
        bool answered = false;
        retry_from_event_loop([&] {
            CImageSizeDialog* size = find_modal<CImageSizeDialog>();
            if (!size) return false;
            answered = true;
            if (picture.empty()) {
                size->EndModal(wxID_CANCEL);
                return true;
            }
            size->CustomBox()->SetValue(true);
            size->OnCustom();
            size->WidthEdit()->SetValue(std::to_string(width));
            size->HeightEdit()->SetValue(std::to_string(height));
            answer_file(picture, 2);
            EXPECT_TRUE(size->OnOK());
            return true;
        });
        set_check(d, Dialog::IDC_RAYTRACING, true);
        EXPECT_TRUE(answered);
    }

    static void run_to_the_end(Dialog* d) {
        for (int i = 0; i < 20000 && d->Playing(); ++i) pump_events(1);
    }

    std::string prefix;
};

}  // namespace

TEST_F(ReplayPhotoTest, EachLoadedFrameIsPhotographedInTurn) {
    Dialog* d = loaded_window();
    ASSERT_NE(d, nullptr);
    // The BMP output of the same window is a different run: it stays off here.
    tick_photos(d, dir / "shot.bmp");
    ASSERT_TRUE(d->Playing());
    EXPECT_EQ(d->m_raytracing, 1);
    EXPECT_EQ(d->m_photoBase, (dir / "shot").string());
    EXPECT_EQ(d->m_photoExtension, ".bmp");
    EXPECT_EQ(d->m_playback.repeat, 0);

    // The first tick starts the photo of cloth set 1; later ticks wait until it is saved.
    d->OnTimer();
    EXPECT_EQ(d->m_photoCounter, 1);
    EXPECT_EQ(g_photo_cloth_set_number, 1);
    EXPECT_EQ(g_current_cloth_set, &g_cloth_sets[0]);
    ASSERT_NE(d->PhotoWindow(), nullptr);
    EXPECT_EQ(static_cast<CPhotoProgressDialog*>(d->PhotoWindow())->PictureName(), (dir / "shot0.bmp").string());
    for (int k = 0; k < 5; ++k) d->OnTimer();
    EXPECT_EQ(d->m_photoCounter, 1);

    run_to_the_end(d);
    ASSERT_FALSE(d->Playing());
    EXPECT_EQ(d->m_raytracing, 0);
    EXPECT_FALSE(is_checked(d, Dialog::IDC_RAYTRACING));
    pump_events(4);
    EXPECT_EQ(d->PhotoWindow(), nullptr);
    EXPECT_TRUE(ui.texts("message").empty());

    // Pictures numbered from 0 by the frame's place, each of its own frame: the panel moves on
    // to the right from one to the next.
    double last = -1;
    for (int n : {0, 1, 2}) {
        int width = 0, height = 0;
        const double column = red_column(dir / ("shot" + std::to_string(n) + ".bmp"), width, height);
        EXPECT_EQ(width, 320) << n;
        EXPECT_EQ(height, 240) << n;
        EXPECT_GT(column, last + 1) << n;
        last = column;
        EXPECT_FALSE(fs::exists(dir / ("shot" + std::to_string(n) + ".tmp"))) << n;
    }
    EXPECT_FALSE(fs::exists(dir / "shot3.bmp"));
}

TEST_F(ReplayPhotoTest, TheBoxStaysOffWithoutLoadedFramesOrAChosenSize) {
    // Before the series is loaded there is nothing to photograph: no dialog, the box clears.
    EXPECT_TRUE(send_command(kCmdPlayBack));
    pump_events(4);
    auto* d = dynamic_cast<Dialog*>(g_main_frame->GetDocument()->m_replayWindow);
    ASSERT_NE(d, nullptr);
    set_check(d, Dialog::IDC_RAYTRACING, true);
    EXPECT_FALSE(is_checked(d, Dialog::IDC_RAYTRACING));
    EXPECT_FALSE(d->Playing());

    // With the series loaded, a cancelled size dialog leaves the box off and nothing running.
    d = loaded_window();
    ASSERT_NE(d, nullptr);
    tick_photos(d, fs::path());
    EXPECT_FALSE(is_checked(d, Dialog::IDC_RAYTRACING));
    EXPECT_FALSE(d->Playing());
    EXPECT_EQ(d->PhotoWindow(), nullptr);

    // Unticked during a run: it stops at once, and the photo under way is still saved.
    tick_photos(d, dir / "cut.bmp");
    d->OnTimer();
    ASSERT_NE(d->PhotoWindow(), nullptr);
    set_check(d, Dialog::IDC_RAYTRACING, false);
    EXPECT_FALSE(d->Playing());
    for (int i = 0; i < 20000 && !fs::exists(dir / "cut0.bmp"); ++i) pump_events(1);
    EXPECT_TRUE(fs::exists(dir / "cut0.bmp"));
    EXPECT_FALSE(fs::exists(dir / "cut1.bmp"));

    // A new series name ends a run as well.
    tick_photos(d, dir / "again.bmp");
    ASSERT_TRUE(d->Playing());
    dialog_control<wxTextCtrl>(d, Dialog::IDC_FILE_NAME)->SetValue(wxString::FromUTF8(prefix + "x"));
    EXPECT_FALSE(d->Playing());
    EXPECT_FALSE(is_checked(d, Dialog::IDC_RAYTRACING));
    EXPECT_EQ(g_cloth_set_count, 0);
}

TEST_F(ReplayPhotoTest, ACompletePhotoNoWindowPollsIsLetGo) {
    ASSERT_TRUE(build_square_garment(1, 5, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}));
    CVelmor3DView* view = perspective_view();
    ASSERT_NE(view, nullptr);
    *raytracer_width_value() = 16;
    *raytracer_height_value() = 12;
    wxWeakRef<wxDialog> window;
    int set = 1;
    start_run_photo(*view, &set, (dir / "orphan.bmp").string(), window);
    ASSERT_NE(window.get(), nullptr);
    for (int i = 0; i < 20000 && *g_photo_progress < 1.0f; ++i) wxMilliSleep(1);
    ASSERT_GE(*g_photo_progress, 1.0f);
    // Its window still polls: the photo is waiting to be saved, the tracer is not free.
    EXPECT_FALSE(photo_tracer_idle());
    EXPECT_GE(*g_photo_progress, 1.0f);
    // Cancelled too late to stop the render, the window polls no more: the photo is let go.
    static_cast<CPhotoProgressDialog*>(window.get())->OnCancel();
    EXPECT_TRUE(photo_tracer_idle());
    EXPECT_EQ(*g_photo_progress, 0.0f);
    EXPECT_FALSE(fs::exists(dir / "orphan.bmp"));
    window->Destroy();
}
