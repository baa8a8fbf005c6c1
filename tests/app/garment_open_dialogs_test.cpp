// The two garment-slot dialogs: Browse chooses a .2d or DXF pattern (or a .3d cloth file), OK
// reads it into the typed slot of the first cloth set, making the store when there is none; OK
// is refused without a file and above slot 10, a slot past the garments takes the next one, and
// a file that does not read leaves no empty garment behind.
#include "app_fixture.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "dialogs/garment_open_dialogs.h"
#include "fileio/cloth_file.h"
#include "scene/cloth_store.h"
#include "fileio/dxf_pattern_import.h"
#include "fileio/pattern_file.h"
#include "platform/paths.h"
#include "render/render_globals.h"
#include "support/garment_frames.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

// A triangle (0, 0), (9, 0), (9, 9) as the DXF import reads it.
const char* const kTriangleDxf =
    "  0\nPOLYLINE\n  8\n0\n 66\n1\n 70\n1\n  0\nVERTEX\n  8\n0\n 10\n0\n 20\n0\n 30\n0\n"
    "  0\nVERTEX\n  8\n0\n 10\n9\n 20\n0\n 30\n0\n  0\nVERTEX\n  8\n0\n 10\n9\n 20\n9\n 30\n0\n"
    "  0\nSEQEND\n  0\nEOF\n";

void write_text(const fs::path& path, const std::string& text) {
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs(text.c_str(), file);
    std::fclose(file);
}

class GarmentOpenDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        free_all_cloth_sets();
        g_drawing_enabled = true;
        dir = fresh_test_folder("garment_open_dialogs");
        // The same triangle as a .2d pattern, written through the store and emptied again.
        write_text(dir / "triangle.dxf", kTriangleDxf);
        create_cloth_set();
        g_cloth_sets[0].garment_count = 1;
        ASSERT_TRUE(import_dxf_garment_text(kTriangleDxf, 1, "t.dxf"));
        write_text(dir / "triangle.2d", write_2d_garment_text(1));
        free_all_cloth_sets();
        ASSERT_TRUE(build_square_garment(1, 5, {0, 0, 0, 0, 0}, {0.9, 0.1, 0.1, 0, 0}));
        ASSERT_TRUE(save_garment_file((dir / "square.3d").string(), 1));
        free_all_cloth_sets();
        ui.reset();
    }
    void TearDown() override {
        free_all_cloth_sets();
        g_current_garment_number = 1;
        g_drawing_enabled = true;
    }

    // Browse answered with `file` under `filter`, the slot typed, then OK.
    bool choose_and_open(CGarmentSlotDialog& dialog, const fs::path& file, int filter, const std::string& slot) {
        ui.files.push_back(file.string());
        ui.filterIndexes.push_back(filter);
        dialog.OnBrowse();
        dialog.SlotEdit()->ChangeValue(slot);
        return dialog.OnOK();
    }

    int garment_count() const { return g_cloth_sets ? g_cloth_sets[0].garment_count : -1; }

    ScopedScriptedUi scripted;
    ScriptedUiServices& ui = scripted.ui;
    fs::path dir;
};

