// The 2D design tab's picture: the scene's objects lie under the pattern as their plan, lit and
// textured in the 2D view's own context (while the 3D views still get every texture in theirs),
// and File > Save View as JPEG and Print Preview take what the 2D view shows.
#include "file_command_fixture.h"
#include "view2d_fixture.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/prntbase.h>

#include <functional>

#include "scene/cloth_store.h"
#include "imaging/image_file.h"
#include "render/pattern_drawing.h"
#include "support/garment_frames.h"
#include "render/texture_manager.h"
#include "scene/texture_apply.h"
#include "scene/view_settings.h"

namespace {

namespace fs = std::filesystem;

using PixelTest = std::function<bool(int r, int g, int b)>;

bool greenish(int r, int g, int b) { return g > r + 40 && g > b + 40; }
bool reddish(int r, int g, int b) { return r > g + 40 && r > b + 40; }
bool bluish(int r, int g, int b) { return b > r + 40 && b > g + 40; }

int count_pixels(const unsigned char* rgb, size_t pixelCount, const PixelTest& test) {
    int n = 0;
    for (size_t i = 0; i < pixelCount; ++i, rgb += 3) n += test(rgb[0], rgb[1], rgb[2]);
    return n;
}

int count_pixels(const std::vector<unsigned char>& rgb, const PixelTest& test) {
    return count_pixels(rgb.data(), rgb.size() / 3, test);
}

// The perspective view's frame, its tab shown, drawn again into its back buffer and counted
// there; the 2D tab comes back after.
int perspective_pixels(const PixelTest& test) {
    g_main_frame->SetActiveObject(kLayoutPerspectiveView);
    pump_events(4);
    struct Back2D {
        ~Back2D() {
            g_main_frame->SetActiveObject(kLayout2DView);
            pump_events(4);
        }
    } back;
    if (!perspective_view()->IsShownOnScreen()) return -1;
    const auto pixels = perspective_view_frame();
    return pixels ? count_pixels(*pixels, test) : -1;
}

// A 2 x 2 24-bit BMP of one colour.
void write_plain_bmp(const fs::path& path, uint8_t r, uint8_t g, uint8_t b) {
    Bytes bytes = {'B', 'M'};
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(54 + 16, 4), put(0, 4), put(54, 4), put(40, 4), put(2, 4), put(2, 4), put(1, 2), put(24, 2);
    put(0, 4), put(16, 4), put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) bytes.insert(bytes.end(), {b, g, r});
        put(0, 2);
    }
    write_file(path, bytes);
}

class View2DOutputTest : public View2DFixture {
protected:
    void SetUp() override {
        free_scene_contents();
        free_all_cloth_sets();
        g_drawing_enabled = true;
        g_show_scene_in_2d = 1;
        g_show_textures = 1;
        g_show_axes = 0;  // its green Y axis would count as the plan's
        View2DFixture::SetUp();
        dir = fresh_test_folder("view2d_output");
    }
    void TearDown() override {
        while (auto* preview = find_top_level<wxPreviewFrame>()) preview->Destroy();
        free_scene_contents();
        g_drawing_enabled = true;
        g_show_scene_in_2d = 1;
        g_show_axes = 1;
        g_main_frame->SetActiveObject(kLayoutPerspectiveView);
        pump_events(4);
    }

    // A box on the floor around the origin, 800 across, in front of the perspective camera.
    SceneObject* add_floor_box(Point5 diffuse) {
        SceneObject* box = add_box_object("box", {0, 200, 0, 0, 0}, {400, 300, 400, 0, 0}, diffuse);
        compute_scene_bounds();
        return box;
    }

    ScopedScriptedUi scripted;
    ScriptedUiServices& ui = scripted.ui;
    fs::path dir;
};

TEST_F(View2DOutputTest, TheSceneLiesUnderThePatternAsItsPlan) {
    ASSERT_NE(add_floor_box({0.2, 0.85, 0.25, 0, 0}), nullptr);
    std::vector<unsigned char> pixels = frame_pixels();
    ASSERT_FALSE(pixels.empty()) << "the view could not draw";
    // Lit green over the box's plan, the background beside it; the grid lies over the plan, so
    // the middles of cells are looked at.
    int insideGreen = 0;
    const double half = g_grid_size / 2.0;
    for (Point2 p : {Point2{half, half}, Point2{300 + half, 300 + half}, Point2{-300 + half, -300 + half}}) {
        const wxPoint at = pixel_of(p);
        const unsigned char* c = &pixels[(static_cast<size_t>(size.y - 1 - at.y) * size.x + at.x) * 3];
        insideGreen += greenish(c[0], c[1], c[2]);
    }
    EXPECT_EQ(insideGreen, 3);
    EXPECT_TRUE(colour_near(pixels, pixel_of(700, 0), {255, 255, 255}, 10));
    EXPECT_GT(count_pixels(pixels, greenish), size.x * size.y / 20);

    // A panel drawn over the plan shows its whole outline, though the box stands in front of the
    // pattern's plane.
    create_cloth_set();
    g_cloth_sets[0].garment_count = 1;
    g_cloth_sets[0].garments[0].panel_count = 1;
    set_layout_rectangle(g_cloth_sets[0].garments[0].panels[0], -200, -200, 200, 200);
    g_current_garment_number = 1;
    pixels = frame_pixels();
    for (Point2 p : {Point2{-200, 0}, Point2{200, 100}, Point2{0, 200}, Point2{-100, -200}})
        EXPECT_TRUE(colour_near(pixels, pixel_of(p), {0, 0, 0}, 60)) << p.x << ", " << p.y;
    free_all_cloth_sets();
    g_drawing_enabled = true;

    // Display > Scene takes the plan away and brings it back.
    send_command(kCmdShowScene2D);
    EXPECT_EQ(g_show_scene_in_2d, 0);
    EXPECT_EQ(count_pixels(frame_pixels(), greenish), 0);
    send_command(kCmdShowScene2D);
    EXPECT_GT(count_pixels(frame_pixels(), greenish), size.x * size.y / 20);
}

