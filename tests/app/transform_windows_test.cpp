// The numeric 3D tool windows in the program's frame: the Transformation and View commands open
// them for the active 3D view and close them as a group; typed offsets, angles and factors move,
// turn and scale the selection; refused fields change nothing; the boxes and radios write the
// axis switches the mouse reads. And the two space-ball windows over their switch sets.
#include "app_fixture.h"
#include "widgets/dialog_helpers.h"
#include "frame_events.h"
#include "tree_clicks.h"

#include "app/main_frame.h"
#include "widgets/menu_commands.h"
#include "app/velmor_tree_view.h"
#include "app/velmor_doc.h"
#include "dialogs/move_3d_dialog.h"
#include "dialogs/rotate_3d_dialog.h"
#include "dialogs/scale_3d_dialog.h"
#include "dialogs/space_ball_dialog.h"
#include "fileio/scene_files.h"
#include "scene/object_group.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/selection_transforms.h"
#include "support/scene_builders.h"
#include "support/scripted_ui.h"
#include "views/velmor_3d_view.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

// A control used as the user does: its state set, then its event sent.
void click(wxWindow* control, wxEventType type) {
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
}
void set_box(wxCheckBox* box, bool on) {
    box->SetValue(on);
    click(box, wxEVT_CHECKBOX);
}
void choose(wxRadioButton* radio) {
    radio->SetValue(true);
    click(radio, wxEVT_RADIOBUTTON);
}
void press_apply(wxWindow* dialog) {
    wxWindow* apply = dialog->FindWindow(3);
    ASSERT_NE(apply, nullptr);
    click(apply, wxEVT_BUTTON);
}
void type(wxTextCtrl* edit, const char* text) { edit->ChangeValue(wxString::FromUTF8(text)); }

std::string text_of(const wxWindow* w) { return std::string(w->GetLabel().utf8_str()); }

void expect_point(const Point5& p, double x, double y, double z, double tolerance = 1e-9) {
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
    EXPECT_NEAR(p.z, z, tolerance);
}

// Every switch the windows write, saved around each test and set to its start-up value in it.
struct AxisSwitches {
    std::array<int32_t*, 14> flags{&g_rotate_world_axes, &g_move_x_on,        &g_move_y_on,        &g_move_z_on,
                                   &g_rotate_x_on,       &g_rotate_y_on,      &g_rotate_z_on,      &g_view_rotate_x_on,
                                   &g_view_rotate_y_on,  &g_view_rotate_z_on, &g_scale_x_on,       &g_scale_y_on,
                                   &g_scale_z_on,        &g_drop_onto_scene};
    std::array<int32_t, 14> startUp{1, 1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 1, 1, 1};
    std::array<int32_t, 14> saved{};
    void save() {
        for (size_t k = 0; k < flags.size(); ++k) saved[k] = *flags[k], *flags[k] = startUp[k];
    }
    void restore() {
        for (size_t k = 0; k < flags.size(); ++k) *flags[k] = saved[k];
    }
};

class TransformWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(g_main_frame, nullptr);
        doc = g_main_frame->GetDocument();
        ASSERT_NE(doc, nullptr);
        switches.save();
        free_scene_contents();
        g_main_frame->SetActiveObject(kLayoutPerspectiveView);
        pump_events(4);
        view = dynamic_cast<CVelmor3DView*>(g_main_frame->GetActiveView());
        ASSERT_NE(view, nullptr);
        savedCamera = view->GetCamera();
        a = add_box_object("a", {0, 0, 0, 0, 0}, {10, 10, 10, 0, 0}, {0.5, 0.5, 0.5, 0, 0});
        b = add_box_object("b", {100, 0, 0, 0, 0}, {10, 10, 10, 0, 0}, {0.5, 0.5, 0.5, 0, 0});
        c = add_box_object("c", {0, 0, 300, 0, 0}, {10, 10, 10, 0, 0}, {0.5, 0.5, 0.5, 0, 0});
        ASSERT_TRUE(a && b && c);
    }
    void TearDown() override {
        for (wxWindow** w : {&doc->m_move3DWindow, &doc->m_rotate3DWindow, &doc->m_scale3DWindow}) {
            if (*w) (*w)->Destroy();
            *w = nullptr;
        }
        send_command(kCmdDeselect);
        free_scene_contents();
        g_object_groups.clear();
        if (g_scene_tree_view) g_scene_tree_view->RebuildTree();
        view->GetCamera() = savedCamera;
        send_command(kCmdViewRotate);
        for (wxWindow** w : {&doc->m_move3DWindow, &doc->m_rotate3DWindow, &doc->m_scale3DWindow}) {
            if (*w) (*w)->Destroy();
            *w = nullptr;
        }
        switches.restore();
        pump_events(2);
    }
    // Objects 1 and 2 selected, their reference point between them.
    void select_a_and_b() {
        ASSERT_TRUE(append_selected_object(1));
        ASSERT_TRUE(append_selected_object(2));
        update_object_selection_centre();
    }
    template <class T>
    T* window(wxWindow* member) {
        auto* w = dynamic_cast<T*>(member);
        EXPECT_NE(w, nullptr);
        return w;
    }

    ScopedScriptedUi scripted;
    ScriptedUiServices& ui = scripted.ui;
    AxisSwitches switches;
    CVelmorDoc* doc = nullptr;
    CVelmor3DView* view = nullptr;
    Camera savedCamera{};
    SceneObject *a = nullptr, *b = nullptr, *c = nullptr;
};

}  // namespace

TEST_F(TransformWindows, CommandsOpenTheirWindowForTheActiveViewAndCloseTheOthers) {
    select_a_and_b();
    struct Case {
        int command;
        wxWindow* CVelmorDoc::*member;
        const char* title;
        int CVelmor3DView::*mode;
    } cases[] = {
        {kCmdMoveSelected, &CVelmorDoc::m_move3DWindow, "三维移动", &CVelmor3DView::m_moveSelectedMode},
        {kCmdRotateSelected, &CVelmorDoc::m_rotate3DWindow, "三维旋转", &CVelmor3DView::m_rotateSelectedMode},
        {kCmdScaleSelected, &CVelmorDoc::m_scale3DWindow, "三维缩放", &CVelmor3DView::m_scaleSelectedMode},
        {kCmdViewRotate, &CVelmorDoc::m_rotate3DWindow, "三维旋转", &CVelmor3DView::m_rotateViewMode},
        {kCmdLookAtSelected, &CVelmorDoc::m_rotate3DWindow, "三维旋转", &CVelmor3DView::m_lookAtMode},
        {kCmdMoveCentre, &CVelmorDoc::m_move3DWindow, "移动中心点", &CVelmor3DView::m_moveCentreMode},
    };
    wxWindow* CVelmorDoc::*members[] = {&CVelmorDoc::m_move3DWindow, &CVelmorDoc::m_rotate3DWindow,
                                        &CVelmorDoc::m_scale3DWindow};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.title);
        send_command(k.command);
        wxWindow* opened = doc->*k.member;
        ASSERT_NE(opened, nullptr);
        EXPECT_TRUE(opened->IsShown());
        EXPECT_EQ(text_of(opened), k.title);
        EXPECT_EQ(view->*k.mode, 1);
        for (auto member : members) {
            if (member != k.member) {
                EXPECT_EQ(doc->*member, nullptr);
            }
        }
        if (auto* move = dynamic_cast<CMove3DDialog*>(opened)) {
            EXPECT_EQ(move->m_moveCentreMode, k.command == kCmdMoveCentre ? 1 : 0);
        }
    }

    // Closing hides the window; the next tool's command destroys it.
    wxWindow* move = doc->m_move3DWindow;
    click(move->FindWindow(wxID_CANCEL), wxEVT_BUTTON);
    EXPECT_FALSE(move->IsShown());
    EXPECT_EQ(doc->m_move3DWindow, move);
    send_command(kCmdScaleSelected);
    EXPECT_EQ(doc->m_move3DWindow, nullptr);
    EXPECT_NE(doc->m_scale3DWindow, nullptr);

    // Move the Center without a selection does nothing, not even closing the open window.
    send_command(kCmdDeselect);
    send_command(kCmdMoveCentre);
    EXPECT_EQ(doc->m_move3DWindow, nullptr);
    EXPECT_NE(doc->m_scale3DWindow, nullptr);

    // With the 2D view active no 3D window opens.
    g_main_frame->SetActiveObject(kLayout2DView);
    pump_events(2);
    send_command(kCmdMoveSelected);
    EXPECT_EQ(doc->m_scale3DWindow, nullptr);
    EXPECT_EQ(doc->m_move3DWindow, nullptr);
    g_main_frame->SetActiveObject(kLayoutPerspectiveView);
    pump_events(2);
}

