// The 2D tool windows (grid, rotation, scale, move) on the working garment, the waist ring window
// of the current character, the waist belt question of a new attachment line and the body
// measurement window: their fields, spins, boxes and Apply as a user drives them.
#include "app_fixture.h"
#include "frame_events.h"
#include "dialog_controls.h"

#include "app/main_frame.h"
#include "widgets/menu_commands.h"
#include "app/velmor_doc.h"
#include "dialogs/grid_size_2d_dialog.h"
#include "dialogs/move_2d_dialog.h"
#include "dialogs/rotate_2d_dialog.h"
#include "dialogs/scale_2d_dialog.h"
#include "fileio/scene_files.h"
#include "scene/cloth_store.h"
#include "dialogs/garment/measure_dialog.h"
#include "garment/panel_operations.h"
#include "dialogs/garment/waist_belt_dialog.h"
#include "dialogs/garment/waist_param_dialog.h"
#include "render/picking.h"
#include "render/render_globals.h"
#include "render/view_camera.h"
#include "scene/character.h"
#include "scene/grid_snap.h"
#include "scene/view_settings.h"
#include "support/garment_frames.h"
#include "support/scripted_ui.h"
#include "views/velmor_3d_view.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

// The change handlers have run by the time this returns, so a check may follow directly. As with
// any ASSERT in a helper, a missing control ends only this function and the test goes on.
void type_text(wxWindow* dialog, int id, const char* text) {
    auto* edit = dialog_control<wxTextCtrl>(dialog, id);
    ASSERT_NE(edit, nullptr) << id;
    edit->SetValue(wxString::FromUTF8(text));  // sends the change event, as typing does
}

// The grid globals and the axis switches, put back after each test.
struct SavedSettings {
    // The initialisers copy the globals when the fixture object is built, which googletest does
    // afresh for each test and before SetUp. Values a test sets later are therefore never the ones
    // saved.
    float grid = g_grid_size, width = g_grid_width, height = g_grid_height;
    int32_t moveX = g_move_x_on, moveY = g_move_y_on, scaleX = g_scale_x_on, scaleY = g_scale_y_on;
    void restore() const {
        g_grid_size = grid, g_grid_width = width, g_grid_height = height;
        g_move_x_on = moveX, g_move_y_on = moveY, g_scale_x_on = scaleX, g_scale_y_on = scaleY;
    }
};

// Garment 1 with two rectangles, the first picked in the 2D view.
class PatternWindows : public ::testing::Test {
protected:
    // The cloth set has to exist before its first garment can be filled. The pick comes last,
    // after reset_2d_selection, so that the reset cannot undo it.
    void SetUp() override {
        ASSERT_NE(g_main_frame, nullptr);
        create_cloth_set();
        g_cloth_sets[0].garment_count = 1;
        g_current_garment_number = 1;
        add_rectangle(0, 0, 40, 20);
        add_rectangle(100, 0, 140, 20);
        reset_2d_selection();
        g_pattern_pick[kPickPanel] = 1;
    }
    void TearDown() override {
        reset_2d_selection();
        // The grid test has already freed the sets when it gets here, so this call must also work
        // with none left.
        free_all_cloth_sets();
        g_drawing_enabled = true;
        saved.restore();
        pump_events(2);
    }
    static Garment& garment() { return g_cloth_sets[0].garments[0]; }
    // Panels are numbered from 1 as in g_pattern_pick, so panel(1) is panels[0] and 0 is not a
    // valid argument.
    static ClothPanel& panel(int n) { return garment().panels[n - 1]; }
    // Takes the next free slot and raises the count in one step. The spacing of 4 and the cleared
    // rebuild mark are starting values that differ from what the windows write, so an untouched
    // panel can be recognised.
    static void add_rectangle(double x0, double y0, double x1, double y1) {
        ClothPanel& p = garment().panels[garment().panel_count++];
        set_layout_rectangle(p, x0, y0, x1, y1);
        p.grid_size = 4.0;
        p.rebuild = 0;
    }

    ScopedScriptedUi scripted;
    SavedSettings saved;
};

}  // namespace