TEST_F(View2DOutputTest, TheAxesFollowTheirSwitch) {
    // The X axis runs 100 units to the right of the origin, in the highlight colour.
    g_show_axes = 1;
    EXPECT_TRUE(colour_near(frame_pixels(), pixel_of(50, 0), {255, 0, 0}, 60));
    g_show_axes = 0;
    EXPECT_FALSE(colour_near(frame_pixels(), pixel_of(50, 0), {255, 0, 0}, 60));
}

TEST_F(View2DOutputTest, TexturesShowInThe2DViewAndStillReachThe3DViews) {
    SceneObject* box = add_floor_box({1, 1, 1, 0, 0});
    ASSERT_NE(box, nullptr);
    box->texture1_shown = 1;
    ASSERT_NE(g_texture_manager, nullptr);
    const fs::path red = dir / "red.bmp", blue = dir / "blue.bmp";
    write_plain_bmp(red, 255, 0, 0);
    write_plain_bmp(blue, 0, 0, 255);
    apply_texture_file(red.string(), 1, 1, box);
    ASSERT_NE(box->texture1, nullptr);

    // The 2D view draws first: its own context gets the texture ...
    EXPECT_GT(count_pixels(frame_pixels(), reddish), size.x * size.y / 20);
    // ... and the 3D views' context, which had not drawn it yet, gets it as well.
    EXPECT_GT(perspective_pixels(reddish), 1000);

    // Another texture later: the 2D view copies it too, the old one no longer shows.
    apply_texture_file(blue.string(), 1, 1, box);
    const std::vector<unsigned char> pixels = frame_pixels();
    EXPECT_GT(count_pixels(pixels, bluish), size.x * size.y / 20);
    EXPECT_EQ(count_pixels(pixels, reddish), 0);
    EXPECT_GT(perspective_pixels(bluish), 1000);
}

TEST_F(View2DOutputTest, SaveViewAndPrintPreviewTakeThe2DViewsPicture) {
    ASSERT_NE(add_floor_box({0.2, 0.85, 0.25, 0, 0}), nullptr);
    for (int id : {kCmdSaveViewAsJpg, kCmdFilePrint, kCmdFilePrintPreview}) EXPECT_TRUE(menu_item_enabled(id)) << id;
    const int green = count_pixels(frame_pixels(), greenish);
    ASSERT_GT(green, 1000);

    ui.files.push_back((dir / "Plan").string());
    send_command(kCmdSaveViewAsJpg);
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].filter, "jpg file (*.jpg)|*.jpg||");
    EXPECT_EQ(file_name_of(ui.fileRequests[0].folder), "图片");
    CImageFile image;
    ASSERT_NO_FATAL_FAILURE(read_saved_view_jpeg(dir / "Plan.jpg", size, image));  // as typed, ".jpg" added
    EXPECT_NEAR(count_pixels(image.pixels, size_t(image.width) * image.height, greenish), green, green / 50 + 1);

    send_command(kCmdFilePrintPreview);
    pump_events(4);
    wxPreviewFrame* frame = find_top_level<wxPreviewFrame>();
    ASSERT_NE(frame, nullptr);
    const wxImage& picture = view->PrintPicture();
    ASSERT_TRUE(picture.IsOk());
    EXPECT_EQ(picture.GetSize(), size);
    EXPECT_NEAR(count_pixels(picture.GetData(), size_t(size.x) * size.y, greenish), green, green / 50 + 1);
    wxPrintPreviewBase* preview = nullptr;
    for (wxWindow* child : frame->GetChildren())
        if (auto* bar = dynamic_cast<wxPreviewControlBar*>(child)) preview = bar->GetPrintPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetMaxPage(), 1);

    // The page: the picture across its whole width from the top left corner, white below it.
    const int pageW = 400, pageH = 800;
    wxBitmap page(pageW, pageH, 24);
    {
        wxMemoryDC dc(page);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        wxPrintout* printout = preview->GetPrintout();
        printout->SetDC(&dc);
        printout->SetPageSizePixels(pageW, pageH);
        printout->SetPaperRectPixels(wxRect(0, 0, pageW, pageH));
        printout->SetPPIPrinter(96, 96);
        printout->SetPPIScreen(96, 96);
        EXPECT_TRUE(printout->OnPrintPage(1));
        printout->SetDC(nullptr);
    }
    const wxImage printed = page.ConvertToImage();
    const double scale = double(pageW) / size.x;
    const int pictureH = int(size.y * scale);
    ASSERT_LT(pictureH + 20, pageH);
    auto printed_at_picture = [&](wxPoint p) {  // the page pixel showing picture pixel p
        return wxPoint(int(p.x * scale), int(p.y * scale));
    };
    for (Point2 world : {Point2{0, 0}, Point2{-300, 300}, Point2{300, -300}}) {
        const wxPoint at = printed_at_picture(pixel_of(world));
        EXPECT_TRUE(greenish(printed.GetRed(at.x, at.y), printed.GetGreen(at.x, at.y), printed.GetBlue(at.x, at.y)))
            << world.x << ", " << world.y;
    }
    for (int y : {pictureH + 10, pageH - 10}) {
        EXPECT_EQ(printed.GetRed(pageW / 2, y), 255) << y;
        EXPECT_EQ(printed.GetGreen(pageW / 2, y), 255) << y;
    }
}

}  // namespace
