// The view output and video commands from the menu: the view saved as a JPEG, the print
// preview, Create Video over picture series (with and without sound, with gaps, mixed sizes and
// bad sound files), and the video window.
#include "file_command_fixture.h"

#include "animation/keyframe_capture.h"
#include "app/velmor_doc.h"
#include "app/optional_windows.h"
#include "app/video_window.h"
#include "dialogs/create_video_dialog.h"
#include "render/ffmpeg_decode.h"
#include "imaging/image_file.h"

#include <wx/gauge.h>
#include <wx/print.h>
#include <wx/textctrl.h>

#include <cmath>

namespace fs = std::filesystem;

namespace {

// Texts of the message boxes alone. Tests compare the whole list, so an unexpected extra message
// fails them as surely as a missing one.
std::vector<std::string> messages(const ScriptedUiServices& ui) { return ui.texts("message"); }

// Drives the Create Video window in the order a user does: the menu command opens it, type() fills
// its fields, OnOK() runs the whole job before it returns. Answers for choosers and questions
// therefore have to be queued in ui beforehand. The results are then read from the message list,
// the window's fields and the files in dir.
class VideoCommands : public FileCommandTest {
protected:
    void TearDown() override {
        // This global outlives a test: the play command starts its chooser in the folder of the
        // last video, so a path left here would carry over into the next test.
        g_last_video_path.clear();
        // Destroy() on a top-level window only schedules the deletion, so the global is set to
        // null at once and the events pumped below let the deletion happen before the base class
        // tears down.
        if (g_video_window) g_video_window->Destroy();
        g_video_window = nullptr;
        destroy_top_levels<wxPreviewFrame>();
        pump_events(4);
        FileCommandTest::TearDown();
    }

    // The Create Video window the menu command opens.
    CCreateVideoDialog* open_create_video() {
        EXPECT_TRUE(send_command(kCmdCreateVideo));
        // The cast gives null both when the document holds no window and when it holds one of
        // another type. The expectations here do not stop the caller, so each test asserts on the
        // result before using it.
        auto* dialog = dynamic_cast<CCreateVideoDialog*>(g_main_frame->GetDocument()->m_videoWindow);
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            EXPECT_TRUE(dialog->IsShown());
        }
        return dialog;
    }

    // SetValue() sends the text event just as typing does, so the dialog's own handlers run and
    // may correct the text before this returns; ChangeValue() would skip them. The id must belong
    // to a text control, as the cast is not checked.
    static void type(CCreateVideoDialog* dialog, int id, const std::string& text) {
        static_cast<wxTextCtrl*>(dialog->FindWindow(id))->SetValue(wxString::FromUTF8(text));
    }
    static std::string field(CCreateVideoDialog* dialog, int id) {
        return std::string(static_cast<wxTextCtrl*>(dialog->FindWindow(id))->GetValue().utf8_str());
    }