TEST_F(PatternWindows, GridWindowFitsTheExtentToTheSpacingAndApplyRebuildsThePanels) {
    // The grid must be set before the dialog is built, because the dialog takes its first values
    // from these globals.
    g_grid_size = 30, g_grid_width = 100, g_grid_height = 100;
    {
        CGridSize2DDialog dialog(g_main_frame);
        EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("二维网格"));
        EXPECT_EQ(field_text(&dialog, CGridSize2DDialog::IDC_GRID_SIZE), "30");

        // Spacing typed as 7: both extents become the smallest even multiple not below 100.
        type_text(&dialog, CGridSize2DDialog::IDC_GRID_SIZE, "7");
        // An even multiple means whole steps of twice the spacing: for 7 that is 14, and 8 * 14 =
        // 112 is the first one not below 100.
        EXPECT_FLOAT_EQ(g_grid_size, 7);
        EXPECT_FLOAT_EQ(g_grid_width, 112);
        EXPECT_FLOAT_EQ(g_grid_height, 112);
        EXPECT_EQ(field_text(&dialog, CGridSize2DDialog::IDC_WIDTH), "112");
        EXPECT_EQ(field_text(&dialog, CGridSize2DDialog::IDC_GRID_SIZE), "7");

        // Width and height typed below eight grid steps are raised to them.
        type_text(&dialog, CGridSize2DDialog::IDC_GRID_SIZE, "30");
        type_text(&dialog, CGridSize2DDialog::IDC_WIDTH, "50");
        // Eight steps of 30 make 240, so the typed 50 is raised. The 300 typed next is kept, being
        // above 240 and already five times 60.
        EXPECT_FLOAT_EQ(g_grid_width, 240);
        type_text(&dialog, CGridSize2DDialog::IDC_HEIGHT, "300");
        EXPECT_FLOAT_EQ(g_grid_height, 300);

        // A spacing of 0 is not taken; a word brings the prompt.
        type_text(&dialog, CGridSize2DDialog::IDC_GRID_SIZE, "0");
        EXPECT_FLOAT_EQ(g_grid_size, 30);
        scripted.ui.reset();
        type_text(&dialog, CGridSize2DDialog::IDC_GRID_SIZE, "abc");
        EXPECT_EQ(scripted.ui.texts("message"), std::vector<std::string>{"Please enter a number."});
        EXPECT_FLOAT_EQ(g_grid_size, 30);
        // The field still holds the word, so a valid number is typed again before the spins are
        // tried.
        type_text(&dialog, CGridSize2DDialog::IDC_GRID_SIZE, "30");

        // The spacing spin stops at 2 and 100 and fits the extent; the extent spins step by two
        // grid steps, never below eight.
        struct Spin {
            const char* name;
            float size, width, height;  // before
            int id;
            bool up;
            int times;
            float sizeAfter, widthAfter, heightAfter;
        };
        // Three clicks where one reaches the limit show that the value stays there. For "spacing
        // up", 99 goes to 100 and both extents then fit to multiples of 200, so 240 and 300 become
        // 400. For "height down", 1200 goes to 1000, then 800, and the third click is held at 8 *
        // 100.
        const Spin spins[] = {
            {"spacing down", 3, 240, 300, CGridSize2DDialog::IDC_GRID_SIZE_SPIN, false, 3, 2, 240, 300},
            {"spacing up", 99, 240, 300, CGridSize2DDialog::IDC_GRID_SIZE_SPIN, true, 3, 100, 400, 400},
            {"spacing fits", 29, 240, 300, CGridSize2DDialog::IDC_GRID_SIZE_SPIN, true, 1, 30, 240, 300},
            {"width up", 100, 800, 400, CGridSize2DDialog::IDC_WIDTH_SPIN, true, 1, 100, 1000, 400},
            {"width not below eight steps", 100, 900, 400, CGridSize2DDialog::IDC_WIDTH_SPIN, false, 1, 100, 800, 400},
            {"height down", 100, 600, 1200, CGridSize2DDialog::IDC_HEIGHT_SPIN, false, 3, 100, 600, 800},
        };
        for (const Spin& s : spins) {
            SCOPED_TRACE(s.name);
            // The members are set directly, leaving the text fields and the globals alone. The
            // spins count from these members, which lets each row start from its own state.
            dialog.m_gridSize = s.size, dialog.m_width = s.width, dialog.m_height = s.height;
            for (int k = 0; k < s.times; ++k) click_spin(&dialog, s.id, s.up);
            EXPECT_FLOAT_EQ(dialog.m_gridSize, s.sizeAfter);
            EXPECT_FLOAT_EQ(dialog.m_width, s.widthAfter);
            EXPECT_FLOAT_EQ(dialog.m_height, s.heightAfter);
        }
        // The last three rows put 100 into m_gridSize, but an extent spin does not pass the
        // spacing on. The global keeps the 30 from "spacing fits" until OK stores 100 below.
        EXPECT_FLOAT_EQ(g_grid_size, 30);  // the last spacing spin stored it; extent spins store theirs

        // OK applies: every panel of the working garment gets the spacing and is rebuilt.
        click_button(&dialog, wxID_OK);
        EXPECT_FALSE(dialog.IsShown());
        EXPECT_FLOAT_EQ(g_grid_width, 600);
        for (int p : {1, 2}) {
            EXPECT_DOUBLE_EQ(panel(p).grid_size, 100.0);
            EXPECT_EQ(panel(p).rebuild, 1);
        }
    }
    // Without a cloth set Apply only stores the grid.
    free_all_cloth_sets();
    g_drawing_enabled = true;
    CGridSize2DDialog dialog(g_main_frame);
    // Only the member is changed, so the 12 found in the global afterwards must have been stored
    // by Apply.
    dialog.m_gridSize = 12;
    click_button(&dialog, CGridSize2DDialog::IDC_APPLY);
    EXPECT_FLOAT_EQ(g_grid_size, 12);
    EXPECT_EQ(g_cloth_sets, nullptr);
}

