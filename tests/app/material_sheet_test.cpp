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

#include <wx/dcmemory.h>

#include "app/image_window.h"
#include "dialogs/material_sheet.h"
#include "app/texture_preview.h"
#include "dialogs/texture_dialog.h"
#include "scene/cloth_store.h"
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
        if (auto* sheet = dynamic_cast<CMaterialPropertyFrame*>(g_main_frame->GetDocument()->m_materialFrame)) {
            sheet->Hide();
            for (CMaterialPage* page : {static_cast<CMaterialPage*>(sheet->WallPage()),
                                        static_cast<CMaterialPage*>(sheet->ClothPage()),
                                        static_cast<CMaterialPage*>(sheet->ObjectPage()),
                                        static_cast<CMaterialPage*>(sheet->CharacterPage())})
                for (int layer : {1, 2})
                    if (CTexturePreview* preview = page->Preview(layer)) {
                        preview->Image().Hide();
                        preview->Empty();
                    }
        }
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
    // A number spin set as its arrows or typing set it.
    static void spin_to(wxSpinCtrl* spin, int value) {
        spin->SetValue(value);
        wxSpinEvent event(wxEVT_SPINCTRL, spin->GetId());
        event.SetPosition(spin->GetValue());
        event.SetEventObject(spin);
        spin->GetEventHandler()->ProcessEvent(event);
    }
    static void move_slider(wxSlider* slider, int position) {
        slider->SetValue(position);
        click(slider, wxEVT_SLIDER);
    }

    // The next texture dialog answered as a user does: the tiles and the file typed, then OK
    // (or Cancel). `prefilled` gets the file the dialog started with; `meanwhile` runs while the
    // dialog is open, as another command would.
    void answer_texture_dialog(const std::string& file, int across = 1, int down = 1, bool ok = true,
                               std::function<void()> meanwhile = {}) {
        retry_from_event_loop([=, this] {
            auto* dialog = find_modal<CTextureDialog>();
            if (!dialog) return false;
            if (meanwhile) meanwhile();
            auto* name = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(wx_id(CTextureDialog::IDC_FILE_NAME)));
            prefilled.push_back(name ? std::string(name->GetValue().utf8_str()) : "<none>");
            if (!ok) {
                dialog->EndModal(wxID_CANCEL);
                return true;
            }
            dialog->TilesAcrossEdit()->SetValue(wxString::Format("%d", across));
            dialog->TilesDownEdit()->SetValue(wxString::Format("%d", down));
            if (name) name->SetValue(wxString::FromUTF8(file));
            wxWindow* button = dialog->FindWindow(wxID_OK);
            wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
            click.SetEventObject(button);
            button->GetEventHandler()->ProcessEvent(click);
            return true;
        });
    }
    // The colour in the middle of a preview as it paints.
    static wxColour preview_colour(CTexturePreview* preview) {
        wxBitmap bitmap(43, 43);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxBLACK_BRUSH);
            dc.Clear();
            preview->PaintTo(dc, bitmap.GetSize());
        }
        const wxImage image = bitmap.ConvertToImage();
        return wxColour(image.GetRed(20, 20), image.GetGreen(20, 20), image.GetBlue(20, 20));
    }
    // A one-colour 24-bit BMP of width x height.
    static void write_solid_bmp(const std::filesystem::path& path, int width, int height, wxColour colour) {
        const int row = (width * 3 + 3) & ~3;
        const uint32_t size = 54 + static_cast<uint32_t>(row * height);
        Bytes b;
        auto u16 = [&](uint32_t v) { b.push_back(v & 0xFF), b.push_back((v >> 8) & 0xFF); };
        auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
        b.push_back('B'), b.push_back('M');
        u32(size), u32(0), u32(54), u32(40), u32(width), u32(height), u16(1), u16(24), u32(0), u32(size - 54);
        u32(2835), u32(2835), u32(0), u32(0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) b.push_back(colour.Blue()), b.push_back(colour.Green()), b.push_back(colour.Red());
            for (int pad = width * 3; pad < row; ++pad) b.push_back(0);
        }
        write_file(path, b);
    }
    static bool near_colour(const wxColour& a, const wxColour& b) {
        return std::abs(a.Red() - b.Red()) < 8 && std::abs(a.Green() - b.Green()) < 8 && std::abs(a.Blue() - b.Blue()) < 8;
    }
    bool said(const std::string& text) const {
        const auto messages = ui.texts("message");
        return std::find(messages.begin(), messages.end(), text) != messages.end();
    }

    std::vector<std::string> prefilled;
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
    EXPECT_EQ(sheet->Sheet()->GetSelection(), CMaterialPropertyFrame::kObjectPage) << "the first page with items";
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

    // Each dialog starts from the colour it changes.
    g_scene_objects[0].ambient = {0.2, 0.4, 0.6, 0, 0};
    answers.push_back(std::nullopt);
    click(page->AmbientButton(), wxEVT_BUTTON);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].red, int(0.2 * 255));
    EXPECT_EQ(starts[0].green, int(0.85 * 255));
    EXPECT_EQ(starts[1].green, 102);
    EXPECT_DOUBLE_EQ(g_scene_objects[0].ambient.x, 0.2) << "Cancel writes nothing";
}

