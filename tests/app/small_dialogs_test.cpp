/*
 * Drives three small windows, a line list, a name question and a progress window, and checks what
 * their controls hold afterwards. Some tests build their own window on g_main_frame, others go
 * through the UiServices calls and look at the shared g_info_window and g_wait_window, which
 * outlive a test and are therefore hidden again at its end. A modal question blocks its caller, so
 * its answer is queued with retry_from_event_loop before the question is asked.
 */
#include "app_fixture.h"

#include "app/info_dialog.h"
#include "app/main_frame.h"
#include "app/new_name_dialog.h"
#include "app/progress_dialog.h"
#include "app/velmor_app.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Rows come back as UTF-8 bytes, so they compare directly with the string literals in the tests.
std::vector<std::string> lines(const CInfoDialog& info) {
    std::vector<std::string> out;
    for (unsigned i = 0; i < info.List()->GetCount(); ++i) out.push_back(std::string(info.List()->GetString(i).utf8_str()));
    return out;
}

// The cast is unchecked: it holds only while the running application object is a CVelmorApp.
UiServices& services() { return static_cast<CVelmorApp*>(wxTheApp)->Services(); }

}  // namespace

TEST(InfoDialog, CollectsLinesInOrderAndShowsItself) {
    CInfoDialog* info = new CInfoDialog(g_main_frame);
    EXPECT_EQ(info->GetTitle(), wxString::FromUTF8("信息"));
    EXPECT_FALSE(info->IsShown());
    info->Clear();  // nothing to delete
    EXPECT_EQ(info->List()->GetCount(), 0u);

    info->AddLine(wxString::FromUTF8("贴图'a.bmp'不存在"));
    EXPECT_TRUE(info->IsShown());
    info->AddLine("second");
    info->AddLine("third");
    EXPECT_EQ(lines(*info), (std::vector<std::string>{"贴图'a.bmp'不存在", "second", "third"}));

    info->Clear();
    EXPECT_TRUE(lines(*info).empty());
    EXPECT_TRUE(info->IsShown());  // Clear keeps the visibility

    // The close button hides the window; it is kept for the next line.
    wxCommandEvent close(wxEVT_BUTTON, wxID_OK);
    // ProcessEvent runs the handler before it returns, so the hidden state can be checked without
    // an event loop.
    close.SetEventObject(info->CloseButton());
    info->CloseButton()->GetEventHandler()->ProcessEvent(close);
    EXPECT_FALSE(info->IsShown());
    EXPECT_EQ(info->CloseButton()->GetLabel(), wxString::FromUTF8("关闭"));
    info->Destroy();
}

TEST(InfoDialog, ResizingKeepsTheListMarginsAndTheButtonAtTheCorner) {
    CInfoDialog* info = new CInfoDialog(g_main_frame);
    for (wxSize size : {wxSize(400, 300), wxSize(640, 480)}) {
        info->SetSize(size);
        // The size event is sent by hand so that the layout runs now, not when the loop next
        // delivers one.
        wxSizeEvent resized(info->GetSize());
        info->GetEventHandler()->ProcessEvent(resized);
        const wxSize outer = info->GetSize();
        // The expected rectangles follow the size read back, not the one asked for. At 400 x 300
        // the list is 380 x 218 and the button sits at (320, 226).
        EXPECT_EQ(info->List()->GetRect(), wxRect(5, 5, outer.x - 20, outer.y - 82));
        EXPECT_EQ(info->CloseButton()->GetRect(), wxRect(outer.x - 80, outer.y - 74, 55, 26));
    }
    info->Destroy();
}

