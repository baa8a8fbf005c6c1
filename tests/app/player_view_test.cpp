// The presentation player in its own window: the menu screen's picture and buttons as drawn,
// a click on a scene button opening the scene, the scene buttons (return, camera tour, walk),
// Escape, the wheel, File > Open a Scene File and the off-screen picture.
#include "file_command_fixture.h"

#include "animation/keyframes.h"
#include "animation/realtime_play.h"
#include "app/browser_dialog.h"
#include "app/player_frame.h"
#include "fileio/view_state.h"
#include "platform/profile.h"
#include "platform/sound.h"
#include "render/picking.h"
#include "render/player_buttons.h"
#include "scene/scene_object.h"
#include "views/player_view.h"

#include <wx/image.h>
#include <wx/weakref.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Channels are ints rather than bytes so that same() can subtract them and seen() can answer -1
// when nothing could be drawn. Each test colour has a channel at 255, so a pixel of -1 matches
// none of them.
struct Rgb {
    int r, g, b;
};

// A picture of one colour, written as PNG.
void write_picture(const std::filesystem::path& path, int width, int height, Rgb c) {
    // SaveFile does not make folders, so the picture's folder has to exist first.
    std::filesystem::create_directories(path.parent_path());
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), c.r, c.g, c.b);
    // A failed ASSERT returns from this helper only; the fixture that called it goes on with its
    // next picture.
    ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(path.string()), wxBITMAP_TYPE_PNG));
}

constexpr Rgb kBlue{0, 0, 255}, kRed{255, 0, 0}, kYellow{255, 255, 0}, kMagenta{255, 0, 255}, kCyan{0, 255, 255},
    kWhite{255, 255, 255};

