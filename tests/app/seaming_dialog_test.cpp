// The Seaming and Attachment window from Constraint > Seaming and Attachment Info: the working
// garment's counts, stepping through seams and attachments (held within their counts), the
// Active switches written into the records at once, another garment, nothing without cloth,
// OK hiding the seam lines again, and the window closed by the open of a 3D cloth file.
#include "file_command_fixture.h"

#include "app/velmor_doc.h"
#include "dialog_controls.h"

#include "fileio/cloth_file.h"
#include "scene/cloth_store.h"
#include "dialogs/garment/seaming_attachment_dialog.h"
#include "render/cloth_drawing.h"
#include "scene/view_settings.h"
#include "support/garment_frames.h"

namespace {

using Dialog = CSeamingAttachmentDialog;

class SeamingDialogTest : public FileCommandTest {
protected:
    void TearDown() override {
        if (CVelmorDoc* doc = g_main_frame->GetDocument(); doc && doc->m_seamingInfoWindow) {
            doc->m_seamingInfoWindow->Destroy();
            doc->m_seamingInfoWindow = nullptr;
        }
        pump_events(2);
        g_show_seams = 0;
        g_current_garment_number = 0;
        g_seaming_garment_number = g_seaming_seam_number = g_seaming_attachment_number = 0;
        FileCommandTest::TearDown();
    }
    // Two garments: the first with 2 seams and 1 attachment, the second with 3 and 2; the
    // seams active in turn, the attachments inactive.
    static void build_garments() {
        create_cloth_set();
        g_current_cloth_set = &g_cloth_sets[0];
        ClothSet& set = g_cloth_sets[0];
        set.garment_count = 2;
        const int seams[] = {2, 3}, attachments[] = {1, 2};
        for (int g = 0; g < 2; ++g) {
            Garment& garment = set.garments[g];
            garment.seam_count = seams[g];
            garment.attachment_count = attachments[g];
            for (int i = 0; i < seams[g]; ++i) garment.seams[i].active = i % 2 == 0;
            for (int i = 0; i < attachments[g]; ++i) garment.attachments[i].active = 0;
        }
    }
    static Garment& garment(int g) { return g_cloth_sets[0].garments[g - 1]; }

    Dialog* open_window() {
        EXPECT_TRUE(send_command(kCmdSeamingInfo));
        pump_events(2);
        return dynamic_cast<Dialog*>(g_main_frame->GetDocument()->m_seamingInfoWindow);
    }
};

}  // namespace

