// The replay window as a user drives it: Play Back from the menu, a series of three frame files
// with one damaged, played with BMP output (a picture per shown frame, read back), stepped with
// the player buttons, dragged on the frame ruler, played backwards, looping and paused, refused
// without a file name, and closed; Play Back also closes the Create Video window.
#include "file_command_fixture.h"

#include "app/velmor_doc.h"
#include "dialogs/create_video_dialog.h"
#include "scene/selection.h"
#include "dialog_controls.h"

#include "fileio/cloth_file.h"
#include "scene/cloth_store.h"
#include "dialogs/garment/replay_simulation_dialog.h"
#include "support/garment_frames.h"

#include <cstring>

namespace fs = std::filesystem;

namespace {

using Dialog = CReplaySimulationDialog;

// Red enough to be the cloth against the grey background and the floor grid.
bool reddish(int r, int g, int b) { return r > g + 60 && r > b + 60; }

// A 24-bit BMP file as written: its size, and the red pixels' count and mean column.
struct Picture {
    int width = 0, height = 0, red = 0;
    double meanColumn = 0;
};

Picture read_picture(const fs::path& path) {
    Picture p;
    const Bytes b = read_file(path);
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return p;
    auto le32 = [&](size_t at) { return int(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24); };
    if ((b[28] | b[29] << 8) != 24) return p;
    const int w = le32(18), h = le32(22), row = (w * 3 + 3) & ~3, body = le32(10);
    if (w <= 0 || h <= 0 || b.size() < size_t(body) + size_t(row) * h) return p;
    p.width = w;
    p.height = h;
    double columns = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* px = &b[size_t(body) + size_t(y) * row + size_t(x) * 3];
            if (reddish(px[2], px[1], px[0])) {
                ++p.red;
                columns += x;
            }
        }
    if (p.red) p.meanColumn = columns / p.red;
    return p;
}

class ReplayWindowTest : public FileCommandTest {
protected:
    void SetUp() override {
        FileCommandTest::SetUp();
        prefix = (dir / "run").string();
        // A large red panel facing the perspective view, 150 further along x at every frame.
        ASSERT_TRUE(write_square_frames(prefix, 0, 2, 150.0, 41, {-200, 60, 0, 0, 0}, {0.95, 0.05, 0.05, 0, 0}));
        cut_file_in_half(frame_file_name(prefix, 1, 1));
        pictures = fs::path(g_app_path) / "动画";
        fs::remove_all(pictures);
        ui.reset();
    }
    void TearDown() override {
        if (CVelmorDoc* doc = g_main_frame->GetDocument(); doc && doc->m_replayWindow) {
            doc->m_replayWindow->Destroy();
            doc->m_replayWindow = nullptr;
        }
        pump_events(2);
        FileCommandTest::TearDown();
    }

    Dialog* open_window() {
        EXPECT_TRUE(send_command(kCmdPlayBack));
        pump_events(4);
        return dynamic_cast<Dialog*>(g_main_frame->GetDocument()->m_replayWindow);
    }
    static int shown_set() {
        return g_current_cloth_set && g_cloth_sets ? int(g_current_cloth_set - g_cloth_sets) + 1 : 0;
    }
    // Timer steps until playback stops (at most `limit`); the shown cloth set after each.
    static std::vector<int> steps(Dialog* d, int limit) {
        std::vector<int> shown;
        for (int k = 0; k < limit && d->Playing(); ++k) {
            d->OnTimer();
            shown.push_back(shown_set());
        }
        return shown;
    }
    // The series 0..2 named in the window.
    void name_series(Dialog* d) {
        auto* file = dialog_control<wxTextCtrl>(d, Dialog::IDC_FILE_NAME);
        ASSERT_NE(file, nullptr);
        file->SetValue(wxString::FromUTF8(prefix));
        type_into(d, Dialog::IDC_LAST_FRAME, "2");
    }

    std::string prefix;
    fs::path pictures;
};

}  // namespace

