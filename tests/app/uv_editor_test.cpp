// The UV editor windows in the running program: opened from the material sheet's UV buttons,
// points picked with a rubber band and dragged with the mouse, the records written at once and
// the window's frame read back; an item deleted by another command is dropped, never written.
#include "file_command_fixture.h"

#include <wx/button.h>
#include <wx/image.h>
#include <wx/notebook.h>

#include "dialogs/material_sheet.h"
#include "app/velmor_doc.h"
#include "dialogs/uv_editor_dialog.h"
#include "dialogs/uv_editor_window.h"
#include "scene/cloth_store.h"
#include "render/anim_edit_ruler.h"
#include "render/picking.h"
#include "render/texture_manager.h"
#include "scene/view_settings.h"
#include "support/garment_frames.h"

namespace {

struct Rgb {
    int r, g, b;
};

class UvEditorTest : public FileCommandTest {
protected:
    void SetUp() override {
        FileCommandTest::SetUp();
        saved_speed = g_transform_speed;
        saved_move = {g_move_x_on, g_move_y_on};
        saved_texture_2d = g_show_texture_2d;
        g_transform_speed = 1.0;
        g_move_x_on = 1;
        g_move_y_on = 0;
        g_show_texture_2d = 1;
        g_last_key = -1;
        g_ctrl_down = 0;
    }
    void TearDown() override {
        for (wxWindow* w : wxTopLevelWindows)
            if (dynamic_cast<CUvEditDialog*>(w)) w->Hide();
        if (auto* sheet = dynamic_cast<CMaterialPropertyFrame*>(g_main_frame->GetDocument()->m_materialFrame))
            sheet->Hide();
        g_transform_speed = saved_speed;
        g_move_x_on = saved_move[0];
        g_move_y_on = saved_move[1];
        g_show_texture_2d = saved_texture_2d;
        g_mouse_mode = 0;
        FileCommandTest::TearDown();
    }

