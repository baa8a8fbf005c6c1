// The material sheet in the running window: opened from the menu, writing into the records at
// once and redrawing the view.
#include "file_command_fixture.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/material_sheet.h"
#include "garment/cloth_records.h"
#include "support/garment_frames.h"
#include "app/velmor_doc.h"
#include "scene/character.h"
#include "scene/selection.h"
#include "scene/wall.h"

namespace {

class MaterialSheetTest : public FileCommandTest {
protected:
    void SetUp() override {
        FileCommandTest::SetUp();
        saved_chooser = material_colour_chooser();
        material_colour_chooser() = [this](wxWindow*, ColourBytes start) -> std::optional<ColourBytes> {
            starts.push_back(start);
            if (answers.empty()) return std::nullopt;
            const auto a = answers.front();
            answers.erase(answers.begin());
            return a;
        };
    }
    void TearDown() override {
        material_colour_chooser() = saved_chooser;
        if (auto* sheet = dynamic_cast<CMaterialPropertyFrame*>(g_main_frame->GetDocument()->m_materialFrame))
            sheet->Hide();
        FileCommandTest::TearDown();
    }
    CMaterialPropertyFrame* open_sheet() {
        EXPECT_TRUE(send_command(kCmdMaterials));
        pump_events(4);
        return dynamic_cast<CMaterialPropertyFrame*>(g_main_frame->GetDocument()->m_materialFrame);
    }
    static void click(wxWindow* control, wxEventType type) {
        wxCommandEvent event(type, control->GetId());
        event.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(event);
    }
    static void move_slider(wxSlider* slider, int position) {
        slider->SetValue(position);
        click(slider, wxEVT_SLIDER);
    }

    MaterialColourChooser saved_chooser;
    std::vector<std::optional<ColourBytes>> answers;
    std::vector<ColourBytes> starts;
};

TEST_F(MaterialSheetTest, ColourFromTheMenuReachesTheRecordAndTheView) {
    build_two_boxes();
    const int green_before = green_pixels_of_view();
    ASSERT_GT(green_before, 1000);

    CMaterialPropertyFrame* sheet = open_sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->IsShown());
    EXPECT_EQ(sheet->Sheet()->GetSelection(), CMaterialPropertyFrame::kCharacterPage);
    ASSERT_EQ(sheet->Sheet()->GetPageCount(), 4u);

    CMaterialObjectPropertyPage* page = sheet->ObjectPage();
    sheet->Sheet()->SetSelection(CMaterialPropertyFrame::kObjectPage);
    page->SelectObject(1);
    EXPECT_EQ(page->Number()->GetValue(), 1);
    EXPECT_EQ(page->NameEdit()->GetValue(), "green");

    answers.push_back(ColourBytes{200, 30, 255});
    click(page->DiffuseButton(), wxEVT_BUTTON);
    const Point5& d = g_scene_objects[0].diffuse;
    EXPECT_NEAR(d.x, 200 / 255.0, 1e-6);
    EXPECT_NEAR(d.y, 30 / 255.0, 1e-6);
    EXPECT_NEAR(d.z, 1.0, 1e-6);
    EXPECT_NEAR(g_scene_objects[1].diffuse.x, 0.5, 1e-9) << "the other object keeps its colour";
    pump_events(4);
    EXPECT_LT(green_pixels_of_view(), green_before / 10);

    // The diffuse dialog starts from black; the ambient one from the object's colour.
    g_scene_objects[0].ambient = {0.2, 0.4, 0.6, 0, 0};
    answers.push_back(std::nullopt);
    click(page->AmbientButton(), wxEVT_BUTTON);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].red, 0);
    EXPECT_EQ(starts[1].green, 102);
    EXPECT_DOUBLE_EQ(g_scene_objects[0].ambient.x, 0.2) << "Cancel writes nothing";
}

TEST_F(MaterialSheetTest, SlidersSwitchesAndTheAllObjectsScope) {
    build_two_boxes();
    CMaterialPropertyFrame* sheet = open_sheet();
    ASSERT_NE(sheet, nullptr);
    CMaterialObjectPropertyPage* page = sheet->ObjectPage();
    page->SelectObject(2);
    move_slider(page->Slider(0), 30);
    EXPECT_DOUBLE_EQ(g_scene_objects[1].specular.y, 0.3);
    EXPECT_DOUBLE_EQ(g_scene_objects[1].emission.z, 0.3);
    EXPECT_DOUBLE_EQ(g_scene_objects[0].specular.y, 0.2) << "object 1 is out of scope";

    page->AllItems()->SetValue(true);
    click(page->AllItems(), wxEVT_CHECKBOX);
    EXPECT_FALSE(page->Number()->IsEnabled());
    page->Switch(ObjectSwitch::BackFacesVisible)->SetValue(true);
    click(page->Switch(ObjectSwitch::BackFacesVisible), wxEVT_CHECKBOX);
    EXPECT_EQ(g_scene_objects[0].back_faces_visible, 1);
    EXPECT_EQ(g_scene_objects[1].back_faces_visible, 1);

    // An inactive selection record: the edits reach nothing.
    ASSERT_TRUE(append_selected_object(1));
    g_object_selection->active = 0;
    move_slider(page->Slider(1), 70);
    EXPECT_DOUBLE_EQ(g_scene_objects[0].transparency.x, 0.0);
    EXPECT_DOUBLE_EQ(g_scene_objects[1].transparency.x, 0.0);
    clear_object_selection();
    page->AllItems()->SetValue(false);
    click(page->AllItems(), wxEVT_CHECKBOX);
}