TEST_F(ReplayWindowTest, PlaysTheSeriesWritingAPictureOfEachShownFrame) {
    Dialog* d = open_window();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->IsShown());
    EXPECT_EQ(g_status_prompt, " 回放仿真动画.");
    name_series(d);
    EXPECT_EQ(d->m_series.last_frame, 2);
    set_check(d, Dialog::IDC_BMP, true);
    set_check(d, Dialog::IDC_REPEAT, false);
    click_button(d, Dialog::IDC_PLAY_FORWARD);
    ASSERT_TRUE(d->Playing());
    // The damaged frame is reported once; the other two loaded.
    ASSERT_EQ(ui.texts("message").size(), 1u);
    EXPECT_NE(ui.texts("message")[0].find(frame_file_name(prefix, 1, 1)), std::string::npos);
    ASSERT_EQ(g_cloth_set_count, 2);

    // The real timer runs the playback to its end.
    for (int round = 0; round < 400 && d->Playing(); ++round) {
        pump_events(1);
        wxMilliSleep(1);
    }
    ASSERT_FALSE(d->Playing());
    EXPECT_EQ(d->m_playback.bmp_output, 0);
    EXPECT_FALSE(dialog_control<wxCheckBox>(d, Dialog::IDC_BMP)->GetValue());
    EXPECT_EQ(ui.texts("message").size(), 1u);

    const Picture first = read_picture(pictures / "run0.bmp");
    const Picture last = read_picture(pictures / "run2.bmp");
    EXPECT_FALSE(fs::exists(pictures / "run1.bmp"));
    const wxSize size = perspective_view()->GetClientSize() * perspective_view()->GetContentScaleFactor();
    EXPECT_EQ(first.width, size.x);
    EXPECT_EQ(first.height, size.y);
    // Each picture shows its own frame: the cloth, moved on between them.
    EXPECT_GT(first.red, 500);
    EXPECT_GT(last.red, 500);
    EXPECT_GT(std::abs(last.meanColumn - first.meanColumn), 20.0);
}

TEST_F(ReplayWindowTest, StepsDragsAndPlaysBothWays) {
    Dialog* d = open_window();
    ASSERT_NE(d, nullptr);
    name_series(d);
    click_button(d, Dialog::IDC_PLAY_FORWARD);
    ASSERT_EQ(g_cloth_set_count, 2);
    click_button(d, Dialog::IDC_PAUSE);
    EXPECT_FALSE(d->Playing());

    // The player buttons: frame 1 did not read, so it shows frame 0; past the ruler's end
    // (0..10) "next" comes back to its start.
    struct Step {
        int button;
        int frame;
        int set;
    } const buttons[] = {
        {Dialog::IDC_FIRST, 0, 1},    {Dialog::IDC_NEXT, 1, 1},     {Dialog::IDC_NEXT, 2, 2},
        {Dialog::IDC_LAST, 10, 2},    {Dialog::IDC_NEXT, 0, 1},     {Dialog::IDC_PREVIOUS, 10, 2},
        {Dialog::IDC_PREVIOUS, 9, 2}, {Dialog::IDC_FIRST, 0, 1},
    };
    for (const Step& s : buttons) {
        click_button(d, s.button);
        EXPECT_EQ(d->m_series.current_frame, s.frame) << s.button;
        EXPECT_EQ(field_text(d, Dialog::IDC_CURRENT_FRAME), std::to_string(s.frame)) << s.button;
        EXPECT_EQ(shown_set(), s.set) << s.button;
    }

    // Dragging the ruler's thumb shows the frame under it while it moves.
    CTimeSlider& ruler = d->TimeSlider();
    auto mouse = [&](wxEventType type, int x) {
        wxMouseEvent e(type);
        e.SetPosition(wxPoint(x, 36));
        e.SetEventObject(&ruler);
        ruler.GetEventHandler()->ProcessEvent(e);
    };
    mouse(wxEVT_LEFT_DOWN, ruler.pixelOf(0.0f));
    mouse(wxEVT_MOTION, ruler.pixelOf(2.0f));
    EXPECT_EQ(d->m_series.current_frame, 2);
    EXPECT_EQ(shown_set(), 2);
    mouse(wxEVT_LEFT_UP, ruler.pixelOf(2.0f));
    EXPECT_EQ(field_text(d, Dialog::IDC_CURRENT_FRAME), "2");

    // A typed frame is held within the series.
    type_into(d, Dialog::IDC_CURRENT_FRAME, "7");
    EXPECT_EQ(field_text(d, Dialog::IDC_CURRENT_FRAME), "2");
    EXPECT_EQ(shown_set(), 2);

    // Backwards once: frames 2, (1 passed over), 0, then the end.
    set_check(d, Dialog::IDC_REPEAT, false);
    click_button(d, Dialog::IDC_PLAY_BACKWARD);
    EXPECT_EQ(d->m_playback.play_state, 2);
    EXPECT_EQ(steps(d, 10), (std::vector<int>{2, 2, 1, 1}));
    EXPECT_FALSE(d->Playing());
    EXPECT_EQ(d->m_series.current_frame, 2);

    // Looping forwards goes round until paused.
    set_check(d, Dialog::IDC_REPEAT, true);
    click_button(d, Dialog::IDC_PLAY_FORWARD);
    EXPECT_EQ(steps(d, 9), (std::vector<int>{1, 1, 2, 2, 1, 1, 2, 2, 1}));
    EXPECT_TRUE(d->Playing());
    click_button(d, Dialog::IDC_PAUSE);
    EXPECT_FALSE(d->Playing());
    EXPECT_EQ(d->m_playback.play_state, 0);
}