// Fixture that points the program at a fresh work folder, fills it through PrepareWork and only
// then opens the player's window on it. Tests send events straight to the view and check the
// program's globals and the pixels drawn. Those globals are shared with the tests that run later,
// so TearDown puts back what SetUp saved; a test that changes another one has to restore it
// itself.
class PlayerViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(g_main_frame, nullptr);
        // Start with no objects, so that the counts checked later come only from the scene the
        // player opens.
        free_scene_contents();
        g_scene_name = kUntitled;
        g_camera_animation_on = 0;
        work = fresh_test_folder("player_view");
        savedAppPath = g_app_path;
        g_app_path = work.string();
        // The values go into the struct by position, so this list must keep the order of the
        // members of saved.
        saved = {g_transform_speed, g_look_at_length, g_view_angle, g_visible_distance, g_texture_size, g_mipmap};

        // Virtual, so a derived fixture can supply another folder. It has to run before the frame
        // is made: the tests expect the buttons of these settings to be there as soon as SetUp
        // ends.
        PrepareWork();

        frame = new CPlayerFrame;
        view = frame->View();
        frame->Raise();
        pump_events();
        // Away from every button, so that none shows hovered.
        view->WarpPointer(200, 20);
        pump_events(4);
    }

    // The work folder the player is shown: a scene, the pictures and the settings of the tests.
    virtual void PrepareWork() {
        // The scene of a SCENE link: <work>/hall/hall.scn (the link names it in capitals).
        build_two_boxes();
        std::filesystem::create_directories(work / "hall");
        ASSERT_TRUE(save_scene_file((work / "hall" / "hall.scn").string()));
        // The scene now lives only in its file, so the two objects found after a click must have
        // been read from there.
        free_scene_contents();
        ui.reset();

        // The pictures have clearly different colours, so one pixel tells which of them was drawn.
        // walk.png serves several buttons, and those are told apart by what a click does.
        write_picture(work / "图片" / "back.png", 64, 64, kBlue);
        write_picture(work / "图片" / "enter.png", 64, 32, kRed);
        write_picture(work / "图片" / "enter_on.png", 64, 32, kYellow);
        write_picture(work / "图片" / "return.png", 32, 32, kMagenta);
        write_picture(work / "图片" / "tour.png", 32, 32, kCyan);
        write_picture(work / "图片" / "tour_on.png", 32, 32, kYellow);
        write_picture(work / "图片" / "walk.png", 32, 32, kWhite);
        write_wav(work / "音效" / "music.wav", 30 * 8000);  // half a minute: it plays through a test
        // Section BUTTONn becomes g_hud_buttons[n - 1], so middle(0) is BUTTON1. BUTTON1 and
        // BUTTON6 share the window's centre: the same point enters the hall on the menu screen and
        // exits inside the scene. BUTTON9 to BUTTON11 are stacked by ALIGN_Y 10, 60 and 110; with
        // pictures 32 high they do not overlap. The stream is a temporary, so the file is closed
        // at the end of this statement, before the player reads it.
        std::ofstream(work / "Zelvik.ini", std::ios::binary)
            << "[OPTION]\nNB_BUTTON=11\n2D_BACK_IMG=图片\\back.png\nLOOK_AT_LENGTH=2000\nTRANSFM_SPEED=100\n"
               "BACKGROUND_SOUND_FILE=音效\\music.wav\n"
               "[BUTTON1]\nTEXTURE=图片\\enter.png\nTEXTURE_ON=图片\\enter_on.png\nLINK=scene:hall\n"
               "V_ALIGN=center\nH_ALIGN=center\n"
               "[BUTTON2]\nTEXTURE=图片\\return.png\nLINK=return\nTYPE=3\nV_ALIGN=bottom\nALIGN_X=10\nALIGN_Y=10\n"
               "[BUTTON3]\nTEXTURE=图片\\tour.png\nTEXTURE_ON=图片\\tour_on.png\nLINK=camera:tour1.cam\nTYPE=3\nH_ALIGN=right\n"
               "[BUTTON4]\nTEXTURE=图片\\walk.png\nLINK=walk\nTYPE=3\n"
               "[BUTTON5]\nTEXTURE=图片\\walk.png\nLINK=scene:..\\..\\hall\nV_ALIGN=bottom\nH_ALIGN=right\n"
               "[BUTTON6]\nTEXTURE=图片\\walk.png\nLINK=exit\nTYPE=3\nV_ALIGN=center\nH_ALIGN=center\n"
               "[BUTTON7]\nTEXTURE=图片\\walk.png\nLINK=rotate:tour1.cam\nTYPE=3\nV_ALIGN=center\nH_ALIGN=left\n"
               "[BUTTON8]\nTEXTURE=图片\\walk.png\nLINK=reset\nTYPE=3\nV_ALIGN=center\nH_ALIGN=right\n"
               "[BUTTON9]\nTEXTURE=图片\\walk.png\nLINK=Local:文档:Guide.txt\nTYPE=3\nV_ALIGN=bottom\nH_ALIGN=center\nALIGN_Y=10\n"
               "[BUTTON10]\nTEXTURE=图片\\walk.png\nLINK=local:..:secret.txt\nTYPE=3\nV_ALIGN=bottom\nH_ALIGN=center\nALIGN_Y=60\n"
               "[BUTTON11]\nTEXTURE=图片\\walk.png\nLINK=internet:http://example.com/Page.htm\nTYPE=3\nV_ALIGN=bottom\n"
               "H_ALIGN=center\nALIGN_Y=110\n";
    }

    // The window goes first and the globals are restored after it, so nothing it does while
    // closing can overwrite them. Destroy only queues a top-level window for deletion; the pumped
    // events carry it out. After the exit test frame is already null and the call is skipped.
    void TearDown() override {
        if (frame) frame->Destroy();
        pump_events(4);
        g_app_path = savedAppPath;
        g_transform_speed = saved.speed;
        g_look_at_length = saved.lookAt;
        g_view_angle = saved.angle;
        g_visible_distance = saved.distance;
        g_texture_size = saved.textureSize;
        g_mipmap = saved.mipmap;
        g_scene_name = kUntitled;
        g_camera_animation_on = 0;
        g_drawing_enabled = true;
        std::error_code ec;
        // The error_code form does not throw, so the steps after it run even if the folder cannot
        // be entered.
        std::filesystem::current_path(test_work_dir(), ec);
        g_current_folder = test_work_dir();
        g_main_frame->Raise();
        pump_events(4);
    }

    // The colour at (x, y from the top) of the frame the player draws now, read from its back
    // buffer (under xvfb an OpenGL window keeps showing its first frame).
    Rgb seen(int x, int y) {
        // glReadPixels needs a current context, which the check after RenderNow confirms. The menu
        // or the scene is then drawn once more by hand, and it is this second drawing that is
        // read.
        view->RenderNow();
        if (!glXGetCurrentDrawable()) {
            // ASSERT macros cannot be used in a function that returns a value, so the failure is
            // recorded here and a colour that matches nothing is returned.
            ADD_FAILURE() << "the player could not draw";
            return {-1, -1, -1};
        }
        if (g_player_in_scene) view->DrawScene();
        else view->DrawMenuScreen();
        const int height = view->GetClientSize().y;
        unsigned char p[4] = {};
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // OpenGL counts rows from the bottom and the tests from the top: in a window 600 high, y =
        // 5 is row 594. Four bytes are read per pixel and the alpha is dropped.
        glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }
    static bool same(Rgb a, Rgb b) {
        // Each channel may differ by up to 7, which absorbs rounding in the drawing and still
        // keeps the test colours apart.
        return std::abs(a.r - b.r) < 8 && std::abs(a.g - b.g) < 8 && std::abs(a.b - b.b) < 8;
    }
    // The middle of a button in window pixels, y from the top.
    wxPoint middle(int button) const {
        // Button boxes keep y from the bottom edge and mouse events count it from the top. In a
        // window 600 high, a box from y1 = 10 to y2 = 42 has its middle at 26, which is window y
        // 574. The boxes follow the window's layout, so take the point when it is needed.
        const HudButton& b = g_hud_buttons[button];
        return {(b.x1 + b.x2) / 2, view->GetClientSize().y - (b.y1 + b.y2) / 2};
    }
    // The events go directly to the view's handler and are handled before this returns, so a test
    // can check the result on its next line. The real pointer does not move.
    void click(wxPoint p) {
        for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
            wxMouseEvent event(type);
            event.SetPosition(p);
            event.SetEventObject(view);
            view->GetEventHandler()->ProcessEvent(event);
        }
    }
    // Sends a press and then its release. To hold a key, a test sends the key-down event itself,
    // pumps events while it is down, and calls this afterwards to let it go.
    void key(int code) {
        for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP}) {
            wxKeyEvent event(type);
            event.m_keyCode = code;
            event.SetEventObject(view);
            view->GetEventHandler()->ProcessEvent(event);
        }
    }
    // Into the scene through the menu screen's button.
    void enterHall() {
        click(middle(0));
        ASSERT_EQ(g_player_in_scene, 1);
    }

    // Must stay declared before ui, which refers to a part of it: members are initialised in the
    // order of their declaration.
    ScopedScriptedUi scripted;
    ScriptedUiServices& ui = scripted.ui;
    std::filesystem::path work;
    std::string savedAppPath;
    // The view settings the player's options overwrite, for the tests after these.
    struct {
        double speed;
        float lookAt, angle;
        double distance;
        int textureSize, mipmap;
    } saved{};
    // Becomes null by itself when the window is deleted, which is how TearDown and the exit test
    // know that it is gone. view is a plain pointer into that window and must not be used from
    // then on.
    wxWeakRef<CPlayerFrame> frame;
    CPlayerView* view = nullptr;
};

