/*
 * Registers a global test environment that starts the real application once, before the first
 * test, and shuts it down after the last. SetUp points the profile and the current directory at a
 * fresh temporary folder before wxWidgets starts, so start-up code already sees them. The free
 * functions then drive that one running application: they pump its events, queue retries on its
 * loop and capture its main window from the screen.
 */
#include "app_fixture.h"

#include "app/main_frame.h"
#include "app/velmor_app.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/debug.h>
#include <wx/utils.h>

#include <cstdlib>
#include <filesystem>

namespace {

std::string g_work;

class ProgramEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        char pattern[] = "/tmp/zelvik-app-test-XXXXXX";
        // mkdtemp replaces the X's in place, so the pattern is a writable array and is read as the
        // path only afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const std::filesystem::path base = pattern;
        base_ = base;
        // A profile and a lock of our own: test processes run side by side.
        setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
        std::filesystem::create_directories(base / "work");
        std::filesystem::current_path(base / "work");
        g_work = (base / "work").string();

        // A failed wx check fails the test instead of waiting for an answer in a dialog.
        wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                              const wxString& msg) {
            ADD_FAILURE() << file << ":" << line << " " << func << ": " << cond << " " << msg;
        });
        // Set before wxEntryStart, which would otherwise create an application object itself;
        // wxEntryCleanup deletes this one.
        wxApp::SetInstance(new CVelmorApp);
        // Static because wxWidgets keeps using the argument array after SetUp returns.
        static int argc = 1;
        static char name[] = "test_app";
        static char* argv[] = {name, nullptr};
        ASSERT_TRUE(wxEntryStart(argc, argv)) << "no display: run under xvfb-run";
        wxInitAllImageHandlers();
        ASSERT_TRUE(wxTheApp->CallOnInit()) << "start-up failed";
        pump_events();
    }

    void TearDown() override {
        if (g_main_frame) g_main_frame->Destroy();
        if (wxTheApp) {
            // Destroy only queues the frame for deletion; idle processing carries it out while the
            // application still exists.
            wxTheApp->ProcessIdle();
            wxTheApp->OnExit();
        }
        wxEntryCleanup();
        std::error_code ec;
        std::filesystem::current_path("/", ec);
        std::filesystem::remove_all(base_, ec);
    }

private:
    std::filesystem::path base_;
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ProgramEnvironment);

}  // namespace

const std::string& test_work_dir() { return g_work; }

void pump_events(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        wxMilliSleep(5);
    }
}

void retry_from_event_loop(std::function<bool()> attempt, int tries) {
    // Each failed try queues the next, so a modal loop started meanwhile can run it. With tries =
    // 2 the attempt runs at most three times, at 2, 1 and 0.
    wxTheApp->CallAfter([attempt, tries] {
        if (attempt()) return;
        if (tries > 0) retry_from_event_loop(attempt, tries - 1);
        else {
            ADD_FAILURE() << "the awaited window never came";
            // Never leave a test hanging in a modal loop.
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal()) d->EndModal(wxID_CANCEL);
        }
    });
}

bool shoot_main_window(wxWindow* view, const std::function<bool(const wxImage&, const wxRect&)>& enough,
                       const std::string& png_name) {
    if (!g_main_frame || !view) return false;
    const wxRect rect = g_main_frame->GetScreenRect();
    wxBitmap shot(rect.GetSize());
    for (int attempt = 0; attempt < 20; ++attempt) {
        view->Refresh();
        pump_events(40);
        {
            // The inner scope releases the bitmap from the memory DC before it is converted or
            // saved.
            wxMemoryDC memory(shot);
            wxScreenDC screen;
            memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
        }
        // Screen position made relative to the take: a frame at (100, 50) and a view at (110, 90)
        // give the origin (10, 40).
        const wxRect area(view->GetScreenPosition() - rect.GetPosition(), view->GetClientSize());
        if (enough(shot.ConvertToImage(), area)) break;
    }
    std::filesystem::create_directories(ZELVIK_TEST_OUTPUT);
    return shot.SaveFile(wxString::FromUTF8(std::string(ZELVIK_TEST_OUTPUT) + "/" + png_name), wxBITMAP_TYPE_PNG);
}