    // Picture n of a series: a colour gradient with a bar that moves with n, saved as BMP.
    static void write_picture(const fs::path& path, int n, int width = 32, int height = 32) {
        // The pixels are packed at width * 3 bytes a row, while rowSize is rounded up to a
        // multiple of 4. For the widths used, 32 (96 bytes) and 48 (144 bytes), the two agree; a
        // width of 33 would give 99 against 100.
        CImageFile image;
        image.width = width;
        image.height = height;
        image.pixels = new uint8_t[size_t(width) * height * 3];
        image.rowSize = (width * 3 + 3) & ~3;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t* p = &image.pixels[(size_t(y) * width + x) * 3];  // blue, green, red, bottom row first
                // Picture 1 has its bar at columns 4 to 7 and picture 7 at 28 to 31. From 8 on the
                // bar lies outside a picture 32 wide, and such pictures all look alike.
                const bool bar = x >= 4 * n && x < 4 * n + 4;
                p[0] = uint8_t(bar ? 20 : 200 - 4 * y);
                // At width 32 the green gradient ends at 40 + 5 * 31 = 195. It passes 255 after
                // column 43, so in a picture 48 wide the last four columns wrap round to small
                // values.
                p[1] = uint8_t(bar ? 220 : 40 + 5 * x);
                p[2] = uint8_t(bar ? 30 : 120);
            }
        image.buildDisplayBitmap();
        // A failed assertion leaves this helper, not the test that called it; the test is marked
        // as failed but goes on.
        ASSERT_TRUE(image.saveBmp(path.string()));
    }

    // The series run1.bmp .. runN.bmp in dir, but the numbers in `skip`.
    void write_series(int count, std::initializer_list<int> skip = {}) {
        // Picture n gets both its file name and its bar position from n, so a decoded frame can be
        // traced back to its number.
        for (int n = 1; n <= count; ++n)
            if (std::find(skip.begin(), skip.end(), n) == skip.end()) write_picture(dir / ("run" + std::to_string(n) + ".bmp"), n);
    }

    // Decoded frames against the series pictures they came from (mean channel error).
    void expect_frames_match(const fs::path& video, const std::vector<int>& numbers) {
        // All frames come back in one buffer, one after the other, so frame i starts at byte 3072
        // * i.
        const std::vector<uint8_t> rgb = decode_video_rgb(video);
        const size_t frame = 32 * 32 * 3;
        // This must stop the function on a mismatch: the loops below index rgb by the length of
        // numbers.
        ASSERT_EQ(rgb.size(), frame * numbers.size());
        for (size_t i = 0; i < numbers.size(); ++i) {
            CImageFile source;
            ASSERT_TRUE(source.loadBmp((dir / ("run" + std::to_string(numbers[i]) + ".bmp")).string()));
            double sum = 0;
            // Bytes are compared by position, which relies on loadBmp() giving the same channel
            // and row order as the decoder.
            for (size_t k = 0; k < frame; ++k) sum += std::abs(int(rgb[frame * i + k]) - int(source.pixels[k]));
            // The limit leaves room for compression loss but not for a wrong picture: taking 2 for
            // 1 moves the bar, changes 8 of the 32 columns and gives a mean error of about 29.
            EXPECT_LE(sum / double(frame), 5.0) << "frame " << i;
        }
    }

    // The dialog derives the video name from the picture name, so this is where the output lands
    // when run.bmp is typed.
    fs::path video() const { return dir / "run.avi"; }
};

TEST_F(VideoCommands, SaveViewAsJpegFromTheMenuWritesWhatTheViewShows) {
    build_two_boxes();
    const int green = green_pixels_of_view();
    ASSERT_GT(green, 100);
    fs::create_directories(dir / "Pics");
    const struct {
        std::string chosen, written;
    } cases[] = {
        {"Pics/Shot.JPG", "Pics/shot.jpg"},      // the name in lower case; the folder keeps its own
        {"Pics/a.jpg.bak", "Pics/a.jpg.bak"},    // holds ".jpg": nothing appended
        {"Pics/view", "Pics/view.jpg"},
    };
    // The client size is in logical units; the content scale turns it into the pixels the saved
    // picture should have.
    const wxSize size = perspective_view()->GetClientSize() * perspective_view()->GetContentScaleFactor();
    for (const auto& c : cases) {
        // Clears the previous round's requests, so that the count and index 0 below refer to this
        // save.
        ui.reset();
        answer_file(dir / c.chosen);
        ASSERT_TRUE(send_command(kCmdSaveViewAsJpg));
        ASSERT_EQ(ui.fileRequests.size(), 1u);
        EXPECT_EQ(ui.fileRequests[0].filter, "jpg file (*.jpg)|*.jpg||");
        EXPECT_EQ(file_name_of(ui.fileRequests[0].folder), "图片");
        CImageFile image;
        ASSERT_NO_FATAL_FAILURE(read_saved_view_jpeg(dir / c.written, size, image)) << c.chosen;
        int greenInFile = 0;
        // A pixel counts as green when its middle channel exceeds both others by more than 40, so
        // the test does not depend on whether red or blue comes first.
        for (size_t i = 0; i < size_t(image.width) * image.height * 3; i += 3)
            greenInFile += image.pixels[i + 1] > image.pixels[i] + 40 && image.pixels[i + 1] > image.pixels[i + 2] + 40;
        // Two percent either way, for pixels that JPEG compression moves across the threshold:
        // 1000 green pixels in the view allow 980 to 1020 in the file.
        EXPECT_NEAR(greenInFile, green, green / 50) << c.chosen;
    }
    // Cancel at the name: nothing written.
    ui.reset();
    // An empty answer stands for a cancelled chooser.
    ui.files.push_back(std::nullopt);
    ASSERT_TRUE(send_command(kCmdSaveViewAsJpg));
    // Three files are the three saves of the loop. The count also catches a stray file under an
    // unexpected name, which the checks by name would miss.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "Pics"), fs::directory_iterator()), 3);
}