TEST_F(PlayerViewTest, TheMenuScreenShowsItsPictureAndButtonsHoveredUnderThePointer) {
    ASSERT_TRUE(frame->IsShown());
    const wxSize size = view->GetClientSize();
    ASSERT_EQ(g_hud_button_count, 11);
    // The centred button after the layout of this window.
    EXPECT_EQ(g_hud_buttons[0].x1, size.x / 2 - 32);
    // The button takes its size from the picture: enter.png is 64 by 32, so in a window 800 wide
    // it starts at x = 368, and its box is 32 high.
    EXPECT_EQ(g_hud_buttons[0].y2 - g_hud_buttons[0].y1, 32);
    EXPECT_EQ(g_player_in_scene, 0);

    EXPECT_TRUE(same(seen(5, 5), kBlue)) << "the menu picture fills the window";
    EXPECT_TRUE(same(seen(size.x - 5, size.y / 2), kBlue));
    const wxPoint enter = middle(0);
    EXPECT_TRUE(same(seen(enter.x, enter.y), kRed));
    EXPECT_EQ(view->CursorId(), 2301);
    // Scene buttons are not drawn on the menu screen.
    const wxPoint back = middle(1);
    EXPECT_TRUE(same(seen(back.x, back.y), kBlue));

    view->WarpPointer(enter.x, enter.y);
    // The warp moves the pointer, but the view learns of it only when the pumped events reach it.
    pump_events(4);
    EXPECT_TRUE(same(seen(enter.x, enter.y), kYellow)) << "the hovered button shows its second picture";
    EXPECT_EQ(view->CursorId(), 290);
}

TEST_F(PlayerViewTest, ASceneButtonOpensItsSceneAndReturnEscapeGoBackToTheMenu) {
    key(WXK_ESCAPE);
    EXPECT_EQ(g_player_in_scene, 0) << "Escape on the menu screen changes nothing";
    EXPECT_EQ(g_player_menu_screen, 1);
    click(middle(4));
    EXPECT_EQ(g_player_in_scene, 0) << "a scene named outside the work directory is not opened";
    EXPECT_EQ(g_player_menu_screen, 1);

    enterHall();
    EXPECT_EQ(g_scene_object_count, 2);
    EXPECT_EQ(g_scene_name, (work / "hall" / "hall.scn").string());
    // The folder's name is kept in capitals, while g_scene_name holds the path with the letter
    // case found on disk.
    EXPECT_EQ(g_player_scene_folder, "HALL");
    EXPECT_EQ(g_current_folder, (work / "hall").string());
    EXPECT_NE(std::string(frame->GetTitle().utf8_str()).find("hall.scn"), std::string::npos);
    // TRANSFM_SPEED is 100 in the test's settings and arrives as 1.0, so the setting counts in
    // hundredths.
    EXPECT_DOUBLE_EQ(g_transform_speed, 1.0) << "the open read TRANSFM_SPEED again";

    // The scene in perspective: the green box, with the scene buttons over it.
    const wxSize size = view->GetClientSize();
    int green = 0;
    // Each seen() draws the whole frame again, so only every 16th pixel is tried: at 800 by 600
    // that is at most 50 * 38 = 1900 samples. The break ends a row; once green is found, each
    // later row costs one sample.
    for (int y = 0; y < size.y; y += 16)
        for (int x = 0; x < size.x; x += 16) {
            const Rgb c = seen(x, y);
            // Green has to beat both other channels by more than 40. The white, magenta, cyan and
            // yellow of the buttons never do, so only the scene itself can count.
            green += c.g > c.r + 40 && c.g > c.b + 40;
            if (green) break;
        }
    EXPECT_GT(green, 0) << "the scene is drawn";
    const wxPoint back = middle(1);
    EXPECT_TRUE(same(seen(back.x, back.y), kMagenta));
    EXPECT_EQ(g_hud_buttons[1].y1, 10);
    EXPECT_EQ(g_hud_buttons[1].x1, 10);

    click(back);
    EXPECT_EQ(g_player_in_scene, 0);
    EXPECT_EQ(g_player_menu_screen, 1);
    EXPECT_TRUE(same(seen(5, 5), kBlue));

    // The same scene again is shown as it is, without reading it again.
    ui.reset();
    enterHall();
    EXPECT_EQ(g_scene_object_count, 2);
    key(WXK_ESCAPE);
    EXPECT_EQ(g_player_in_scene, 0);
    EXPECT_EQ(g_player_menu_screen, 1);
}