TEST_F(ReplayWindowTest, ChangingTheSeriesUnloadsItAndClosingFreesIt) {
    // Garments in the scene are freed only after Yes.
    ASSERT_TRUE(build_square_garment(1, 5, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}));
    ui.answers.push_back(MessageAnswer::No);
    EXPECT_TRUE(send_command(kCmdPlayBack));
    EXPECT_EQ(g_main_frame->GetDocument()->m_replayWindow, nullptr);
    EXPECT_EQ(g_cloth_set_count, 1);
    EXPECT_EQ(ui.texts("message"), std::vector<std::string>{"该操作将删除窗口中的所有面片，你确定这样做吗? "});

    Dialog* d = open_window();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(g_cloth_set_count, 0);
    // Without a file name nothing loads.
    ui.reset();
    click_button(d, Dialog::IDC_PLAY_FORWARD);
    EXPECT_EQ(ui.texts("message"), std::vector<std::string>{"请输入次序文件名."});
    EXPECT_FALSE(d->Playing());

    name_series(d);
    click_button(d, Dialog::IDC_PLAY_FORWARD);
    ASSERT_EQ(d->m_framesLoaded, 1);
    // A new frame step stops the playback and frees the frames; the rule lands the last frame.
    type_into(d, Dialog::IDC_FRAME_STEP, "2");
    EXPECT_FALSE(d->Playing());
    EXPECT_EQ(d->m_framesLoaded, 0);
    EXPECT_EQ(g_cloth_set_count, 0);
    EXPECT_EQ(field_text(d, Dialog::IDC_LAST_FRAME), "3");
    EXPECT_EQ(d->TimeSlider().getRangeEnd(), 10.0f);
    type_into(d, Dialog::IDC_LAST_FRAME, "2");
    EXPECT_EQ(field_text(d, Dialog::IDC_LAST_FRAME), "2");
    // Frames 0 and 2 at step 2: both read.
    ui.reset();
    click_button(d, Dialog::IDC_PLAY_FORWARD);
    EXPECT_TRUE(ui.texts("message").empty());
    EXPECT_EQ(g_cloth_set_count, 2);
    // The garment count is held within 1..10 and unloads too.
    type_into(d, Dialog::IDC_GARMENT_COUNT, "12");
    EXPECT_EQ(field_text(d, Dialog::IDC_GARMENT_COUNT), "10");
    EXPECT_EQ(g_cloth_set_count, 0);

    click_button(d, Dialog::IDC_PLAY_FORWARD);  // ten garments per frame: none was written
    EXPECT_EQ(g_cloth_set_count, 0);
    type_into(d, Dialog::IDC_GARMENT_COUNT, "1");
    click_button(d, Dialog::IDC_PLAY_FORWARD);
    EXPECT_EQ(g_cloth_set_count, 2);
    click_button(d, wxID_CANCEL);
    EXPECT_FALSE(d->IsShown());
    EXPECT_FALSE(d->Playing());
    EXPECT_EQ(g_cloth_set_count, 0);
}

TEST_F(ReplayWindowTest, PlayBackClosesTheCreateVideoWindow) {
    ASSERT_TRUE(send_command(kCmdCreateVideo));
    pump_events(2);
    ASSERT_NE(g_main_frame->GetDocument()->m_videoWindow, nullptr);
    ASSERT_NE(open_window(), nullptr);
    EXPECT_EQ(g_main_frame->GetDocument()->m_videoWindow, nullptr);
    EXPECT_EQ(find_top_level<CCreateVideoDialog>(), nullptr);
}

TEST_F(ReplayWindowTest, BrowsePutsTheChosenSeriesInTheFileName) {
    Dialog* d = open_window();
    ASSERT_NE(d, nullptr);
    answer_file(frame_file_name(prefix, 1, 2));
    click_button(d, Dialog::IDC_BROWSE);
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].filter, " 3D files (*.3d)|*.3d||");
    EXPECT_EQ(ui.fileRequests[0].folder, join_path(g_app_path, "3维"));
    EXPECT_EQ(field_text(d, Dialog::IDC_FILE_NAME), prefix);
    type_into(d, Dialog::IDC_LAST_FRAME, "2");
    click_button(d, Dialog::IDC_PLAY_FORWARD);
    EXPECT_EQ(g_cloth_set_count, 2);
}

// A cloth pick left from before Play Back named garments the frames replace: it goes with them,
// so no frame's panels are marked as picked.
TEST_F(ReplayWindowTest, APickFromBeforeMarksNoFrameOfTheSeries) {
    append_selected_panel({1, 1, 1});
    ASSERT_NE(g_cloth_selection, nullptr);
    Dialog* d = open_window();
    ASSERT_NE(d, nullptr);
    name_series(d);
    click_button(d, Dialog::IDC_PLAY_FORWARD);
    ASSERT_EQ(g_cloth_set_count, 2);
    EXPECT_EQ(g_cloth_selection, nullptr);
    click_button(d, Dialog::IDC_PAUSE);
}