TEST_F(TransformWindows, MoveWindowMovesTheSelectionByTypedOffsetsAlongTheSwitchedAxes) {
    // Two objects picked in the scene tree: a click, then a Ctrl-click.
    CVelmorTreeView* tree = show_tree_with_group("boxes", {"a", "b", "c"});
    ASSERT_NE(tree, nullptr);
    click_label(*tree, "a", {});
    click_label(*tree, "b", {false, true});
    ASSERT_NE(g_object_selection, nullptr);
    ASSERT_EQ(g_object_selection->object_count, 2);
    EXPECT_EQ(g_object_selection->objects[0], 1);
    EXPECT_EQ(g_object_selection->objects[1], 2);
    g_main_frame->SetActiveObject(kLayoutPerspectiveView);
    pump_events(2);

    send_command(kCmdMoveSelected);
    auto* move = window<CMove3DDialog>(doc->m_move3DWindow);
    ASSERT_NE(move, nullptr);
    // At start-up the Y box is clear, the others set, world axes and paste-move on.
    EXPECT_TRUE(move->AxisBox(0)->GetValue());
    EXPECT_FALSE(move->AxisBox(1)->GetValue());
    EXPECT_TRUE(move->AxisBox(2)->GetValue());
    EXPECT_TRUE(move->WorldRadio()->GetValue());
    EXPECT_TRUE(move->PasteMoveBox()->GetValue());
    EXPECT_EQ(text_of(move->AxisBox(0)), "沿X轴");

    const Point5 vertex = a->vertices[0];
    type(move->OffsetEdit(0), "10");
    type(move->OffsetEdit(1), "20");
    type(move->OffsetEdit(2), "-5");
    press_apply(move);
    // Y is switched off: only x and z move; the third object stays.
    expect_point(a->centre, 10, 0, -5);
    expect_point(b->centre, 110, 0, -5);
    expect_point(c->centre, 0, 0, 300);
    expect_point(a->vertices[0], vertex.x + 10, vertex.y, vertex.z - 5);

    set_box(move->AxisBox(1), true);
    EXPECT_EQ(g_move_y_on, 1);
    press_apply(move);
    expect_point(a->centre, 20, 20, -10);
    expect_point(b->centre, 120, 20, -10);

    // The spin arrows step the offset by one: up adds, down takes away.
    move->OnSpin(0, +1);
    move->OnSpin(0, +1);
    move->OnSpin(2, -1);
    EXPECT_DOUBLE_EQ(move->m_offset[0], 12);
    EXPECT_DOUBLE_EQ(move->m_offset[2], -6);

    set_box(move->PasteMoveBox(), false);
    EXPECT_EQ(g_drop_onto_scene, 0);
}