TEST_F(PlayerViewTest, ATourButtonLoadsItsCameraFromTheScenesFolderAndPlays) {
    enterHall();
    // A tour camera standing elsewhere, written as the tour's file.
    Camera& camera = view->GetCamera();
    // camera refers to the view's live camera. update_camera has to follow the new pivot, as the
    // eye is worked out from it, and both must come before the save, which is given only a path.
    camera.pivot = {3000, 400, -1200, 0, 0};
    update_camera(camera);
    const float tourEye[3] = {camera.eye[0], camera.eye[1], camera.eye[2]};
    std::filesystem::create_directories(work / "hall" / "CAM");
    save_camera_file((work / "hall" / "CAM" / "tour1.cam").string());
    view->RestoreCamera();
    // Makes sure the camera is away from the tour's place again; otherwise the checks after the
    // click would pass without the file having been loaded.
    ASSERT_NE(camera.eye[0], tourEye[0]);

    click(middle(2));
    EXPECT_EQ(g_player_play_mode, kPlayAuto);
    EXPECT_EQ(g_camera_animation_on, 1);
    EXPECT_GE(g_animation_length, 10.0);
    // Auto-play put the viewer where the tour's eye is.
    EXPECT_NEAR(camera.pivot.x, tourEye[0], 1e-2);
    EXPECT_NEAR(camera.pivot.y, tourEye[1], 1e-2);
    EXPECT_NEAR(camera.pivot.z, tourEye[2], 1e-2);
    EXPECT_TRUE(view->PlayTimerRunning());
    const wxPoint tour = middle(2);
    EXPECT_TRUE(same(seen(tour.x, tour.y), kYellow)) << "the running tour's button shows active";

    // Reset: the camera back as the tour's file put it, the time from 0.
    camera.pivot.x += 500;
    // The eye is moved 500 away and the time set to 4, so that the checks below can hold only if
    // the click resets both.
    update_camera(camera);
    g_animation_time = 4;
    click(middle(7));
    EXPECT_NEAR(camera.eye[0], tourEye[0], 1e-2);
    EXPECT_NEAR(camera.eye[2], tourEye[2], 1e-2);
    // Below 1 rather than exactly 0, because the restarted tour may already have advanced a
    // little.
    EXPECT_LT(g_animation_time, 1.0);

    // Rotate: the same tour's camera, turned where it stands, no camera keys played.
    click(middle(6));
    EXPECT_EQ(g_player_play_mode, kPlayRotate);
    EXPECT_EQ(g_camera_animation_on, 0);
    EXPECT_TRUE(view->Rotating());
    EXPECT_NEAR(camera.eye[0], tourEye[0], 1e-2) << "rotation keeps the tour's eye";
    EXPECT_NEAR(camera.eye[2], tourEye[2], 1e-2);
}

TEST_F(PlayerViewTest, ExitClosesThePlayersWindow) {
    enterHall();
    click(middle(5));
    // The window is deleted by the event loop after the click, not within it, so events are pumped
    // before the weak reference is checked.
    pump_events(10);
    EXPECT_FALSE(frame) << "the window that hosts the player is gone";
    EXPECT_EQ(g_player_in_scene, 0);
    EXPECT_EQ(g_scene_object_count, 0) << "the player frees the scene as it goes";
    EXPECT_TRUE(g_main_frame->IsShown()) << "only the player's own window closes";
}

