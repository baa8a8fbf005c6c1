// The garment pattern edited in the real main window's 2D design tab as a user edits it: a click
// in Edit > Select picks a seam, an attachment line, one of their points or an outline vertex,
// and Delete (the key or the menu) removes just that; De-Select lets go of every 2D pick; a seam
// drawn with the mouse keeps each clicked point once, in the scene and in its pattern file; the
// grid window takes a width typed key by key and the view draws the grid that wide; File > Open
// 2D Cloth File reads a DXF pattern of a newer release, and a drawing it refuses changes nothing.
#include "view2d_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "scene/cloth_store.h"
#include "garment/panel_operations.h"
#include "dialogs/garment/waist_belt_dialog.h"
#include "dialogs/grid_size_2d_dialog.h"
#include "dialog_controls.h"
#include "render/render_globals.h"
#include "scene/view_settings.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

namespace {

class PatternEditGuiTest : public View2DFixture {
protected:
    void SetUp() override {
        free_all_cloth_sets();
        g_current_garment_number = 1;
        View2DFixture::SetUp();
        s = g_grid_size;
        base = grid_point(0.3, 0.35);
    }
    void TearDown() override {
        reset_2d_selection();
        free_all_cloth_sets();
        g_mouse_mode = 0;
        g_drawing_enabled = true;
        g_main_frame->SetActiveObject(kLayoutPerspectiveView);
        pump_events(4);
    }

    // A grid point given in grid steps from the base point.
    Point2 at(double i, double j) const { return {base.x + i * s, base.y + j * s}; }

    // Garment 1: two 6 x 6 square panels side by side, a seam of two upright lines of two
    // points (panel 1 at column 2, panel 2 at column 12) and a waist line on panel 1 (column 4).
    Garment& build_garment() {
        create_cloth_set();
        g_cloth_sets[0].garment_count = 1;
        g_current_cloth_set = &g_cloth_sets[0];
        Garment& g = g_cloth_sets[0].garments[0];
        for (double left : {0.0, 10.0}) {
            ClothPanel& p = g.panels[g.panel_count++];
            const Point2 corners[4] = {at(left, 0), at(left + 6, 0), at(left + 6, 6), at(left, 6)};
            std::copy(corners, corners + 4, p.layout_outline);
            p.outline_count = 4;
            p.grid_size = 4.0;
        }
        auto line = [this](PatternLine& l, int panel, double column) {
            l.panel_number = panel;
            l.point_count = 2;
            l.layout_points[0] = at(column, 1);
            l.layout_points[1] = at(column, 3);
        };
        Seam& seam = g.seams[g.seam_count++];
        line(seam.line1, 1, 2);
        line(seam.line2, 2, 12);
        seam.active = 1;
        Attachment& a = g.attachments[g.attachment_count++];
        line(a.line, 1, 4);
        a.active = 1;
        a.end_angle = 180.0;
        return g;
    }

    // A click in the select mode; an attachment line picked without a point brings its waist
    // belt question (`belt`), answered with Cancel.
    void pick(Point2 p, bool belt = false) {
        send_command(kCmdSelect2D);
        if (belt)
            retry_from_event_loop([] {
                if (auto* dialog = find_modal<CWaistBeltDialog>()) {
                    dialog->EndModal(wxID_CANCEL);
                    return true;
                }
                return false;
            });
        view_click(view, pixel_of(p));
        pump_events(8);
    }

    void press_delete() {
        for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP}) {
            wxKeyEvent key(type);
            key.m_keyCode = WXK_DELETE;
            key.SetEventObject(view);
            view->GetEventHandler()->ProcessEvent(key);
        }
    }

    static bool nothing_picked() {
        for (int32_t entry : g_pattern_pick)
            if (entry != -1) return false;
        return g_garment_picked_whole == 0;
    }

    float s = 30;
    Point2 base{};
};