TEST_F(VideoCommands, PrintPreviewShowsTheCapturedViewOnOnePage) {
    build_two_boxes();
    const int viewGreen = green_pixels_of_view();
    ASSERT_GT(viewGreen, 100);
    ASSERT_TRUE(send_command(kCmdFilePrintPreview));
    pump_events(4);
    wxPreviewFrame* frame = find_top_level<wxPreviewFrame>();
    ASSERT_NE(frame, nullptr);
    CVelmor3DView* view = perspective_view();
    const wxSize size = view->GetClientSize() * view->GetContentScaleFactor();
    const wxImage& picture = view->PrintPicture();
    ASSERT_TRUE(picture.IsOk());
    EXPECT_EQ(picture.GetSize(), size);
    // The captured picture is the view's: green where the box is.
    int green = 0;
    const unsigned char* p = picture.GetData();
    for (int i = 0; i < size.x * size.y; ++i, p += 3) green += p[1] > p[0] + 40 && p[1] > p[2] + 40;
    EXPECT_NEAR(green, viewGreen, viewGreen / 50 + 1);
    // The frame keeps its preview in a protected member, so it is reached through the control bar,
    // which hands it out publicly.
    wxPrintPreviewBase* preview = nullptr;
    for (wxWindow* child : frame->GetChildren())
        if (auto* bar = dynamic_cast<wxPreviewControlBar*>(child)) preview = bar->GetPrintPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->IsOk());
    EXPECT_EQ(preview->GetMaxPage(), 1);
    EXPECT_TRUE(preview->GetPrintout()->HasPage(1));
    EXPECT_FALSE(preview->GetPrintout()->HasPage(2));
}

TEST_F(VideoCommands, CreateVideoFieldsFollowTheirRules) {
    CCreateVideoDialog* dialog = open_create_video();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(file_name_of(folder_of(dialog->m_pictureFileName)), "动画");
    EXPECT_EQ(field(dialog, CCreateVideoDialog::IDC_LAST_FRAME), "25");
    // The step is corrected while typing, not at OK: 0 becomes the minimum of 1.
    type(dialog, CCreateVideoDialog::IDC_FRAME_STEP, "0");
    EXPECT_EQ(field(dialog, CCreateVideoDialog::IDC_FRAME_STEP), "1");
    // The first frame is held down to the last one, so 30 becomes 25. That sets up the next check,
    // where the last frame may not go below the first and 3 becomes 25 again.
    type(dialog, CCreateVideoDialog::IDC_FIRST_FRAME, "30");
    EXPECT_EQ(field(dialog, CCreateVideoDialog::IDC_FIRST_FRAME), "25");
    type(dialog, CCreateVideoDialog::IDC_LAST_FRAME, "3");
    EXPECT_EQ(field(dialog, CCreateVideoDialog::IDC_LAST_FRAME), "25");
    dialog->OnSpin(CCreateVideoDialog::IDC_FIRST_FRAME_SPIN, 1);  // held at the last frame
    EXPECT_EQ(dialog->m_firstFrame, 25);
    dialog->OnSpin(CCreateVideoDialog::IDC_FRAME_STEP_SPIN, -1);
    EXPECT_EQ(dialog->m_frameStep, 1);
    // Sets the member directly and copies it to the controls, so that the spin starts from the
    // upper limit and must stay there.
    dialog->m_compressionRatio = 100;
    dialog->TransferDataToWindow();
    dialog->OnSpin(CCreateVideoDialog::IDC_RATIO_SPIN, 1);
    EXPECT_EQ(field(dialog, CCreateVideoDialog::IDC_RATIO), "100");
    // A typed extension is taken over from the name. The frame number goes in front of it, and the
    // video gets the same base name with .avi.
    type(dialog, CCreateVideoDialog::IDC_PICTURE_NAME, (dir / "shot.jpg").string());
    EXPECT_EQ(dialog->m_nameExtension, ".jpg");
    EXPECT_EQ(dialog->VideoPath(), (dir / "shot.avi").string());
    EXPECT_EQ(dialog->PicturePath(7), (dir / "shot7.jpg").string());
    // Browse: the chosen filter gives the extension.
    answer_file(dir / "clip.jpg", 4);
    // The chosen file says .jpg but the chosen filter stands for .bmp, and the filter wins.
    dialog->OnBrowsePicture();
    EXPECT_EQ(field(dialog, CCreateVideoDialog::IDC_PICTURE_NAME), (dir / "clip.bmp").string());
    // An interval out of range is refused at OK, and nothing runs.
    ui.reset();
    // Unlike the frame fields, the interval may hold a bad value while typing; it is OnOK() that
    // turns it down, with one message and the window still open.
    type(dialog, CCreateVideoDialog::IDC_TIME_INTERVAL, "100001");
    dialog->OnOK();
    EXPECT_EQ(messages(ui).size(), 1u);
    EXPECT_TRUE(dialog->IsShown());
    // A second command makes a new window.
    EXPECT_TRUE(send_command(kCmdCreateVideo));
    // Pending deletions run here, so the check below would also notice if the old window, on its
    // way out, cleared the document's pointer to the new one.
    pump_events(2);
    EXPECT_NE(g_main_frame->GetDocument()->m_videoWindow, nullptr);
}