TEST_F(PlayerViewTest, PlayModesWalkAndTheSexRule) {
    enterHall();
    // Set below the minimum on purpose: starting the walk has to raise 3 to 10.
    g_animation_length = 3.0;
    click(middle(3));
    EXPECT_EQ(g_player_play_mode, kPlayWalk);
    EXPECT_DOUBLE_EQ(g_animation_length, 10.0) << "a walk lasts at least 10 seconds";
    EXPECT_EQ(g_camera_animation_on, 0);

    g_player_sex = 0;
    view->StartAutoPlay();
    EXPECT_EQ(g_player_play_mode, kPlayWalk) << "with SEX 0 auto-play does nothing";
    EXPECT_EQ(g_camera_animation_on, 0);
    // TearDown does not restore this one, so the test does.
    g_player_sex = 1;

    // Walking: a held key (W, forward) moves the viewer at each pass of the play timer.
    const int roamCheck = g_roam_collision_check;
    // With the check off, no object can stop the walk, whichever way the viewer faces.
    g_roam_collision_check = 0;
    Camera& camera = view->GetCamera();
    const float eye[3] = {camera.eye[0], camera.eye[1], camera.eye[2]};
    wxKeyEvent up(wxEVT_KEY_DOWN);
    up.m_keyCode = 'W';
    view->GetEventHandler()->ProcessEvent(up);
    // The key went down without a release, so it counts as held while the play timer runs here.
    pump_events(10);
    key('W');  // and released
    g_roam_collision_check = roamCheck;
    // Adding the x and z distances makes the check independent of the direction the viewer faces.
    EXPECT_GT(std::abs(camera.eye[0] - eye[0]) + std::abs(camera.eye[2] - eye[2]), 1.0f) << "the viewer walked";

    view->StartRotate();
    EXPECT_EQ(g_player_play_mode, kPlayRotate);
    EXPECT_TRUE(view->Rotating());
    EXPECT_EQ(view->CursorId(), 224);
    // Rotating: a drag across turns the camera about its pivot.
    const float standing[3] = {camera.eye[0], camera.eye[1], camera.eye[2]};
    const float looking[2] = {camera.target[0], camera.target[2]};  // x and z
    auto mouse = [&](wxEventType type, int x, int y) {
        wxMouseEvent event(type);
        event.SetPosition({x, y});
        // Motion counts as a drag only if the event says that the left button is down; the release
        // has to say that it is up.
        event.SetLeftDown(type != wxEVT_LEFT_UP);
        view->GetEventHandler()->ProcessEvent(event);
    };
    mouse(wxEVT_LEFT_DOWN, 300, 300);
    mouse(wxEVT_MOTION, 340, 300);
    pump_events(10);
    mouse(wxEVT_LEFT_UP, 340, 300);
    EXPECT_NEAR(camera.target[0], looking[0], 1e-2) << "the pivot stays";
    EXPECT_NEAR(camera.target[2], looking[1], 1e-2);
    EXPECT_GT(std::abs(camera.eye[0] - standing[0]) + std::abs(camera.eye[2] - standing[2]), 1.0f) << "it turned";
    view->StartWalk();
    EXPECT_FALSE(view->Rotating());
}

TEST_F(PlayerViewTest, TheWheelChangesTheLookAtLengthDownToTen) {
    g_look_at_length = 200;
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = 120;
    view->GetEventHandler()->ProcessEvent(wheel);
    // At the speed of 1 from the test's settings this is 200 + 120 = 320. The second turn would
    // give 320 - 12000 = -11680, and the length stops at 10 instead.
    EXPECT_FLOAT_EQ(g_look_at_length, 200 + 120 * g_transform_speed);
    wheel.m_wheelRotation = -12000;
    view->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_FLOAT_EQ(g_look_at_length, 10.0f);
}

TEST_F(PlayerViewTest, AFileThatDoesNotReadLeavesTheMenuScreenAndTheName) {
    const std::string name = g_scene_name;  // SCN_FILE of the settings
    write_file(work / "bad" / "bad.scn", Bytes{'n', 'o', 't', ' ', 'a', ' ', 's', 'c', 'e', 'n', 'e'});
    // The scripted dialog answers from these lists: the file the user picks and the filter chosen
    // with it.
    ui.files.push_back((work / "bad" / "bad.scn").string());
    ui.filterIndexes.push_back(1);
    view->OnOpenScene();
    EXPECT_FALSE(ui.calls.empty()) << "the reader says what is wrong";
    EXPECT_EQ(g_player_in_scene, 0);
    EXPECT_EQ(g_player_menu_screen, 1);
    EXPECT_EQ(g_scene_name, name);

    // A SCENE link whose file does not read keeps the menu screen too.
    std::filesystem::remove(work / "hall" / "hall.scn");
    // A file is still there under the linked name, so the link is resolved and it is the reading
    // that fails.
    write_file(work / "hall" / "hall.scn", Bytes{1, 2, 3});
    click(middle(0));
    EXPECT_EQ(g_player_in_scene, 0);
    EXPECT_EQ(g_player_menu_screen, 1);
    EXPECT_EQ(g_scene_name, name);
}

