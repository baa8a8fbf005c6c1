/*
 * These tests cover the way from an animation time to a numbered picture file. A time becomes a
 * frame number on the play step grid, the chosen name loses its extension to become the stem, and
 * stem, number and ".jpg" make the path. The bitmap saved under that path is then rewritten in
 * place as a JPEG, so the file has a .jpg name even while it holds BMP data.
 */
#include "animation/keyframe_capture.h"

#include "imaging/image_file.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// The number is time / step rounded to the nearest whole: 0.05 / 0.04 = 1.25 gives 1 and 0.06 /
// 0.04 = 1.5 gives 2. In the last case the quotient overflows to infinity, which no int can hold,
// so 0 is expected.
TEST(KeyframeCapture, PicturesAreNumberedByTheirTimeOnThePlayStepGrid) {
    struct Case {
        double time, step;
        int number;
    } cases[] = {
        {1.0, 0.04, 25},   // 1.0 / 0.04 is 24.999... in doubles: rounded, not cut
        {0.0, 0.04, 0},
        {0.06, 0.04, 2},   // halfway rounds up
        {0.05, 0.04, 1},
        {2.0, 0.5, 4},
        {1.0, 0.0, 0},     // no grid: one name rather than a division by zero
        {1e300, 1e-300, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(frame_number(c.time, c.step), c.number) << c.time << " / " << c.step;
    EXPECT_EQ(frame_capture_path("/out/run", frame_number(1.0, 0.04)), "/out/run25.jpg");
}

// Only the last extension goes, and only when its dot comes after the last folder separator, which
// may be a slash or a backslash.
TEST(KeyframeCapture, TheStemIsTheChosenNameWithoutItsExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"/out/run.jpg", "/out/run"},
        {"/out/run", "/out/run"},              // typed without extension: used whole
        {"/out/a.b/run", "/out/a.b/run"},      // a dot in a folder name changes nothing
        {"/out/a.b/run.x.jpg", "/out/a.b/run.x"},
        {"run.jpg", "run"},
        {"C:\\out.d\\run", "C:\\out.d\\run"},
    };
    for (auto [path, stem] : cases) EXPECT_EQ(frame_name_stem(path), stem) << path;
}

TEST(KeyframeCapture, ACapturedBitmapEndsAsAJpegOfTheSamePicture) {
    ScopedScriptedUi scripted;
    const std::filesystem::path dir = fresh_test_folder("keyframe_capture");
    const std::string path = (dir / "run3.jpg").string();
    // A 5 x 3 bitmap (rows padded to 16 bytes), left half red, right half blue.
    {
        CImageFile bmp;
        bmp.width = 5;
        bmp.height = 3;
        bmp.rowSize = 16;
        bmp.displayCopy = new uint8_t[48]();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                uint8_t* p = bmp.displayCopy + y * 16 + x * 3;
                // Columns 0 to 2 get the red byte and columns 3 and 4 the blue one; the rest stays
                // 0 from the value-initialised array.
                p[x < 3 ? 2 : 0] = 255;  // blue, green, red order
            }
        ASSERT_TRUE(bmp.saveBmp(path));
    }
    CImageFile image;
    ASSERT_TRUE(rewrite_bmp_as_jpeg(image, path));
    const Bytes bytes = read_file(path);
    ASSERT_GE(bytes.size(), 2u);
    // FF D8 opens a JPEG stream, where a bitmap would start with the letters BM.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);

    CImageFile jpeg;
    ASSERT_TRUE(jpeg.loadJpeg(path));
    ASSERT_EQ(jpeg.width, 5);
    ASSERT_EQ(jpeg.height, 3);
    const uint8_t* left = jpeg.pixels;                 // red, green, blue, top row first
    // Column 4 of the top row, at three bytes per pixel. JPEG is lossy and blurs colour near the
    // edge between the halves, so the outermost pixels are compared against loose limits.
    const uint8_t* right = jpeg.pixels + 4 * 3;
    EXPECT_GT(left[0], 200);
    EXPECT_LT(left[2], 60);
    EXPECT_GT(right[2], 200);
    EXPECT_LT(right[0], 60);
    EXPECT_TRUE(scripted.ui.texts("message").empty());
}

TEST(KeyframeCapture, AMissingOrDamagedBitmapIsReportedAndLeavesNoPicture) {
    ScopedScriptedUi scripted;
    const std::filesystem::path dir = fresh_test_folder("keyframe_capture");
    CImageFile image;
    EXPECT_FALSE(rewrite_bmp_as_jpeg(image, (dir / "none.jpg").string()));
    EXPECT_FALSE(std::filesystem::exists(dir / "none.jpg"));

    // These five bytes carry the BM mark but end inside the file header. The failed rewrite must
    // leave them as they were.
    write_file(dir / "cut.jpg", Bytes{'B', 'M', 1, 2, 3});
    EXPECT_FALSE(rewrite_bmp_as_jpeg(image, (dir / "cut.jpg").string()));
    EXPECT_EQ(read_file(dir / "cut.jpg"), (Bytes{'B', 'M', 1, 2, 3}));
    EXPECT_FALSE(scripted.ui.texts("message").empty());
}