// The services that note what the Create Video window shows when a message comes.
class StatusAtMessageUi : public ScriptedUiServices {
public:
    // Not owned. While it is null, messages are answered as usual and nothing is noted.
    CCreateVideoDialog* dialog = nullptr;
    std::vector<std::pair<std::string, int>> shown;  // status line and bar at each message
    // The controls are read before the base class answers, because the dialog goes on as soon as
    // it has the answer and its state at the message would be lost.
    MessageAnswer messageBox(const std::string& text, MessageButtons buttons, const std::string& caption) override {
        if (dialog)
            shown.emplace_back(
                std::string(dialog->FindWindow(CCreateVideoDialog::IDC_STATUS)->GetLabel().utf8_str()),
                static_cast<wxGauge*>(dialog->FindWindow(CCreateVideoDialog::IDC_PROGRESS))->GetValue());
        return ScriptedUiServices::messageBox(text, buttons, caption);
    }
};

TEST_F(VideoCommands, BrowsingAPictureOfTheSeriesTakesTheWholeSeriesAndDoneComesAfterItsLastFrame) {
    if (!ffmpeg_available()) GTEST_SKIP() << "ffmpeg/ffprobe are not installed";
    // The folder name has non-ASCII letters, a space, a dot and a digit at the end, so code that
    // looks for the extension or the series number in the whole path instead of the file name
    // would cut it wrongly.
    const fs::path series = dir / "序列 1.5";
    fs::create_directories(series);
    // The remainder keeps the bar inside the picture: file 8 is drawn with 0 and file 25 with 1.
    // The 25 files match the dialog's default last frame, which this test leaves alone.
    for (int n = 1; n <= 25; ++n) write_picture(series / ("run" + std::to_string(n) + ".bmp"), n % 8);
    CCreateVideoDialog* dialog = open_create_video();
    ASSERT_NE(dialog, nullptr);
    // The first chooser starts in the animation folder, or where the last capture run wrote; the
    // next where the picture was chosen.
    ui.files.push_back(std::nullopt);
    dialog->OnBrowsePicture();
    // Set by hand as a capture run would leave it, and cleared after the chooser so that the later
    // requests can take their folder from the chosen picture alone.
    g_photo_frame_base = (series / "run").string();
    answer_file(series / "run1.bmp", 4);
    dialog->OnBrowsePicture();
    g_photo_frame_base.clear();
    ASSERT_EQ(ui.fileRequests.size(), 2u);
    EXPECT_EQ(file_name_of(ui.fileRequests[0].folder), "动画");
    EXPECT_EQ(ui.fileRequests[1].folder, series.string());
    // Drops the cancelled request, so the next chooser is again number two in the list.
    ui.fileRequests.erase(ui.fileRequests.begin());
    // Choosing run1.bmp names the series: the number at the end of the name is removed.
    EXPECT_EQ(field(dialog, CCreateVideoDialog::IDC_PICTURE_NAME), (series / "run.bmp").string());
    EXPECT_EQ(dialog->VideoPath(), (series / "run.avi").string());
    ui.files.push_back(std::nullopt);
    dialog->OnBrowsePicture();
    ASSERT_EQ(ui.fileRequests.size(), 2u);
    EXPECT_EQ(ui.fileRequests[1].folder, series.string());
    EXPECT_EQ(field(dialog, CCreateVideoDialog::IDC_PICTURE_NAME), (series / "run.bmp").string());
    // A name that is all number keeps its folder.
    answer_file(series / "25.bmp", 4);
    dialog->OnBrowsePicture();
    EXPECT_EQ(field(dialog, CCreateVideoDialog::IDC_PICTURE_NAME), (series / ".bmp").string());
    // Puts the field back to run.bmp after the all-number name, since the run below uses it.
    answer_file(series / "run1.bmp", 4);
    dialog->OnBrowsePicture();

    StatusAtMessageUi watching;
    watching.dialog = dialog;
    // The watcher is a local object, so the fixture's services are put back right after the run,
    // before it goes out of scope.
    set_ui_services(&watching);
    dialog->OnOK();
    set_ui_services(&ui);
    EXPECT_EQ(watching.texts("message"), std::vector<std::string>{"Done !"});
    ASSERT_EQ(watching.shown.size(), 1u);
    EXPECT_EQ(watching.shown[0].first, "正在处理第25帧图片");
    // The bar must already be full when the message appears, which shows that the message follows
    // the last picture.
    EXPECT_EQ(watching.shown[0].second, 100);
    EXPECT_EQ(probe_stream(series / "run.avi", "v:0")["nb_frames"], "25");
}