TEST_F(TransformWindows, MoveUnderScreenAxesFollowsTheViewsHorizontalWithZNegated) {
    // The camera turned a quarter about the vertical: its horizontal runs along the world z.
    quat_from_axis_angle(Point5{0, 1, 0, 0, 0}, 90, view->GetCamera().orientation);
    select_a_and_b();
    send_command(kCmdMoveSelected);
    auto* move = window<CMove3DDialog>(doc->m_move3DWindow);
    ASSERT_NE(move, nullptr);
    choose(move->ScreenRadio());
    EXPECT_EQ(g_rotate_world_axes, 0);
    EXPECT_EQ(text_of(move->AxisBox(0)), "沿横向轴");
    EXPECT_EQ(text_of(move->AxisBox(2)), "沿纵向轴");
    set_box(move->AxisBox(1), false);
    set_box(move->AxisBox(2), false);
    type(move->OffsetEdit(0), "30");
    type(move->OffsetEdit(1), "7");
    type(move->OffsetEdit(2), "9");
    press_apply(move);
    double horizontal[3];
    const double x[3] = {1, 0, 0};
    view->CameraToWorld(x, horizontal);
    EXPECT_NEAR(std::abs(horizontal[2]), 1, 1e-5);  // the premise: the view's x is the world's z
    expect_point(a->centre, 0, 0, -30 * horizontal[2], 1e-4);
    choose(move->WorldRadio());
    EXPECT_EQ(g_rotate_world_axes, 1);
    EXPECT_EQ(text_of(move->AxisBox(0)), "沿X轴");
}

TEST_F(TransformWindows, MoveCentreModeMovesTheCentreAndFrameButNoVertex) {
    ASSERT_TRUE(append_selected_object(2));
    update_object_selection_centre();
    send_command(kCmdMoveCentre);
    auto* move = window<CMove3DDialog>(doc->m_move3DWindow);
    ASSERT_NE(move, nullptr);
    const std::vector<Point5> vertices(b->vertices, b->vertices + b->vertex_count);
    const Point5 axis0 = b->axis_points[0];
    type(move->OffsetEdit(0), "4");
    type(move->OffsetEdit(2), "6");
    press_apply(move);
    expect_point(g_object_selection->reference_point, 104, 0, 6);
    expect_point(b->centre, 104, 0, 6);
    expect_point(b->axis_points[0], axis0.x + 4, axis0.y, axis0.z + 6);
    EXPECT_EQ(g_current_object, b);
    for (int v = 0; v < b->vertex_count; ++v) expect_point(b->vertices[v], vertices[v].x, vertices[v].y, vertices[v].z);
}

TEST_F(TransformWindows, RefusedFieldsChangeNothing) {
    select_a_and_b();
    struct Window {
        int command;
        std::function<wxTextCtrl*()> field;
    } windows[] = {
        {kCmdMoveSelected, [this] { return window<CMove3DDialog>(doc->m_move3DWindow)->OffsetEdit(0); }},
        {kCmdRotateSelected, [this] { return window<CRotate3DDialog>(doc->m_rotate3DWindow)->AngleEdit(1); }},
        {kCmdScaleSelected, [this] { return window<CScale3DDialog>(doc->m_scale3DWindow)->FactorEdit(); }},
    };
    const std::vector<Point5> before(a->vertices, a->vertices + a->vertex_count);
    for (const Window& w : windows) {
        send_command(w.command);
        wxTextCtrl* field = w.field();
        ASSERT_NE(field, nullptr);
        for (const char* text : {"", "abc", "12x", "1e999", "nan", "--1"}) {
            SCOPED_TRACE(text);
            ui.reset();
            type(field, text);
            press_apply(wxGetTopLevelParent(field));
            EXPECT_EQ(ui.texts("message"), std::vector<std::string>{"Please enter a number."});
        }
        // A refused spin changes nothing either.
        ui.reset();
        type(field, "x");
        if (auto* move = dynamic_cast<CMove3DDialog*>(wxGetTopLevelParent(field))) {
            move->OnSpin(0, +1);
            EXPECT_DOUBLE_EQ(move->m_offset[0], 0);
            EXPECT_EQ(ui.texts("message").size(), 1u);
        }
    }
    for (int v = 0; v < a->vertex_count; ++v) expect_point(a->vertices[v], before[v].x, before[v].y, before[v].z);
    expect_point(a->centre, 0, 0, 0);
}