TEST_F(MaterialSheetTest, ClosingKeepsThePagesAndDeletedObjectsAreRefused) {
    build_two_boxes();
    CMaterialPropertyFrame* sheet = open_sheet();
    ASSERT_NE(sheet, nullptr);
    sheet->ObjectPage()->SelectObject(2);
    sheet->Close();
    pump_events(4);
    EXPECT_FALSE(sheet->IsShown());
    EXPECT_EQ(open_sheet(), sheet) << "one frame for the document's life";
    EXPECT_EQ(sheet->ObjectPage()->m_first, 2);

    // Object 2 deleted by another command while the page shows it: nothing is written into the
    // emptied slot, and choosing it again is refused with the message.
    CMaterialObjectPropertyPage* page = sheet->ObjectPage();
    g_scene_objects[1].face_count = 0;
    answers.push_back(ColourBytes{255, 0, 0});
    click(page->DiffuseButton(), wxEVT_BUTTON);
    EXPECT_NEAR(g_scene_objects[1].diffuse.x, 0.5, 1e-9);
    // Spinning up from 1: object 2 is gone and nothing exists above it, so the number stays.
    const std::string gone = " 编号为 2 的物体不存在或已被删除!";
    page->SelectObject(1);
    page->OnNumber(2);
    EXPECT_EQ(ui.texts("message"), (std::vector<std::string>{gone, gone}));
    EXPECT_EQ(page->m_first, 1);
    EXPECT_EQ(page->Number()->GetValue(), 1);
    // With an object above the gap the spin lands on it after one message.
    ui.reset();
    ASSERT_TRUE(add_box_object("third", {-600, 50, 0, 0, 0}, {50, 50, 50, 0, 0}, {0.5, 0.5, 0.5, 0, 0}));
    page->Load();
    page->OnNumber(2);
    EXPECT_EQ(ui.texts("message"), std::vector<std::string>{gone});
    EXPECT_EQ(page->m_first, 3);
    EXPECT_EQ(page->NameEdit()->GetValue(), "third");
    ui.reset();
    page->SelectObject(3);
    page->OnNumber(2);  // a step down from 3 finds object 1
    EXPECT_EQ(page->m_first, 1);

    // Every table emptied: the handlers find nothing to write.
    free_scene_contents();
    answers.push_back(ColourBytes{255, 0, 0});
    click(page->DiffuseButton(), wxEVT_BUTTON);
    move_slider(page->Slider(3), 80);
    page->Load();
    EXPECT_EQ(page->VertexCount()->GetLabel(), "0");
}

TEST_F(MaterialSheetTest, TheViewsPropertyOpensThePickedObjectLocked) {
    build_two_boxes();
    ASSERT_TRUE(append_selected_object(2));
    g_object_selection->active = 1;
    ASSERT_TRUE(send_command(kCmdProperty));
    pump_events(4);
    auto* sheet = dynamic_cast<CMaterialPropertyFrame*>(g_main_frame->GetDocument()->m_materialFrame);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->Sheet()->GetSelection(), CMaterialPropertyFrame::kObjectPage);
    EXPECT_EQ(sheet->ObjectPage()->Number()->GetValue(), 2);
    EXPECT_FALSE(sheet->ObjectPage()->Number()->IsEnabled());
    clear_object_selection();
    // The Materials command unlocks every page again.
    open_sheet();
    EXPECT_TRUE(sheet->ObjectPage()->Number()->IsEnabled());
}

}  // namespace

namespace {

// A picture opened while something is selected becomes the texture of the selection, whatever
// kind it is; nothing new is added to the scene.
TEST_F(MaterialSheetTest, APictureOpenedOnTheSelectionTexturesIt) {
    build_two_boxes();
    CWall wall;
    wall.appendPoint({0, 0});
    wall.appendPoint({100, 0});
    g_walls.addWall(wall);
    g_walls.walls[0].rebuildMesh();
    const std::filesystem::path picture = dir / "贴图" / "wood.bmp";
    write_bmp(picture);

    g_walls.selectedWalls = {0};
    g_main_frame->OpenFileByExtension(picture.string());
    EXPECT_STREQ(g_walls.walls[0].object.texture1_file, picture.c_str());
    EXPECT_NE(g_walls.walls[0].object.texture1, nullptr);
    EXPECT_EQ(g_scene_object_count, 2) << "no plane is added under a selection";
    EXPECT_TRUE(ui.texts("message").empty());
    g_walls.selectedWalls.clear();

    ASSERT_TRUE(append_selected_object(2));
    g_object_selection->active = 1;
    g_main_frame->OpenFileByExtension(picture.string());
    EXPECT_STREQ(g_scene_objects[1].texture1_file, picture.c_str());
    EXPECT_STREQ(g_scene_objects[0].texture1_file, "");
    EXPECT_TRUE(g_drawing_enabled);
    clear_object_selection();
}

}  // namespace