struct SeriesCase {
    const char* name;
    int first, last, step, interval;
    std::vector<int> missing;
    // The position of the last picture plus one. Pictures 2 to 4 at interval 3 sit at positions 0,
    // 3 and 6, which makes 7.
    int expectedLength;              // frames in the stream, empty ones included
    std::vector<int> shownPictures;  // the pictures decoded, in order
};

class CreateVideoSeries : public VideoCommands, public ::testing::WithParamInterface<SeriesCase> {};

TEST_P(CreateVideoSeries, SeriesBecomesAVideoAtTwentyFiveFramesASecond) {
    if (!ffmpeg_available()) GTEST_SKIP() << "ffmpeg/ffprobe are not installed";
    const SeriesCase& c = GetParam();
    for (int n = c.first; n <= c.last; ++n)
        if (std::find(c.missing.begin(), c.missing.end(), n) == c.missing.end())
            write_picture(dir / ("run" + std::to_string(n) + ".bmp"), n);
    CCreateVideoDialog* dialog = open_create_video();
    ASSERT_NE(dialog, nullptr);
    type(dialog, CCreateVideoDialog::IDC_PICTURE_NAME, (dir / "run.bmp").string());
    // The last frame goes in before the first, because the first is held to whatever last frame
    // the dialog has at that moment.
    type(dialog, CCreateVideoDialog::IDC_LAST_FRAME, std::to_string(c.last));
    type(dialog, CCreateVideoDialog::IDC_FIRST_FRAME, std::to_string(c.first));
    type(dialog, CCreateVideoDialog::IDC_FRAME_STEP, std::to_string(c.step));
    type(dialog, CCreateVideoDialog::IDC_TIME_INTERVAL, std::to_string(c.interval));
    dialog->OnOK();
    EXPECT_EQ(messages(ui), std::vector<std::string>{"Done !"});
    EXPECT_FALSE(dialog->IsShown());
    // IsShown() tells a control's own state, not its parent's, so this shows that the control
    // itself was hidden and not just the window around it.
    EXPECT_FALSE(dialog->FindWindow(CCreateVideoDialog::IDC_PICTURE_NAME)->IsShown());
    ASSERT_TRUE(fs::exists(video()));
    auto v = probe_stream(video(), "v:0");
    EXPECT_EQ(v["codec_name"], "msvideo1");
    EXPECT_EQ(v["width"], "32");
    EXPECT_EQ(v["height"], "32");
    EXPECT_EQ(v["r_frame_rate"], "25/1");
    EXPECT_EQ(v["nb_frames"], std::to_string(c.expectedLength));
    // With no sound file named, the video has no audio stream at all, not a silent one.
    EXPECT_TRUE(probe_stream(video(), "a:0").empty());
    expect_frames_match(video(), c.shownPictures);
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Series, CreateVideoSeries,
    ::testing::Values(SeriesCase{"whole", 1, 5, 1, 1, {}, 5, {1, 2, 3, 4, 5}},
                      // Frames 1..5, step 2: pictures 1, 3, 5 at positions 0, 2, 4.
                      SeriesCase{"every_second", 1, 5, 2, 1, {}, 5, {1, 3, 5}},
                      // A missing picture is skipped: the one before stays on for its time.
                      SeriesCase{"gap", 1, 5, 1, 1, {3}, 5, {1, 2, 4, 5}},
                      SeriesCase{"interval_three", 2, 4, 1, 3, {}, 7, {2, 3, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VideoCommands, PictureOfAnotherSizeAsksAndNoStopsWithoutAVideo) {
    if (!ffmpeg_available()) GTEST_SKIP() << "ffmpeg/ffprobe are not installed";
    write_series(3);
    // Overwrites the second picture of the series with one of another size.
    write_picture(dir / "run2.bmp", 2, 48, 40);
    // No has to come first: the Yes round leaves a video behind, which would break the check that
    // none exists and bring up the question about replacing it.
    for (MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        ui.reset();
        ui.answers.push_back(answer);
        CCreateVideoDialog* dialog = open_create_video();
        ASSERT_NE(dialog, nullptr);
        type(dialog, CCreateVideoDialog::IDC_PICTURE_NAME, (dir / "run.bmp").string());
        type(dialog, CCreateVideoDialog::IDC_LAST_FRAME, "3");
        dialog->OnOK();
        const std::vector<std::string> shown = messages(ui);
        ASSERT_GE(shown.size(), 1u);
        EXPECT_EQ(shown[0], "前一帧图像大小为32*32，当前帧图像大小为48*40\n两帧图像大小不符，是否继续？");
        if (answer == MessageAnswer::No) {
            EXPECT_EQ(shown.size(), 1u);
            EXPECT_FALSE(fs::exists(video()));
        } else {
            EXPECT_EQ(shown.back(), "Done !");
            auto v = probe_stream(video(), "v:0");
            // The video keeps the size of the first picture, and the odd one still takes its place
            // among the three frames.
            EXPECT_EQ(v["width"], "32");
            EXPECT_EQ(v["nb_read_frames"], "3");
        }
        // Whether the run is stopped or finished, its temporary file must be gone.
        EXPECT_FALSE(fs::exists(video().string() + ".part"));
    }
}

TEST_F(VideoCommands, ExistingVideoIsReplacedOnlyOnYesAndOnlyByAWholeOne) {
    write_series(2);
    // Three bytes that are no video, so a comparison of the content shows any write to the old
    // file.
    write_file(video(), {'o', 'l', 'd'});
    CCreateVideoDialog* dialog = open_create_video();
    ASSERT_NE(dialog, nullptr);
    type(dialog, CCreateVideoDialog::IDC_PICTURE_NAME, (dir / "run.bmp").string());
    type(dialog, CCreateVideoDialog::IDC_LAST_FRAME, "2");
    ui.answers.push_back(MessageAnswer::No);
    dialog->OnOK();
    EXPECT_EQ(messages(ui), std::vector<std::string>{video().string() + "该文件已存在. 替换它吗 ?"});
    EXPECT_TRUE(dialog->IsShown());  // No leaves the window as it was
    EXPECT_TRUE(dialog->FindWindow(CCreateVideoDialog::IDC_PICTURE_NAME)->IsShown());
    EXPECT_EQ(read_file(video()), (Bytes{'o', 'l', 'd'}));
    // Yes, then the run ends at a picture the sound path cannot load: the old file stays.
    write_file(dir / "tone.wav", make_wav_bytes(22050, 1, std::vector<int16_t>(2000, 100)));
    type(dialog, CCreateVideoDialog::IDC_SOUND_NAME, (dir / "tone.wav").string());
    // Only run1 and run2 exist. With a sound file the missing run3 ends the run, whereas the
    // series without sound passes over a gap.
    type(dialog, CCreateVideoDialog::IDC_LAST_FRAME, "3");
    ui.reset();
    ui.answers.push_back(MessageAnswer::Yes);
    dialog->OnOK();
    EXPECT_EQ(messages(ui).back(), "不能载入图形 !");
    EXPECT_EQ(read_file(video()), (Bytes{'o', 'l', 'd'}));
    EXPECT_FALSE(fs::exists(video().string() + ".part"));
}

TEST_F(VideoCommands, SoundTrackEndsWithThePictures) {
    if (!ffmpeg_available()) GTEST_SKIP() << "ffmpeg/ffprobe are not installed";
    write_series(5);
    // Stereo, with a LIST chunk before the samples as most tools write one.
    std::vector<int16_t> samples(2 * 22050);
    // Two channels of 22050 samples make one second of sound, far more than the pictures need, so
    // the track has to be cut.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(6000 * std::sin(double(i) * 0.07));
    // The extra chunk moves the samples away from the usual offset, so a reader that assumes a
    // fixed header length would put other bytes into the video.
    const std::vector<uint8_t> wav = make_wav_bytes(22050, 2, samples, 26);
    write_file(dir / "tone.wav", wav);
    CCreateVideoDialog* dialog = open_create_video();
    ASSERT_NE(dialog, nullptr);
    answer_file(dir / "tone.wav");
    dialog->OnBrowseSound();
    ASSERT_EQ(field(dialog, CCreateVideoDialog::IDC_SOUND_NAME), (dir / "tone.wav").string());
    type(dialog, CCreateVideoDialog::IDC_PICTURE_NAME, (dir / "run.bmp").string());
    type(dialog, CCreateVideoDialog::IDC_LAST_FRAME, "5");
    dialog->OnOK();
    // A run with sound ends without the Done message that a run without sound shows.
    EXPECT_TRUE(messages(ui).empty());
    auto v = probe_stream(video(), "v:0");
    EXPECT_EQ(v["r_frame_rate"], "25/1");
    EXPECT_EQ(v["nb_read_frames"], "5");
    expect_frames_match(video(), {1, 2, 3, 4, 5});
    // Four frame steps of sound, 0.16 s, against five pictures of 0.04 s: within a frame.
    const std::vector<uint8_t> pcm = decode_sound_s16(video());
    // Bytes divided by 2 per sample, 2 channels and 22050 Hz give 0.16 s against 0.2 s of video.
    // The gap is exactly the allowed 1/25 s, so the small extra term absorbs rounding.
    EXPECT_NEAR(double(pcm.size()) / (2 * 2 * 22050), std::stod(v["duration"]), 1.0 / 25 + 1e-6);
    // 22050 * 4 / 25 = 3528 sample pairs of 4 bytes, 14112 bytes in all.
    ASSERT_EQ(pcm.size(), 22050u * 4 * 4 / 25);
    // The samples are the last thing in the file, so their start is counted back from its end. The
    // track must equal their beginning byte for byte.
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), wav.end() - ptrdiff_t(samples.size() * 2)));
}

