// The Compute Simulation window and the two simulation dialogs, driven through their own controls
// as a user drives them (button, check box, text and spin events), in the real main frame.
#include "file_command_fixture.h"

#include "app/velmor_doc.h"
#include "cloth/collision/collision.h"
#include "fileio/cloth_file.h"
#include "dialogs/garment/collision_setting_dialog.h"
#include "dialogs/garment/compute_simulation_window.h"
#include "garment/draped_panel_scene.h"
#include "dialogs/garment/initial_shape_dialog.h"
#include "garment/simulation_setup.h"
#include "scene/selection.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A click on a button, a check box or a radio button, as the control sends it.
void click(wxWindow* control) {
    ASSERT_NE(control, nullptr);
    wxEventType type = wxEVT_BUTTON;
    int value = 0;
    if (auto* check = dynamic_cast<wxCheckBox*>(control)) {
        check->SetValue(!check->GetValue());
        type = wxEVT_CHECKBOX;
        value = check->GetValue();
    } else if (auto* radio = dynamic_cast<wxRadioButton*>(control)) {
        radio->SetValue(true);
        type = wxEVT_RADIOBUTTON;
        value = 1;
    }
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    event.SetInt(value);
    control->GetEventHandler()->ProcessEvent(event);
}

// One arrow of a spin button: +1 up, -1 down.
void spin(wxWindow* control, int direction) {
    ASSERT_NE(control, nullptr);
    wxSpinEvent event(direction > 0 ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, control->GetId());
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
}

// Typing a whole text into an edit (one change notification).
void type_text(wxWindow* control, const std::string& text) {
    auto* edit = dynamic_cast<wxTextCtrl*>(control);
    ASSERT_NE(edit, nullptr);
    edit->SetValue(wxString::FromUTF8(text));
}

int g_view_paints = 0;
void count_view_paint(wxPaintEvent& event) {
    ++g_view_paints;
    event.Skip();
}

std::string text_of(wxWindow* control) {
    auto* edit = dynamic_cast<wxTextCtrl*>(control);
    return edit ? std::string(edit->GetValue().utf8_str()) : std::string();
}

class SimulationWindowTest : public FileCommandTest {
protected:
    void SetUp() override {
        FileCommandTest::SetUp();
        saved_ = {static_cast<double>(g_collision_interval), g_cloth_self_distance, g_cloth_self_friction, g_object_collision_distance,
                  g_object_collision_friction, g_gravity};
    }
    void TearDown() override {
        // Each test meets a window made for its own scene.
        if (CVelmorDoc* doc = g_main_frame->GetDocument(); doc && doc->m_simulationWindow) {
            doc->m_simulationWindow->Destroy();
            doc->m_simulationWindow = nullptr;
            pump_events(1);
        }
        g_collision_interval = static_cast<int32_t>(saved_[0]);
        g_cloth_self_distance = saved_[1];
        g_cloth_self_friction = saved_[2];
        g_object_collision_distance = saved_[3];
        g_object_collision_friction = saved_[4];
        g_gravity = saved_[5];
        g_cloth_collision_on = g_object_collision_on = 0;
        g_sim_current_time = 0.0;
        FileCommandTest::TearDown();
    }

    // Simulation > Compute Simulation, and the window it shows.
    CComputeSimulationDialog* open_window() {
        EXPECT_TRUE(send_command(kCmdComputeSimulation));
        pump_events(2);
        auto* window = dynamic_cast<CComputeSimulationDialog*>(g_main_frame->GetDocument()->m_simulationWindow);
        EXPECT_NE(window, nullptr);
        EXPECT_TRUE(window && window->IsShown());
        return window;
    }

    // Serves the event loop until `done` or a bound of passes.
    static void pump_until(const std::function<bool()>& done, int bound = 3000) {
        while (!done() && bound-- > 0) {
            wxTheApp->Yield(true);
            wxTheApp->ProcessIdle();
        }
    }

    static std::vector<std::string> files_in(const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The folder holds the frames 0..frames-1 of garment 1 and nothing else (no temporary).
    void expect_frame_files(const fs::path& dir, int frames) {
        std::vector<std::string> expected;
        for (int f = 0; f < frames; ++f) expected.push_back(frame_file_name("drape", 1, f));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(files_in(dir), expected);
    }
    // Each of them is whole: it reads back (into garment 2, so only once the runs are over).
    void expect_whole_frames(const fs::path& dir, int frames) {
        for (int f = 0; f < frames; ++f)
            EXPECT_TRUE(open_garment_frame(frame_file_name((dir / "drape").string(), 1, f), 2)) << f;
    }

    std::vector<double> saved_;
};

}  // namespace