// Materials from the menu opens on what the user picked, ready to edit it, else on the first
// page that has anything to edit.
TEST_F(MaterialSheetTest, MaterialsOpensOnThePageOfThePickedItem) {
    CMaterialPropertyFrame* sheet = open_sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->Sheet()->GetSelection(), CMaterialPropertyFrame::kCharacterPage) << "an empty scene";
    sheet->Hide();

    ASSERT_TRUE(add_box_object("far", {3000, 50, 0, 0, 0}, {50, 50, 50, 0, 0}, {0.5, 0.5, 0.5, 0, 0}));
    ASSERT_TRUE(add_box_object("green", {0, 200, 0, 0, 0}, {400, 300, 400, 0, 0}, {0.2, 0.85, 0.25, 0, 0}));
    compute_scene_bounds();
    const int green_before = green_pixels_of_view();
    ASSERT_GT(green_before, 1000);
    // The green box picked in the view.
    CVelmor3DView* view = perspective_view();
    send_command(kCmdSelectObject);
    const wxSize size = view->GetClientSize();
    view_click(view, wxPoint(size.x / 2, size.y / 2));
    ASSERT_NE(g_object_selection, nullptr);
    ASSERT_EQ(g_object_selection->object_count, 1);
    ASSERT_EQ(g_object_selection->objects[0], 2);

    sheet = open_sheet();
    EXPECT_EQ(sheet->Sheet()->GetSelection(), CMaterialPropertyFrame::kObjectPage);
    CMaterialObjectPropertyPage* page = sheet->ObjectPage();
    EXPECT_EQ(page->Number()->GetValue(), 2);
    EXPECT_EQ(page->NameEdit()->GetValue(), "green");
    EXPECT_TRUE(page->Number()->IsEnabled()) << "Materials locks no page";
    answers.push_back(ColourBytes{255, 0, 0});
    click(page->DiffuseButton(), wxEVT_BUTTON);
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts.back().green, int(0.85 * 255)) << "the dialog starts from the box's colour";
    EXPECT_NEAR(g_scene_objects[1].diffuse.x, 1.0, 1e-6);
    EXPECT_NEAR(g_scene_objects[0].diffuse.x, 0.5, 1e-9);
    pump_events(4);
    EXPECT_LT(green_pixels_of_view(), green_before / 10) << "the picked box turns red";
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