TEST_F(VideoCommands, SoundThatCannotGoIntoTheVideoIsReportedAndNoVideoIsMade) {
    write_series(2);
    // This file is well formed but has a sample rate of 300000, so it is turned down for its
    // format and not because it cannot be opened.
    std::vector<uint8_t> fast = make_wav_bytes(300000, 1, std::vector<int16_t>(100, 0));
    write_file(dir / "fast.wav", fast);
    const struct {
        const char* file;
        const char* messageStart;
    } cases[] = {
        {"missing.wav", "不能打开声音文件"},
        {"fast.wav", "声音文件"},
    };
    for (const auto& c : cases) {
        ui.reset();
        CCreateVideoDialog* dialog = open_create_video();
        ASSERT_NE(dialog, nullptr);
        type(dialog, CCreateVideoDialog::IDC_PICTURE_NAME, (dir / "run.bmp").string());
        type(dialog, CCreateVideoDialog::IDC_LAST_FRAME, "2");
        type(dialog, CCreateVideoDialog::IDC_SOUND_NAME, (dir / c.file).string());
        dialog->OnOK();
        const std::vector<std::string> shown = messages(ui);
        ASSERT_EQ(shown.size(), 1u) << c.file;
        // Searching backwards from position 0 can match only at the very start. That tells the two
        // messages apart, since the first one contains the second one's beginning further on.
        EXPECT_EQ(shown[0].rfind(c.messageStart, 0), 0u) << shown[0];
        EXPECT_NE(shown[0].find(c.file), std::string::npos) << shown[0];
        EXPECT_FALSE(fs::exists(video())) << c.file;
    }
}

