// What the file command tests share: commands sent to the main frame as a menu sends them, the
// scripted services answering the dialogs and questions, an emptied scene around each test, and
// a count of the perspective view's pixels of one colour.
#pragma once

#include "app_fixture.h"
#include "frame_events.h"

#include "app/main_frame.h"
#include "widgets/menu_commands.h"
#include "app/velmor_app.h"
#include "app/velmor_doc.h"
#include "fileio/scene_files.h"
#include "platform/paths.h"
#include "imaging/image_file.h"
#include "render/render_globals.h"
#include "support/scene_builders.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"
#include "views/velmor_3d_view.h"

#include <gtest/gtest.h>
#include <GL/gl.h>
#include <GL/glx.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Sound runs on SDL's dummy driver, as CTest runs every test: no message about a missing audio
// output comes between a command and its checks when the binary is run by hand.
inline const bool kDummyAudioDriver = setenv("SDL_AUDIODRIVER", "dummy", 0) == 0;

inline const char* const kUntitled = "未命名场景";
inline const char* const kTitlePrefix = "Ombra虚拟现实仿真系统(单机版V2021-1104): ";

inline CVelmor3DView* perspective_view() {
    return dynamic_cast<CVelmor3DView*>(g_main_frame->GetLayoutWindow(kLayoutPerspectiveView));
}

inline std::string frame_title() { return std::string(g_main_frame->GetTitle().utf8_str()); }

// The perspective view's frame as RGB rows, bottom row first, or nothing when the view could not
// draw: the view draws one frame and then the same frame again into its back buffer, which is read
// back. (The screen is not read: under xvfb an OpenGL window, even a bare wxGLCanvas, keeps
// showing its first frame.)
inline std::optional<std::vector<unsigned char>> perspective_view_frame() {
    CVelmor3DView* view = perspective_view();
    view->RenderNow();
    if (!glXGetCurrentDrawable()) return std::nullopt;
    view->DrawScene();
    const wxSize size = view->GetClientSize() * view->GetContentScaleFactor();
    std::vector<unsigned char> pixels(static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Pixels of the perspective view's frame where green stands out; -1 when the view could not draw.
inline int green_pixels_of_view() {
    const auto pixels = perspective_view_frame();
    if (!pixels) return -1;
    int green = 0;
    for (size_t i = 0; i < pixels->size(); i += 3) {
        const int r = (*pixels)[i], g = (*pixels)[i + 1], b = (*pixels)[i + 2];
        green += g > r + 40 && g > b + 40;
    }
    return green;
}

// The picture Save View As JPG wrote at `path`, read back: a JPEG (not the BMP it was written as
// first) of the view's size.
inline void read_saved_view_jpeg(const std::filesystem::path& path, wxSize size, CImageFile& image) {
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    const Bytes bytes = read_file(path);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    ASSERT_TRUE(image.loadJpeg(path.string()));
    EXPECT_EQ(image.width, size.x);
    EXPECT_EQ(image.height, size.y);
}

// A large green box in front of the perspective camera and a small grey one.
inline void build_two_boxes() {
    ASSERT_TRUE(add_box_object("green", {0, 200, 0, 0, 0}, {400, 300, 400, 0, 0}, {0.2, 0.85, 0.25, 0, 0}));
    ASSERT_TRUE(add_box_object("small", {600, 50, 0, 0, 0}, {50, 50, 50, 0, 0}, {0.5, 0.5, 0.5, 0, 0}));
    compute_scene_bounds();
}

class FileCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(g_main_frame, nullptr);
        empty_scene();
        g_scene_name = kUntitled;
        std::filesystem::remove(test_work_dir() + "/Zelvik.ini");
        g_main_frame->SetActiveObject(kLayoutPerspectiveView);
        g_main_frame->Raise();
        pump_events(4);
        dir = fresh_test_folder("file_commands");
    }

    void TearDown() override {
        empty_scene();
        g_scene_name = kUntitled;
        g_drawing_enabled = true;
        std::error_code ec;
        std::filesystem::current_path(test_work_dir(), ec);
        g_current_folder = test_work_dir();
        std::filesystem::remove(test_work_dir() + "/Zelvik.ini", ec);
        static_cast<CVelmorApp*>(wxTheApp)->SetMainWindowTitle();
    }

    // The document's image window destroyed, as a later test must not find it.
    static void destroy_image_window() {
        if (CVelmorDoc* doc = g_main_frame->GetDocument(); doc && doc->m_imageWindow) {
            doc->m_imageWindow->Destroy();
            doc->m_imageWindow = nullptr;
        }
        pump_events(4);
    }

    // The scene emptied as a command leaves it: drawing on.
    static void empty_scene() {
        free_scene_contents();
        g_drawing_enabled = true;
    }

    // The scene of build_two_boxes written by the engine at `path`, then emptied again.
    void write_two_box_scene(const std::filesystem::path& path) {
        build_two_boxes();
        ASSERT_TRUE(save_scene_file(path.string()));
        empty_scene();
        ui.reset();
    }

    // The next file dialog answers `path` under filter `filter`.
    void answer_file(const std::filesystem::path& path, int filter = 1) {
        ui.files.push_back(path.string());
        ui.filterIndexes.push_back(filter);
    }

    ScopedScriptedUi scripted;
    ScriptedUiServices& ui = scripted.ui;
    std::filesystem::path dir;
};