TEST_F(PlayerViewTest, OpenASceneFileFromTheMenuAndPictureItOffScreen) {
    ui.files.push_back((work / "hall" / "hall").string());  // the extension is added
    ui.filterIndexes.push_back(1);
    wxCommandEvent open(wxEVT_MENU, wx_id(kCmdOpenScene));
    open.SetEventObject(frame);
    ASSERT_TRUE(frame->GetEventHandler()->ProcessEvent(open));
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].folder, (work / "场景").string());
    EXPECT_EQ(g_player_in_scene, 1);
    EXPECT_EQ(g_scene_object_count, 2);
    EXPECT_EQ(g_scene_name, (work / "hall" / "hall.scn").string());
    // PrepareWork writes no BACKGROUND_SOUND, and a missing key would read as the empty default,
    // so the 1 was stored by the player.
    EXPECT_EQ(read_profile_string(settings_file_path(), "OPTION", "BACKGROUND_SOUND", ""), "1");

    const std::filesystem::path picture = work / "shot.bmp";
    ASSERT_TRUE(view->RenderToBmpFile(picture.string(), 96, 64));
    wxImage shot(wxString::FromUTF8(picture.string()), wxBITMAP_TYPE_BMP);
    ASSERT_TRUE(shot.IsOk());
    EXPECT_EQ(shot.GetWidth(), 96);
    EXPECT_EQ(shot.GetHeight(), 64);
    int green = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x)
            green += shot.GetGreen(x, y) > shot.GetRed(x, y) + 40 && shot.GetGreen(x, y) > shot.GetBlue(x, y) + 40;
    EXPECT_GT(green, 0) << "the off-screen picture shows the scene";
}

TEST_F(PlayerViewTest, OpenASceneFileLoadsTheMusicThatPlaysUntilTheMenuComesBack) {
    ui.files.push_back((work / "hall" / "hall.scn").string());
    ui.filterIndexes.push_back(1);
    view->OnOpenScene();
    ASSERT_EQ(g_player_in_scene, 1);
    // The skip ends the test here, after the check that the scene opened; TearDown still runs.
    if (!g_sound_device || !g_sound_device->isOpen()) GTEST_SKIP() << "no sound device here";
    ASSERT_NE(g_background_player, nullptr);
    EXPECT_GT(g_background_player->size(), 0u) << "the settings' music is loaded";
    // The play passes start the music, so events are pumped until it sounds, at most 200 times; a
    // player that stays silent then fails the check below instead of hanging the test.
    for (int i = 0; i < 200 && !g_background_player->isPlaying(); ++i) pump_events(1);
    EXPECT_TRUE(g_background_player->isPlaying()) << "the play passes start the music";
    key(WXK_ESCAPE);
    EXPECT_EQ(g_player_in_scene, 0);
    // The music lasts half a minute, so silence right after Escape means that it was stopped, not
    // that it ran out.
    EXPECT_FALSE(g_background_player->isPlaying()) << "the menu screen is silent";
    g_background_player->release();
}

TEST_F(PlayerViewTest, LocalLinksOpenTheirFileWithTheDesktopAndInternetLinksTheBrowser) {
    // The desktop's opener stands in as a script that notes what it was given.
    const std::filesystem::path bin = work / "bin", noted = work / "opened.txt";
    std::filesystem::create_directories(bin);
    // Each argument is appended on a line of its own, so a second call or an extra argument would
    // show in the final comparison.
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" << noted.string()
                                    << "'\n";
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string savedPath = oldPath ? oldPath : "";
    // The script's folder comes first, so it is found before a real xdg-open.
    setenv("PATH", (bin.string() + ":" + savedPath).c_str(), 1);
    // The link names Guide.txt in a folder 文档: found whatever the letter case on disk.
    write_file(work / "文档" / "guide.txt", Bytes{'h', 'i'});
    // The file really exists outside the work folder, so if nothing opens it is because the link
    // leaves the folder, not because its target is missing.
    write_file(work.parent_path() / "secret.txt", Bytes{'n', 'o'});

    enterHall();
    click(middle(9));  // local:..:secret.txt leaves the work folder: nothing opens
    click(middle(8));
    for (int i = 0; i < 400 && !std::filesystem::exists(noted); ++i) pump_events(1);
    // The shell creates the file before it writes the line, so existing is not yet complete; the
    // extra passes give it time to finish and let a wrongly opened second file show up.
    pump_events(10);
    setenv("PATH", savedPath.c_str(), 1);
    std::ifstream in(noted);
    std::stringstream opened;
    opened << in.rdbuf();
    EXPECT_EQ(opened.str(), (work / "文档" / "guide.txt").string() + "\n") << "only the file inside the work folder";
    EXPECT_EQ(g_player_in_scene, 1) << "a link leaves the visitor in the scene";

    click(middle(10));
    ASSERT_NE(g_object_web_page_dialog, nullptr);
    EXPECT_TRUE(g_object_web_page_dialog->IsShown());
    EXPECT_EQ(g_object_web_page_dialog->Pane()->CurrentUrl(), "http://example.com/Page.htm") << "the address as written";
    g_object_web_page_dialog->Destroy();
    // Destroy leaves the global pointing at a window about to be deleted, so it is cleared at
    // once, before the pumped events delete it.
    g_object_web_page_dialog = nullptr;
    pump_events(4);
}