namespace {

// The object page's two texture layers through the texture dialog: the previews paint what the
// objects carry, a click shows the picture in its window, and a file that does not read is
// reported while the objects keep what they had.
TEST_F(MaterialSheetTest, ObjectTexturesPreviewsAndTheImageWindow) {
    build_two_boxes();
    const std::filesystem::path red = dir / "贴图" / "red.bmp", blue = dir / "贴图" / "blue.bmp";
    const std::filesystem::path damaged = dir / "贴图" / "damaged.bmp", missing = dir / "贴图" / "missing.bmp";
    write_solid_bmp(red, 8, 6, *wxRED);
    write_solid_bmp(blue, 5, 5, *wxBLUE);
    write_file(damaged, Bytes{'B', 'M', 1, 2, 3});
    CMaterialPropertyFrame* sheet = open_sheet();
    ASSERT_NE(sheet, nullptr);
    sheet->Sheet()->SetSelection(CMaterialPropertyFrame::kObjectPage);
    CMaterialObjectPropertyPage* page = sheet->ObjectPage();
    page->SelectObject(1);
    SceneObject& green = g_scene_objects[0];
    green.texture1_shown = 1;
    const wxColour grey(200, 200, 200);

    // No texture: a light grey preview, and a click opens no window.
    EXPECT_TRUE(near_colour(preview_colour(page->Preview(1)), grey));
    EXPECT_FALSE(page->Preview(1)->ShowImageWindow());
    EXPECT_FALSE(page->Preview(1)->Image().IsShown());

    // Without a selection the texture button reaches no object.
    answer_texture_dialog(red.string(), 2, 3);
    click(page->TextureButton(), wxEVT_BUTTON);
    EXPECT_EQ(green.texture1, nullptr);

    ASSERT_TRUE(append_selected_object(1));
    g_object_selection->active = 1;
    const int green_before = green_pixels_of_view();
    answer_texture_dialog(red.string(), 2, 3);
    click(page->TextureButton(), wxEVT_BUTTON);
    ASSERT_NE(green.texture1, nullptr);
    EXPECT_STREQ(green.texture1_file, red.c_str());
    EXPECT_EQ(green.texture1->tilesAcross, 2);
    EXPECT_EQ(green.texture1->tilesDown, 3);
    EXPECT_EQ(g_scene_objects[1].texture1, nullptr);
    EXPECT_TRUE(near_colour(preview_colour(page->Preview(1)), *wxRED));
    EXPECT_TRUE(near_colour(preview_colour(page->Preview(2)), grey)) << "layer 2 has no texture";
    pump_events(4);
    EXPECT_LT(green_pixels_of_view(), green_before / 4) << "the box is drawn with the red picture";

    // A click on the preview shows the picture in its window, fitted to it.
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetEventObject(page->Preview(1));
    page->Preview(1)->GetEventHandler()->ProcessEvent(down);
    CkvImage& window = page->Preview(1)->Image();
    EXPECT_TRUE(window.IsShown());
    EXPECT_EQ(window.GetClientSize(), wxSize(8, 6));
    window.Hide();

    // The same file and tiles again: nothing is reloaded, so no question about the coordinates.
    ui.reset();
    answer_texture_dialog(red.string(), 2, 3);
    click(page->TextureButton(), wxEVT_BUTTON);
    ASSERT_FALSE(prefilled.empty());
    EXPECT_EQ(prefilled.back(), red.string()) << "the dialog starts from the object's texture";
    EXPECT_TRUE(ui.texts("message").empty());

    // Damaged and missing pictures are reported; the object keeps its texture.
    for (const auto& bad : {damaged, missing}) {
        ui.reset();
        TextureImage* before = green.texture1;
        answer_texture_dialog(bad.string());
        click(page->TextureButton(), wxEVT_BUTTON);
        EXPECT_TRUE(said(bad.string() + "该文件已损坏，不能载入.")) << bad;
        EXPECT_EQ(green.texture1, before) << bad;
        EXPECT_STREQ(green.texture1_file, red.c_str()) << bad;
    }

    // Layer 2 has its own file, coordinates and preview.
    answer_texture_dialog(blue.string());
    click(page->Texture2Button(), wxEVT_BUTTON);
    ASSERT_NE(green.texture2, nullptr);
    EXPECT_STREQ(green.texture2_file, blue.c_str());
    EXPECT_GT(green.uv2_count, 0);
    EXPECT_TRUE(near_colour(preview_colour(page->Preview(2)), *wxBLUE));
    EXPECT_TRUE(near_colour(preview_colour(page->Preview(1)), *wxRED));

    // Cancel changes nothing; an emptied name takes layer 1 off and leaves layer 2.
    answer_texture_dialog("", 1, 1, false);
    click(page->TextureButton(), wxEVT_BUTTON);
    EXPECT_NE(green.texture1, nullptr);
    answer_texture_dialog("");
    click(page->TextureButton(), wxEVT_BUTTON);
    EXPECT_EQ(green.texture1, nullptr);
    EXPECT_STREQ(green.texture1_file, "");
    EXPECT_NE(green.texture2, nullptr);
    EXPECT_TRUE(near_colour(preview_colour(page->Preview(1)), grey));

    // The object deleted by another command while the dialog is open: nothing is written into it.
    answer_texture_dialog(red.string(), 1, 1, true, [&] { green.face_count = 0; });
    click(page->TextureButton(), wxEVT_BUTTON);
    EXPECT_EQ(green.texture1, nullptr);
    EXPECT_STREQ(green.texture1_file, "");
    clear_object_selection();
}

// The interval, the web page and its Browse button, the object count.
TEST_F(MaterialSheetTest, IntervalAndWebPageOfTheObjects) {
    build_two_boxes();
    CMaterialPropertyFrame* sheet = open_sheet();
    ASSERT_NE(sheet, nullptr);
    CMaterialObjectPropertyPage* page = sheet->ObjectPage();
    page->SelectObject(2);
    EXPECT_EQ(page->ObjectCount()->GetLabel(), "2");

    struct Typed {
        const char* text;
        double stored;  // the interval afterwards
        bool prompt;
    } typed[] = {{"0", 0.0, false}, {"2.5", 2.5, false}, {"10000", 2.5, true}, {"abc", 2.5, true}};
    for (const Typed& t : typed) {
        ui.reset();
        page->IntervalEdit()->SetValue(t.text);
        EXPECT_DOUBLE_EQ(g_scene_objects[1].frame_interval, t.stored) << t.text;
        EXPECT_EQ(!ui.texts("message").empty(), t.prompt) << t.text;
    }
    EXPECT_DOUBLE_EQ(g_scene_objects[0].frame_interval, 0.0) << "object 1 is out of scope";
    // The spin steps by 0.01 and never goes below 0.01.
    page->IntervalEdit()->SetValue("0.02");
    page->OnIntervalSpin(1);
    EXPECT_NEAR(g_scene_objects[1].frame_interval, 0.01, 1e-12);
    page->OnIntervalSpin(1);
    EXPECT_NEAR(g_scene_objects[1].frame_interval, 0.01, 1e-12);
    page->OnIntervalSpin(-1);
    EXPECT_NEAR(g_scene_objects[1].frame_interval, 0.02, 1e-12);

    page->WebPageEdit()->SetValue("a.htm");
    EXPECT_STREQ(g_scene_objects[1].link_path, "a.htm");
    std::filesystem::create_directories(test_work_dir() + "/htm");
    const std::string chosen = (dir / "页面.html").string();
    answer_file(chosen);
    click(page->BrowseButton(), wxEVT_BUTTON);
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].filter, "网页文件 (*.htm)|*.htm|网页文件 (*.html)|*.html|所有文件 (*.*)|*.*|");
    EXPECT_EQ(ui.fileRequests[0].folder, test_work_dir() + "/htm") << "the work folder's page folder";
    EXPECT_STREQ(g_scene_objects[1].link_path, chosen.c_str());
    EXPECT_EQ(page->WebPageEdit()->GetValue().utf8_string(), chosen);
    // Cancel keeps the link.
    click(page->BrowseButton(), wxEVT_BUTTON);
    EXPECT_STREQ(g_scene_objects[1].link_path, chosen.c_str());
    EXPECT_STREQ(g_scene_objects[0].link_path, "");
}

}  // namespace