TEST_F(VideoCommands, MissingFirstPictureIsReportedAndNoVideoIsMade) {
    CCreateVideoDialog* dialog = open_create_video();
    ASSERT_NE(dialog, nullptr);
    type(dialog, CCreateVideoDialog::IDC_PICTURE_NAME, (dir / "run.bmp").string());
    // The range is still the default 1 to 25 and no picture exists. A gap later in a series is
    // passed over, but a missing first picture ends the run.
    dialog->OnOK();
    EXPECT_EQ(messages(ui), std::vector<std::string>{"不能载入图形 !"});
    EXPECT_FALSE(fs::exists(video()));
}

TEST_F(VideoCommands, PlayVideoOpensTheVideoWindowAndASecondReplacesIt) {
    write_series(3);
    {
        CCreateVideoDialog* dialog = open_create_video();
        ASSERT_NE(dialog, nullptr);
        type(dialog, CCreateVideoDialog::IDC_PICTURE_NAME, (dir / "run.bmp").string());
        type(dialog, CCreateVideoDialog::IDC_LAST_FRAME, "3");
        dialog->OnOK();
        ASSERT_TRUE(fs::exists(video()));
    }
    ui.reset();
    answer_file(video());
    ASSERT_TRUE(send_command(kCmdPlayVideo));
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].caption, "Load Video File");
    EXPECT_EQ(ui.fileRequests[0].folder, dir.string());  // where the last video was made
