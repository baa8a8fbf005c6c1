// Snap A Photo from the menu as a user takes it: the picture-size dialog answered, the photo
// rendered on its thread, the progress window finishing it into the chosen file and showing it;
// an empty scene refused; a cancelled photo followed at once by a new one; and the progress
// window's polling.
#include "photo_fixture.h"

#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstring>
#include <memory>
#include <thread>

#include "widgets/image_window.h"
#include "dialogs/image_size_dialog.h"
#include "dialogs/photo_progress_dialog.h"
#include "imaging/image_file.h"
#include "render/raytracer_binding.h"
#include "scene/lights_winds.h"

namespace {

namespace fs = std::filesystem;

class PhotoCommandTest : public PhotoFixture {
protected:
    void TearDown() override {
        // The shown photo would cover the view that later tests read back.
        if (CPhotoProgressDialog* progress = photo_progress_of(*perspective_view())) progress->Destroy();
        pump_events(4);
        PhotoFixture::TearDown();
    }

    void add_lamp() {
        SceneLight& l = g_lights[g_light_count++];
        l = SceneLight{};
        l.position = {2000, 4000, 3000, 0, 0};
        l.diffuse = {1, 1, 1, 0, 0};
        l.ambient = {0.2, 0.2, 0.2, 0, 0};
        l.on = 1;
        l.casts_shadows = 1;
    }

    // Sends Snap A Photo; `answer` fills the picture-size dialog, which is then confirmed with
    // `picture` as the chosen file (BMP filter).
    void snap(const fs::path& picture, std::function<void(CImageSizeDialog&)> answer = nullptr) {
        bool answered = false;
        retry_from_event_loop([&] {
            CImageSizeDialog* dialog = find_modal<CImageSizeDialog>();
            if (!dialog) return false;
            if (answer) answer(*dialog);
            answer_file(picture, 2);
            EXPECT_TRUE(dialog->OnOK());
            answered = true;
            return true;
        });
        EXPECT_TRUE(send_command(kCmdSnapPhoto));
        EXPECT_TRUE(answered);
    }

    // Dispatches events until the file exists (a bounded number of rounds).
    static bool wait_for_file(const fs::path& path) {
        for (int i = 0; i < 3000 && !fs::exists(path); ++i) pump_events(1);
        return fs::exists(path);
    }
};

TEST_F(PhotoCommandTest, SnapAPhotoSavesAndShowsThePicture) {
    build_two_boxes();
    add_lamp();
    const fs::path picture = dir / "snap.bmp";
    snap(picture);
    ASSERT_TRUE(wait_for_file(picture));
    pump_events(4);

    CPhotoProgressDialog* progress = photo_progress_of(*perspective_view());
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->GetTitle(), wxString::FromUTF8("高级渲染:snap.bmp"));
    EXPECT_FALSE(progress->IsShown());
    EXPECT_FALSE(progress->Polling());
    ASSERT_NE(progress->ImageWindow(), nullptr);
    EXPECT_TRUE(progress->ImageWindow()->IsShown());
    EXPECT_EQ(progress->ImageWindow()->GetTitle(), "snap.bmp");
    EXPECT_FALSE(fs::exists(dir / "snap.tmp"));
    EXPECT_TRUE(ui.texts("message").empty());

    // The saved picture is the default 320 x 240 and shows the lit green box.
    CImageFile saved;
    ASSERT_TRUE(saved.loadBmp(picture.string()));
    EXPECT_EQ(saved.width, 320);
    EXPECT_EQ(saved.height, 240);
    int green = 0;
    for (int i = 0; i < saved.width * saved.height; ++i) {
        const uint8_t* p = saved.pixels + 3 * i;
        green += p[1] > p[0] + 40 && p[1] > p[2] + 40;
    }
    EXPECT_GT(green, 320 * 240 / 20);
}

TEST_F(PhotoCommandTest, EmptySceneIsRefusedBeforeAnyDialog) {
    EXPECT_TRUE(send_command(kCmdSnapPhoto));
    EXPECT_EQ(ui.texts("message"), std::vector<std::string>{"没有任何东西要渲染!"});
    EXPECT_TRUE(ui.fileRequests.empty());
}

