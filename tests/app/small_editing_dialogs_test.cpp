// The small editing dialogs: their ranges refused with the dialog kept open, their values kept,
// and the members they hand back.
#include "app_fixture.h"

#include "app/main_frame.h"
#include "dialogs/image_size_dialog.h"
#include "dialogs/jump_area_dialog.h"
#include "dialogs/max_import_dialog.h"
#include "widgets/range_value_dialog.h"
#include "dialogs/set_value_dialog.h"
#include "dialogs/slider_bar_dialog.h"
#include "dialogs/text3d_dialog.h"
#include "dialogs/text_field_dialog.h"
#include "dialogs/texture_dialog.h"
#include "fileio/import_m2s.h"
#include "platform/paths.h"
#include "scene/areas.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Only the event is sent, with the control's own id and object. Tests that need a radio button to
// be checked set its value before calling this.
void click(wxWindow* control, wxEventType type) {
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
}

// The caller of a modal dialog: runs it, answering from inside its loop.
template <class Dialog>
int run_modal(Dialog& dialog, std::function<void(Dialog&)> answer) {
    // The answer is queued before ShowModal blocks and retried until the dialog is modal, then it
    // runs once. It has to end the dialog, or ShowModal would not return. Capturing by reference
    // works because this function stays on the stack until the loop is over.
    retry_from_event_loop([&] {
        if (!dialog.IsModal()) return false;
        answer(dialog);
        return true;
    });
    return dialog.ShowModal();
}

}  // namespace