TEST_F(SimulationWindowTest, ComputeSimulationCommandShowsOneWindowOfTheSceneSettings) {
    EXPECT_TRUE(menu_item_enabled(kCmdComputeSimulation));
    g_sim_current_time = 2.0;
    g_object_collision_on = 1;
    CComputeSimulationDialog* window = open_window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(g_status_prompt, " 计算布料的变形");
    // The window starts from the scene's clock and collision switches.
    EXPECT_EQ(text_of(window->Control(CComputeSimulationDialog::IDC_FINISHED_TIME)), "2");
    EXPECT_EQ(text_of(window->Control(CComputeSimulationDialog::IDC_TIME_LENGTH)), "4");
    EXPECT_EQ(text_of(window->Control(CComputeSimulationDialog::IDC_FRAME_NO)), "-1");
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(window->Control(CComputeSimulationDialog::IDC_OBJECT_COLLISION))->GetValue());
    EXPECT_FALSE(dynamic_cast<wxCheckBox*>(window->Control(CComputeSimulationDialog::IDC_CLOTH_COLLISION))->GetValue());
    EXPECT_EQ(text_of(window->Control(CComputeSimulationDialog::IDC_OUTPUT_FILE)), "NON");
    click(window->FindWindow(wxID_CANCEL));
    EXPECT_FALSE(window->IsShown());
    EXPECT_EQ(open_window(), window) << "made once, shown again";
}

// Fifty steps of a panel above a box, started and stopped with the window's buttons, object
// collision switched on with its check box: the panel has come down, its middle rests on the box
// and no particle is inside it; Stop ends the run before another step; the window shows the
// simulated time.
TEST_F(SimulationWindowTest, FiftyStepsDropAGarmentOntoABoxFromTheWindowsControls) {
    draped_panel::build(true);
    CComputeSimulationDialog* window = open_window();
    ASSERT_NE(window, nullptr);
    CSimulationRun& run = window->Run();
    auto* objectBox = dynamic_cast<wxCheckBox*>(window->Control(CComputeSimulationDialog::IDC_OBJECT_COLLISION));
    ASSERT_NE(objectBox, nullptr);
    click(objectBox);
    EXPECT_TRUE(objectBox->GetValue());
    EXPECT_EQ(g_object_collision_on, 1);
    EXPECT_EQ(g_collision_contacts, get_contact_records());

    const double startHeight = draped_panel::mean_height();
    const long startSteps = run.stepCount;
    g_view_paints = 0;
    perspective_view()->Bind(wxEVT_PAINT, &count_view_paint);
    click(window->Control(CComputeSimulationDialog::IDC_START));
    EXPECT_TRUE(run.running);
    int inside = 0;
    pump_until([&] {
        draped_panel::each_particle([&](const Point5& x) { inside += draped_panel::inside_box(x); });
        return run.stepCount - startSteps >= 50 || !run.running;
    });
    click(window->Control(CComputeSimulationDialog::IDC_STOP));
    const long stoppedAt = run.stepCount;
    EXPECT_GE(stoppedAt - startSteps, 50);
    EXPECT_FALSE(run.running);
    pump_events(5);
    EXPECT_EQ(run.stepCount, stoppedAt) << "no step after Stop";
    perspective_view()->Unbind(wxEVT_PAINT, &count_view_paint);
    EXPECT_GE(run.frameNumber, 4);
    EXPECT_GT(g_view_paints, 0) << "the view repaints at the snaps";
    EXPECT_TRUE(ui.texts("message").empty());

    EXPECT_EQ(inside, 0);
    EXPECT_LT(draped_panel::mean_height(), startHeight - 0.05);
    const ClothPanel& p = draped_panel::panel();
    const Point5 middle = p.positions[p.rows / 2][p.columns / 2];
    EXPECT_GT(middle.y, draped_panel::kBoxTop);
    EXPECT_LT(middle.y, draped_panel::kBoxTop + 0.2);
    EXPECT_GT(run.finishedTime, 0.15f);
    // Shown to a float's six digits.
    EXPECT_NEAR(std::strtof(text_of(window->Control(CComputeSimulationDialog::IDC_FINISHED_TIME)).c_str(), nullptr),
                run.finishedTime, 1e-5 * run.finishedTime);
    EXPECT_EQ(text_of(window->Control(CComputeSimulationDialog::IDC_FRAME_NO)), std::to_string(run.frameNumber));
}