namespace {

// Three walls, the first and the last picked in the view.
class WallPageTest : public MaterialSheetTest {
protected:
    void SetUp() override {
        MaterialSheetTest::SetUp();
        for (int k = 0; k < 3; ++k) {
            CWall wall;
            wall.appendPoint({0, 100.0 * k});
            wall.appendPoint({200, 100.0 * k});
            g_walls.addWall(wall);
        }
        for (CWall& w : g_walls.walls) w.rebuildMesh();
        sheet = open_sheet();
        ASSERT_NE(sheet, nullptr);
        sheet->Sheet()->SetSelection(CMaterialPropertyFrame::kWallPage);
        page = sheet->WallPage();
        page->SelectWall(2);
    }
    void TearDown() override {
        g_walls.selectedWalls.clear();
        MaterialSheetTest::TearDown();
    }
    static double top_of(const CWall& w) { return w.object.extremes[kMaxY].y; }

    CMaterialPropertyFrame* sheet = nullptr;
    CMaterialWallPropertyPage* page = nullptr;
};

TEST_F(WallPageTest, SwitchesColoursAndSizesReachTheirScopes) {
    EXPECT_EQ(page->WallCount()->GetLabel(), "1");
    g_walls.selectedWalls = {0, 2};
    page->AllItems()->SetValue(true);
    click(page->AllItems(), wxEVT_CHECKBOX);
    EXPECT_EQ(page->WallCount()->GetLabel(), "2") << "the picked walls";

    // The switches go to every wall with the all-walls box, the colours to the picked walls.
    struct Switch {
        ObjectSwitch which;
        int32_t SceneObject::*field;
    } switches[] = {{ObjectSwitch::Visible, &SceneObject::visible},
                    {ObjectSwitch::NameVisible, &SceneObject::name_visible},
                    {ObjectSwitch::BackFacesVisible, &SceneObject::back_faces_visible}};
    for (const Switch& s : switches) {
        const bool on = !page->Switch(s.which)->GetValue();
        page->Switch(s.which)->SetValue(on);
        click(page->Switch(s.which), wxEVT_CHECKBOX);
        for (const CWall& w : g_walls.walls) EXPECT_EQ(w.object.*s.field, on ? 1 : 0) << static_cast<int>(s.which);
    }
    const double unpicked = g_walls.walls[1].object.diffuse.x;
    const int startRed = int(g_walls.walls[0].object.diffuse.x * 255);
    answers.push_back(ColourBytes{255, 0, 0});
    click(page->DiffuseButton(), wxEVT_BUTTON);
    EXPECT_EQ(starts.back().red, startRed) << "the dialog starts from the first picked wall's colour";
    EXPECT_NEAR(g_walls.walls[0].object.diffuse.x, 1.0, 1e-6);
    EXPECT_EQ(g_walls.walls[1].object.diffuse.x, unpicked);
    EXPECT_NEAR(g_walls.walls[2].object.diffuse.x, 1.0, 1e-6);

    // The sliders write the picked walls' meshes as the colours do, and the page shows them again.
    const SceneObject unpickedLook = g_walls.walls[1].object;
    move_slider(page->Slider(0), 20);
    move_slider(page->Slider(1), 30);
    move_slider(page->Slider(2), 40);
    move_slider(page->Slider(3), 70);
    for (int k : {0, 2}) {
        const SceneObject& o = g_walls.walls[k].object;
        EXPECT_DOUBLE_EQ(o.specular.x, 0.2) << k;
        EXPECT_DOUBLE_EQ(o.emission.z, 0.2) << k;
        EXPECT_DOUBLE_EQ(o.transparency.y, 0.3) << k;
        EXPECT_DOUBLE_EQ(o.fuzziness, 0.4) << k;
        EXPECT_DOUBLE_EQ(o.shininess, 70) << k;
    }
    EXPECT_EQ(g_walls.walls[1].object.shininess, unpickedLook.shininess) << "not picked";
    EXPECT_EQ(g_walls.walls[1].object.transparency.x, unpickedLook.transparency.x) << "not picked";
    page->Slider(3)->SetValue(50);
    page->Load();
    EXPECT_EQ(page->Slider(3)->GetValue(), 70);

    // A typed height only marks the picked walls for their rebuild.
    const double top = top_of(g_walls.walls[0]);
    page->HeightEdit()->SetValue("250");
    EXPECT_FLOAT_EQ(g_walls.walls[0].height, 250);
    EXPECT_TRUE(g_walls.walls[0].rebuild);
    EXPECT_DOUBLE_EQ(top_of(g_walls.walls[0]), top);
    EXPECT_FLOAT_EQ(g_walls.walls[1].height, 300) << "not picked";
    // The spin rebuilds them at once and never goes below 1.
    page->HeightEdit()->SetValue("1.5");
    page->OnSizeSpin(true, 1);
    page->OnSizeSpin(true, 1);
    for (int k : {0, 2}) {
        EXPECT_FLOAT_EQ(g_walls.walls[k].height, 1);
        EXPECT_FALSE(g_walls.walls[k].rebuild);
        EXPECT_NEAR(top_of(g_walls.walls[k]), 1.0, 1e-6);
    }
    const float thickness = g_walls.walls[2].thickness;
    page->OnSizeSpin(false, -1);
    EXPECT_FLOAT_EQ(g_walls.walls[2].thickness, thickness + 1);

    // Without picks: the numbered wall, rebuilt as typed; what is no size is refused on Enter.
    g_walls.selectedWalls.clear();
    page->AllItems()->SetValue(false);
    click(page->AllItems(), wxEVT_CHECKBOX);
    EXPECT_EQ(page->Number()->GetValue(), 1) << "the all-walls box started from wall 1";
    spin_to(page->Number(), 2);
    EXPECT_EQ(page->WallCount()->GetLabel(), "1");
    move_slider(page->Slider(1), 80);
    EXPECT_DOUBLE_EQ(g_walls.walls[1].object.transparency.x, 0.8);
    EXPECT_DOUBLE_EQ(g_walls.walls[0].object.transparency.x, 0.3) << "not numbered";
    page->HeightEdit()->SetValue("260");
    EXPECT_FALSE(g_walls.walls[1].rebuild);
    EXPECT_DOUBLE_EQ(g_walls.walls[1].object.transparency.x, 0.8) << "the rebuilt mesh keeps its material";
    EXPECT_NEAR(top_of(g_walls.walls[1]), 260.0, 1e-6);
    EXPECT_FLOAT_EQ(g_walls.walls[0].height, 1) << "not numbered";
    for (const char* bad : {"abc", "0", "-5"}) {
        ui.reset();
        page->HeightEdit()->SetValue(bad);
        wxCommandEvent enter(wxEVT_TEXT_ENTER, page->HeightEdit()->GetId());
        enter.SetEventObject(page->HeightEdit());
        page->HeightEdit()->GetEventHandler()->ProcessEvent(enter);
        EXPECT_EQ(ui.texts("message").size(), 1u) << bad;
        EXPECT_FLOAT_EQ(g_walls.walls[1].height, 260) << bad;
        EXPECT_EQ(page->HeightEdit()->GetValue(), "260") << bad;
    }

    // The numbered wall removed by another command: the page writes into no other wall.
    g_walls.walls.resize(1);
    const int visible = g_walls.walls[0].object.visible;
    page->Switch(ObjectSwitch::Visible)->SetValue(!visible);
    click(page->Switch(ObjectSwitch::Visible), wxEVT_CHECKBOX);
    page->OnSizeSpin(true, -1);
    for (const CWall& w : g_walls.walls) {
        EXPECT_EQ(w.object.visible, visible);
        EXPECT_FLOAT_EQ(w.height, 1);
    }
}

}  // namespace

