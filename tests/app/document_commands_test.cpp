// The document's commands as the menus send them to the main frame: the deletions, the
// selection and shape commands, the switches and the background colour dialog.
#include "app_fixture.h"

#include "app/info_dialog.h"
#include "app/main_frame.h"
#include "widgets/menu_commands.h"
#include "app/tool_bars.h"
#include "app/velmor_app.h"
#include "app/velmor_doc.h"
#include "fileio/scene_files.h"
#include "platform/paths.h"
#include "render/render_globals.h"
#include "render/view_camera.h"
#include "scene/areas.h"
#include "scene/selection.h"
#include "scene/selection_transforms.h"
#include "scene/view_settings.h"
#include "support/scene_builders.h"
#include "support/scripted_ui.h"
#include "views/velmor_2d_view.h"
#include "views/velmor_3d_view.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Dispatches the command synchronously, so a modal dialog opens and closes inside this call. The
// result is ProcessEvent's: true only when a handler took the event without skipping it, which is
// why many tests check it besides the effect.
bool send(int id) {
    wxCommandEvent event(wxEVT_MENU, wx_id(id));
    event.SetEventObject(g_main_frame);
    return g_main_frame->GetEventHandler()->ProcessEvent(event);
}

// Reads the names in table order, so a comparison also catches objects that were reordered or a
// gap left by a deletion. A null table gives an empty list.
std::vector<std::string> object_names() {
    std::vector<std::string> names;
    for (int32_t i = 0; g_scene_objects && i < g_scene_object_count; ++i) names.push_back(g_scene_objects[i].name);
    return names;
}

// Each test starts with boxes a, b and c in table slots 0 to 2 and with b selected. The scene and
// the views are globals of the running program, so both SetUp and TearDown empty the scene.
class DocumentCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(g_main_frame, nullptr);
        g_main_frame->SetActiveObject(kLayoutPerspectiveView);
        pump_events(2);
        free_scene_contents();
        std::filesystem::create_directories(test_work_dir() + "/场景");
        // Only b stands apart, at x = 300; a and c share x = 0. The tests on centres rely on that
        // 300.
        for (const char* name : {"a", "b", "c"})
            ASSERT_TRUE(add_box_object(name, {std::strcmp(name, "b") == 0 ? 300.0 : 0.0, 50, 0, 0, 0}, {20, 20, 20, 0, 0},
                                       {0.5, 0.5, 0.5, 0, 0}));
        // The selection counts objects from 1, so 2 is b, which is g_scene_objects[1].
        ASSERT_TRUE(append_selected_object(2));
    }
    void TearDown() override {
        free_scene_contents();
        // As the start-up left it, for the tests of the start-up.
        g_main_frame->SetActiveObject(kLayoutFrontView);
        g_main_frame->SetMenuBar(g_main_frame->Menu3D());
        pump_events(2);
    }
    // Answers the message boxes from its queue and records the calls, so no test waits for a user.
    // An empty queue answers Yes.
    ScopedScriptedUi scripted;
};

}  // namespace

