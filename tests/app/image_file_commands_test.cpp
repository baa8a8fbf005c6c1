// File > 打开图像文件 and 把图像存为新文件 as a user meets them: the picture chosen from the work
// folder's 图片 shown in the image window, then saved under a new name at a new size (read back
// by ImageMagick); a picture that cannot be read leaves no window, Save As without a picture is
// refused, and a save that cannot be written keeps the picture.
#include "file_command_fixture.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <array>
#include <cstdio>
#include <fstream>

#include "widgets/image_window.h"
#include "app/velmor_doc.h"
#include "dialogs/image_size_dialog.h"

namespace {

namespace fs = std::filesystem;

// A 24-bit BMP of width x height, red in its left half and blue in its right half.
void write_two_colour_bmp(const fs::path& path, int width, int height) {
    const int row = (width * 3 + 3) / 4 * 4;
    const uint32_t data = static_cast<uint32_t>(row * height);
    std::vector<uint8_t> bytes(54 + data, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, 54 + data);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    bytes[26] = 1;
    bytes[28] = 24;
    put32(34, data);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &bytes[54 + static_cast<size_t>(y) * row + 3 * x];  // blue, green, red
            if (x < width / 2) p[2] = 0xFF;
            else p[0] = 0xFF;
        }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// "width height" of a picture file as ImageMagick reads it; empty when it cannot.
std::string identified_size(const fs::path& path) {
    const std::string command = "identify -format '%w %h' '" + path.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::array<char, 64> text{};
    const size_t n = std::fread(text.data(), 1, text.size() - 1, pipe);
    pclose(pipe);
    return std::string(text.data(), n);
}

class ImageFileCommandTest : public FileCommandTest {
protected:
    void TearDown() override {
        destroy_image_window();
        FileCommandTest::TearDown();
    }

    CkvImage* image_window() const {
        CVelmorDoc* doc = g_main_frame->GetDocument();
        return doc ? dynamic_cast<CkvImage*>(doc->m_imageWindow) : nullptr;
    }

    // Opens `picture` through the menu command.
    void open_image(const fs::path& picture) {
        answer_file(picture);
        EXPECT_TRUE(send_command(kCmdOpenImageFile));
        pump_events(4);
    }

    // Sends Save the Image As; `answer` fills the size dialog, which is then confirmed with
    // `picture` chosen under filter `filter`. False when no size dialog came.
    bool save_image_as(const fs::path& picture, int filter, std::function<void(CImageSizeDialog&)> answer) {
        bool answered = false;
        retry_from_event_loop([&] {
            CImageSizeDialog* dialog = find_modal<CImageSizeDialog>();
            if (!dialog) return false;
            answer(*dialog);
            answer_file(picture, filter);
            EXPECT_TRUE(dialog->OnOK());
            answered = true;
            return true;
        });
        EXPECT_TRUE(send_command(kCmdSaveImageAs));
        pump_events(4);
        return answered;
    }
};

TEST_F(ImageFileCommandTest, APictureOpensInTheImageWindowAndSavesAtANewSize) {
    EXPECT_TRUE(menu_item_enabled(kCmdOpenImageFile));
    EXPECT_TRUE(menu_item_enabled(kCmdSaveImageAs));
    const fs::path picture = dir / "two.bmp";
    write_two_colour_bmp(picture, 40, 30);
    open_image(picture);
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].caption, "Load Image File");
    EXPECT_EQ(ui.fileRequests[0].folder, join_path(g_app_path, "图片"));
    CkvImage* image = image_window();
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->IsShown());
    EXPECT_EQ(image->width, 40);
    EXPECT_EQ(image->height, 30);
    ASSERT_NE(image->pixels, nullptr);
    // Red on the left, blue on the right.
    const uint8_t* left = image->pixels + 3 * (15 * 40 + 5);
    const uint8_t* right = image->pixels + 3 * (15 * 40 + 35);
    EXPECT_GT(left[0], 200);
    EXPECT_LT(left[2], 50);
    EXPECT_GT(right[2], 200);
    EXPECT_LT(right[0], 50);

    // The size dialog starts at the picture's own size, without the tracer's quality choice;
    // given 20 x 15, it writes a BMP of that size that comes back into the window.
    const fs::path saved = dir / "half";
    ASSERT_TRUE(save_image_as(saved, 2, [](CImageSizeDialog& d) {
        EXPECT_EQ(d.WidthEdit()->GetValue(), "40");
        EXPECT_EQ(d.HeightEdit()->GetValue(), "30");
        EXPECT_FALSE(d.QualityRadio(3)->IsEnabled());
        d.KeepRatioBox()->SetValue(false);
        d.OnKeepRatio();
        d.WidthEdit()->SetValue("20");
        d.HeightEdit()->SetValue("15");
    }));
    EXPECT_TRUE(ui.texts("message").empty());
    const fs::path written = dir / "half.bmp";
    ASSERT_TRUE(fs::exists(written));
    EXPECT_EQ(identified_size(written), "20 15");
    ASSERT_EQ(image_window(), image);
    EXPECT_TRUE(image->IsShown());
    EXPECT_EQ(image->width, 20);
    EXPECT_EQ(image->height, 15);
}

TEST_F(ImageFileCommandTest, NothingToSaveAndPicturesThatCannotBeReadOrWritten) {
    // No picture yet: Save As says so and asks nothing.
    EXPECT_TRUE(send_command(kCmdSaveImageAs));
    EXPECT_EQ(ui.texts("message"), std::vector<std::string>{"没有图片要保存，请先打开图片."});
    EXPECT_TRUE(ui.fileRequests.empty());

    // A file that is no picture leaves no image window behind; a cancelled choice opens none.
    ui.reset();
    const fs::path broken = dir / "broken.bmp";
    std::ofstream(broken) << "not a picture";
    open_image(broken);
    EXPECT_EQ(image_window(), nullptr);
    EXPECT_FALSE(ui.texts("message").empty());
    ui.reset();
    ui.files.push_back(std::nullopt);
    EXPECT_TRUE(send_command(kCmdOpenImageFile));
    EXPECT_EQ(image_window(), nullptr);

    // A save into a folder that does not exist is reported, and the picture stays in its window.
    ui.reset();
    const fs::path picture = dir / "two.bmp";
    write_two_colour_bmp(picture, 40, 30);
    open_image(picture);
    CkvImage* image = image_window();
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(save_image_as(dir / "no" / "such" / "copy.bmp", 2, [](CImageSizeDialog&) {}));
    EXPECT_FALSE(ui.texts("message").empty());
    EXPECT_EQ(image_window(), image);
    EXPECT_NE(image->pixels, nullptr);
    EXPECT_EQ(image->width, 40);
}

}  // namespace