TEST_F(TransformWindows, ScaleWindowScalesUniformlyAndResetsANonPositiveFactor) {
    select_a_and_b();
    send_command(kCmdScaleSelected);
    auto* scale = window<CScale3DDialog>(doc->m_scale3DWindow);
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(std::string(scale->FactorEdit()->GetValue().utf8_str()), "1");
    const Point5 pivot = g_object_selection->reference_point;  // (50, 0, 0)
    // The boxes switch the mouse's axes only: with Y off Apply still scales y.
    set_box(scale->AxisBox(1), false);
    EXPECT_EQ(g_scale_y_on, 0);
    const std::vector<Point5> before(b->vertices, b->vertices + b->vertex_count);
    const Point5 untouched = c->vertices[0];
    type(scale->FactorEdit(), "2");
    press_apply(scale);
    for (int v = 0; v < b->vertex_count; ++v)
        expect_point(b->vertices[v], pivot.x + 2 * (before[v].x - pivot.x), pivot.y + 2 * (before[v].y - pivot.y),
                     pivot.z + 2 * (before[v].z - pivot.z));
    expect_point(c->vertices[0], untouched.x, untouched.y, untouched.z);

    // Zero and below become 1.0, shown, and nothing is scaled.
    for (const char* text : {"0", "-3"}) {
        SCOPED_TRACE(text);
        const Point5 vertex = b->vertices[0];
        type(scale->FactorEdit(), text);
        press_apply(scale);
        EXPECT_DOUBLE_EQ(scale->m_factor, 1.0);
        EXPECT_EQ(std::string(scale->FactorEdit()->GetValue().utf8_str()), "1");
        expect_point(b->vertices[0], vertex.x, vertex.y, vertex.z);
    }

    // A factor too small to use is raised to 1e-6.
    const double offset = b->vertices[0].x - pivot.x;
    type(scale->FactorEdit(), "1e-7");
    press_apply(scale);
    EXPECT_NEAR(b->vertices[0].x - pivot.x, offset * 1e-6, 1e-9);
    EXPECT_GT(std::abs(b->vertices[0].x - pivot.x), offset * 1e-7 * 5);

    // The spin steps by a half; a step to zero or below gives 1.0.
    type(scale->FactorEdit(), "0.5");
    scale->OnSpin(+1);
    EXPECT_DOUBLE_EQ(scale->m_factor, 1.0);
    scale->OnSpin(-1);
    EXPECT_DOUBLE_EQ(scale->m_factor, 0.5);
    scale->OnSpin(-1);
    EXPECT_DOUBLE_EQ(scale->m_factor, 1.0);
}

TEST_F(TransformWindows, RotationWindowTurnsXFirstAndOnlyAboutSwitchedAxes) {
    select_a_and_b();
    // A vertex above b's centre tells the order of the turns.
    b->vertices[0] = {100, 10, 0, 0, 0};
    send_command(kCmdRotateSelected);
    auto* rotate = window<CRotate3DDialog>(doc->m_rotate3DWindow);
    ASSERT_NE(rotate, nullptr);
    // At start-up only the Y box is set.
    EXPECT_FALSE(rotate->AxisBox(0)->GetValue());
    EXPECT_TRUE(rotate->AxisBox(1)->GetValue());
    EXPECT_FALSE(rotate->AxisBox(2)->GetValue());

    // 90 degrees about X with only Y switched on: the X angle is dropped, nothing turns.
    type(rotate->AngleEdit(0), "90");
    press_apply(rotate);
    Quaternion r = rotate->CombinedRotation();
    EXPECT_NEAR(std::abs(r.w), 1, 1e-12);
    expect_point(b->vertices[0], 100, 10, 0);

    // X 90 and Y 90 about the world axes: (0, 1, 0) turns about X into z, then about Y into x.
    set_box(rotate->AxisBox(0), true);
    EXPECT_EQ(g_rotate_x_on, 1);
    type(rotate->AngleEdit(1), "90");
    press_apply(rotate);
    const Point5 turned = b->vertices[0];
    const Point5 centre = b->centre;
    EXPECT_NEAR(turned.y - centre.y, 0, 1e-6);
    EXPECT_NEAR(std::abs(turned.x - centre.x) + std::abs(turned.z - centre.z), 10, 1e-6);
    EXPECT_NEAR(std::abs(turned.x - centre.x), 10, 1e-6);  // Y first would have left it on z

    // Screen labels with the screen radio; the spins step the angle by one.
    choose(rotate->ScreenRadio());
    EXPECT_EQ(g_rotate_world_axes, 0);
    EXPECT_EQ(text_of(rotate->AxisBox(1)), "绕竖向轴");
    rotate->OnSpin(2, +1);
    EXPECT_DOUBLE_EQ(rotate->m_angle[2], 1);
    choose(rotate->WorldRadio());
    EXPECT_EQ(text_of(rotate->AxisBox(1)), "绕Y轴");
}