TEST(GridExtent, IsTheSmallestEvenMultipleNotBelowTheOldValue) {
    struct Case {
        float extent, grid, fitted;
    } cases[] = {{100, 7, 112}, {100, 30, 120}, {120, 30, 120}, {121, 30, 180}, {20000, 30, 20040}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(fit_grid_extent(c.extent, c.grid), c.fitted) << c.extent << " " << c.grid;
}

TEST_F(PatternWindows, MoveWindowMovesThePickedPanelAndItsBoxesSwitchTheAxes) {
    // Opposite switches make sure that each box shows its own axis; with equal ones a swap of the
    // two would go unnoticed.
    g_move_x_on = 1, g_move_y_on = 0;
    CMove2DDialog dialog(nullptr);
    EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("二维移动"));
    EXPECT_TRUE(dialog.XBox()->GetValue());
    EXPECT_FALSE(dialog.YBox()->GetValue());
    set_check(&dialog, CMove2DDialog::IDC_Y_AXIS, true);
    set_check(&dialog, CMove2DDialog::IDC_X_AXIS, false);
    EXPECT_EQ(g_move_y_on, 1);
    EXPECT_EQ(g_move_x_on, 0);

    type_text(&dialog, CMove2DDialog::IDC_LEFT_RIGHT, "10");
    click_spin(&dialog, CMove2DDialog::IDC_UP_DOWN_SPIN, false);
    click_spin(&dialog, CMove2DDialog::IDC_UP_DOWN_SPIN, false);
    EXPECT_EQ(field_text(&dialog, CMove2DDialog::IDC_UP_DOWN), "-2");
    click_button(&dialog, CMove2DDialog::IDC_APPLY);
    // The first corner goes from (0, 0) to (10, -2), while the second panel, not picked, stays at
    // 100. The X box is off at this point and the panel still moves along X, so the boxes do not
    // hold back the typed distances.
    EXPECT_DOUBLE_EQ(panel(1).layout_outline[0].x, 10);
    EXPECT_DOUBLE_EQ(panel(1).layout_outline[0].y, -2);
    EXPECT_DOUBLE_EQ(panel(2).layout_outline[0].x, 100);
    EXPECT_EQ(panel(1).rebuild, 1);

    // A field that holds no number: the prompt, and nothing moves.
    type_text(&dialog, CMove2DDialog::IDC_LEFT_RIGHT, "ten");
    // One prompt is expected for typing and Apply together. A corner still at 10 shows that the
    // earlier, valid distance is not applied a second time.
    click_button(&dialog, CMove2DDialog::IDC_APPLY);
    EXPECT_EQ(scripted.ui.texts("message"), std::vector<std::string>{"Please enter a number."});
    EXPECT_DOUBLE_EQ(panel(1).layout_outline[0].x, 10);
}