namespace {

// The cloth page's garment number, names and all-panels box, with two garments.
TEST_F(MaterialSheetTest, GarmentNumberNamesAndTheAllPanelsBox) {
    ASSERT_TRUE(build_square_garment(1, 6, {0, 0, 0, 0, 0}, {0.9, 0.1, 0.1, 0, 0}));
    ASSERT_TRUE(build_square_garment(2, 6, {40, 0, 0, 0, 0}, {0.1, 0.9, 0.1, 0, 0}));
    ASSERT_TRUE(build_square_garment(2, 5, {80, 0, 0, 0, 0}, {0.1, 0.1, 0.9, 0, 0}));
    CMaterialPropertyFrame* sheet = open_sheet();
    ASSERT_NE(sheet, nullptr);
    sheet->Sheet()->SetSelection(CMaterialPropertyFrame::kClothPage);
    CMaterialClothPropertyPage* page = sheet->ClothPage();
    Garment* garments = g_cloth_sets[0].garments;
    page->SelectPanel(1, 1);

    spin_to(page->GarmentNumber(), 2);
    EXPECT_EQ(page->m_garment, 2);
    EXPECT_EQ(page->GarmentName()->GetValue().utf8_string(), "面片群-2");
    spin_to(page->Number(), 2);
    EXPECT_EQ(page->NameEdit()->GetValue().utf8_string(), "面片-2");
    EXPECT_EQ(page->TriangleCount()->GetLabel(), wxString::Format("%d", garments[1].panels[1].triangle_count));

    move_slider(page->Slider(1), 30);
    EXPECT_DOUBLE_EQ(garments[1].panels[1].transparency.x, 0.3);
    EXPECT_DOUBLE_EQ(garments[1].panels[0].transparency.x, 0.0);

    page->AllPanels()->SetValue(true);
    click(page->AllPanels(), wxEVT_CHECKBOX);
    EXPECT_FALSE(page->Number()->IsEnabled());
    EXPECT_EQ(page->TriangleCount()->GetLabel(),
              wxString::Format("%d", garments[1].panels[0].triangle_count + garments[1].panels[1].triangle_count));
    move_slider(page->Slider(1), 60);
    EXPECT_DOUBLE_EQ(garments[1].panels[0].transparency.x, 0.6);
    EXPECT_DOUBLE_EQ(garments[1].panels[1].transparency.x, 0.6);
    EXPECT_DOUBLE_EQ(garments[0].panels[0].transparency.x, 0.0);

    // The garment name goes into the record; a name another garment has brings the question.
    page->GarmentName()->SetValue(wxString::FromUTF8("上衣"));
    EXPECT_STREQ(garments[1].name, "上衣");
    ui.names.push_back(std::string("裙子"));
    spin_to(page->GarmentNumber(), 1);
    page->GarmentName()->SetValue(wxString::FromUTF8("上衣"));
    EXPECT_STREQ(garments[0].name, "裙子");
    EXPECT_EQ(page->GarmentName()->GetValue().utf8_string(), "裙子");
    EXPECT_STREQ(garments[1].name, "上衣");

    // Every garment: the numbers are off and an edit reaches every panel.
    page->AllItems()->SetValue(true);
    click(page->AllItems(), wxEVT_CHECKBOX);
    EXPECT_FALSE(page->GarmentNumber()->IsEnabled());
    EXPECT_TRUE(page->AllPanels()->GetValue());
    move_slider(page->Slider(2), 20);
    for (ClothPanel* p : {&garments[0].panels[0], &garments[1].panels[0], &garments[1].panels[1]})
        EXPECT_DOUBLE_EQ(p->fuzziness, 0.2);
}

// Active switched off and on stills every particle of the panels in scope.
TEST_F(MaterialSheetTest, ActiveStillsTheParticles) {
    ASSERT_TRUE(build_square_garment(1, 6, {0, 0, 0, 0, 0}, {0.9, 0.1, 0.1, 0, 0}));
    ClothPanel& panel = g_cloth_sets[0].garments[0].panels[0];
    ASSERT_NE(panel.velocities, nullptr);
    int particles = 0;
    for (int r = 0; r < panel.rows; ++r)
        for (int c = 0; c < panel.columns; ++c) {
            for (Point5** a : {panel.velocities, panel.internal_forces, panel.external_forces, panel.cloth_collision_forces,
                               panel.object_collision_forces})
                if (a) a[r][c] = {1, 2, 3, 0, 0};
            particles += panel.node_states[r][c] >= 0;
        }
    ASSERT_GT(particles, 0);
    const Point5 kept = panel.positions[4][4];
    CMaterialPropertyFrame* sheet = open_sheet();
    ASSERT_NE(sheet, nullptr);
    CMaterialClothPropertyPage* page = sheet->ClothPage();
    page->SelectPanel(1, 1);
    for (bool on : {false, true}) {
        page->Active()->SetValue(on);
        click(page->Active(), wxEVT_CHECKBOX);
        EXPECT_EQ(panel.simulate, on ? 1 : 0);
    }
    for (int r = 0; r < panel.rows; ++r)
        for (int c = 0; c < panel.columns; ++c) {
            // Nodes outside the panel keep what they held.
            const bool particle = panel.node_states[r][c] >= 0;
            EXPECT_EQ(panel.velocities[r][c].x, particle ? 0 : 1);
            if (panel.external_forces) {
                EXPECT_EQ(panel.external_forces[r][c].z, particle ? 0 : 3);
            }
        }
    EXPECT_EQ(panel.positions[4][4].x, kept.x);
    EXPECT_EQ(panel.positions[4][4].u, kept.u);
}

// The body page's character number: held to the characters there are.
TEST_F(MaterialSheetTest, TheCharacterNumberChoosesTheCharacter) {
    ASSERT_TRUE(allocate_character_table());
    g_character_count = 2;
    for (int k = 0; k < 2; ++k) {
        ASSERT_TRUE(allocate_limb_block(&g_characters[k]));
        g_characters[k].limb_count = 1;
        std::snprintf(g_characters[k].name, sizeof g_characters[k].name, "角色%d", k + 1);
    }
    CMaterialPropertyFrame* sheet = open_sheet();
    ASSERT_NE(sheet, nullptr);
    CMaterialCharacterPropertyPage* page = sheet->CharacterPage();
    struct Case {
        int typed, shown;
    } cases[] = {{2, 2}, {1, 1}, {150, 2}};
    for (const Case& c : cases) {
        spin_to(page->CharacterNumber(), c.typed);
        EXPECT_EQ(page->m_character, c.shown) << c.typed;
        EXPECT_EQ(page->CharacterName()->GetValue().utf8_string(), "角色" + std::to_string(c.shown)) << c.typed;
        EXPECT_EQ(g_current_character, &g_characters[c.shown - 1]) << c.typed;
    }
    move_slider(page->Slider(1), 40);
    EXPECT_DOUBLE_EQ(g_characters[1].limbs[0].transparency.x, 0.4);
    EXPECT_DOUBLE_EQ(g_characters[0].limbs[0].transparency.x, 0.0);

    // Locked to one segment: the number fields are off and only the segment's name is edited.
    page->ScopeToSelection(false);
    EXPECT_FALSE(page->CharacterNumber()->IsEnabled());
    EXPECT_FALSE(page->CharacterName()->IsEnabled());
    EXPECT_TRUE(page->NameEdit()->IsEnabled());
    page->EnableItemChoice();
    EXPECT_TRUE(page->CharacterNumber()->IsEnabled());
}

}  // namespace

