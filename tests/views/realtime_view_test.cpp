// The real-time run's ways out that need a window of their own: the close request of the main
// window, which ends the run and then closes the window, and a view destroyed while it runs.
#include "views/velmor_3d_view.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "animation/keyframes.h"
#include "tests/views/view_frames.h"

namespace {

class RealtimeViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "walk");
        view_ = new CVelmor3DView(frame_);
        show_filling(frame_, view_, wxSize(200, 200));
        wxTheApp->SetTopWindow(frame_);
        pump();
    }
    void TearDown() override {
        if (frame_) frame_->Destroy();
        pump();
        g_realtime_running = g_realtime_active = g_realtime_quit = 0;
    }

    wxWeakRef<wxFrame> frame_;
    CVelmor3DView* view_ = nullptr;
};

TEST_F(RealtimeViewTest, AQuitRequestEndsTheRunThenClosesTheWindow) {
    view_->OnRoam();
    for (int i = 0; i < 200 && !g_realtime_active; ++i) pump(1);
    ASSERT_EQ(g_realtime_active, 1);
    g_realtime_quit = 1;  // what the main window's close sets after its question
    for (int i = 0; i < 200 && frame_; ++i) pump(1);
    EXPECT_EQ(g_realtime_active, 0);
    EXPECT_EQ(g_realtime_running, 0);
    EXPECT_FALSE(frame_);  // closed once the run had ended
}

TEST_F(RealtimeViewTest, DestroyingARunningViewLeavesNoRunBehind) {
    view_->OnRoam();
    ASSERT_EQ(g_realtime_running, 1);
    frame_->Destroy();
    pump();
    EXPECT_EQ(g_realtime_running, 0);
    EXPECT_EQ(g_realtime_active, 0);
}

}  // namespace