TEST_F(PatternWindows, RotationWindowTurnsThePickedPanelByDegrees) {
    CRotate2DDialog dialog(nullptr);
    EXPECT_EQ(field_text(&dialog, CRotate2DDialog::IDC_ANGLE), "0");
    type_text(&dialog, CRotate2DDialog::IDC_ANGLE, "89");
    // The spin steps by one degree from the typed 89, which also shows that typing has already
    // reached the member.
    click_spin(&dialog, CRotate2DDialog::IDC_ANGLE_SPIN, true);
    EXPECT_FLOAT_EQ(dialog.m_angle, 90);
    click_button(&dialog, CRotate2DDialog::IDC_APPLY);
    // (0, 0) about the centre (20, 10) by a quarter turn.
    EXPECT_NEAR(panel(1).layout_outline[0].x, 30, 1e-4);
    // Relative to the centre the corner is (-20, -10). A quarter turn maps (x, y) to (-y, x),
    // giving (10, -20), and adding the centre gives (30, -10). The tolerance takes up rounding in
    // the angle and its sine and cosine.
    EXPECT_NEAR(panel(1).layout_outline[0].y, -10, 1e-4);
    EXPECT_DOUBLE_EQ(panel(2).layout_outline[0].x, 100);
}

TEST_F(PatternWindows, ScaleWindowRefusesFactorsNotAboveZero) {
    g_scale_x_on = 1, g_scale_y_on = 1;
    CScale2DDialog dialog(nullptr);
    EXPECT_TRUE(dialog.XBox()->GetValue());
    EXPECT_TRUE(dialog.YBox()->GetValue());
    set_check(&dialog, CScale2DDialog::IDC_X_AXIS, false);
    EXPECT_EQ(g_scale_x_on, 0);

    // A fresh window's factor 0 scales nothing and shows 1.
    click_button(&dialog, CScale2DDialog::IDC_APPLY);
    // Apply replaces the factor that is not above zero by 1 and leaves the panel alone, so not
    // even the rebuild mark is set.
    EXPECT_EQ(field_text(&dialog, CScale2DDialog::IDC_LEFT_RIGHT), "1");
    EXPECT_DOUBLE_EQ(panel(1).layout_outline[0].x, 0);
    EXPECT_EQ(panel(1).rebuild, 0);

    // The spin steps by a half; from 0.5 down it gives 1, not 0.
    type_text(&dialog, CScale2DDialog::IDC_LEFT_RIGHT, "0.5");
    click_spin(&dialog, CScale2DDialog::IDC_LEFT_RIGHT_SPIN, false);
    // A half step down from 0.5 would reach 0, which is no valid factor, so the spin goes to 1
    // instead. Two steps up then give 1.5 and 2.
    EXPECT_FLOAT_EQ(dialog.m_leftRight, 1.0f);
    click_spin(&dialog, CScale2DDialog::IDC_LEFT_RIGHT_SPIN, true);
    click_spin(&dialog, CScale2DDialog::IDC_LEFT_RIGHT_SPIN, true);
    EXPECT_EQ(field_text(&dialog, CScale2DDialog::IDC_LEFT_RIGHT), "2");
    click_spin(&dialog, CScale2DDialog::IDC_UP_DOWN_SPIN, true);
    // The up-down factor still has its initial 0 here, as the Apply above put only the left-right
    // field to 1; one step therefore gives 0.5.
    EXPECT_FLOAT_EQ(dialog.m_upDown, 0.5f);

    click_button(&dialog, CScale2DDialog::IDC_APPLY);
    // Scaling is about the centre (20, 10): x becomes 20 - 2 * 20 = -20 and the far corner's y
    // becomes 10 + 2 * 10 = 30. Both axes thus follow the left-right factor 2; neither the up-down
    // factor of 0.5 nor the cleared X box changes this result.
    EXPECT_DOUBLE_EQ(panel(1).layout_outline[0].x, -20);
    EXPECT_DOUBLE_EQ(panel(1).layout_outline[2].y, 30);
    EXPECT_EQ(panel(1).rebuild, 1);
}