// The hall that ships in data/, played as a visitor plays it: with its own settings.
class ShippedHallTest : public PlayerViewTest {
protected:
    void PrepareWork() override {
        // Two levels up from the fixtures folder and into data: r/tests/fixtures gives r/data.
        const std::filesystem::path data = std::filesystem::path(ZELVIK_FIXTURES).parent_path().parent_path() / "data";
        // The player writes to its settings file, so it is given a copy and the shipped folder
        // stays as it is.
        std::filesystem::copy(data, work, std::filesystem::copy_options::recursive);
    }
    // Returns the first button whose link holds the word, so the tests do not depend on the order
    // in the shipped settings. If there is none, the failure is recorded and 0 keeps the caller's
    // index usable.
    int buttonLinked(const char* word) const {
        for (int i = 0; i < g_hud_button_count; ++i)
            if (hud_link_holds(g_hud_buttons[i].link, word)) return i;
        ADD_FAILURE() << "no button links " << word;
        return 0;
    }
    void enter() {
        click(middle(buttonLinked("SCENE")));
        ASSERT_EQ(g_player_in_scene, 1);
        ASSERT_GT(g_scene_object_count, 0);
    }
    // The whole frame the player draws now, top row first.
    std::vector<unsigned char> picture() {
        view->RenderNow();
        view->DrawScene();
        const wxSize size = view->GetClientSize();
        std::vector<unsigned char> p(static_cast<size_t>(size.x) * size.y * 3);
        glReadBuffer(GL_BACK);
        // By default OpenGL pads each row to a multiple of 4 bytes: a width of 321 gives rows of
        // 963 bytes stored as 964, which would run past the end of p.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size.x, size.y, GL_RGB, GL_UNSIGNED_BYTE, p.data());
        return p;
    }
    // The share of pixels, 0 to 1, whose three channel differences add up to more than 24; a
    // change of 8 in each channel does not count yet. The vectors hold 3 bytes per pixel, hence
    // the factor 3: one changed pixel of four gives 3.0 * 1 / 12 = 0.25.
    static double share_changed(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        size_t changed = 0;
        for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3)
            changed += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 24;
        return 3.0 * changed / a.size();
    }
};

TEST_F(ShippedHallTest, KeysAndDragsWalkTheVisitorAtTheEditorsSpeed) {
    enter();
    ASSERT_EQ(g_player_play_mode, kPlayWalk) << "the player starts walking";
    Camera& camera = view->GetCamera();
    // Keeps the entry position, to which each case returns before it starts.
    view->SaveCamera();
    auto heading = [&] { return std::atan2(camera.target[0] - camera.eye[0], camera.target[2] - camera.eye[2]); };
    auto forward = [&](const float (&from)[3], const float (&look)[3]) {
        // Projects the eye's move onto the starting look direction in the floor plane. Looking
        // along z, a move to x = 5, z = 40 counts as 40; walking backwards gives a negative value.
        // The look must not be vertical, or n would be 0.
        const double dx = look[0] - from[0], dz = look[2] - from[2], n = std::hypot(dx, dz);
        return ((camera.eye[0] - from[0]) * dx + (camera.eye[2] - from[2]) * dz) / n;
    };
    // One input and the movement it must cause. The goals need several passes: at one step a pass,
    // W covers 2 each and needs 20 for 40, the arrow turns about 0.00175 radians and needs 29 for
    // 0.05, the up arrow rises about 3.49 and needs 6 for 20, and the drag covers 6 and needs 7
    // for 40.
    struct Case {
        const char* name;
        int key;        // 0: a drag upwards from the window's middle
        double step;    // one pass at the settings' TRANSFM_SPEED 1, the editor's 0.1
        double goal;    // how far the watched measure goes before the key is let go
        int measure;    // 0 forward, 1 backward, 2 turn (radians), 3 eye height
    } cases[] = {
        {"W walks forward", 'W', 20 * 0.1, 40, 0},
        {"S walks back", 'S', 20 * 0.1, 10, 1},
        {"the left arrow turns", WXK_LEFT, 0.1 * M_PI / 180, 0.05, 2},
        {"the up arrow raises the eye", WXK_UP, std::sin(0.01745331111111111) * 200, 20, 3},
        {"a drag 60 pixels above the press point walks forward", 0, 60 * 0.1, 40, 0},
    };
    for (const Case& c : cases) {
        view->RestoreCamera();
        view->UpdateCamera();
        const float eye[3] = {camera.eye[0], camera.eye[1], camera.eye[2]};
        const float look[3] = {camera.target[0], camera.target[1], camera.target[2]};
        const double startHeading = heading();
        const std::vector<unsigned char> before = picture();
        auto measured = [&] {
            switch (c.measure) {
                case 0: return forward(eye, look);
                case 1: return -forward(eye, look);
                // remainder brings the difference into -pi to pi, so crossing the seam of atan2
                // does not look like a full turn: from 3.1 to -3.1 is -6.2, which becomes about
                // 0.083.
                case 2: return std::abs(std::remainder(heading() - startHeading, 2 * M_PI));
                // The cast gives this return the same type as the others, which a lambda with a
                // deduced return type requires.
                default: return double(camera.eye[1] - eye[1]);
            }
        };
        const wxPoint middle(view->GetClientSize().x / 2, view->GetClientSize().y / 2 + 100);
        auto mouse = [&](wxEventType type, wxPoint p) {
            wxMouseEvent event(type);
            event.SetPosition(p);
            event.SetLeftDown(type != wxEVT_LEFT_UP);
            view->GetEventHandler()->ProcessEvent(event);
        };
        // A key of 0 marks the drag. In both branches the input stays held, since the viewer moves
        // during the timer's passes and not in the event itself.
        if (c.key) {
            wxKeyEvent down(wxEVT_KEY_DOWN);
            down.m_keyCode = c.key;
            view->GetEventHandler()->ProcessEvent(down);
        } else {
            mouse(wxEVT_LEFT_DOWN, middle);
            mouse(wxEVT_MOTION, middle - wxPoint(0, 60));
        }
        // The first pass that moves the viewer moves it by at least one step.
        for (int i = 0; i < 2000 && measured() < 1e-5; ++i) pump_events(1);
        // One pumped round may hold more than one pass, so this is a lower bound; the factor 0.99
        // allows for float rounding in the camera.
        EXPECT_GE(measured(), c.step * 0.99) << c.name;
        for (int i = 0; i < 2000 && measured() < c.goal; ++i) pump_events(1);
        if (c.key) {
            key(c.key);
            EXPECT_EQ(g_last_key, -1) << c.name << ": no key is down after its release";
        } else {
            mouse(wxEVT_LEFT_UP, middle - wxPoint(0, 60));
        }
        EXPECT_GE(measured(), c.goal) << c.name;
        // Only the up arrow, measure 3, may change the eye's height.
        if (c.measure != 3) {
            EXPECT_NEAR(camera.eye[1], eye[1], 1e-2) << c.name << ": at the same height";
        }
        EXPECT_GT(share_changed(before, picture()), 0.05) << c.name << ": the picture follows";
    }
}