TEST_F(PhotoCommandTest, CancelledPhotoThenANewOneAtOnce) {
    build_two_boxes();
    add_lamp();
    // Layers of mist in front of the camera make the big photo slow enough to stop mid-way.
    for (int i = 0; i < 6; ++i) {
        SceneObject* mist = add_box_object("mist", {0, 300, 0, 0, 0}, {3000.0 - 100 * i, 2500.0 - 100 * i, 3000.0 - 100 * i, 0, 0},
                                           {0.8, 0.8, 0.9, 0, 0});
        ASSERT_NE(mist, nullptr);
        mist->transparency = {0.8, 0, 0, 0, 0};
    }
    const fs::path first = dir / "first.bmp";
    // A width beyond 2048 is refused with its message and the dialog stays; the clamped size
    // (2048 x 1535) then goes.
    snap(first, [&](CImageSizeDialog& d) {
        d.CustomBox()->SetValue(true);
        d.OnCustom();
        d.WidthEdit()->SetValue("3000");
        EXPECT_FALSE(d.OnOK());
        EXPECT_EQ(ui.texts("message"), std::vector<std::string>{"图片的宽度只能在10和2048象素之间."});
    });
    CPhotoProgressDialog* progress = photo_progress_of(*perspective_view());
    ASSERT_NE(progress, nullptr);
    ASSERT_LT(*g_photo_progress, 1.0f) << "the photo finished before it could be cancelled";
    progress->OnCancel();
    EXPECT_FALSE(progress->Polling());
    EXPECT_FALSE(progress->IsShown());
    for (int i = 0; i < 100000 && *g_photo_cancel != 0; ++i) std::this_thread::yield();
    EXPECT_EQ(*g_photo_cancel, 0);
    EXPECT_EQ(*g_photo_progress, 0.0f);

    ui.reset();
    const fs::path second = dir / "second.bmp";
    snap(second);
    EXPECT_NE(photo_progress_of(*perspective_view()), progress);
    ASSERT_TRUE(wait_for_file(second));
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(ui.texts("message").empty());
}

TEST_F(PhotoCommandTest, CompletePhotoNotYetPolledIsSavedBeforeTheNextStarts) {
    build_two_boxes();
    const fs::path first = dir / "one.bmp", second = dir / "two.bmp";
    snap(first);
    // Complete, and no event has run the progress window's poll since.
    for (int i = 0; i < 10000000 && *g_photo_progress < 1.0f; ++i) std::this_thread::yield();
    ASSERT_GE(*g_photo_progress, 1.0f);
    snap(second);
    EXPECT_TRUE(fs::exists(first));
    EXPECT_FALSE(fs::exists(dir / "one.tmp"));
    ASSERT_TRUE(wait_for_file(second));
}

TEST_F(PhotoCommandTest, ProgressWindowPollsTheTracer) {
    auto* progress = new CPhotoProgressDialog(g_main_frame);
    progress->setPictureName((dir / "shot.jpg").string());
    EXPECT_EQ(progress->GetTitle(), wxString::FromUTF8("高级渲染:shot.jpg"));
    progress->Show();
    EXPECT_TRUE(progress->Polling());
    progress->SetStartTime(std::time(nullptr) - 180);

    struct Tick {
        int id;
        float progress;
        const char* text;  // the text line after the tick
        int bar;
    } ticks[] = {
        {20, 0.0f, "", 0},
        {20, 0.5f, "已过去3.00 分钟，还剩 3.00 分钟完成...", 50},
        {21, 0.25f, "已过去3.00 分钟，还剩 3.00 分钟完成...", 50},  // not the poll timer
        {20, 0.75f, "已过去3.00 分钟，还剩 1.00 分钟完成...", 75},
    };
    for (const Tick& t : ticks) {
        *g_photo_progress = t.progress;
        progress->OnTimer(t.id);
        EXPECT_EQ(std::string(progress->Text()->GetLabel().utf8_str()), t.text) << t.progress;
        EXPECT_EQ(progress->Bar()->GetValue(), t.bar) << t.progress;
    }
    // Complete, but no temporary picture: the image window stays hidden and the save says
    // there is nothing to save.
    *g_photo_progress = 1.0f;
    progress->OnTimer(20);
    EXPECT_FALSE(progress->Polling());
    ASSERT_NE(progress->ImageWindow(), nullptr);
    EXPECT_FALSE(progress->ImageWindow()->IsShown());
    const std::vector<std::string> messages = ui.texts("message");
    ASSERT_EQ(messages.size(), 2u);
    // The last place looked in: the bare name under the folder of the last opened file.
    EXPECT_EQ(messages[0], g_current_folder + "/shot.tmp文件不存在");
    EXPECT_EQ(messages[1], "没有图像要保存 !");
    EXPECT_EQ(*g_photo_progress, 0.0f);  // the render data are freed
    progress->Destroy();

    // Cancel stops polling at once; completion reached afterwards finishes nothing.
    progress = new CPhotoProgressDialog(g_main_frame);
    progress->setPictureName((dir / "later.jpg").string());
    progress->Show();
    *g_photo_progress = 0.4f;
    progress->OnCancel();
    EXPECT_EQ(*g_photo_cancel, 1);
    EXPECT_FALSE(progress->Polling());
    *g_photo_progress = 1.0f;
    pump_events(4);
    EXPECT_EQ(progress->ImageWindow(), nullptr);
    // Cancelling a render that has already ended leaves the flag clear: set, nothing would
    // clear it and every later photo would be refused.
    *g_photo_cancel = 0;
    progress->OnCancel();
    EXPECT_EQ(*g_photo_cancel, 0);
    progress->Destroy();
}

}  // namespace