// A run finished on one garment, then the garment made anew (as reopening its pattern does) and
// the window shown again: a new run from 0, frame -1 and the first time length, which Start
// does not lengthen. Stopped and started again on the same garment, a run carries on.
TEST_F(SimulationWindowTest, ANewGarmentStartsANewRunAndTheSameOneCarriesOn) {
    draped_panel::build(false);
    CComputeSimulationDialog* window = open_window();
    ASSERT_NE(window, nullptr);
    CSimulationRun& run = window->Run();
    type_text(window->Control(CComputeSimulationDialog::IDC_TIME_LENGTH), "0.08");
    click(window->Control(CComputeSimulationDialog::IDC_START));
    pump_until([&] { return !run.running; });
    EXPECT_GT(run.finishedTime, 0.08f);
    EXPECT_GE(run.frameNumber, 1);
    EXPECT_EQ(ui.texts("message"), std::vector<std::string>{"仿真完成."});
    // Started again on the same garment: it carries on, two seconds longer.
    const float finished = run.finishedTime;
    click(window->Control(CComputeSimulationDialog::IDC_START));
    pump_until([&] { return run.finishedTime > finished + 0.02f; });
    click(window->Control(CComputeSimulationDialog::IDC_STOP));
    EXPECT_NEAR(run.timeLength, 2.08f, 1e-5);
    EXPECT_GT(run.finishedTime, finished);
    click(window->FindWindow(wxID_CANCEL));

    free_all_cloth_sets();
    g_drawing_enabled = true;
    draped_panel::build(false);
    window = open_window();
    EXPECT_EQ(text_of(window->Control(CComputeSimulationDialog::IDC_FINISHED_TIME)), "0");
    EXPECT_EQ(text_of(window->Control(CComputeSimulationDialog::IDC_FRAME_NO)), "-1");
    EXPECT_EQ(text_of(window->Control(CComputeSimulationDialog::IDC_TIME_LENGTH)), "4");
    click(window->Control(CComputeSimulationDialog::IDC_START));
    EXPECT_TRUE(run.running);
    EXPECT_EQ(run.timeLength, 4.0f);
    pump_until([&] { return run.frameNumber >= 0; });
    click(window->Control(CComputeSimulationDialog::IDC_STOP));
    EXPECT_LT(run.finishedTime, 0.5f);
    EXPECT_EQ(run.frameNumber, 0);
}

// Stop, Close and the program's own end of the windows while a run writes frames: every file
// left is a whole frame that reads back, numbered without gaps, and no temporary is left.
TEST_F(SimulationWindowTest, StoppingOrClosingWhileRunningLeavesOnlyWholeFrameFiles) {
    draped_panel::build(false);
    CComputeSimulationDialog* window = open_window();
    ASSERT_NE(window, nullptr);
    CSimulationRun& run = window->Run();
    type_text(window->Control(CComputeSimulationDialog::IDC_SNAP_INTERVAL), "0.008");
    ASSERT_FLOAT_EQ(run.snapInterval, 0.008f);
    type_text(window->Control(CComputeSimulationDialog::IDC_OUTPUT_FILE), (dir / "drape").string());
    ASSERT_EQ(run.outputName, (dir / "drape").string());

    click(window->Control(CComputeSimulationDialog::IDC_START));
    pump_until([&] { return run.frameNumber >= 3; });
    click(window->Control(CComputeSimulationDialog::IDC_STOP));
    expect_frame_files(dir, run.frameNumber + 1);

    click(window->Control(CComputeSimulationDialog::IDC_START));
    pump_until([&] { return run.frameNumber >= 6; });
    click(window->FindWindow(wxID_CANCEL));
    EXPECT_FALSE(run.running);
    EXPECT_FALSE(window->IsShown());
    expect_frame_files(dir, run.frameNumber + 1);

    // The document ends its windows as the program closes: the run ends with the window.
    window = open_window();
    click(window->Control(CComputeSimulationDialog::IDC_START));
    pump_until([&] { return window->Run().frameNumber >= 9; });
    const int frames = window->Run().frameNumber + 1;
    g_main_frame->GetDocument()->OnCloseDocument();
    EXPECT_EQ(g_main_frame->GetDocument()->m_simulationWindow, nullptr);
    pump_events(5);
    expect_frame_files(dir, frames);
    expect_whole_frames(dir, frames);
}