TEST(ImageSizeDialog, PresetsCustomSizesAndTheOutputName) {
    // The scripted services stand in for the user: queued entries in files and filterIndexes
    // answer the file dialog, while fileRequests and texts record what was asked and said.
    ScopedScriptedUi scripted;
    ScriptedUiServices& ui = scripted.ui;
    CImageSizeDialog dialog(g_main_frame);
    EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("图像尺寸"));
    // Quality is reached through a static accessor, so the value is not tied to one dialog, and a
    // new dialog checks the radio that matches it.
    EXPECT_EQ(*CImageSizeDialog::Quality(), 3);
    EXPECT_TRUE(dialog.QualityRadio(3)->GetValue());
    EXPECT_TRUE(dialog.PresetCombo()->IsEnabled());
    EXPECT_FALSE(dialog.WidthEdit()->IsEnabled());

    // Custom off: the preset gives the size (index 2 is 800 x 640, whatever its label says).
    dialog.PresetCombo()->SetSelection(2);
    // The chosen path has no extension, so filter 3 has to add .gif to it.
    ui.files.push_back((fs::path(test_work_dir()) / "shot").string());
    ui.filterIndexes.push_back(3);
    EXPECT_TRUE(dialog.OnOK());
    EXPECT_EQ(dialog.m_width, 800);
    EXPECT_EQ(dialog.m_height, 640);
    EXPECT_EQ(std::string(dialog.m_outputPath.utf8_str()), test_work_dir() + "/shot.gif");
    EXPECT_EQ(ui.fileRequests.at(0).folder, test_work_dir() + "/图片");
    EXPECT_EQ(ui.fileRequests.at(0).fileName, "image.jpg");

    // The extension rule: kept when it is the type in either case, nothing added for all files.
    struct Name {
        const char* typed;
        int filter;
        const char* result;
    } names[] = {{"a.gif", 3, "a.gif"}, {"a.GIF", 3, "a.GIF"}, {"a.png", 1, "a.png.jpg"}, {"a", 5, "a"}};
    // A foreign extension is extended, not replaced: a.png under filter 1 becomes a.png.jpg. The
    // reset in each round drops earlier answers, so every name is paired with its own filter.
    for (const Name& n : names) {
        ui.reset();
        ui.files.push_back((fs::path(test_work_dir()) / n.typed).string());
        ui.filterIndexes.push_back(n.filter);
        EXPECT_TRUE(dialog.OnOK());
        EXPECT_EQ(std::string(dialog.m_outputPath.utf8_str()), test_work_dir() + "/" + n.result) << n.typed;
    }
    // Cancelling the file dialog keeps the dialog open.
    ui.reset();
    // An empty optional plays the cancelled file dialog.
    ui.files.push_back(std::nullopt);
    EXPECT_FALSE(dialog.OnOK());

    // Custom on, keep ratio at 4:3: a width of 3000 is clamped to 2048, the height follows
    // (2048 / 1.3333334 truncated), and the dialog stays with the message.
    click(dialog.CustomBox(), wxEVT_CHECKBOX);
    EXPECT_TRUE(dialog.WidthEdit()->IsEnabled());
    EXPECT_FALSE(dialog.PresetCombo()->IsEnabled());
    // Setting the text raises a text event, so the height follows at once, before any range check.
    // That is why it is first computed from 3000 and only later from the clamped 2048.
    dialog.WidthEdit()->SetValue("3000");
    EXPECT_EQ(dialog.HeightEdit()->GetValue(), "2249");  // 3000 / 1.3333334 truncated
    ui.reset();
    EXPECT_FALSE(dialog.OnOK());
    EXPECT_EQ(ui.texts("message"), std::vector<std::string>{"图片的宽度只能在10和2048象素之间."});
    EXPECT_EQ(dialog.WidthEdit()->GetValue(), "2048");
    EXPECT_EQ(dialog.HeightEdit()->GetValue(), "1535");
    // Without keep ratio the other edge stays: the height alone is out of range.
    dialog.KeepRatioBox()->SetValue(false);
    click(dialog.KeepRatioBox(), wxEVT_CHECKBOX);
    // The width is already a valid 2048, so the check gets as far as the height, where 5 is raised
    // to the minimum of 10.
    dialog.HeightEdit()->SetValue("5");
    EXPECT_EQ(dialog.m_width, 2048);
    ui.reset();
    EXPECT_FALSE(dialog.OnOK());
    EXPECT_EQ(ui.texts("message"), std::vector<std::string>{"图片的高度只能在10和2048象素之间."});
    EXPECT_EQ(dialog.m_height, 10);
    // The range check comes before the file question, so a refused size never asks for a file
    // name.
    EXPECT_TRUE(ui.fileRequests.empty());

    // The spins step by 10 and never go below 1.
    dialog.WidthEdit()->SetValue("5");
    // From 5, one step down would give -5 and is held at 1; the next step up then gives 11. The
    // height stays at 10 because the ratio is no longer kept.
    dialog.OnWidthSpin(-1);
    EXPECT_EQ(dialog.m_width, 1);
    dialog.OnWidthSpin(1);
    EXPECT_EQ(dialog.WidthEdit()->GetValue(), "11");
    EXPECT_EQ(dialog.m_height, 10);

    // The quality radios set the tracer's value at once; save-image mode disables them.
    dialog.QualityRadio(1)->SetValue(true);
    // Setting a radio button from code raises no event, so the click is what carries the choice to
    // the shared quality value.
    click(dialog.QualityRadio(1), wxEVT_RADIOBUTTON);
    EXPECT_EQ(*CImageSizeDialog::Quality(), 1);
    dialog.SetSaveImageMode(1);
    EXPECT_FALSE(dialog.QualityRadio(0)->IsEnabled());
}

TEST(ImageSizeDialog, RefusesToCloseWhileARenderRunsOrIsCancelled) {
    ScopedScriptedUi scripted;
    // Cancel and Progress are static and outlast the dialog, so each is put back to zero once its
    // refusal has been checked.
    CImageSizeDialog dialog(g_main_frame);
    *CImageSizeDialog::Cancel() = 1;
    EXPECT_FALSE(dialog.OnOK());
    *CImageSizeDialog::Cancel() = 0;
    *CImageSizeDialog::Progress() = 0.5f;
    // A progress above zero counts as a running render; 0.5 is reported as 50.000000 percent.
    EXPECT_FALSE(dialog.OnOK());
    *CImageSizeDialog::Progress() = 0.0f;
    EXPECT_EQ(scripted.ui.texts("message"),
              (std::vector<std::string>{"正在撤消上一次渲染, 请稍后再试.\n", "正在进行渲染.\n  已完成百分之50.000000."}));
    // Both refusals come before the file question.
    EXPECT_TRUE(scripted.ui.fileRequests.empty());
}