TEST_F(DocumentCommands, DeleteSelectedAsksThenDeletesAndCompactsTheTable) {
    // Refusing must leave both the table and the selection as they were, so the second run below
    // still has b to delete.
    scripted.ui.answers = {MessageAnswer::No};
    EXPECT_TRUE(send(kCmdDeleteSelected));
    EXPECT_EQ(object_names(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_NE(g_object_selection, nullptr);

    // Drops the recorded calls as well as the answers; the message list checked below then holds
    // only the second question.
    scripted.ui.reset();
    scripted.ui.answers = {MessageAnswer::Yes};
    EXPECT_TRUE(send(kCmdDeleteSelected));
    EXPECT_EQ(scripted.ui.texts("message"), (std::vector<std::string>{"你确定要删除所选吗  ?"}));
    EXPECT_EQ(object_names(), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(g_object_selection, nullptr);
    // The checks from here on cover what the command must clean up: no temporary scene file stays
    // behind, drawing is switched on again and the tree is rebuilt once.
    EXPECT_FALSE(std::filesystem::exists(temporary_scene_path()));
    EXPECT_TRUE(g_drawing_enabled);
    EXPECT_EQ(scripted.ui.treeRebuilds, 1);
    EXPECT_EQ(g_status_prompt, " 释放所有被选物体.");

    // With nothing selected the whole sequence still runs and deletes nothing.
    scripted.ui.reset();
    EXPECT_TRUE(send(kCmdDeleteSelected));
    EXPECT_EQ(object_names(), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(scripted.ui.treeRebuilds, 1);
}

TEST_F(DocumentCommands, DeleteAllEmptiesTheSceneSoClosingAsksNothing) {
    // A triangle (0,0), (100,0), (0,100); the first vertex stays at the zeros of the value
    // initialisation. It shows that the command empties the roaming areas too, not just the object
    // table.
    AreaPolygon area{};
    area.count = 3;
    area.vertices[1].x = 100;
    area.vertices[2].y = 100;
    g_roaming_areas.addArea(area);
    scripted.ui.answers = {MessageAnswer::No};
    send(kCmdDeleteAll);
    EXPECT_EQ(g_scene_object_count, 3);

    scripted.ui.reset();
    send(kCmdDeleteAll);  // the empty queue answers Yes
    EXPECT_EQ(scripted.ui.texts("message"), (std::vector<std::string>{"你确定要删除所有吗 ?"}));
    EXPECT_EQ(g_scene_object_count, 0);
    EXPECT_TRUE(g_roaming_areas.areas.empty());
    EXPECT_EQ(g_object_selection, nullptr);
    EXPECT_EQ(g_status_prompt, " 删除所有物体.");
    EXPECT_EQ(scripted.ui.treeRebuilds, 1);

    scripted.ui.reset();
    // SaveModified returns true when closing may go on. The empty message list proves that it got
    // there without asking to save the emptied scene.
    EXPECT_TRUE(g_main_frame->GetDocument()->SaveModified());
    EXPECT_TRUE(scripted.ui.texts("message").empty());
}

TEST_F(DocumentCommands, DeselectClearsEverySelection) {
    // All of these start away from their resting values, so the zeros and the cursor number
    // checked below can only come from the command.
    g_all_lights_selected = 1;
    g_selected_light = 2;
    g_mouse_mode = 23;
    auto* view = dynamic_cast<CVelmor3DView*>(g_main_frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    view->m_cursorId = 224;
    EXPECT_TRUE(send(kCmdDeselect));
    EXPECT_EQ(g_object_selection, nullptr);
    EXPECT_EQ(g_all_lights_selected, 0);
    EXPECT_EQ(g_selected_light, 0);
    EXPECT_EQ(g_mouse_mode, 0);
    EXPECT_EQ(view->m_cursorId, 2301);
    EXPECT_EQ(g_status_prompt, " 释放所有被选物体.");
    EXPECT_EQ(g_scene_object_count, 3);
}

TEST_F(DocumentCommands, SelectionCommandsActOnTheSelectedObjectOnly) {
    SceneObject& selected = g_scene_objects[1];
    const SceneObject& other = g_scene_objects[0];
    // The first vertex's distance from the centre. It stays the same while the box moves as a
    // whole, so the expected vertex is 300 + offset before the move to the origin and offset after
    // it.
    const double offset = selected.vertices[0].x - selected.centre.x;
    const double otherVertex = other.vertices[0].x;

    // Reset Center puts the centre back in the middle of the mesh; the mesh stays.
    selected.centre.x = 5;
    EXPECT_TRUE(send(kCmdResetCentre));
    EXPECT_EQ(g_status_prompt, " 重置被选物的中心.");
    EXPECT_NEAR(selected.centre.x, 300.0, 1e-9);
    EXPECT_NEAR(selected.vertices[0].x, 300.0 + offset, 1e-9);

    EXPECT_TRUE(send(kCmdMoveToOrigin));
    EXPECT_EQ(g_status_prompt, " 重置被选物到世界坐标系中心.");
    EXPECT_NEAR(selected.centre.x, 0.0, 1e-9);
    EXPECT_NEAR(selected.vertices[0].x, offset, 1e-9);

    // The present shape becomes the initial one, and comes back after a change.
    EXPECT_TRUE(send(kCmdSetInitialShape));
    EXPECT_EQ(g_status_prompt, " 把被选物现状设置为初始形状.");
    ASSERT_NE(selected.initial_vertices, nullptr);
    const double stored = selected.initial_vertices[0].x;
    // Makes the current mesh differ from the stored one; without this shift the restore would pass
    // even if it did nothing.
    selected.vertices[0].x += 7;
    EXPECT_TRUE(send(kCmdRestoreInitialShape));
    EXPECT_EQ(g_status_prompt, " 把被选物初始形状设置为现状.");
    EXPECT_NEAR(selected.vertices[0].x, stored, 1e-9);

    EXPECT_NEAR(other.centre.x, 0.0, 1e-9);
    EXPECT_NEAR(other.vertices[0].x, otherVertex, 1e-9);
}

TEST_F(DocumentCommands, SpeedsAndSwitches) {
    const double speed = g_transform_speed;
    send(kCmdDoubleSpeed);
    // Two doublings and one halving give 2 * 2 / 2 = 2 times the starting speed. The global is
    // then put back by hand, since the fixture does not reset it.
    send(kCmdDoubleSpeed);
    send(kCmdHalfSpeed);
    EXPECT_DOUBLE_EQ(g_transform_speed, 2 * speed);
    g_transform_speed = speed;

    wxMenuItem* item = g_main_frame->Menu3D()->FindItem(wx_id(kCmdRoamCollision));
    ASSERT_NE(item, nullptr);
    // The check starts switched on: the first send gives 0 and the second 1, which also leaves the
    // switch as it was found.
    for (int expected : {0, 1}) {
        EXPECT_TRUE(send(kCmdRoamCollision));
        EXPECT_EQ(g_roam_collision_check, expected);
        // Runs the menu's update handlers now, as opening the menu would; the tick is read only
        // after they have copied the switch into the item.
        item->GetMenu()->UpdateUI(g_main_frame->GetEventHandler());
        EXPECT_EQ(item->IsChecked(), expected == 1);
    }

    ASSERT_NE(g_info_window, nullptr);
    // Hidden first, so that being shown afterwards is the command's doing.
    g_info_window->Hide();
    EXPECT_TRUE(send(kCmdInfoBox));
    EXPECT_TRUE(g_info_window->IsShown());
    g_info_window->Hide();
}

TEST_F(DocumentCommands, BackgroundColourOpensAtTheViewsColourAndKeepsTheChoice) {
    // The two conversions are inverse: 0.6 * 255 = 153, and 153 / 255 = 0.6.
    EXPECT_EQ(background_to_rgb(std::vector<float>{0.6f, 0.6f, 0.6f}.data()).r, 153);
    float rgb[3];
    rgb_to_background({153, 0, 255}, rgb);
    EXPECT_FLOAT_EQ(rgb[0], 0.6f);
    EXPECT_FLOAT_EQ(rgb[1], 0.0f);
    EXPECT_FLOAT_EQ(rgb[2], 1.0f);

    // The desktop's colour chooser is answered through the toolkit itself: it is no window of
    // wx's lists. Its functions are looked up in the running program.
    struct GList {
        // The members must keep the order and types of GLib's list node, because the toolkit's own
        // nodes are read through this struct.
        void* data;
        GList* next;
        GList* prev;
    };
    // Filled in by the toolkit through a pointer, so it must have the layout of its colour struct:
    // four doubles.
    struct Rgba {
        double red, green, blue, alpha;
    };
    // RTLD_DEFAULT searches the libraries already loaded in the process. A name that is not found
    // gives null, so all the pointers are asserted before the first call.
    auto toplevels = reinterpret_cast<GList* (*)()>(dlsym(RTLD_DEFAULT, "gtk_window_list_toplevels"));
    auto freeList = reinterpret_cast<void (*)(GList*)>(dlsym(RTLD_DEFAULT, "g_list_free"));
    auto typeName = reinterpret_cast<const char* (*)(void*)>(dlsym(RTLD_DEFAULT, "g_type_name_from_instance"));
    auto visible = reinterpret_cast<int (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_widget_get_visible"));
    auto selection =
        reinterpret_cast<void* (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_color_selection_dialog_get_color_selection"));
    auto getRgba = reinterpret_cast<void (*)(void*, Rgba*)>(dlsym(RTLD_DEFAULT, "gtk_color_selection_get_current_rgba"));
    auto respond = reinterpret_cast<void (*)(void*, int)>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
    ASSERT_TRUE(toplevels && freeList && typeName && visible && selection && getRgba && respond);

    // The colour of whichever view's tab is active: a 3D view's, and the 2D view's own.
    CCommandToolBar* side = g_main_frame->SideToolBar();
    for (int layout : {kLayoutPerspectiveView, kLayout2DView}) {
        g_main_frame->SetActiveObject(layout);
        side->UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
        EXPECT_TRUE(side->GetToolEnabled(wx_id(kCmdBackgroundColour))) << layout;
        wxWindow* active = g_main_frame->GetActiveView();
        float* background = nullptr;
        if (auto* view3d = dynamic_cast<CVelmor3DView*>(active)) background = view3d->Background();
        if (auto* view2d = dynamic_cast<CVelmor2DView*>(active)) background = view2d->Background();
        ASSERT_NE(background, nullptr) << layout;
        // Kept to restore the view after both responses, since the OK round changes it for good.
        const float before[3] = {background[0], background[1], background[2]};
        // Half grey is not a whole byte: 0.5 * 255 = 127.5, which the dialog shows as 127. That is
        // how the OK round can be told from Cancel.
        background[0] = background[1] = background[2] = 0.5f;
        // Cancel has to come first: it leaves 0.5 in place, so the OK round starts from the same
        // colour.
        for (int response : {-6 /* cancel */, -5 /* OK */}) {
            // No real channel is negative, so a colour that was never read fails the check on 127.
            Rgba shown{-1, -1, -1, -1};
            // Looked for on a timer: the chooser comes only once its modal loop runs.
            wxTimer timer;
            int tries = 0;
            auto answer = [&] {
                GList* list = toplevels();
                void* chooser = nullptr;
                for (GList* l = list; l; l = l->next)
                    if (std::string(typeName(l->data)) == "GtkColorSelectionDialog" && visible(l->data)) chooser = l->data;
                freeList(list);
                if (!chooser) return false;
                // The colour is read before the response, because the response ends the dialog.
                getRgba(selection(chooser), &shown);
                respond(chooser, response);
                return true;
            };
            timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
                if (answer()) return;
                // At most 200 attempts 25 ms apart, about five seconds, before the test gives up.
                if (++tries < 200) {
                    timer.StartOnce(25);
                    return;
                }
                // Never leave the test hanging in whatever dialog came instead.
                ADD_FAILURE() << "the colour chooser never came";
                GList* list = toplevels();
                for (GList* l = list; l; l = l->next)
                    if (std::string(typeName(l->data)).find("Dialog") != std::string::npos && visible(l->data))
                        respond(l->data, -6);
                freeList(list);
            });
            // The timer must be running before the command is sent: send returns only after the
            // dialog has been answered, and nothing else here answers it.
            timer.StartOnce(25);
            EXPECT_TRUE(send(kCmdBackgroundColour));
            EXPECT_NEAR(shown.red * 255, 127, 0.01) << response;
            // Cancel keeps 0.5; OK takes the dialog's 127 / 255.
            EXPECT_FLOAT_EQ(background[0], response == -6 ? 0.5f : 127 / 255.0f) << layout;
        }
        EXPECT_EQ(g_status_prompt, "改变背景色.");
        std::copy_n(before, 3, background);
    }
    g_main_frame->SetActiveObject(kLayoutPerspectiveView);
    g_main_frame->SetMenuBar(g_main_frame->Menu3D());
}

TEST_F(DocumentCommands, WindowCommandsSayWhatTheyDoInTheStatusBar) {
    const struct {
        int id;
        const char* prompt;
    } cases[] = {
        {kCmdMaterials, "用对话框设置和调整材质参数"},
        {kCmdEnvironment, "设置和调整环境参数"},
        {kCmdOpenImageFile, " 打开图形文件"},  // the file chooser is cancelled
    };
    for (const auto& c : cases) {
        // Cleared so that the prompt of the previous case cannot pass for this one's.
        g_status_prompt.clear();
        EXPECT_TRUE(send(c.id));
        EXPECT_EQ(g_status_prompt, c.prompt) << c.id;
        // The prompt variable is set during the command, but the status bar's text is compared
        // only after events have been processed.
        pump_events(4);
        EXPECT_EQ(std::string(g_main_frame->GetStatusBar()->GetStatusText(1).utf8_str()), c.prompt) << c.id;
    }
    // The material and environment commands leave their frames open. Either pointer may be null if
    // its command made no frame.
    for (wxWindow* frame : {g_main_frame->GetDocument()->m_materialFrame, g_main_frame->GetDocument()->m_environmentFrame})
        if (frame) frame->Hide();
}