// The window's fields: a typed number runs its rule at once (a text that is no number yet
// changes nothing), the spins move by their steps; Browse puts the chosen file in the output.
TEST_F(SimulationWindowTest, FieldsAndSpinsOfTheWindowApplyTheirRules) {
    CComputeSimulationDialog* window = open_window();
    ASSERT_NE(window, nullptr);
    using D = CComputeSimulationDialog;
    struct Step {
        const char* what;
        std::function<void()> act;
        int field;
        const char* shown;
    };
    const Step steps[] = {
        {"finished typed above the length", [&] { type_text(window->Control(D::IDC_FINISHED_TIME), "5"); },
         D::IDC_FINISHED_TIME, "0"},
        {"length being typed", [&] { type_text(window->Control(D::IDC_TIME_LENGTH), "-"); }, D::IDC_TIME_LENGTH, "-"},
        {"length typed negative", [&] { type_text(window->Control(D::IDC_TIME_LENGTH), "-3"); }, D::IDC_TIME_LENGTH, "0"},
        {"length spun up", [&] { spin(window->Control(D::IDC_TIME_LENGTH_SPIN), +1); }, D::IDC_TIME_LENGTH, "0.04"},
        {"finished typed within", [&] { type_text(window->Control(D::IDC_FINISHED_TIME), "0.02"); },
         D::IDC_FINISHED_TIME, "0.02"},
        {"finished spun past the length", [&] { spin(window->Control(D::IDC_FINISHED_TIME_SPIN), +1); },
         D::IDC_FINISHED_TIME, "0.04"},
        {"frame number follows", [] {}, D::IDC_FRAME_NO, "1"},
        {"snap kept as typed", [&] { type_text(window->Control(D::IDC_SNAP_INTERVAL), "0."); }, D::IDC_SNAP_INTERVAL,
         "0."},
        {"snap spun above its floor", [&] { spin(window->Control(D::IDC_SNAP_INTERVAL_SPIN), +1); },
         D::IDC_SNAP_INTERVAL, "0.01"},
        {"snap spun to its floor", [&] { spin(window->Control(D::IDC_SNAP_INTERVAL_SPIN), -1); }, D::IDC_SNAP_INTERVAL,
         "0.004"},
    };
    // The values are floats, shown as typed: a spun 0.04 reads "0.04", not the float's 0.0399999991.
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(text_of(window->Control(s.field)), s.shown) << s.what;
    }
    EXPECT_TRUE(ui.texts("message").empty());

    const std::string chosen = (dir / "shirt.3d").string();
    ui.files.push_back(chosen);
    click(window->Control(D::IDC_BROWSE));
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].filter, "3D cloth files(*.3d)|*.3d||");
    EXPECT_EQ(fs::path(ui.fileRequests[0].folder).filename().string(), "3维");
    EXPECT_EQ(text_of(window->Control(D::IDC_OUTPUT_FILE)), chosen);
    EXPECT_EQ(window->Run().outputName, chosen);
}