TEST_F(SeamingDialogTest, StepsThroughTheWorkingGarmentAndSwitchesEachOnOrOff) {
    build_garments();
    g_current_garment_number = 2;
    Dialog* d = open_window();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->IsShown());
    EXPECT_EQ(g_show_seams, 1);
    EXPECT_EQ(field_text(d, Dialog::IDC_GARMENT_NUMBER), "2");
    EXPECT_EQ(field_text(d, Dialog::IDC_SEAM_COUNT), "3");
    EXPECT_EQ(field_text(d, Dialog::IDC_ATTACHMENT_COUNT), "2");
    EXPECT_EQ(field_text(d, Dialog::IDC_SEAM_NUMBER), "1");
    EXPECT_TRUE(is_checked(d, Dialog::IDC_SEAM_ACTIVE));
    EXPECT_EQ(g_current_garment, &garment(2));
    EXPECT_EQ(g_seaming_garment_number, 2);

    // Seam numbers are held within 1..count; the shown seam is the one the view draws wider.
    struct Entry {
        const char* typed;
        const char* shown;
        bool active;
    } const seams[] = {{"9", "3", true}, {"0", "1", true}, {"2", "2", false}};
    for (const Entry& e : seams) {
        type_into(d, Dialog::IDC_SEAM_NUMBER, e.typed);
        EXPECT_EQ(field_text(d, Dialog::IDC_SEAM_NUMBER), e.shown) << e.typed;
        EXPECT_EQ(is_checked(d, Dialog::IDC_SEAM_ACTIVE), e.active) << e.typed;
        EXPECT_EQ(std::to_string(g_seaming_seam_number), e.shown) << e.typed;
    }
    click_spin(d, Dialog::IDC_SEAM_SPIN, true);
    EXPECT_EQ(g_seaming_seam_number, 3);
    click_spin(d, Dialog::IDC_SEAM_SPIN, true);
    EXPECT_EQ(g_seaming_seam_number, 3);

    // Unticking seam 3 and ticking attachment 2 write the records at once.
    set_check(d, Dialog::IDC_SEAM_ACTIVE, false);
    EXPECT_EQ(garment(2).seams[2].active, 0);
    EXPECT_EQ(garment(2).seams[0].active, 1);
    click_spin(d, Dialog::IDC_ATTACHMENT_SPIN, true);
    EXPECT_EQ(field_text(d, Dialog::IDC_ATTACHMENT_NUMBER), "2");
    EXPECT_EQ(g_seaming_attachment_number, 2);
    set_check(d, Dialog::IDC_ATTACHMENT_ACTIVE, true);
    EXPECT_EQ(garment(2).attachments[1].active, 1);
    EXPECT_EQ(garment(2).attachments[0].active, 0);

    // The first garment: its own counts, its first seam and attachment shown.
    click_spin(d, Dialog::IDC_GARMENT_SPIN, false);
    EXPECT_EQ(field_text(d, Dialog::IDC_GARMENT_NUMBER), "1");
    EXPECT_EQ(g_current_garment_number, 1);
    EXPECT_EQ(g_seaming_garment_number, 1);
    EXPECT_EQ(field_text(d, Dialog::IDC_SEAM_COUNT), "2");
    EXPECT_EQ(field_text(d, Dialog::IDC_ATTACHMENT_COUNT), "1");
    EXPECT_EQ(field_text(d, Dialog::IDC_SEAM_NUMBER), "1");
    type_into(d, Dialog::IDC_GARMENT_NUMBER, "5");
    EXPECT_EQ(field_text(d, Dialog::IDC_GARMENT_NUMBER), "2");

    // OK hides the seam lines and the window; the next command shows the working garment again.
    g_current_garment_number = 1;
    click_button(d, wxID_OK);
    EXPECT_FALSE(d->IsShown());
    EXPECT_EQ(g_show_seams, 0);
    EXPECT_EQ(open_window(), d);
    EXPECT_TRUE(d->IsShown());
    EXPECT_EQ(g_show_seams, 1);
    EXPECT_EQ(field_text(d, Dialog::IDC_GARMENT_NUMBER), "1");
}

TEST_F(SeamingDialogTest, WithoutClothTheNumbersDoNothing) {
    Dialog* d = open_window();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(field_text(d, Dialog::IDC_SEAM_COUNT), "0");
    click_spin(d, Dialog::IDC_GARMENT_SPIN, true);
    type_into(d, Dialog::IDC_SEAM_NUMBER, "3");
    set_check(d, Dialog::IDC_SEAM_ACTIVE, true);
    EXPECT_EQ(field_text(d, Dialog::IDC_GARMENT_NUMBER), "0");
    EXPECT_EQ(g_seaming_seam_number, 0);
    EXPECT_EQ(g_cloth_sets, nullptr);
    EXPECT_TRUE(ui.texts("message").empty());
}

TEST_F(SeamingDialogTest, OpeningA3DClothFileClosesTheWindow) {
    ASSERT_TRUE(build_square_garment(1, 5, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}));
    const std::string path = (dir / "square.3d").string();
    ASSERT_TRUE(save_garment_file(path, 1));
    ASSERT_NE(open_window(), nullptr);

    // Cancelled, the window stays; chosen, it goes before the file replaces a garment.
    ui.files.push_back(std::nullopt);
    ASSERT_TRUE(send_command(kCmdOpenClothFile));
    EXPECT_NE(g_main_frame->GetDocument()->m_seamingInfoWindow, nullptr);
    answer_file(path);
    ui.answers.push_back(MessageAnswer::Yes);  // replace the last garment
    ASSERT_TRUE(send_command(kCmdOpenClothFile));
    pump_events(2);
    EXPECT_EQ(g_main_frame->GetDocument()->m_seamingInfoWindow, nullptr);
    EXPECT_EQ(find_top_level<Dialog>(), nullptr);
    EXPECT_EQ(g_cloth_sets[0].garment_count, 1);
    EXPECT_EQ(g_cloth_sets[0].garments[0].panel_count, 1);
}