TEST_F(TransformWindows, RotationWindowOfFreeRotationSwitchesTheViewAxesAndTurnsNothing) {
    select_a_and_b();
    send_command(kCmdViewRotate);
    auto* rotate = window<CRotate3DDialog>(doc->m_rotate3DWindow);
    ASSERT_NE(rotate, nullptr);
    // The boxes show and write the view's switches (X and Y on, Z off at start-up).
    EXPECT_TRUE(rotate->AxisBox(0)->GetValue());
    EXPECT_TRUE(rotate->AxisBox(1)->GetValue());
    EXPECT_FALSE(rotate->AxisBox(2)->GetValue());
    set_box(rotate->AxisBox(2), true);
    set_box(rotate->AxisBox(0), false);
    EXPECT_EQ(g_view_rotate_z_on, 1);
    EXPECT_EQ(g_view_rotate_x_on, 0);
    EXPECT_EQ(g_rotate_z_on, 0);
    EXPECT_EQ(g_rotate_x_on, 0);
    // Not in the rotate-selection mode: Apply turns nothing.
    const std::vector<Point5> before(a->vertices, a->vertices + a->vertex_count);
    type(rotate->AngleEdit(1), "45");
    press_apply(rotate);
    for (int v = 0; v < a->vertex_count; ++v) expect_point(a->vertices[v], before[v].x, before[v].y, before[v].z);
}

TEST(SpaceBallWindows, EachBoxWritesItsFlagOfItsOwnSet) {
    const auto savedView = std::to_array(g_spaceball_view_axes);
    const auto savedObject = std::to_array(g_spaceball_object_axes);
    g_spaceball_view_axes[4] = 0;
    CViewSpaceBallDialog viewBall(g_main_frame);
    CObjectSpaceBallDialog objectBall(g_main_frame);
    EXPECT_EQ(viewBall.GetTitle(), wxString::FromUTF8("视景空间球"));
    EXPECT_EQ(objectBall.GetTitle(), wxString::FromUTF8("被选物件空间球"));
    // The boxes show the flags; 1372..1374 move X, Y, Z and 1375..1377 turn about X, Y, Z.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(viewBall.AxisBox(k)->GetValue(), k != 4) << k;
    const struct {
        int id;
        const char* label;
    } boxes[] = {{1372, "X方向"}, {1373, "Y方向"}, {1374, "Z方向"}, {1375, "绕X轴"}, {1376, "绕Y轴"}, {1377, "绕Z轴"}};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        auto* box = dynamic_cast<wxCheckBox*>(objectBall.FindWindow(boxes[k].id));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(text_of(box), boxes[k].label);
        set_box(box, false);
        EXPECT_EQ(g_spaceball_object_axes[k], 0);
        EXPECT_EQ(g_spaceball_view_axes[k], k != 4 ? 1 : 0);
        set_box(box, true);
        EXPECT_EQ(g_spaceball_object_axes[k], 1);
    }
    std::copy(savedView.begin(), savedView.end(), g_spaceball_view_axes);
    std::copy(savedObject.begin(), savedObject.end(), g_spaceball_object_axes);
}