// Every edit and spin of the collision settings writes its setting at once, within its bounds.
TEST_F(SimulationWindowTest, CollisionSettingsGoToTheSimulationAtOnceWithinBounds) {
    g_collision_interval = 2;
    g_cloth_self_distance = 0.02;
    g_cloth_self_friction = 0.00001;
    g_object_collision_distance = 0.02;
    g_object_collision_friction = 0.00001;
    CCollisionSettingDialog dialog(g_main_frame);
    using D = CCollisionSettingDialog;
    EXPECT_EQ(text_of(dialog.Edit(D::IDC_TIME_INTERVAL)), "2");
    struct Case {
        const char* what;
        int edit, spinId;
        const char* typed;  // null: one spin click in `direction`
        int direction;
        const double* setting;
        double wanted;
    };
    const Case cases[] = {
        {"self distance typed", D::IDC_CLOTH_SELF_DISTANCE, 0, "0.5", 0, &g_cloth_self_distance, 0.5},
        {"self distance typed negative", D::IDC_CLOTH_SELF_DISTANCE, 0, "-1", 0, &g_cloth_self_distance, 0.0001},
        {"self distance spun", D::IDC_CLOTH_SELF_DISTANCE, D::IDC_CLOTH_SELF_DISTANCE_SPIN, nullptr, +1,
         &g_cloth_self_distance, 0.0501},
        {"self distance spun negative", D::IDC_CLOTH_SELF_DISTANCE, D::IDC_CLOTH_SELF_DISTANCE_SPIN, nullptr, -1,
         &g_cloth_self_distance, 0.0001},
        {"self friction spun", D::IDC_CLOTH_SELF_FRICTION, D::IDC_CLOTH_SELF_FRICTION_SPIN, nullptr, +1,
         &g_cloth_self_friction, 0.00002},
        {"self friction typed negative", D::IDC_CLOTH_SELF_FRICTION, 0, "-0.5", 0, &g_cloth_self_friction, 0.0},
        {"object distance typed negative", D::IDC_OBJECT_DISTANCE, 0, "-0.1", 0, &g_object_collision_distance, 0.0001},
        {"object distance typed", D::IDC_OBJECT_DISTANCE, 0, "1.25", 0, &g_object_collision_distance, 1.25},
        {"object distance not a number yet", D::IDC_OBJECT_DISTANCE, 0, "1.25e", 0, &g_object_collision_distance,
         1.25},
        {"object friction spun", D::IDC_OBJECT_FRICTION, D::IDC_OBJECT_FRICTION_SPIN, nullptr, +1,
         &g_object_collision_friction, 0.00011},
        {"object friction spun negative", D::IDC_OBJECT_FRICTION, D::IDC_OBJECT_FRICTION_SPIN, nullptr, -1,
         &g_object_collision_friction, 0.00001},
        {"object friction spun below 0", D::IDC_OBJECT_FRICTION, D::IDC_OBJECT_FRICTION_SPIN, nullptr, -1,
         &g_object_collision_friction, 0.0},
    };
    for (const Case& c : cases) {
        if (c.typed) type_text(dialog.Edit(c.edit), c.typed);
        else spin(dialog.FindWindow(c.spinId), c.direction);
        EXPECT_NEAR(*c.setting, c.wanted, 1e-12) << c.what;
    }
    // The interval: spun at once, 0 or less becomes 1; typed, it counts at OK.
    for (auto [direction, wanted] : {std::pair{-1, 1}, {-1, 1}, {+1, 2}}) {
        spin(dialog.FindWindow(D::IDC_TIME_INTERVAL_SPIN), direction);
        EXPECT_EQ(g_collision_interval, wanted);
    }
    type_text(dialog.Edit(D::IDC_TIME_INTERVAL), "7");
    EXPECT_EQ(g_collision_interval, 2);
    type_text(dialog.Edit(D::IDC_OBJECT_DISTANCE), "x");
    click(dialog.FindWindow(wxID_OK));
    EXPECT_EQ(ui.texts("message"), std::vector<std::string>{"Please enter a number."});
    EXPECT_EQ(g_collision_interval, 2) << "nothing written while a field is no number";
    type_text(dialog.Edit(D::IDC_OBJECT_DISTANCE), "0.3");
    click(dialog.FindWindow(wxID_OK));
    EXPECT_EQ(g_collision_interval, 7);
    EXPECT_EQ(g_object_collision_distance, 0.3);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
}