TEST_F(GarmentOpenDialogsTest, APatternGoesIntoTheChosenSlot) {
    auto dialog = std::make_unique<COpen2DClothDialog>(nullptr);
    EXPECT_EQ(dialog->SlotEdit()->GetValue(), "1");  // no store yet: the first slot
    // No file chosen: OK does nothing.
    EXPECT_FALSE(dialog->OnOK());
    EXPECT_EQ(g_cloth_sets, nullptr);

    ASSERT_TRUE(choose_and_open(*dialog, dir / "triangle.2d", 1, "1"));
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].filter, " 2D files (*.2d)|*.2d|2D DXF files (*.dxf)|*.dxf||");
    EXPECT_EQ(file_name_of(ui.fileRequests[0].folder), "2维");
    ASSERT_EQ(garment_count(), 1);
    const ClothPanel& panel = g_cloth_sets[0].garments[0].panels[0];
    ASSERT_EQ(panel.outline_count, 3);
    EXPECT_DOUBLE_EQ(panel.layout_outline[2].x, 9);
    EXPECT_DOUBLE_EQ(panel.layout_outline[2].y, 9);
    EXPECT_EQ(g_current_garment_number, 1);
    EXPECT_TRUE(g_drawing_enabled);

    // A new dialog offers the next slot; a slot far past the garments takes the next one, and
    // the second filter reads a DXF drawing.
    dialog = std::make_unique<COpen2DClothDialog>(nullptr);
    EXPECT_EQ(dialog->SlotEdit()->GetValue(), "2");
    ASSERT_TRUE(choose_and_open(*dialog, dir / "triangle.dxf", 2, "7"));
    EXPECT_EQ(garment_count(), 2);
    EXPECT_EQ(g_current_garment_number, 2);
    EXPECT_EQ(g_cloth_sets[0].garments[1].panel_count, 1);
    EXPECT_EQ(g_cloth_sets[0].garments[1].panels[0].outline_count, 3);

    // Refused: above 10, a file that is not there or damaged; none leaves a garment.
    ui.reset();
    dialog = std::make_unique<COpen2DClothDialog>(nullptr);
    EXPECT_FALSE(choose_and_open(*dialog, dir / "triangle.2d", 1, "11"));
    EXPECT_EQ(ui.texts("message"), std::vector<std::string>{"打开的布料数量太多,最多打开10个 !"});
    EXPECT_FALSE(choose_and_open(*dialog, dir / "missing.2d", 1, "3"));
    EXPECT_EQ(ui.texts("message").back(), (dir / "missing.2d").string() + "文件不存在.");
    write_text(dir / "damaged.2d", "G1 30\n7\n");
    EXPECT_FALSE(choose_and_open(*dialog, dir / "damaged.2d", 1, "3"));
    EXPECT_EQ(ui.texts("message").back(), (dir / "damaged.2d").string() + "该文件已损坏，不能载入.");
    EXPECT_EQ(garment_count(), 2);
    EXPECT_EQ(g_current_garment_number, 2);
    EXPECT_TRUE(g_drawing_enabled);
}

TEST_F(GarmentOpenDialogsTest, A3DClothFileReplacesOrAddsAGarment) {
    auto dialog = std::make_unique<CLoad3DClothDialog>(nullptr);
    ASSERT_TRUE(choose_and_open(*dialog, dir / "square.3d", 1, "1"));
    EXPECT_EQ(ui.fileRequests.back().filter, " 3D files (*.3d)|*.3d||");
    EXPECT_EQ(file_name_of(ui.fileRequests.back().folder), "3维");
    ASSERT_EQ(garment_count(), 1);
    EXPECT_EQ(g_cloth_sets[0].garments[0].panel_count, 1);
    EXPECT_GT(g_cloth_sets[0].garments[0].panels[0].particle_count, 0);

    // Slot 1 again replaces it; slot 2 adds one.
    ASSERT_TRUE(choose_and_open(*dialog, dir / "square.3d", 1, "1"));
    EXPECT_EQ(garment_count(), 1);
    ASSERT_TRUE(choose_and_open(*dialog, dir / "square.3d", 1, "2"));
    EXPECT_EQ(garment_count(), 2);
    EXPECT_EQ(g_current_garment_number, 2);

    ui.reset();
    EXPECT_FALSE(choose_and_open(*dialog, dir / "square.3d", 1, "12"));
    EXPECT_EQ(ui.texts("message"), std::vector<std::string>{"载入的布料数量太多,最多打开10个 !"});
    EXPECT_FALSE(choose_and_open(*dialog, dir / "gone.3d", 1, "3"));
    EXPECT_EQ(garment_count(), 2);

    // The spin keeps the slot within 1 to 10.
    dialog->SlotEdit()->ChangeValue("10");
    dialog->OnSpin(1);
    EXPECT_EQ(dialog->SlotEdit()->GetValue(), "10");
    dialog->SlotEdit()->ChangeValue("1");
    dialog->OnSpin(-1);
    EXPECT_EQ(dialog->SlotEdit()->GetValue(), "1");
}

}  // namespace