// The frame's two space-ball commands choose what the 3D mouse moves and show that choice's
// window, hiding the other one; the menu checks the choice.
TEST(SpaceBallWindows, TheFramesCommandsSwitchTheChoiceAndShowItsWindow) {
    const auto shown = [](auto* window) { return window && window->IsShown(); };
    const auto checked = [](int id) {
        wxMenuBar* bar = g_main_frame->GetMenuBar();
        for (size_t m = 0; m < bar->GetMenuCount(); ++m) bar->GetMenu(m)->UpdateUI(g_main_frame->GetEventHandler());
        const wxMenuItem* item = bar->FindItem(wx_id(id));
        return item && item->IsChecked();
    };
    send_command(kCmdSpaceBallSelected);
    EXPECT_EQ(g_spaceball_moves_view, 0);
    EXPECT_TRUE(shown(find_top_level<CObjectSpaceBallDialog>()));
    EXPECT_FALSE(shown(find_top_level<CViewSpaceBallDialog>()));
    EXPECT_TRUE(checked(kCmdSpaceBallSelected));
    EXPECT_FALSE(checked(kCmdSpaceBallView));

    send_command(kCmdSpaceBallView);
    EXPECT_EQ(g_spaceball_moves_view, 1);
    EXPECT_TRUE(shown(find_top_level<CViewSpaceBallDialog>()));
    EXPECT_EQ(find_top_level<CObjectSpaceBallDialog>(), nullptr) << "hidden";
    EXPECT_TRUE(checked(kCmdSpaceBallView));
    if (auto* window = find_top_level<CViewSpaceBallDialog>()) window->Hide();
}
// The tool windows open beside the perspective view they act on, not over its middle, where
// the selection, the drape or the animation is.
TEST_F(TransformWindows, ToolWindowsOpenBesideTheViewTheyActOn) {
    select_a_and_b();
    const struct {
        int command;
        wxWindow* CVelmorDoc::*member;
    } cases[] = {
        {kCmdMoveSelected, &CVelmorDoc::m_move3DWindow},     {kCmdRotateSelected, &CVelmorDoc::m_rotate3DWindow},
        {kCmdScaleSelected, &CVelmorDoc::m_scale3DWindow},   {kCmdKeyframeAnimation, &CVelmorDoc::m_keyframeWindow},
        {kCmdComputeSimulation, &CVelmorDoc::m_simulationWindow}, {kCmdPlayBack, &CVelmorDoc::m_replayWindow},
    };
    const wxRect viewRect = view->GetScreenRect();
    const wxPoint middle = viewRect.GetPosition() + viewRect.GetSize() / 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        send_command(c.command);
        pump_events(4);
        wxWindow* window = doc->*c.member;
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->IsShown());
        const wxRect rect = window->GetScreenRect();
        EXPECT_FALSE(rect.Contains(middle));
        const wxRect hidden = rect.Intersect(viewRect);
        const double share = hidden.IsEmpty() ? 0.0 : double(hidden.width) * hidden.height / (double(viewRect.width) * viewRect.height);
        EXPECT_LT(share, 0.15) << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
    }
    for (wxWindow* CVelmorDoc::*member : {&CVelmorDoc::m_keyframeWindow, &CVelmorDoc::m_simulationWindow,
                                           &CVelmorDoc::m_replayWindow})
        if (doc->*member) (doc->*member)->Hide();
}

TEST(ToolWindowPlace, BesideTheTargetWhereThereIsRoomElseInACorner) {
    const wxRect area(0, 0, 1000, 800);
    const wxSize size(200, 150);
    const struct {
        wxRect target;
        wxPoint expected;
    } cases[] = {
        {{100, 100, 500, 500}, {600, 100}},  // room on the right
        {{300, 100, 650, 500}, {100, 100}},  // only on the left
        {{0, 0, 1000, 500}, {0, 500}},       // only below
        {{0, 300, 1000, 500}, {0, 150}},     // only above
        {{0, 0, 1000, 800}, {800, 0}},       // the whole area: its top right corner
    };
    for (const auto& c : cases) EXPECT_EQ(place_beside(size, c.target, area), c.expected) << c.target.x << "," << c.target.y;
}