namespace {

// A panel's texture through the page: the file and tiles go into the panel, its particles get
// coordinates measured from the grid's fourth row and column, and the preview paints the picture.
TEST_F(MaterialSheetTest, APanelTextureLaysOutItsParticles) {
    ASSERT_TRUE(build_square_garment(1, 8, {0, 0, 0, 0, 0}, {0.9, 0.1, 0.1, 0, 0}));
    const std::filesystem::path red = dir / "贴图" / "red.bmp";
    write_solid_bmp(red, 4, 4, *wxRED);
    CMaterialPropertyFrame* sheet = open_sheet();
    ASSERT_NE(sheet, nullptr);
    sheet->Sheet()->SetSelection(CMaterialPropertyFrame::kClothPage);
    CMaterialClothPropertyPage* page = sheet->ClothPage();
    page->SelectPanel(1, 1);
    ClothPanel& panel = g_cloth_sets[0].garments[0].panels[0];

    answer_texture_dialog(red.string(), 2, 3);
    click(page->TextureButton(), wxEVT_BUTTON);
    ASSERT_NE(panel.texture, nullptr);
    EXPECT_STREQ(panel.texture_path, red.c_str());
    EXPECT_EQ(panel.texture_copy1, panel.texture);
    EXPECT_EQ(panel.texture->tilesAcross, 2);
    EXPECT_EQ(panel.texture->tilesDown, 3);
    const Point5& first = panel.positions[3][3];
    const Point5& last = panel.positions[panel.rows - 3][panel.columns - 3];
    EXPECT_DOUBLE_EQ(first.u, 0.0);
    EXPECT_DOUBLE_EQ(first.v, 0.0);
    EXPECT_DOUBLE_EQ(last.u, 2.0);
    EXPECT_DOUBLE_EQ(last.v, 3.0);
    EXPECT_TRUE(near_colour(preview_colour(page->Preview(1)), *wxRED));

    // An emptied name takes the texture off; the preview turns grey.
    answer_texture_dialog("");
    click(page->TextureButton(), wxEVT_BUTTON);
    EXPECT_EQ(panel.texture, nullptr);
    EXPECT_EQ(panel.texture_copy1, nullptr);
    EXPECT_TRUE(near_colour(preview_colour(page->Preview(1)), wxColour(200, 200, 200)));
}

}  // namespace