TEST_F(SimulationWindowTest, InitialShapeDialogEnablesTheConeFieldsAndBoundsTheRoundAngle) {
    using D = CInitialShapeDialog;
    {
        D dialog(g_main_frame);
        for (int id : {D::IDC_ROUND_ANGLE, D::IDC_ROUND_ANGLE_SPIN, D::IDC_ROUND_ANGLE_LABEL, D::IDC_UPRIGHT_ANGLE,
                       D::IDC_UPRIGHT_ANGLE_SPIN, D::IDC_UPRIGHT_ANGLE_LABEL})
            EXPECT_FALSE(dialog.Control(id)->IsEnabled()) << id;
        click(dialog.FindWindow(wxID_OK));
        const InitialShape flat = dialog.Result();
        EXPECT_EQ(flat.shape, 0);
        EXPECT_EQ(flat.round_angle, 30.0);
        EXPECT_EQ(flat.upright_angle, 0.0);
    }
    struct Case {
        const char* what;
        std::function<void(D&)> act;
        bool accepted;
        const char* prompt;
        double round, upright;
    };
    const Case cases[] = {
        {"spun below 30", [](D& d) { spin(d.Control(D::IDC_ROUND_ANGLE_SPIN), -1); }, true, nullptr, 30, 0},
        {"spun up", [](D& d) { spin(d.Control(D::IDC_ROUND_ANGLE_SPIN), +1); }, true, nullptr, 31, 0},
        {"spun above 720",
         [](D& d) {
             type_text(d.Control(D::IDC_ROUND_ANGLE), "720");
             click(d.FindWindow(wxID_OK));
             spin(d.Control(D::IDC_ROUND_ANGLE_SPIN), +1);
         },
         true, nullptr, 720, 0},
        {"upright spun without limit",
         [](D& d) {
             for (int i = 0; i < 100; ++i) spin(d.Control(D::IDC_UPRIGHT_ANGLE_SPIN), -1);
         },
         true, nullptr, 30, -100},
        {"typed within", [](D& d) { type_text(d.Control(D::IDC_ROUND_ANGLE), "360"); }, true, nullptr, 360, 0},
        {"typed above 720", [](D& d) { type_text(d.Control(D::IDC_ROUND_ANGLE), "800"); }, false,
         "Please enter a number between 30 and 720.", 30, 0},
        {"typed below 30", [](D& d) { type_text(d.Control(D::IDC_ROUND_ANGLE), "29.5"); }, false,
         "Please enter a number between 30 and 720.", 30, 0},
        {"typed no number", [](D& d) { type_text(d.Control(D::IDC_UPRIGHT_ANGLE), "ten"); }, false,
         "Please enter a number.", 30, 0},
    };
    for (const Case& c : cases) {
        ui.reset();
        D dialog(g_main_frame);
        click(dialog.Control(D::IDC_CONE));
        EXPECT_TRUE(dialog.Control(D::IDC_ROUND_ANGLE)->IsEnabled()) << c.what;
        c.act(dialog);
        dialog.SetReturnCode(wxID_CANCEL);
        click(dialog.FindWindow(wxID_OK));
        EXPECT_EQ(dialog.GetReturnCode() == wxID_OK, c.accepted) << c.what;
        EXPECT_EQ(ui.texts("message"), c.prompt ? std::vector<std::string>{c.prompt} : std::vector<std::string>{})
            << c.what;
        EXPECT_EQ(dialog.Result().shape, 1) << c.what;
        EXPECT_EQ(dialog.Result().round_angle, c.round) << c.what;
        EXPECT_EQ(dialog.Result().upright_angle, c.upright) << c.what;
    }
    D back(g_main_frame);
    click(back.Control(D::IDC_CONE));
    click(back.Control(D::IDC_FLAT));
    EXPECT_FALSE(back.Control(D::IDC_ROUND_ANGLE)->IsEnabled());
}

// Edit > Initial Shape of Selected Panel asks for the picked panel and rolls it into a cone.
TEST_F(SimulationWindowTest, InitialPanelShapeCommandRebuildsThePickedPanelAsAnswered) {
    draped_panel::build(false);
    EXPECT_FALSE(menu_item_enabled(kCmdInitialPanelShape)) << "nothing picked";
    append_selected_panel({1, 1, 1});
    EXPECT_TRUE(menu_item_enabled(kCmdInitialPanelShape));
    retry_from_event_loop([] {
        auto* dialog = find_modal<CInitialShapeDialog>();
        if (!dialog) return false;
        click(dialog->Control(CInitialShapeDialog::IDC_CONE));
        type_text(dialog->Control(CInitialShapeDialog::IDC_ROUND_ANGLE), "360");
        click(dialog->FindWindow(wxID_OK));
        return true;
    });
    EXPECT_TRUE(send_command(kCmdInitialPanelShape));
    const ClothPanel& p = draped_panel::panel();
    EXPECT_EQ(p.shape, 'c');
    EXPECT_EQ(p.round_angle, 360.0);
    EXPECT_EQ(p.rebuild, 0);
    // Rolled into an upright cylinder round the origin: every particle at one distance from the axis.
    const double radius = std::hypot(p.positions[p.rows / 2][p.columns / 2].x, p.positions[p.rows / 2][p.columns / 2].z);
    EXPECT_GT(radius, 1.0);
    draped_panel::each_particle([&](const Point5& x) { EXPECT_NEAR(std::hypot(x.x, x.z), radius, 0.5); });
    clear_cloth_selection();
}