TEST_F(ShippedHallTest, TheTourButtonPlaysTheHallsCameraTour) {
    enter();
    const int tour = buttonLinked("CAMERA");
    // Checked first, so that a tour missing from the shipped data is reported as such and not as a
    // fault in playing it.
    ASSERT_TRUE(std::filesystem::is_regular_file(work / "展厅" / "CAM" / "tour1.cam"));
    click(middle(tour));
    EXPECT_EQ(g_player_play_mode, kPlayAuto);
    EXPECT_EQ(g_camera_animation_on, 1);
    Camera& camera = view->GetCamera();
    ASSERT_NE(camera.keyframes, nullptr) << "the tour's keys were read";
    // Plays until 1.5 seconds of the tour have passed, with a limit on the rounds so that a
    // stopped clock ends in failed checks.
    for (int i = 0; i < 2000 && g_animation_time < 1.5; ++i) pump_events(1);
    // Round the table: the eye 300 from its middle and 60 above the ball, looking at it.
    const double along = std::hypot(camera.eye[0], camera.eye[2]);
    EXPECT_NEAR(along, 300, 2);
    EXPECT_NEAR(camera.eye[1], 170, 2);
    EXPECT_NEAR(std::hypot(camera.target[0], camera.target[2]), 0, 1);
    const double angle = std::atan2(camera.eye[0], camera.eye[2]) * 180 / M_PI;
    EXPECT_GT(std::abs(angle), 10) << "the tour went on from its first key at " << g_animation_time << " s";
}

TEST_F(ShippedHallTest, TheOffScreenPictureShowsTheScenesTextures) {
    enter();
    const std::filesystem::path shot = work / "shot.bmp";
    ASSERT_TRUE(view->RenderToBmpFile(shot.string(), 320, 240));
    wxImage image(wxString::FromUTF8(shot.string()), wxBITMAP_TYPE_BMP);
    ASSERT_TRUE(image.IsOk());
    // The brick walls are red only by their picture, the floor checkered only by its own.
    int brick = 0, dark = 0, light = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
            brick += r > g + 60 && r > b + 60;
            // Only rows 201 to 239 count for the floor, 39 * 320 = 12480 pixels, and each shade
            // must fill more than 1280 of them, about a tenth. Dark means a channel average below
            // 110 and light one above 180; what lies between counts as neither.
            if (y > 200) {
                dark += r + g + b < 330;
                light += r + g + b > 540;
            }
        }
    // More than one pixel in twenty: 320 * 240 / 20 = 3840.
    EXPECT_GT(brick, 320 * 240 / 20) << "the walls' bricks";
    EXPECT_GT(dark, 320 * 4) << "the floor's dark squares";
    EXPECT_GT(light, 320 * 4) << "the floor's light squares";
    // The window draws on with its own textures afterwards.
    const std::vector<unsigned char> after = picture();
    int red = 0;
    for (size_t i = 0; i + 2 < after.size(); i += 3) red += after[i] > after[i + 1] + 60 && after[i] > after[i + 2] + 60;
    // The same share of one in twenty, here of the window's own pixels: the bytes divided by 3 and
    // then by 20.
    EXPECT_GT(red, static_cast<int>(after.size() / 3 / 20)) << "the window keeps its bricks";
}

}  // namespace