namespace {

// The wall and body pages give their numbered item the chosen texture, and an emptied name takes
// both layers off it.
TEST_F(MaterialSheetTest, WallAndSegmentTexturesFromTheirPages) {
    CWall wall;
    wall.appendPoint({0, 0});
    wall.appendPoint({200, 0});
    g_walls.addWall(wall);
    g_walls.walls[0].rebuildMesh();
    ASSERT_TRUE(allocate_character_table());
    g_character_count = 1;
    ASSERT_TRUE(allocate_limb_block(&g_characters[0]));
    g_characters[0].limb_count = 2;
    ASSERT_TRUE(add_box_object("limb", {0, 0, 0, 0, 0}, {10, 10, 10, 0, 0}, {0.5, 0.5, 0.5, 0, 0}));
    // The second segment takes the box's mesh; the object table is emptied again.
    std::swap(g_characters[0].limbs[1], g_scene_objects[0]);
    g_scene_object_count = 0;
    const std::filesystem::path red = dir / "贴图" / "red.bmp";
    write_solid_bmp(red, 4, 4, *wxRED);
    CMaterialPropertyFrame* sheet = open_sheet();
    ASSERT_NE(sheet, nullptr);
    sheet->WallPage()->SelectWall(1);
    sheet->CharacterPage()->SelectCharacter(1);
    sheet->CharacterPage()->SelectSegment(2);

    struct Case {
        CMaterialPage* page;
        SceneObject* item;
        SceneObject* untouched;
    } cases[] = {{sheet->WallPage(), &g_walls.walls[0].object, nullptr},
                 {sheet->CharacterPage(), &g_characters[0].limbs[1], &g_characters[0].limbs[0]}};
    for (const Case& c : cases) {
        answer_texture_dialog(red.string());
        click(c.page->TextureButton(), wxEVT_BUTTON);
        ASSERT_NE(c.item->texture1, nullptr) << c.item->name;
        EXPECT_STREQ(c.item->texture1_file, red.c_str());
        if (c.untouched) {
            EXPECT_EQ(c.untouched->texture1, nullptr);
        }
        EXPECT_TRUE(near_colour(preview_colour(c.page->Preview(1)), *wxRED)) << c.item->name;
        c.item->texture2 = c.item->texture1;
        answer_texture_dialog("");
        click(c.page->TextureButton(), wxEVT_BUTTON);
        EXPECT_EQ(c.item->texture1, nullptr);
        EXPECT_EQ(c.item->texture2, nullptr);
        EXPECT_STREQ(c.item->texture1_file, "");
    }
}

}  // namespace

