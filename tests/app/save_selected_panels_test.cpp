// The garment commands of the 3D menus are enabled; File > Save Selected Panels from the menu: the file dialog's request, the picked panels written
// as the records of an object file that opens again, and nothing written without a pick.
#include "file_command_fixture.h"

#include "animation/keyframes.h"
#include "fileio/object_files.h"
#include "scene/cloth_store.h"
#include "scene/selection.h"
#include "support/garment_frames.h"

#include <cmath>
#include <cstdlib>

namespace fs = std::filesystem;

class GarmentFileCommands : public FileCommandTest {};

TEST_F(GarmentFileCommands, TheGarmentCommandsAreEnabledInThe3DMenus) {
    wxMenuBar* bar = g_main_frame->Menu3D();
    g_main_frame->SetMenu3D();
    for (size_t m = 0; m < bar->GetMenuCount(); ++m) bar->GetMenu(m)->UpdateUI(g_main_frame->GetEventHandler());
    for (int id : {kCmdSaveSelectedPanels, kCmdSeamingInfo, kCmdPlayBack}) {
        const wxMenuItem* item = bar->FindItem(wx_id(id));
        ASSERT_NE(item, nullptr) << id;
        EXPECT_TRUE(item->IsEnabled()) << id;
    }
}

TEST_F(GarmentFileCommands, SaveSelectedPanelsWritesThePickedPanelsAsObjects) {
    // An animated box, shown at 2 s: the panels are written with the scene at time 0.
    SceneObject* box = add_box_object("box", {0, 0, 0, 0, 0}, {10, 10, 10, 0, 0}, {1, 1, 1, 0, 0});
    ASSERT_NE(box, nullptr);
    const double x0 = box->centre.x;
    insert_object_keyframe(0.0, box, 0);
    insert_object_keyframe(4.0, box, 0);
    box->keyframes->next->position.x -= 100.0;
    set_animation_time(2.0);
    ASSERT_GT(std::abs(box->centre.x - x0), 10.0);

    ASSERT_TRUE(build_square_garment(1, 5, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}));
    ASSERT_TRUE(build_square_garment(1, 7, {100, 0, 0, 0, 0}, {0, 1, 0, 0, 0}));
    const int particles = g_cloth_sets[0].garments[0].panels[1].particle_count;
    const int triangles = g_cloth_sets[0].garments[0].panels[1].triangle_count;
    ClothSelection* sel = ensure_cloth_selection();
    sel->panel_count = 1;
    sel->panels = static_cast<ClothPanelRef*>(std::malloc(sizeof(ClothPanelRef)));
    sel->panels[0] = {1, 1, 2};

    answer_file(dir / "panels");
    ASSERT_TRUE(send_command(kCmdSaveSelectedPanels));
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].filter, "物体文件 (*.ojt)|*.ojt|All files (*.*)|*.*||");
    EXPECT_EQ(ui.fileRequests[0].folder, join_path(g_app_path, "物体"));
    ASSERT_TRUE(fs::exists(dir / "panels.ojt"));
    EXPECT_TRUE(ui.texts("message").empty());
    EXPECT_NEAR(box->centre.x, x0, 1e-6);
    EXPECT_TRUE(g_drawing_enabled);

    free_scene_contents();
    ASSERT_TRUE(open_object_file((dir / "panels.ojt").string()));
    ASSERT_EQ(g_scene_object_count, 1);
    EXPECT_STREQ(g_scene_objects[0].name, "GT1-PL2");
    EXPECT_EQ(g_scene_objects[0].vertex_count, particles);
    EXPECT_EQ(g_scene_objects[0].face_count, triangles);

    // Without a pick no name is asked for and nothing is written.
    ui.reset();
    answer_file(dir / "none.ojt");
    ASSERT_TRUE(send_command(kCmdSaveSelectedPanels));
    EXPECT_TRUE(ui.fileRequests.empty());
    EXPECT_FALSE(fs::exists(dir / "none.ojt"));
}