#ifdef ZELVIK_HAVE_WX_MEDIA
    EXPECT_TRUE(messages(ui).empty());
    auto* window = dynamic_cast<CVideoWindow*>(g_video_window);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->Path(), video().string());
    // The player reports the loaded video from the event loop.
    for (int round = 0; round < 500 && !window->Loaded(); ++round) {
        // Loading finishes through events, so the loop has to pump them; it gives up after 500
        // rounds of 10 ms, about five seconds.
        pump_events(1);
        wxMilliSleep(10);
    }
    EXPECT_TRUE(window->Loaded());
    // Dropped on the view, the same file opens in a new window that takes the old one's place.
    g_main_frame->OpenFileByExtension(video().string());
    pump_events(4);
    EXPECT_NE(g_video_window, nullptr);
    // The old pointer is compared but not followed, as its window may have been deleted while
    // events were pumped.
    EXPECT_NE(g_video_window, window);
    int windows = 0;
    // A destroyed window can stay in the list until its deletion runs, so windows already on their
    // way out are not counted.
    for (wxWindow* w : wxTopLevelWindows) windows += dynamic_cast<CVideoWindow*>(w) && !w->IsBeingDeleted();
    EXPECT_EQ(windows, 1);
#else
    // Built without the media library, the command reports that the file cannot be opened and
    // leaves no window behind.
    EXPECT_EQ(messages(ui), std::vector<std::string>{"不能打开影音文件."});
    EXPECT_EQ(g_video_window, nullptr);
#endif
    // Other names do nothing; a missing video is reported.
    ui.reset();
    // This file does not exist, yet no message comes: the extension is turned down before the file
    // matters. The missing .avi below passes that test and is reported.
    answer_file(dir / "clip.mpg");
    ASSERT_TRUE(send_command(kCmdPlayVideo));
    EXPECT_TRUE(messages(ui).empty());
    ui.reset();
    g_main_frame->OpenFileByExtension((dir / "none.avi").string());
    EXPECT_EQ(messages(ui), std::vector<std::string>{"不能打开影音文件."});
}

}  // namespace