TEST(TextureDialog, TilesStayInRangeAndBrowseLoadsThePicture) {
    ScopedScriptedUi scripted;
    ScriptedUiServices& ui = scripted.ui;
    CTextureDialog dialog(g_main_frame);
    EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("纹理贴图"));
    dialog.TransferDataToWindow();
    dialog.SpinTiles(true, 1);  // tiles - delta, at least 1
    EXPECT_EQ(dialog.m_tilesAcross, 1);
    // The delta is subtracted, so -3 takes the count from 1 up to 4.
    dialog.SpinTiles(false, -3);
    EXPECT_EQ(dialog.TilesDownEdit()->GetValue(), "4");

    // The first two values lie just outside 1 to 1000, and the third is no number. Each gives
    // exactly one message.
    for (const char* bad : {"0", "1001", "x"}) {
        ui.reset();
        dialog.TilesAcrossEdit()->SetValue(bad);
        EXPECT_FALSE(dialog.TransferDataFromWindow()) << bad;
        EXPECT_EQ(ui.texts("message").size(), 1u) << bad;
        EXPECT_EQ(dialog.m_tilesAcross, 1) << bad;  // the last good value is kept
    }
    // The upper limit itself is accepted.
    dialog.TilesAcrossEdit()->SetValue("1000");
    EXPECT_TRUE(dialog.TransferDataFromWindow());
    EXPECT_EQ(dialog.m_tilesAcross, 1000);

    // Browse: a picture that loads ends the dialog with its name; Clear empties the name.
    const fs::path picture = fresh_test_folder("texture_dialog") / "wall.bmp";
    // OnBrowse loads the chosen picture, so a real bitmap has to be on disk.
    write_bmp(picture);
    ui.reset();
    ui.files.push_back(picture.string());
    // The dialog is shown without a modal loop, so its result is read from GetReturnCode below. It
    // is shown again before OnClear because a successful browse has ended it.
    dialog.Show();
    dialog.OnBrowse();
    EXPECT_EQ(ui.fileRequests.at(0).caption, "Texture image file to load");
    EXPECT_EQ(ui.fileRequests.at(0).folder, test_work_dir() + "/贴图");
    EXPECT_EQ(std::string(dialog.m_fileName.utf8_str()), picture.string());
    EXPECT_NE(dialog.m_image.pixels, nullptr);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    dialog.Show();
    dialog.OnClear();
    EXPECT_TRUE(dialog.m_fileName.empty());
    // The name and the pixels are dropped together, so no image is left behind without its file
    // name.
    EXPECT_EQ(dialog.m_image.pixels, nullptr);
}

TEST(RangeValueDialog, OnlyAValueWithinTheLimitsCloses) {
    ScopedScriptedUi scripted;
    CRangeValueDialog dialog(g_main_frame);
    // The caller sets the limits and the starting value before the dialog runs.
    dialog.m_lower = 1.0f;
    dialog.m_upper = 2.5f;
    dialog.m_value = 1.5f;
    // Both limits belong to the range: 1 and 2.5 close the dialog, while 0.5 and 3 do not.
    struct Case {
        const char* typed;
        int result;  // wxID_OK, or wxID_CANCEL after the dialog kept the previous value
        float value;
    } cases[] = {{"3", wxID_CANCEL, 1.5f}, {"0.5", wxID_CANCEL, 1.5f}, {"1", wxID_OK, 1.0f}, {"2.5", wxID_OK, 2.5f}};
    for (const Case& c : cases) {
        // An accepted case overwrites m_value, so every round starts from 1.5 again.
        dialog.m_value = 1.5f;
        bool stayed = false;
        const int result = run_modal<CRangeValueDialog>(dialog, [&](CRangeValueDialog& d) {
            d.ValueEdit()->SetValue(c.typed);
            click(d.FindWindow(wxID_OK), wxEVT_BUTTON);
            // Still being modal after the OK click is the sign of a refusal. The edit then shows
            // the previous value again, and the test must end the dialog itself to leave
            // ShowModal.
            stayed = d.IsModal();
            if (stayed) {
                EXPECT_EQ(d.ValueEdit()->GetValue(), "1.5") << c.typed;
                d.EndModal(wxID_CANCEL);
            }
        });
        EXPECT_EQ(result, c.result) << c.typed;
        EXPECT_EQ(stayed, c.result == wxID_CANCEL) << c.typed;
        EXPECT_FLOAT_EQ(dialog.m_value, c.value) << c.typed;
    }
}