    CMaterialPropertyFrame* open_sheet(int page) {
        EXPECT_TRUE(send_command(kCmdMaterials));
        pump_events(4);
        auto* sheet = dynamic_cast<CMaterialPropertyFrame*>(g_main_frame->GetDocument()->m_materialFrame);
        if (sheet) sheet->Sheet()->SetSelection(static_cast<size_t>(page));
        return sheet;
    }
    static void press(wxWindow* page, int id) {
        wxWindow* button = page->FindWindow(id);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->IsEnabled());
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
        pump_events(8);
    }
    // A command of the window's menu bar.
    static void menu(CUvEditDialog* dialog, int id) {
        wxCommandEvent event(wxEVT_MENU, wx_id(id));
        event.SetEventObject(dialog);
        dialog->GetEventHandler()->ProcessEvent(event);
    }
    static void mouse(CUvEditWnd* w, wxEventType type, wxPoint at) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetEventObject(w);
        w->GetEventHandler()->ProcessEvent(event);
    }
    // A press at `from`, the pointer moved to `to` in `steps` motions, the release there.
    static void drag(CUvEditWnd* w, wxPoint from, wxPoint to, int steps = 4) {
        mouse(w, wxEVT_MOTION, from);
        mouse(w, wxEVT_LEFT_DOWN, from);
        for (int k = 1; k <= steps; ++k) mouse(w, wxEVT_MOTION, from + (to - from) * k / steps);
        mouse(w, wxEVT_LEFT_UP, to);
    }
    // Window pixel of texture coordinate (u, v).
    static wxPoint pixel_of(CUvEditWnd* w, double u, double v) {
        const View2DBounds& b = w->View();
        const wxSize size = w->GetClientSize();
        const double x = (u * 2000 - b.left) / (b.right - b.left) * size.x;
        const double y = size.y - (v * 2000 - b.bottom) / (b.top - b.bottom) * size.y;
        return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
    }
    // The window's frame drawn again into its back buffer and read there (an OpenGL window under
    // Xvfb keeps showing its first frame on screen).
    static std::vector<unsigned char> frame_of(CUvEditWnd* w, wxSize& size) {
        w->Redraw();
        size = w->GetClientSize();
        std::vector<unsigned char> pixels(static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4);
        if (!glXGetCurrentDrawable()) return {};
        g_show_textures = 1;
        w->Draw();
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    static Rgb at(const std::vector<unsigned char>& pixels, wxSize size, wxPoint p) {
        const size_t i = (static_cast<size_t>(size.y - 1 - p.y) * static_cast<size_t>(size.x) + static_cast<size_t>(p.x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    static bool red(Rgb c) { return c.r > 200 && c.g < 80 && c.b < 80; }
    static bool green(Rgb c) { return c.g > 200 && c.r < 80 && c.b < 80; }
    // A one-pixel line may fall on either side of the rounded pixel.
    static bool near_colour(const std::vector<unsigned char>& pixels, wxSize size, wxPoint p, bool (*test)(Rgb)) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (test(at(pixels, size, p + wxPoint(dx, dy)))) return true;
        return false;
    }
    static bool blue(Rgb c) { return c.b > 200 && c.r < 80 && c.g < 80; }

    double saved_speed = 0;
    std::array<int32_t, 2> saved_move{};
    int32_t saved_texture_2d = 0;
};

// A panel point picked with a rubber band and dragged to the right: its u changes by the drag,
// its v stays (the move's y axis is off), no other point moves, and the window shows the texture
// on the square and the picked point where it went.
TEST_F(UvEditorTest, APanelPointDraggedFromTheSheetMovesItsTextureCoordinate) {
    ASSERT_TRUE(build_square_garment(1, 5, {0, 0, 0, 0, 0}, {1, 1, 1, 0, 0}));
    ClothPanel& panel = g_cloth_sets[0].garments[0].panels[0];
    const std::filesystem::path picture = dir / "blue.bmp";
    wxImage image(8, 8);
    image.SetRGB(wxRect(0, 0, 8, 8), 0, 0, 255);
    ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(picture.string()), wxBITMAP_TYPE_BMP));
    ASSERT_NE(g_texture_manager, nullptr);
    panel.texture = g_texture_manager->getTexture(picture.string());
    ASSERT_NE(panel.texture, nullptr);

    // The middle particle, at (0.5, 0.5).
    int row = -1, column = -1;
    for (int r = 0; r < panel.rows; ++r)
        for (int c = 0; c < panel.columns; ++c)
            if (panel.node_states[r][c] >= 0 && panel.positions[r][c].u == 0.5 && panel.positions[r][c].v == 0.5)
                row = r, column = c;
    ASSERT_GE(row, 0);
    std::vector<Point5> before;
    for (int r = 0; r < panel.rows; ++r) before.insert(before.end(), panel.positions[r], panel.positions[r] + panel.columns);

    CMaterialPropertyFrame* sheet = open_sheet(CMaterialPropertyFrame::kClothPage);
    ASSERT_NE(sheet, nullptr);
    sheet->ClothPage()->SelectPanel(1, 1);
    press(sheet->ClothPage(), kUvEditorButtonId);
    auto* dialog = find_top_level<CPanelUVEditDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTitle(), wxString::FromUTF8("UV编辑"));
    CPanelUVEditWnd* editor = dialog->Editor();
    EXPECT_EQ(editor->Item().garment, 1);
    EXPECT_EQ(editor->Item().panel, 1);
    pump_events(10);

    menu(dialog, kCmdSelect2D);
    EXPECT_EQ(g_mouse_mode, kPanelUvPickMode);
    const wxPoint point = pixel_of(editor, 0.5, 0.5);
    drag(editor, point + wxPoint(20, 20), point - wxPoint(20, 20));
    ASSERT_EQ(editor->Selection().nodes.size(), 1u) << "the band around one point picks it";
    EXPECT_EQ(editor->Selection().nodes[0].row, row);
    EXPECT_EQ(editor->Selection().nodes[0].column, column);

    drag(editor, wxPoint(5, 5), wxPoint(25, 25));
    ASSERT_EQ(editor->Selection().nodes.size(), 1u) << "a band over no point leaves the pick as it was";

    menu(dialog, kCmdMoveSelected);
    EXPECT_EQ(g_mouse_mode, 0);
    drag(editor, wxPoint(100, 300), wxPoint(200, 250));
    EXPECT_NEAR(panel.positions[row][column].u, 0.5 + 100 * 0.001, 1e-9) << "100 pixels right: u + 0.1";
    EXPECT_EQ(panel.positions[row][column].v, 0.5) << "the move's y axis is off";
    for (int r = 0; r < panel.rows; ++r)
        for (int c = 0; c < panel.columns; ++c) {
            if (r == row && c == column) continue;
            const Point5& p = panel.positions[r][c];
            const Point5& q = before[static_cast<size_t>(r * panel.columns + c)];
            EXPECT_TRUE(p.u == q.u && p.v == q.v && p.x == q.x) << r << "," << c;
        }

    wxSize size;
    const std::vector<unsigned char> pixels = frame_of(editor, size);
    ASSERT_FALSE(pixels.empty()) << "the window could not draw";
    EXPECT_TRUE(red(at(pixels, size, pixel_of(editor, 0.6, 0.5)))) << "the picked point is drawn where it went";
    EXPECT_TRUE(blue(at(pixels, size, pixel_of(editor, 0.1, 0.9)))) << "the square shows the panel's texture";
    const Rgb outside = at(pixels, size, pixel_of(editor, 1.2, 0.5));
    EXPECT_TRUE(outside.r > 200 && outside.g > 200 && outside.b > 200) << "white beyond the square";

    // The keys nudge the picked point too: D adds 0.1 x speed pixels.
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = 'D';
    editor->GetEventHandler()->ProcessEvent(key);
    wxKeyEvent up(wxEVT_KEY_UP);
    up.m_keyCode = 'D';
    editor->GetEventHandler()->ProcessEvent(up);
    EXPECT_NEAR(panel.positions[row][column].u, 0.6 + 0.1 * 0.001, 1e-9);

    // Closing hides the window and lets the pick go; the next press aims it again.
    dialog->Close();
    pump_events(4);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_TRUE(editor->Selection().nodes.empty());
    press(sheet->ClothPage(), kUvEditorButtonId);
    EXPECT_EQ(find_top_level<CPanelUVEditDialog>(), dialog) << "one window per page, made once";
}

