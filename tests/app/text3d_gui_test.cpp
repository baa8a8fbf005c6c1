// File > Create 3D Texts in the program's window: the menu item, the dialog answered as a user
// answers it, and the letters it leaves in the scene.
#include "file_command_fixture.h"

#include "dialogs/text3d_dialog.h"
#include "fileio/glyph_file.h"
#include "scene/text3d.h"

#include <wx/menu.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path shipped_font() {
    return fs::path(ZELVIK_FIXTURES).parent_path().parent_path() / "data" / "物体" / "英文字体" / "QOT3DFont.ojt";
}

class Text3DCommandTest : public FileCommandTest {
protected:
    void TearDown() override {
        free_glyph_table();
        FileCommandTest::TearDown();
    }

    // Runs the command with the dialog answered: `text` typed and OK, or Cancel when null.
    void create_texts(const char* text) {
        bool answered = false;
        retry_from_event_loop([&] {
            auto* dialog = find_modal<CText3DDialog>();
            if (!dialog) return false;
            if (text) {
                dialog->TextEdit()->SetValue(wxString::FromUTF8(text));
                wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
                ok.SetEventObject(dialog->FindWindow(wxID_OK));
                dialog->FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(ok);
            } else {
                dialog->EndModal(wxID_CANCEL);
            }
            answered = true;
            return true;
        });
        ASSERT_TRUE(send_command(kCmdCreate3DTexts));
        EXPECT_TRUE(answered);
    }

    static std::vector<std::string> names() {
        std::vector<std::string> out;
        for (int i = 0; i < g_scene_object_count; ++i) out.emplace_back(g_scene_objects[i].name);
        return out;
    }
};

TEST_F(Text3DCommandTest, TheMenuItemIsThereAndEnabledInTheThreeDViews) {
    wxMenuBar* bar = g_main_frame->GetMenuBar();
    for (size_t m = 0; m < bar->GetMenuCount(); ++m) bar->GetMenu(m)->UpdateUI(g_main_frame->GetEventHandler());
    const wxMenuItem* item = bar->FindItem(wx_id(kCmdCreate3DTexts));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsEnabled());
}

TEST_F(Text3DCommandTest, TypedTextBecomesLettersInTheScene) {
    // The scratch work directory has no font: the document started with an empty table.
    EXPECT_EQ(g_font_glyph_count, 0);
    load_glyph_file(shipped_font().string());
    ASSERT_GT(g_font_glyph_count, 90);
    ui.reset();

    create_texts("Hi 3D");
    EXPECT_EQ(names(), (std::vector<std::string>{"H", "i", "3", "D"}));
    ASSERT_EQ(g_scene_object_count, 4);
    // Each letter starts 2 past the previous one's end; the blank adds 32.
    const auto min_x = [](int i) { return g_scene_objects[i].extremes[kMinX].x; };
    const auto max_x = [](int i) { return g_scene_objects[i].extremes[kMaxX].x; };
    EXPECT_DOUBLE_EQ(min_x(0), 0.0);
    EXPECT_DOUBLE_EQ(min_x(1), max_x(0) + 2.0);
    EXPECT_DOUBLE_EQ(min_x(2), max_x(1) + 2.0 + 32.0);
    EXPECT_DOUBLE_EQ(min_x(3), max_x(2) + 2.0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_GT(g_scene_objects[i].face_count, 0) << i;
        EXPECT_EQ(g_scene_objects[i].visible, 1) << i;
    }
    EXPECT_EQ(ui.treeRebuilds, 1);
    EXPECT_TRUE(ui.texts("message").empty());
    EXPECT_TRUE(g_drawing_enabled);

    // Chinese letters make no object; the text after them still comes.
    create_texts("中文A");
    ASSERT_EQ(g_scene_object_count, 5);
    EXPECT_STREQ(g_scene_objects[4].name, "A");
    EXPECT_DOUBLE_EQ(g_scene_objects[4].extremes[kMinX].x, 4 * 32.0);
}

TEST_F(Text3DCommandTest, CancelEmptyTextAndNoFontMakeNothingButStillRedraw) {
    // No font loaded (the scratch work directory has none).
    create_texts("AB");
    EXPECT_EQ(g_scene_object_count, 0);
    load_glyph_file(shipped_font().string());
    create_texts(nullptr);
    EXPECT_EQ(g_scene_object_count, 0);
    create_texts("");
    EXPECT_EQ(g_scene_object_count, 0);
    EXPECT_EQ(ui.treeRebuilds, 3);
    EXPECT_TRUE(ui.texts("message").empty());

    const std::string thousand(1000, 'W');
    create_texts(thousand.c_str());
    EXPECT_EQ(g_scene_object_count, 1000);
}

TEST_F(Text3DCommandTest, TheLettersAreDrawnInThePerspectiveView) {
    load_glyph_file(shipped_font().string());
    create_texts("ZELVIK");
    ASSERT_EQ(g_scene_object_count, 6);
    compute_scene_bounds();
    g_main_frame->Raise();
    wxWindow* view = perspective_view();
    // The font's gold: red and green well above blue.
    int gold = 0;
    ASSERT_TRUE(shoot_main_window(
        view,
        [&](const wxImage& image, const wxRect& area) {
            gold = 0;
            for (int y = area.y; y < area.GetBottom(); ++y)
                for (int x = area.x; x < area.GetRight(); ++x) {
                    const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
                    gold += r > b + 50 && g > b + 25;
                }
            return gold > 30;
        },
        "text3d.png"));
    EXPECT_GT(gold, 30);
}

}  // namespace