// The same three commands serve the 2D and the 3D windows, and the active view decides which kind
// opens. The document holds one pointer per window, and opening one has to clear the pointers of
// the others.
TEST_F(PatternWindows, TransformCommandsOpenTheTwoDWindowsWhileTheTwoDViewIsActive) {
    CVelmorDoc* doc = g_main_frame->GetDocument();
    ASSERT_NE(doc, nullptr);
    g_main_frame->SetActiveObject(kLayout2DView);
    pump_events(2);
    struct Case {
        int command;
        // A pointer to member names the slot of each window, so one loop can check the opened
        // window and also go through the other slots.
        wxWindow* CVelmorDoc::*member;
        const char* title;
    } cases[] = {
        {kCmdMoveSelected, &CVelmorDoc::m_move2DWindow, "二维移动"},
        {kCmdRotateSelected, &CVelmorDoc::m_rotate2DWindow, "二维旋转"},
        {kCmdScaleSelected, &CVelmorDoc::m_scale2DWindow, "二维缩放"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        wxUpdateUIEvent update(wx_id(c.command));
        // The update event is sent straight to the document, which answers whether the command is
        // enabled without waiting for the menu to ask.
        update.SetEventObject(g_main_frame);
        doc->ProcessEvent(update);
        EXPECT_TRUE(update.GetEnabled());
        send_command(c.command);
        wxWindow* opened = doc->*c.member;
        ASSERT_NE(opened, nullptr);
        EXPECT_TRUE(opened->IsShown());
        EXPECT_EQ(opened->GetLabel(), wxString::FromUTF8(c.title));
        for (const Case& other : cases) {
            if (other.member != c.member) {
                EXPECT_EQ(doc->*other.member, nullptr);
            }
        }
        EXPECT_EQ(doc->m_move3DWindow, nullptr);
    }
    g_main_frame->SetActiveObject(kLayoutPerspectiveView);
    pump_events(2);
    // The command that opened the 2D move window now finds a 3D view active, so the 2D scale
    // window left by the last case must go and no 2D move window may appear.
    send_command(kCmdMoveSelected);
    EXPECT_EQ(doc->m_scale2DWindow, nullptr);
    EXPECT_EQ(doc->m_move2DWindow, nullptr);
    // The document outlives this test, so any 3D window just opened is destroyed and its pointer
    // cleared; a pointer left behind would lead later tests to a destroyed window.
    for (wxWindow** w : {&doc->m_move3DWindow, &doc->m_rotate3DWindow, &doc->m_scale3DWindow}) {
        if (*w) (*w)->Destroy();
        *w = nullptr;
    }
}

namespace {

// One character, current, with its waist ring.
class WaistWindows : public ::testing::Test {
protected:
    // Leftovers of earlier tests are freed first, and the table and the limb block are allocated
    // before anything is written to them. g_current_character points into the table, so it is
    // valid only as long as the table's contents are.
    void SetUp() override {
        ASSERT_NE(g_main_frame, nullptr);
        free_scene_contents();
        ASSERT_TRUE(allocate_character_table());
        g_character_count = 1;
        Character& c = g_characters[0];
        ASSERT_TRUE(allocate_limb_block(&c));
        c.limb_count = 1;
        c.centre = {1, 2, 3, 0, 0};
        c.waist_angle_x = 0.5;
        c.waist_axis_x = 15;
        c.waist_axis_z = 10;
        g_current_character = &c;
    }
    void TearDown() override {
        CVelmorDoc* doc = g_main_frame->GetDocument();
        // The window edits the current character, so it is destroyed before the scene contents are
        // freed and the character pointer is cleared.
        if (doc && doc->m_waistWindow) doc->m_waistWindow->Destroy();
        if (doc) doc->m_waistWindow = nullptr;
        free_scene_contents();
        g_drawing_enabled = true;
        g_current_character = nullptr;
        g_measure_point_count = 0;
        g_measured_distance = -10.0;
        pump_events(2);
    }
    ScopedScriptedUi scripted;
};

}  // namespace

TEST_F(WaistWindows, WaistRingWindowShowsDegreesAndWritesRadiansAtOnce) {
    CWaistParamDialog dialog(g_main_frame);
    // The stored angle is 0.5 radians, and 0.5 * 57.29578 = 28.6479 degrees.
    EXPECT_EQ(field_text(&dialog, CWaistParamDialog::IDC_ANGLE_X), "28.6479");
    EXPECT_EQ(field_text(&dialog, CWaistParamDialog::IDC_CENTRE_Y), "2");
    EXPECT_EQ(field_text(&dialog, CWaistParamDialog::IDC_X_LENGTH), "15");
    Character& c = g_characters[0];

    // One spin step writes that value at once.
    click_spin(&dialog, CWaistParamDialog::IDC_ANGLE_X_SPIN, true);
    // One click adds one degree to the shown angle and converts the sum back, giving about 0.51745
    // radians. The tolerance is needed because the window keeps its degrees as a float.
    EXPECT_NEAR(c.waist_angle_x, (28.647888f + 1.0f) * 0.017453292, 1e-6);
    click_spin(&dialog, CWaistParamDialog::IDC_CENTRE_Z_SPIN, false);
    EXPECT_DOUBLE_EQ(c.centre.z, 2);

    // A length typed is written as it changes; the others wait for Apply.
    type_text(&dialog, CWaistParamDialog::IDC_Z_LENGTH, "12.5");
    EXPECT_DOUBLE_EQ(c.waist_axis_z, 12.5);
    type_text(&dialog, CWaistParamDialog::IDC_ANGLE_Y, "90");
    EXPECT_DOUBLE_EQ(c.waist_angle_y, 0);
    type_text(&dialog, CWaistParamDialog::IDC_CENTRE_X, "-4");
    click_button(&dialog, CWaistParamDialog::IDC_APPLY);
    EXPECT_NEAR(c.waist_angle_y, 90 * 0.017453292, 1e-6);
    EXPECT_DOUBLE_EQ(c.centre.x, -4);
    // Apply writes all fields, also those not edited, so the X length has to come through
    // unchanged.
    EXPECT_DOUBLE_EQ(c.waist_axis_x, 15);
}

TEST_F(WaistWindows, WaistParametersCommandOpensTheWindowForTheActiveThreeDView) {
    CVelmorDoc* doc = g_main_frame->GetDocument();
    g_main_frame->SetActiveObject(kLayoutPerspectiveView);
    pump_events(2);
    auto* view = dynamic_cast<CVelmor3DView*>(g_main_frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    // The command changes the view's overlay, and the view is shared by all tests of the main
    // frame, so the old value is kept and put back further down.
    const int overlay = view->m_extraDrawing;
    // 角色 > 腰部参数 of the 3D menu.
    wxMenuBar* bar = g_main_frame->Menu3D();
    const int character = bar->FindMenu(wxString::FromUTF8("角色"));
    ASSERT_NE(character, wxNOT_FOUND);
    const wxMenuItem* item = bar->GetMenu(character)->FindItem(wx_id(kCmdWaistParameters));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetItemLabelText(), wxString::FromUTF8("腰部参数"));
    EXPECT_TRUE(menu_item_enabled(kCmdWaistParameters));
    send_command(kCmdWaistParameters);
    ASSERT_NE(doc->m_waistWindow, nullptr);
    EXPECT_TRUE(doc->m_waistWindow->IsShown());
    EXPECT_EQ(view->m_extraDrawing, 2);
    EXPECT_EQ(g_status_prompt, " 设置角色腰线的参数.");
    view->m_extraDrawing = overlay;

    // Without a current character nothing changes.
    wxWindow* open = doc->m_waistWindow;
    g_current_character = nullptr;
    send_command(kCmdWaistParameters);
    EXPECT_EQ(doc->m_waistWindow, open);

    // With the 2D view active the old window goes and none opens.
    g_current_character = &g_characters[0];
    g_main_frame->SetActiveObject(kLayout2DView);
    pump_events(2);
    send_command(kCmdWaistParameters);
    EXPECT_EQ(doc->m_waistWindow, nullptr);
    // Later tests use the same main frame, so the perspective view is made active again.
    g_main_frame->SetActiveObject(kLayoutPerspectiveView);
    pump_events(2);
}

TEST(WaistBeltDialog, ShowsTheLandmarksOfItsAnglesAndEndsAtThreeSixty) {
    CWaistBeltDialog dialog(g_main_frame);
    dialog.m_startAngle = 0;
    dialog.m_endAngle = 180;
    dialog.TransferDataToWindow();
    EXPECT_EQ(dialog.FromList()->GetStringSelection(), wxString::FromUTF8("腰的最左点"));
    EXPECT_EQ(dialog.ToList()->GetStringSelection(), wxString::FromUTF8("腰的最右点"));
    dialog.m_endAngle = 45;
    dialog.TransferDataToWindow();
    // Only the landmark angles have a list entry; 45 lies between two of them, so the list shows
    // no selection instead of the nearest one.
    EXPECT_EQ(dialog.ToList()->GetSelection(), wxNOT_FOUND);

    // List entries 0 to 3 stand for front 270, left 0, back 90 and right 180 degrees. An end at
    // the left point counts as 360, so that the range runs upward, as from 90 to 360. When the
    // start is the left point too, both stay 0.
    struct Case {
        int from, to;
        double start, end;
    } cases[] = {
        {2, 1, 90, 360},   // back to left
        {0, 1, 270, 360},  // front to left
        {1, 1, 0, 0},      // left to left
        {1, 3, 0, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from * 10 + c.to);
        // ShowModal blocks until the dialog ends, so the answer has to be queued before it. The
        // lambda returns false, and is tried again, until the dialog is modal; then it selects
        // both entries and ends it. The captured references stay valid because ShowModal returns
        // within the same loop pass.
        retry_from_event_loop([&] {
            if (!dialog.IsModal()) return false;
            dialog.FromList()->SetSelection(c.from);
            dialog.ToList()->SetSelection(c.to);
            dialog.OnOK();
            return true;
        });
        EXPECT_EQ(dialog.ShowModal(), wxID_OK);
        EXPECT_DOUBLE_EQ(dialog.m_startAngle, c.start);
        EXPECT_DOUBLE_EQ(dialog.m_endAngle, c.end);
    }

    // The height spin steps by 5; typing takes the value.
    click_spin(&dialog, CWaistBeltDialog::IDC_HEIGHT_SPIN, true);
    click_spin(&dialog, CWaistBeltDialog::IDC_HEIGHT_SPIN, true);
    EXPECT_DOUBLE_EQ(dialog.m_height, 10);
    type_text(&dialog, CWaistBeltDialog::IDC_HEIGHT, "-3.5");
    // Heights below zero are accepted as typed; there is no lower limit as in the grid window.
    EXPECT_DOUBLE_EQ(dialog.m_height, -3.5);
}

TEST_F(WaistWindows, BodyMeasurementTextFollowsThePicks) {
    CBodyMeasureDialog dialog(g_main_frame);
    dialog.TransferDataToWindow();
    // Reads the control anew on each call, so every check sees the text the last OnTimer wrote.
    auto text = [&] { return std::string(dialog.Text()->GetValue().utf8_str()); };
    g_measure_point_count = 0;
    g_measured_distance = -10.0;
    // The timer handler is called directly, and the globals stand in for picks in the view, so the
    // test depends neither on waiting nor on a mouse.
    dialog.OnTimer();
    EXPECT_EQ(text(), "Measure the distance between two vertice.\n \n Select the first vertex with the left button of mouse.");
    g_measure_point_count = 1;
    dialog.OnTimer();
    EXPECT_EQ(text(), "Select the second vertex with the left button of mouse. ");

    // The second pick: the result, and the count starts again.
    g_measure_point_count = 2;
    g_measured_distance = 5;
    // Distances of 3, 4 and 0 along the axes agree with the total of 5, and all four differ, so a
    // number in the wrong place of the text would show.
    g_measured_axis_distances[0] = 3, g_measured_axis_distances[1] = 4, g_measured_axis_distances[2] = 0;
    dialog.OnTimer();
    // Handling the second pick sets the count back to 0, which lets the next pick start a new
    // measurement without reopening the window.
    EXPECT_EQ(g_measure_point_count, 0);
    EXPECT_EQ(text(),
              "The distance between the two picked vertice is 5.000 CM\n The distance along X axis is 3.000 CM\nThe "
              "Distance along Y axis is 4.000 CM\nThe distance along Z axis is 0.000 CM.\nContinue to measure ? "
              "Select the first vertex with the left button of mouse.");

    g_pick_state = 1;
    g_mouse_mode = 5;
    // The window has to be shown first; otherwise the last check would hold even if Cancel did not
    // hide it.
    dialog.Show();
    click_button(&dialog, wxID_CANCEL);
    // Closing also ends the picking mode set above, so that the mouse in the views no longer picks
    // vertices for a window that is gone.
    EXPECT_EQ(g_pick_state, 0);
    EXPECT_EQ(g_mouse_mode, 0);
    EXPECT_FALSE(dialog.IsShown());
}