namespace {

// The image window over the picture code: names in any letter case, the window fitted to the
// picture, BMP saving, the blend of two pictures.
class ImageWindowTest : public ::testing::Test {
protected:
    void SetUp() override { dir = fresh_test_folder("image_window"); }
    // A 2 x 2 picture whose first pixel of each row starts with `shade`, loaded into `image`.
    void load_bmp(CkvImage& image, const char* name, uint8_t shade) {
        write_bmp(dir / name, shade);
        ASSERT_TRUE(image.loadFile((dir / name).string()));
    }
    ScopedScriptedUi scripted;
    std::filesystem::path dir;
};

TEST_F(ImageWindowTest, LoadsNamesInAnyCaseAndFitsTheWindow) {
    CImageFile source;
    write_bmp(dir / "source.bmp");
    ASSERT_TRUE(source.loadBmp((dir / "source.bmp").string()));
    ASSERT_TRUE(source.saveJpeg((dir / "mixed.Jpg").string()));
    // The plain picture knows two spellings of an ending only.
    EXPECT_FALSE(source.loadFile((dir / "mixed.Jpg").string()));
    EXPECT_EQ(scripted.ui.texts("message").size(), 1u);
    scripted.ui.reset();

    auto* image = new CkvImage(g_main_frame);
    EXPECT_FALSE(image->IsShown());
    ASSERT_TRUE(image->loadFile((dir / "mixed.Jpg").string()));
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->GetTitle(), "mixed.jpg");
    image->resize(64, 48);
    EXPECT_EQ(image->GetClientSize(), wxSize(64, 48));
    EXPECT_EQ(scripted.ui.texts("message"), std::vector<std::string>{});

    EXPECT_FALSE(image->loadFile((dir / "missing.jpg").string()));
    fs::copy_file(dir / "source.bmp", dir / "source.xyz");
    EXPECT_FALSE(image->loadFile((dir / "source.xyz").string()));
    const std::vector<std::string> messages = scripted.ui.texts("message");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], g_current_folder + "/missing.jpg文件不存在");
    std::string lowered = (dir / "source.xyz").string();  // the name as the window works on it
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(messages[1], "错误：不支持的图像格式! " + lowered);
    image->Destroy();
}

TEST_F(ImageWindowTest, SavesBmpAndRefusesAnEmptyPicture) {
    CkvImage image;
    load_bmp(image, "a.bmp", 0x40);
    const fs::path copy = dir / "copy.BMP";
    ASSERT_TRUE(image.saveFile(copy.string()));
    CImageFile back;
    ASSERT_TRUE(back.loadBmp(copy.string()));
    EXPECT_EQ(std::memcmp(back.pixels, image.pixels, 2 * 2 * 3), 0);

    image.freeImage();
    EXPECT_FALSE(image.saveFile((dir / "none.bmp").string()));
    EXPECT_EQ(scripted.ui.texts("message"), std::vector<std::string>{"没有图像要保存 !"});
    EXPECT_FALSE(fs::exists(dir / "none.bmp"));
}

TEST_F(ImageWindowTest, AlphaBlendMixesTwoPictures) {
    CkvImage a, b;
    load_bmp(a, "a.bmp", 0xFF);
    load_bmp(b, "b.bmp", 0x00);
    struct Case {
        float alpha;
        const CkvImage* same;  // the picture the blend equals
    } cases[] = {{1.0f, &a}, {0.0f, &b}};
    for (const Case& c : cases) {
        std::unique_ptr<CkvImage> blend(a.AlphaBlend(b, c.alpha));
        ASSERT_NE(blend, nullptr);
        EXPECT_EQ(blend->GetTitle(), "Alpha Blended Image");
        EXPECT_EQ(std::memcmp(blend->pixels, c.same->pixels, 2 * 2 * 3), 0) << c.alpha;
        EXPECT_EQ(std::memcmp(blend->displayCopy, c.same->displayCopy, size_t(a.rowSize) * 2), 0) << c.alpha;
    }
    std::unique_ptr<CkvImage> half(a.AlphaBlend(b, 0.5f));
    EXPECT_EQ(half->pixels[0], uint8_t(a.pixels[0] * 0.5f + b.pixels[0] * 0.5f));

    EXPECT_EQ(a.AlphaBlend(b, 1.5f), nullptr);
    a.resize(4, 4);
    EXPECT_EQ(a.AlphaBlend(b, 0.5f), nullptr);
    EXPECT_EQ(scripted.ui.texts("message"),
              (std::vector<std::string>{"Error: CkvImage::AlphaBlend(): alpha is not between 0.0 and 1.0. ",
                                        "Error: CkvImage::AlphaBlend(): Images' sizes are not the same. "}));
}

TEST_F(ImageWindowTest, ColourKeyMatchesExactlyAndKeepsTheRows) {
    CkvImage image;
    load_bmp(image, "k.bmp", 0x80);
    const std::vector<uint8_t> rgb(image.pixels, image.pixels + 12);
    image.addColourKeyAlpha(rgb[0], rgb[1], rgb[2]);
    EXPECT_EQ(image.format, 6408);
    for (int i = 0; i < 4; ++i) {
        const bool key = rgb[3 * i] == rgb[0] && rgb[3 * i + 1] == rgb[1] && rgb[3 * i + 2] == rgb[2];
        EXPECT_EQ(image.pixels[4 * i], rgb[3 * i]) << i;
        EXPECT_EQ(image.pixels[4 * i + 3], key ? 0 : 255) << i;
    }
}

}  // namespace