TEST(InfoDialog, TheServicesReachTheSharedWindow) {
    services().infoAddLine("one");
    services().infoAddLine("two");
    ASSERT_NE(g_info_window, nullptr);
    // The comparison is exact, so the shared list has to be empty when this test begins.
    EXPECT_EQ(lines(*g_info_window), (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(g_info_window->IsShown());
    services().infoClear();
    EXPECT_TRUE(lines(*g_info_window).empty());
    g_info_window->Hide();
}

TEST(NewNameDialog, CancelEndsTheQuestion) {
    int runs = 0;
    // Queued first because askNewName returns only after the dialog has ended. Returning false
    // while no dialog is found asks for another try.
    retry_from_event_loop([&] {
        auto* dialog = find_modal<CNewNameDialog>();
        if (!dialog) return false;
        ++runs;
        EXPECT_EQ(dialog->GetTitle(), wxString::FromUTF8("设置新的布料名"));
        EXPECT_EQ(dialog->NameEdit()->GetValue(), wxString::FromUTF8("布料2"));
        dialog->EndModal(wxID_CANCEL);  // as the close box does
        return true;
    });
    // Cancelling gives no value at all, which callers can tell apart from an empty name.
    EXPECT_EQ(services().askNewName("布料2", "设置新的布料名"), std::nullopt);
    EXPECT_EQ(runs, 1);
}

TEST(NewNameDialog, OkGivesTheTypedNameAfterOneRun) {
    struct Case {
        const char* typed;  // null: the proposed name is kept
        const char* result;
    } cases[] = {{"上衣", "上衣"}, {nullptr, "布料1"}};
    for (const Case& c : cases) {
        int runs = 0;
        retry_from_event_loop([&] {
            auto* dialog = find_modal<CNewNameDialog>();
            if (!dialog) return false;
            ++runs;
            if (c.typed) dialog->NameEdit()->SetValue(wxString::FromUTF8(c.typed));
            // The OK event goes to the dialog itself, so its own OK handling collects the name and
            // ends the modal loop.
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(dialog);
            dialog->GetEventHandler()->ProcessEvent(ok);
            return true;
        });
        EXPECT_EQ(services().askNewName("布料1", "设置新的布料名"), std::optional<std::string>(c.result));
        // Zero runs would mean that a name came back without the dialog being answered.
        EXPECT_EQ(runs, 1);
    }
}

TEST(NewNameDialog, ExchangesItsMembersWithTheControls) {
    CNewNameDialog dialog(g_main_frame);
    EXPECT_TRUE(dialog.m_caption.empty());
    EXPECT_TRUE(dialog.m_name.empty());
    dialog.m_prompt = wxString::FromUTF8("布料名: 'a'已存在. 请另给一个特别的名字.");
    dialog.m_name = "a";
    // The transfer calls work without showing the dialog: one copies the members into the
    // controls, the other copies the edit back into m_name.
    dialog.TransferDataToWindow();
    EXPECT_EQ(dialog.PromptText()->GetLabel(), dialog.m_prompt);
    dialog.NameEdit()->SetValue("b");
    dialog.TransferDataFromWindow();
    EXPECT_EQ(dialog.m_name, "b");
}

TEST(ProgressDialog, ShowsTextOnlyOnceItExists) {
    CProgressDialog progress(g_main_frame);
    progress.SetText("early");  // no window yet: nothing to show it in
    progress.CreateAndShow();
    EXPECT_TRUE(progress.IsShown());
    // The label is a single space, so the text given before the window existed was dropped, not
    // stored for later.
    EXPECT_EQ(progress.MessageText()->GetLabel(), " ");
    EXPECT_EQ(progress.TimeText()->GetLabel(), " ");
    EXPECT_EQ(progress.ProgressBar()->GetRange(), 100);
    EXPECT_EQ(progress.ProgressBar()->GetValue(), 0);
    // The cancel button has to exist even though it is hidden, since the result of FindWindow is
    // used directly.
    EXPECT_FALSE(progress.FindWindow(wxID_CANCEL)->IsShown());
    progress.SetText(wxString::FromUTF8("载入物体'a'..."));
    EXPECT_EQ(progress.MessageText()->GetLabel(), wxString::FromUTF8("载入物体'a'..."));
    progress.PumpMessages();
    progress.Hide();
}

TEST(ProgressDialog, TheServicesDriveTheWaitWindow) {
    services().waitSetCaption("Loading");
    services().waitSetText("载入贴图'b'...");
    services().waitSetLowerText("3/10");
    services().waitSetProgress(30);
    // Stops the test here if the setters created no window, as the lines below dereference it. The
    // setters fill the window but must not show it.
    ASSERT_NE(g_wait_window, nullptr);
    EXPECT_FALSE(g_wait_window->IsShown());
    services().waitShow(true);
    EXPECT_TRUE(g_wait_window->IsShown());
    EXPECT_EQ(g_wait_window->GetTitle(), "Loading");
    EXPECT_EQ(g_wait_window->MessageText()->GetLabel(), wxString::FromUTF8("载入贴图'b'..."));
    EXPECT_EQ(g_wait_window->TimeText()->GetLabel(), "3/10");
    EXPECT_EQ(g_wait_window->ProgressBar()->GetValue(), 30);
    services().waitSetProgress(140);  // the bar's range is 0..100
    EXPECT_EQ(g_wait_window->ProgressBar()->GetValue(), 100);
    services().pumpMessages();
    services().waitShow(false);
    EXPECT_FALSE(g_wait_window->IsShown());
}