// The object editor on an object without texture coordinates shows the bare square and picks
// nothing; on one with them it picks; once another command deletes the object, the window drops
// it and hides, and a drag writes nothing into the object that takes the slot.
TEST_F(UvEditorTest, TheObjectEditorDropsAnObjectDeletedMeanwhile) {
    build_two_boxes();
    SceneObject& bare = g_scene_objects[0];
    ASSERT_EQ(bare.uv1, nullptr);

    CMaterialPropertyFrame* sheet = open_sheet(CMaterialPropertyFrame::kObjectPage);
    ASSERT_NE(sheet, nullptr);
    sheet->ObjectPage()->SelectObject(1);
    press(sheet->ObjectPage(), kUvEditorButtonId);
    auto* dialog = find_top_level<CObjectUVEditDialog>();
    ASSERT_NE(dialog, nullptr);
    CObjectUVEditWnd* editor = dialog->Editor();
    EXPECT_EQ(editor->Item(), 1);
    pump_events(10);
    menu(dialog, kCmdSelect2D);
    EXPECT_EQ(g_mouse_mode, kObjectUvPickMode);
    drag(editor, pixel_of(editor, -0.02, -0.02), pixel_of(editor, 1.02, 1.02));
    EXPECT_EQ(editor->SelectedCount(), 0) << "no coordinates, no points";

    SceneObject& o = g_scene_objects[1];
    o.uv1_count = 3;
    o.uv1 = new UvPair[3]{{0.2, 0.2}, {0.8, 0.2}, {0.5, 0.7}};
    o.uv1_faces = new ObjectFace[o.face_count]{};
    for (int f = 0; f < o.face_count; ++f) o.uv1_faces[f] = {0, 1, 2, {}};
    sheet->ObjectPage()->SelectObject(2);
    press(sheet->ObjectPage(), kUvEditorButtonId);
    EXPECT_EQ(find_top_level<CObjectUVEditDialog>(), dialog);
    EXPECT_EQ(editor->Item(), 2);
    menu(dialog, kCmdSelect2D);
    drag(editor, pixel_of(editor, 0.1, 0.1), pixel_of(editor, 0.9, 0.3));
    EXPECT_EQ(editor->SelectedCount(), 2) << "the two lower entries";
    wxSize size;
    const std::vector<unsigned char> pixels = frame_of(editor, size);
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(near_colour(pixels, size, pixel_of(editor, 0.5, 0.2), green)) << "the face's edge in texture space";
    EXPECT_FALSE(near_colour(pixels, size, pixel_of(editor, 0.5, 0.1), green));

    menu(dialog, kCmdMoveSelected);
    drag(editor, wxPoint(100, 100), wxPoint(150, 100));
    EXPECT_NEAR(o.uv1[0].u, 0.25, 1e-9);
    EXPECT_NEAR(o.uv1[1].u, 0.85, 1e-9);
    EXPECT_EQ(o.uv1[2].u, 0.5);

    ui.answers.push_back(MessageAnswer::Yes);
    ASSERT_TRUE(send_command(kCmdDeleteAll));
    pump_events(6);
    build_two_boxes();
    SceneObject& newcomer = g_scene_objects[1];
    newcomer.uv1_count = 1;
    newcomer.uv1 = new UvPair[1]{{0.2, 0.2}};
    drag(editor, wxPoint(100, 100), wxPoint(150, 100));
    EXPECT_EQ(newcomer.uv1[0].u, 0.2) << "the deleted object's picks reach nothing";
    EXPECT_EQ(editor->Item(), 0);
    pump_events(6);
    EXPECT_FALSE(dialog->IsShown()) << "the window of a deleted item hides";

    // The second button shows a second window of its own, without an item.
    press(sheet->ObjectPage(), kUvEditorSecondButtonId);
    int shown = 0;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<CObjectUVEditDialog*>(w); d && d->IsShown()) {
            ++shown;
            EXPECT_NE(d, dialog);
            EXPECT_EQ(d->Editor()->Item(), 0);
        }
    EXPECT_EQ(shown, 1);
}

}  // namespace