TEST(Text3DDialog, TheTypedTextIsHandedBack) {
    CText3DDialog dialog(g_main_frame);
    EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("三维字符"));
    EXPECT_TRUE(dialog.m_text.empty());
    const int result = run_modal<CText3DDialog>(dialog, [](CText3DDialog& d) {
        d.TextEdit()->SetValue("AB C");
        // The dialog is ended directly, without an OK click, and the typed text must still be in
        // m_text once ShowModal has returned.
        d.EndModal(wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.m_text, "AB C");
}

TEST(JumpAreaDialog, ShowsAndWritesTheFirstSelectedAreaName) {
    // The braces zero the whole area before the count and the name are filled in.
    AreaPolygon area{};
    area.count = 3;
    std::strcpy(area.name, "大厅");
    g_jump_areas.addArea(area);
    g_jump_areas.addArea(area);
    // The first selected area is the first entry of this list, index 1, not the lowest index. Both
    // areas share a name, so only the write below shows which one was used.
    g_jump_areas.selectedAreas = {1, 0};
    auto* dialog = new CJumpAreaDialog(g_main_frame);
    EXPECT_EQ(dialog->GetTitle(), wxString::FromUTF8("跳转区属性"));
    // The edit holds a single space until Show fills in the name of the selected area.
    EXPECT_EQ(dialog->NameEdit()->GetValue(), " ");
    dialog->Show();
    EXPECT_EQ(dialog->NameEdit()->GetValue(), wxString::FromUTF8("大厅"));
    dialog->NameEdit()->SetValue(wxString::FromUTF8("出口"));
    click(dialog->FindWindow(wxID_OK), wxEVT_BUTTON);
    EXPECT_FALSE(dialog->IsShown());  // hidden and kept
    EXPECT_STREQ(g_jump_areas.areas[1].name, "出口");
    EXPECT_STREQ(g_jump_areas.areas[0].name, "大厅");
    dialog->Destroy();
    // The area list is global, so it is emptied for whatever runs next.
    g_jump_areas.clear();
}

TEST(MaxImportDialog, EachRadioSetsTheTextureSetsAtOnce) {
    // Starting from 0 shows that the constructor itself sets the value to 1.
    g_import_texture_sets = 0;
    CMaxImportDialog dialog(g_main_frame);
    EXPECT_EQ(g_import_texture_sets, 1);
    // The first choice is already active when the dialog opens, so it is tried last, when picking
    // it is a real change from 3 to 1.
    for (const auto& [id, sets] : {std::pair{CMaxImportDialog::IDC_KEEP_SECOND, 2},
                                   std::pair{CMaxImportDialog::IDC_KEEP_BOTH, 3},
                                   std::pair{CMaxImportDialog::IDC_KEEP_FIRST, 1}}) {
        dialog.Radio(id)->SetValue(true);
        click(dialog.Radio(id), wxEVT_RADIOBUTTON);
        EXPECT_EQ(g_import_texture_sets, sets) << id;
    }
}

TEST(DialogsNothingOpens, KeepTheirValues) {
    // The second argument picks the entry of the static s_vectorScales that the dialog edits.
    CSetValueDialog first(g_main_frame, 0);
    EXPECT_DOUBLE_EQ(first.GetValue(), 0.0001);
    // Typing writes straight into the static entry, with no OK needed.
    first.ValueEdit()->SetValue("0.5");
    EXPECT_DOUBLE_EQ(CSetValueDialog::s_vectorScales[0], 0.5);
    first.ValueEdit()->SetValue("-");  // half typed: nothing changes
    EXPECT_DOUBLE_EQ(first.GetValue(), 0.5);
    CSetValueDialog second(g_main_frame, 1);
    second.SetValue(2.0);
    EXPECT_EQ(second.ValueEdit()->GetValue(), "2");
    EXPECT_DOUBLE_EQ(CSetValueDialog::s_vectorScales[1], 1.0);  // the setter only shows it
    // The static array outlives the dialogs, so the entry changed by typing gets its starting
    // value back.
    CSetValueDialog::s_vectorScales[0] = 0.0001;

    CTextFieldDialog field(g_main_frame);
    field.m_text = "abc";
    // The text makes a round trip through the edit: the member goes out to the control, is
    // replaced there, and comes back as xyz.
    field.TransferDataToWindow();
    field.FieldEdit()->SetValue("xyz");
    field.TransferDataFromWindow();
    EXPECT_EQ(field.m_text, "xyz");

    CSliderBarDialog strip(g_main_frame);
    EXPECT_EQ(strip.m_slider->GetId(), CSliderBarDialog::IDC_TRACK_BAR);
}
