// What a 3D view asks of the window that holds it, through CViewHost alone: the 3D menu when it
// takes the focus, its background colour handed back when it goes, and the status prompt.
#include "views/velmor_3d_side_views.h"
#include "widgets/ui_host.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <string>

#include "render/view_camera.h"

namespace {

// Stands in for the window around the 3D views and records what they ask of it; the test below
// installs it as g_view_host and drives two real views against it. Background colours are kept as
// pointers, and menu and shared-window requests are counted, while the remaining calls do nothing
// and return null or false. The host has to be in g_view_host before the first view is built and
// has to stay there until the last view is gone.
class RecordingHost : public CViewHost {
public:
    wxWindow* GetActiveView() const override { return active; }
    int GetActiveViewIndex() const override { return kViewPerspective; }
    // Keeps the view's pointer, not a copy of the colour, and null clears the slot. The index has
    // to fit the six slots of backgrounds.
    void SetViewBackground(int viewIndex, float* rgb) override {
        backgrounds[viewIndex] = rgb;
        ++backgroundCalls;
    }
    const float* ViewBackground(int viewIndex) const override { return backgrounds[viewIndex]; }
    void SetMenu2D() override { ++menu2D; }
    void SetMenu3D() override { ++menu3D; }
    wxWindow* GetViewWindow(int) const override { return active; }
    void ResetScene() override {}
    void SetMainWindowTitle() override {}
    void CreateSharedWindows() override { ++sharedWindowRequests; }
    wxDropTarget* CreateFileDropTarget() override { return nullptr; }
    void SceneSelectionChanged() override {}
    void CloseSeamingInfoWindow() override {}
    wxWindow* FrameWindow() override { return nullptr; }
    wxWindow* GetLayoutWindow(int) const override { return nullptr; }
    void RebuildSceneTree() override {}
    void RenameSelectedTreeItem(const wxString&) override {}
    wxWindow* ShowEnvironmentSheet() override { return nullptr; }
    bool OpenMaterialSheet(int, const MaterialItemNumbers&) override { return false; }
    void PlayFlashFile(wxWindow*, const std::string&, bool) override {}
    void PlayVideoFile(const std::string&) override {}
    void OpenWebPage(wxWindow*, const std::string&) override {}
    void KeyframesSaved() override {}
    void KeyMarksChanged() override {}
    void AllKeyMarksChanged() override {}
    bool KeyframeClockTick() override { return false; }
    wxWindow* MakeToolWindow(int, wxWindow*) override { return nullptr; }
    bool IsTransformWindow2D(const wxWindow*) const override { return false; }
    bool AskWaistBelt(wxWindow*, double&, double&, double&) override { return false; }
    bool AskText3D(wxWindow*, std::string&) override { return false; }
    void SnapPhoto(CVelmor3DView&) override {}
    void OpenMaterialSheetOfSelection() override {}

    wxWindow* active = nullptr;
    float* backgrounds[6] = {};
    int backgroundCalls = 0;
    int menu2D = 0;
    int menu3D = 0;
    int sharedWindowRequests = 0;
};

}  // namespace

TEST(ViewHost, TheViewsReachTheirWindowThroughTheHostOnly) {
    RecordingHost host;
    g_view_host = &host;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "host");
    CVelmor3DView* views[2] = {new CVelmor3DView(frame), new CVelmor3DTopView(frame)};
    for (CVelmor3DView* view : views) host.SetViewBackground(view->ViewIndex(), view->Background());
    host.active = views[0];
    // Each view built asks once for the shared windows. The request is counted and no window is
    // made.
    EXPECT_EQ(host.sharedWindowRequests, 2);

    // Taking the focus installs the 3D menu.
    wxFocusEvent focus(wxEVT_SET_FOCUS, views[1]->GetId());
    // ProcessEvent runs the handler before it returns, so the counters can be read at once and no
    // real keyboard focus is needed.
    views[1]->GetEventHandler()->ProcessEvent(focus);
    EXPECT_EQ(host.menu3D, 1);
    EXPECT_EQ(host.menu2D, 0);

    // The status indicator's update handler gives the prompt of the current mode.
    g_status_prompt = " 前视窗";
    wxUpdateUIEvent prompt(CVelmor3DView::kStatusPromptIndicator);
    EXPECT_TRUE(views[0]->GetEventHandler()->ProcessEvent(prompt));
    EXPECT_TRUE(prompt.GetEnabled());
    EXPECT_EQ(std::string(prompt.GetText().utf8_str()), g_status_prompt);

    // A view that goes hands its colour back, so that the host never keeps a dangling one.
    host.backgroundCalls = 0;
    // A child window leaves its parent's list when it is deleted, so deleting the frame later does
    // not delete this view twice.
    delete views[1];
    EXPECT_EQ(host.backgrounds[CViewHost::kViewTop], nullptr);
    EXPECT_EQ(host.backgroundCalls, 1);
    EXPECT_EQ(host.backgrounds[CViewHost::kViewPerspective], views[0]->Background());
    delete frame;
    // Deleting the frame deletes its remaining child, views[0], which clears its own slot. The
    // host must still be reachable at that moment, so g_view_host is reset after this.
    EXPECT_EQ(host.backgrounds[CViewHost::kViewPerspective], nullptr);
    g_view_host = nullptr;
}