TEST_F(PatternEditGuiTest, DeleteRemovesThePickedPointLineOrVertexOnly) {
    struct Case {
        const char* name;
        Point2 click;
        bool byKey;  // the Delete key, else Edit > Delete Selected
        bool belt;   // the click brings the waist belt question
        std::function<void(const Garment&)> check;
    };
    const Case cases[] = {
        {"a seam point", at(2, 1), true, false,
         [this](const Garment& g) {
             ASSERT_EQ(g.seam_count, 1);
             ASSERT_EQ(g.seams[0].line1.point_count, 1);
             EXPECT_DOUBLE_EQ(g.seams[0].line1.layout_points[0].y, at(2, 3).y);
             EXPECT_EQ(g.seams[0].line2.point_count, 2);
             EXPECT_EQ(g.attachment_count, 1);
         }},
        {"a seam line between its points", at(2, 2), false, false,
         [](const Garment& g) {
             EXPECT_EQ(g.seam_count, 0);
             EXPECT_EQ(g.attachment_count, 1);
             EXPECT_EQ(g.panel_count, 2);
         }},
        {"a waist line point", at(4, 3), true, false,
         [this](const Garment& g) {
             ASSERT_EQ(g.attachment_count, 1);
             ASSERT_EQ(g.attachments[0].line.point_count, 1);
             EXPECT_DOUBLE_EQ(g.attachments[0].line.layout_points[0].y, at(4, 1).y);
             EXPECT_EQ(g.seam_count, 1);
         }},
        {"a waist line between its points", at(4, 2), false, true,
         [](const Garment& g) {
             EXPECT_EQ(g.attachment_count, 0);
             EXPECT_EQ(g.seam_count, 1);
         }},
        {"an outline vertex", at(16, 6), true, false,
         [this](const Garment& g) {
             ASSERT_EQ(g.panel_count, 2);
             ASSERT_EQ(g.panels[1].outline_count, 3);
             EXPECT_DOUBLE_EQ(g.panels[1].layout_outline[2].x, at(10, 6).x);
             EXPECT_EQ(g.panels[1].rebuild, 1);
             EXPECT_EQ(g.panels[0].outline_count, 4);
             EXPECT_EQ(g.seam_count, 1);
         }},
        {"a panel without a vertex", at(13, 5), false, false,
         [](const Garment& g) {
             EXPECT_EQ(g.panel_count, 2);
             EXPECT_EQ(g.panels[1].outline_count, 4);
             EXPECT_EQ(g.seam_count, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        free_all_cloth_sets();
        g_drawing_enabled = true;
        Garment& g = build_garment();
        pick(c.click, c.belt);
        ASSERT_FALSE(nothing_picked());
        ScopedScriptedUi scripted;
        if (c.byKey) press_delete();
        else send_command(kCmdDeleteSelected);
        EXPECT_EQ(scripted.ui.texts("message"), std::vector<std::string>{"你确定要删除所选吗  ?"});
        c.check(g);
        EXPECT_TRUE(nothing_picked());
    }

    // No at the question deletes nothing.
    free_all_cloth_sets();
    Garment& g = build_garment();
    pick(at(2, 1));
    ScopedScriptedUi scripted;
    scripted.ui.answers.push_back(MessageAnswer::No);
    send_command(kCmdDeleteSelected);
    EXPECT_EQ(g.seams[0].line1.point_count, 2);
    EXPECT_FALSE(nothing_picked());
}

TEST_F(PatternEditGuiTest, DeselectLetsGoOfThe2DPicks) {
    build_garment();
    pick(at(2, 1));
    ASSERT_NE(g_pattern_pick[kPickSeam], -1);
    ASSERT_NE(g_pattern_pick[kPickPanel], -1);
    send_command(kCmdDeselect);
    EXPECT_TRUE(nothing_picked());
    EXPECT_FALSE(CVelmor2DView::HasSelection2D());
}

TEST_F(PatternEditGuiTest, ADrawnSeamKeepsEachClickedPointOnceAndOlderFilesStillOpen) {
    Garment& g = build_garment();
    send_command(kCmdNewSeamLines);
    ASSERT_EQ(g_mouse_mode, 50);
    const Point2 first[2] = {at(1, 1), at(1, 4)}, second[2] = {at(11, 1), at(11, 4)};
    for (const Point2& p : first) view_click(view, pixel_of(p));
    view_right_click(view, pixel_of(first[1]));
    for (const Point2& p : second) view_click(view, pixel_of(p));
    view_right_click(view, pixel_of(second[1]));
    ASSERT_EQ(g.seam_count, 2);
    const Seam& seam = g.seams[1];
    for (const auto& [line, points, panel] :
         {std::tuple{&seam.line1, first, 1}, std::tuple{&seam.line2, second, 2}}) {
        EXPECT_EQ(line->panel_number, panel);
        ASSERT_EQ(line->point_count, 2) << "line on panel " << panel;
        for (int k = 0; k < 2; ++k) {
            EXPECT_DOUBLE_EQ(line->layout_points[k].x, points[k].x);
            EXPECT_DOUBLE_EQ(line->layout_points[k].y, points[k].y);
        }
    }

    // The pattern file holds the two points once each.
    ScopedScriptedUi scripted;
    const std::filesystem::path dir = fresh_test_folder("pattern_edit_gui");
    scripted.ui.files.push_back((dir / "seamed").string());
    send_command(kCmdSave2DClothFile);
    const Bytes saved = read_file(dir / "seamed_1.2d");
    const std::string text(saved.begin(), saved.end());
    auto point_line = [](Point2 p) {
        char buffer[80];
        std::snprintf(buffer, sizeof buffer, "%f %f\n", p.x, p.y);
        return std::string(buffer);
    };
    const std::string written = "1 2\n" + point_line(first[0]) + point_line(first[1]);
    const size_t block = text.find(written);
    ASSERT_NE(block, std::string::npos) << text;

    // A file written before, whose first seam line holds its first point twice, still opens.
    std::string older = text;
    older.replace(block, written.size(), "1 3\n" + point_line(first[0]) + point_line(first[0]) + point_line(first[1]));
    write_file(dir / "older.2d", Bytes(older.begin(), older.end()));
    free_all_cloth_sets();
    scripted.ui.files.push_back((dir / "older.2d").string());
    send_command(kCmdOpen2DClothFile);
    EXPECT_EQ(scripted.ui.texts("message"), std::vector<std::string>{});
    ASSERT_NE(g_cloth_sets, nullptr);
    const Garment& opened = g_cloth_sets[0].garments[0];
    ASSERT_EQ(opened.seam_count, 2);
    EXPECT_EQ(opened.seams[1].line1.point_count, 3);
    EXPECT_EQ(opened.seams[1].line2.point_count, 2);
}

TEST_F(PatternEditGuiTest, GridWindowTakesAWidthTypedKeyByKeyAndTheViewDrawsTheGridThatWide) {
    const float width0 = g_grid_width, height0 = g_grid_height, size0 = g_grid_size;
    // Grid lines (grey 0.8) on the middle row of the view, left and right of a world x.
    auto grid_pixels = [this](double split) {
        const std::vector<unsigned char> pixels = frame_pixels();
        const int row = size.y / 2, cut = pixel_of(split, 0).x;
        int left = 0, right = 0;
        for (int x = 0; x < size.x; ++x) {
            const unsigned char* c = &pixels[(static_cast<size_t>(row) * size.x + x) * 3];
            if (std::abs(c[0] - 204) < 8 && std::abs(c[1] - 204) < 8 && std::abs(c[2] - 204) < 8) ++(x < cut ? left : right);
        }
        return std::pair{left, right};
    };
    const double split = view->Bounds().left + 400;
    ASSERT_GT(grid_pixels(split).second, 0) << "the grid spans the view to begin with";

    send_command(kCmdGridSize);
    pump_events(4);
    auto* dialog = find_top_level<CGridSize2DDialog>();
    ASSERT_NE(dialog, nullptr);
    wxTextCtrl* width = dialog->WidthEdit();
    width->SetFocus();
    width->SelectAll();
    // Each key lands after the one before, whatever the window makes of the value meanwhile.
    for (char c : std::string("300")) {
        width->WriteText(wxString(c));
        pump_events(1);
    }
    EXPECT_EQ(std::string(width->GetValue().utf8_str()), "300");
    EXPECT_FLOAT_EQ(g_grid_width, 300);
    click_button(dialog, CGridSize2DDialog::IDC_APPLY);
    view->SetFocus();
    pump_events(8);
    EXPECT_FLOAT_EQ(g_grid_width, 300);
    const auto [left, right] = grid_pixels(split);
    EXPECT_GT(left, 0);
    EXPECT_EQ(right, 0) << "no grid beyond the width";

    // A width typed below eight grid steps is taken as eight, and shown so once the typing ends.
    width->SelectAll();
    width->WriteText("5");
    EXPECT_EQ(std::string(width->GetValue().utf8_str()), "5");
    EXPECT_FLOAT_EQ(g_grid_width, 8 * g_grid_size);
    wxFocusEvent leave(wxEVT_KILL_FOCUS, width->GetId());
    leave.SetEventObject(width);
    width->GetEventHandler()->ProcessEvent(leave);
    EXPECT_EQ(std::string(width->GetValue().utf8_str()), std::to_string(static_cast<int>(8 * g_grid_size)));

    dialog->Destroy();
    g_grid_width = width0, g_grid_height = height0, g_grid_size = size0;
}

TEST_F(PatternEditGuiTest, OpenADxfPatternOfANewerReleaseAndRefusedDrawingsChangeNothing) {
    const std::filesystem::path dir = fresh_test_folder("pattern_edit_gui");
    // An R2000-style heavy polyline on a named layer, with handles and subclass markers.
    std::string heavy = "  0\nSECTION\n  2\nENTITIES\n  0\nPOLYLINE\n  5\n2F\n330\n1F\n100\nAcDbEntity\n  8\nOutline\n"
                        "100\nAcDb2dPolyline\n 66\n     1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 70\n     1\n";
    for (const char* xy : {"0.0\n 20\n0.0", "90.0\n 20\n0.0", "90.0\n 20\n60.0"})
        heavy += std::string("  0\nVERTEX\n  5\n30\n330\n2F\n100\nAcDbEntity\n  8\nOutline\n100\nAcDbVertex\n"
                             "100\nAcDb2dVertex\n 10\n") + xy + "\n 30\n0.0\n";
    heavy += "  0\nSEQEND\n  5\n33\n330\n2F\n100\nAcDbEntity\n  8\nOutline\n  0\nENDSEC\n  0\nEOF\n";
    // Light polylines only: nothing this import takes.
    const std::string light = "  0\nSECTION\n  2\nENTITIES\n  0\nLWPOLYLINE\n  8\nOutline\n 90\n3\n 10\n0\n 20\n0\n"
                              " 10\n9\n 20\n0\n 10\n9\n 20\n9\n  0\nENDSEC\n  0\nEOF\n";
    write_file(dir / "heavy.dxf", Bytes(heavy.begin(), heavy.end()));
    write_file(dir / "light.dxf", Bytes(light.begin(), light.end()));
    auto open_drawing = [](const std::filesystem::path& path, MessageAnswer replace, ScopedScriptedUi& scripted) {
        scripted.ui.files.push_back(path.string());
        scripted.ui.filterIndexes.push_back(2);
        scripted.ui.answers.push_back(replace);
        send_command(kCmdOpen2DClothFile);
    };

    build_garment();
    for (MessageAnswer replace : {MessageAnswer::Yes, MessageAnswer::No}) {
        SCOPED_TRACE(replace == MessageAnswer::Yes ? "replacing" : "adding");
        ScopedScriptedUi scripted;
        open_drawing(dir / "light.dxf", replace, scripted);
        EXPECT_EQ(scripted.ui.texts("message"),
                  (std::vector<std::string>{"替换最后一个布料?", (dir / "light.dxf").string() +
                                                                    "该文件中没有多段线(POLYLINE)，没有面片载入."}));
        ASSERT_NE(g_cloth_sets, nullptr);
        EXPECT_EQ(g_cloth_sets[0].garment_count, 1);
        EXPECT_EQ(g_cloth_sets[0].garments[0].panel_count, 2);
        EXPECT_EQ(g_cloth_sets[0].garments[0].seam_count, 1);
        EXPECT_EQ(g_current_garment_number, 1);
    }

    // Replacing the garment with the heavy polyline's outline, its axes exchanged.
    {
        ScopedScriptedUi scripted;
        open_drawing(dir / "heavy.dxf", MessageAnswer::Yes, scripted);
        EXPECT_EQ(scripted.ui.texts("message"), std::vector<std::string>{"替换最后一个布料?"});
        const Garment& g = g_cloth_sets[0].garments[0];
        EXPECT_EQ(g_cloth_sets[0].garment_count, 1);
        EXPECT_STREQ(g.name, "G1");
        ASSERT_EQ(g.panel_count, 1);
        EXPECT_EQ(g.seam_count, 0);
        ASSERT_EQ(g.panels[0].outline_count, 3);
        EXPECT_DOUBLE_EQ(g.panels[0].layout_outline[2].x, 60.0);
        EXPECT_DOUBLE_EQ(g.panels[0].layout_outline[2].y, 90.0);
    }

    // Into an empty scene a refused drawing leaves no cloth store behind.
    free_all_cloth_sets();
    ScopedScriptedUi scripted;
    open_drawing(dir / "light.dxf", MessageAnswer::Yes, scripted);
    EXPECT_EQ(g_cloth_sets, nullptr);
    EXPECT_TRUE(g_drawing_enabled);
}

}  // namespace