namespace {

// The cloth page through the scene tree's Property: a garment item scopes the page to every
// panel of it.
TEST_F(MaterialSheetTest, ThePanelPageWritesEveryPanelOfAGarment) {
    ASSERT_TRUE(build_square_garment(1, 6, {0, 0, 0, 0, 0}, {0.9, 0.1, 0.1, 0, 0}));
    MaterialItemNumbers n;
    n.garment = 1;
    n.panel = 1;
    ASSERT_TRUE(open_material_for_tree_item(g_main_frame->GetDocument()->m_materialFrame, 1, n));
    auto* sheet = dynamic_cast<CMaterialPropertyFrame*>(g_main_frame->GetDocument()->m_materialFrame);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->Sheet()->GetSelection(), CMaterialPropertyFrame::kClothPage);
    CMaterialClothPropertyPage* page = sheet->ClothPage();
    EXPECT_FALSE(page->Number()->IsEnabled());
    ClothPanel& panel = g_cloth_sets[0].garments[0].panels[0];

    answers.push_back(ColourBytes{0, 0, 255});
    click(page->DiffuseButton(), wxEVT_BUTTON);
    EXPECT_NEAR(panel.diffuse.z, 1.0, 1e-6);
    EXPECT_NEAR(panel.diffuse.x, 0.0, 1e-6);
    EXPECT_EQ(starts.back().red, static_cast<int>(0.9 * 255)) << "the dialog starts from the panel's colour";

    move_slider(page->Slider(2), 40);
    EXPECT_DOUBLE_EQ(panel.fuzziness, 0.4);

    page->Fabric()->SetSelection(3);
    click(page->Fabric(), wxEVT_RADIOBOX);
    EXPECT_EQ(panel.fabric_kind, 3);
    EXPECT_DOUBLE_EQ(panel.density, 2.25);

    page->Active()->SetValue(false);
    click(page->Active(), wxEVT_CHECKBOX);
    EXPECT_EQ(panel.simulate, 0);
    EXPECT_FALSE(is_material_tree_kind(13)) << "lights belong to the environment sheet";
}

}  // namespace

namespace {

TEST_F(MaterialSheetTest, TheBodyPageWritesTheSegmentsAndTheCharacter) {
    ASSERT_TRUE(allocate_character_table());
    g_character_count = 1;
    Character& c = g_characters[0];
    ASSERT_TRUE(allocate_limb_block(&c));
    c.limb_count = 2;
    c.visible = 1;
    for (int k = 0; k < 2; ++k) c.limbs[k].visible = 1;
    CMaterialPropertyFrame* sheet = open_sheet();
    ASSERT_NE(sheet, nullptr);
    CMaterialCharacterPropertyPage* page = sheet->CharacterPage();
    page->SelectCharacter(1);
    page->SelectSegment(2);

    move_slider(page->Slider(1), 50);
    EXPECT_DOUBLE_EQ(c.limbs[1].transparency.x, 0.5);
    EXPECT_DOUBLE_EQ(c.limbs[0].transparency.x, 0.0);

    // Repeat animation with one segment in scope: the character's switch and that segment's.
    page->RepeatAnimation()->SetValue(true);
    click(page->RepeatAnimation(), wxEVT_CHECKBOX);
    EXPECT_EQ(c.cyclic, 1);
    EXPECT_EQ(c.limbs[1].cyclic, 1);
    EXPECT_EQ(c.limbs[0].cyclic, 0);
    page->CharacterVisible()->SetValue(false);
    click(page->CharacterVisible(), wxEVT_CHECKBOX);
    EXPECT_EQ(c.visible, 0);
    EXPECT_EQ(c.limbs[1].visible, 1);

    page->CharacterName()->SetValue(wxString::FromUTF8("行人"));
    EXPECT_STREQ(c.name, "行人");

    // The character freed by another command: the page writes nothing.
    free_all_characters();
    page->RepeatAnimation()->SetValue(false);
    click(page->RepeatAnimation(), wxEVT_CHECKBOX);
    move_slider(page->Slider(1), 10);
    page->Load();
    EXPECT_EQ(page->VertexCount()->GetLabel(), "0");
}

}  // namespace