namespace {

// With replay frames loaded (several cloth sets), colours and sliders reach the same garment and
// panel in every frame, while a fabric preset reaches the first frame only.
TEST_F(MaterialSheetTest, ColoursReachEveryLoadedFrame) {
    ASSERT_TRUE(build_square_garment(1, 6, {0, 0, 0, 0, 0}, {0.9, 0.1, 0.1, 0, 0}));
    // A second frame of one garment with one panel, as the replay loader makes them.
    auto* table = new ClothSet[2]();
    table[0] = g_cloth_sets[0];
    delete[] g_cloth_sets;
    table[1].garments = new Garment[kMaxGarments]();
    table[1].garment_count = 1;
    table[1].garments[0].panels = new ClothPanel[kMaxPanels]();
    table[1].garments[0].panel_count = 1;
    g_cloth_sets = table;
    g_cloth_set_count = 2;
    g_current_cloth_set = &table[0];
    ClothPanel& first = table[0].garments[0].panels[0];
    ClothPanel& second = table[1].garments[0].panels[0];

    CMaterialPropertyFrame* sheet = open_sheet();
    ASSERT_NE(sheet, nullptr);
    CMaterialClothPropertyPage* page = sheet->ClothPage();
    page->SelectPanel(1, 1);
    answers.push_back(ColourBytes{0, 255, 0});
    click(page->DiffuseButton(), wxEVT_BUTTON);
    move_slider(page->Slider(0), 20);
    for (const ClothPanel* p : {&first, &second}) {
        EXPECT_NEAR(p->diffuse.y, 1.0, 1e-6);
        EXPECT_DOUBLE_EQ(p->specular.x, 0.2);
        EXPECT_DOUBLE_EQ(p->emission.x, 0.2);
    }
    page->Fabric()->SetSelection(1);
    click(page->Fabric(), wxEVT_RADIOBOX);
    EXPECT_EQ(first.fabric_kind, 1);
    EXPECT_EQ(second.fabric_kind, 0);
}

}  // namespace
