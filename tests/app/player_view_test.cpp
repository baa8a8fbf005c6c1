// The presentation player in its own window: the menu screen's picture and buttons as drawn,
// a click on a scene button opening the scene, the scene buttons (return, camera tour, walk),
// Escape, the wheel, File > Open a Scene File and the off-screen picture.
#include "file_command_fixture.h"

#include "animation/keyframes.h"
#include "animation/realtime_play.h"
#include "app/player_frame.h"
#include "fileio/view_state.h"
#include "platform/profile.h"
#include "render/player_buttons.h"
#include "scene/scene_object.h"
#include "views/player_view.h"

#include <wx/image.h>
#include <wx/weakref.h>

#include <fstream>

namespace {

struct Rgb {
    int r, g, b;
};

// A picture of one colour, written as PNG.
void write_picture(const std::filesystem::path& path, int width, int height, Rgb c) {
    std::filesystem::create_directories(path.parent_path());
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), c.r, c.g, c.b);
    ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(path.string()), wxBITMAP_TYPE_PNG));
}

constexpr Rgb kBlue{0, 0, 255}, kRed{255, 0, 0}, kYellow{255, 255, 0}, kMagenta{255, 0, 255}, kCyan{0, 255, 255},
    kWhite{255, 255, 255};

class PlayerViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(g_main_frame, nullptr);
        free_scene_contents();
        g_scene_name = kUntitled;
        g_camera_animation_on = 0;
        work = fresh_test_folder("player_view");
        savedAppPath = g_app_path;
        g_app_path = work.string();
        saved = {g_transform_speed, g_look_at_length, g_view_angle, g_visible_distance, g_texture_size, g_mipmap};

        // The scene of a SCENE link: <work>/hall/hall.scn (the link names it in capitals).
        build_two_boxes();
        std::filesystem::create_directories(work / "hall");
        ASSERT_TRUE(save_scene_file((work / "hall" / "hall.scn").string()));
        free_scene_contents();
        ui.reset();

        write_picture(work / "图片" / "back.png", 64, 64, kBlue);
        write_picture(work / "图片" / "enter.png", 64, 32, kRed);
        write_picture(work / "图片" / "enter_on.png", 64, 32, kYellow);
        write_picture(work / "图片" / "return.png", 32, 32, kMagenta);
        write_picture(work / "图片" / "tour.png", 32, 32, kCyan);
        write_picture(work / "图片" / "tour_on.png", 32, 32, kYellow);
        write_picture(work / "图片" / "walk.png", 32, 32, kWhite);
        std::ofstream(work / "Zelvik.ini", std::ios::binary)
            << "[OPTION]\nNB_BUTTON=8\n2D_BACK_IMG=图片\\back.png\nLOOK_AT_LENGTH=2000\nTRANSFM_SPEED=100\n"
               "[BUTTON1]\nTEXTURE=图片\\enter.png\nTEXTURE_ON=图片\\enter_on.png\nLINK=scene:hall\n"
               "V_ALIGN=center\nH_ALIGN=center\n"
               "[BUTTON2]\nTEXTURE=图片\\return.png\nLINK=return\nTYPE=3\nV_ALIGN=bottom\nALIGN_X=10\nALIGN_Y=10\n"
               "[BUTTON3]\nTEXTURE=图片\\tour.png\nTEXTURE_ON=图片\\tour_on.png\nLINK=camera:tour1.cam\nTYPE=3\nH_ALIGN=right\n"
               "[BUTTON4]\nTEXTURE=图片\\walk.png\nLINK=walk\nTYPE=3\n"
               "[BUTTON5]\nTEXTURE=图片\\walk.png\nLINK=scene:..\\..\\hall\nV_ALIGN=bottom\nH_ALIGN=right\n"
               "[BUTTON6]\nTEXTURE=图片\\walk.png\nLINK=exit\nTYPE=3\nV_ALIGN=center\nH_ALIGN=center\n"
               "[BUTTON7]\nTEXTURE=图片\\walk.png\nLINK=rotate:tour1.cam\nTYPE=3\nV_ALIGN=center\nH_ALIGN=left\n"
               "[BUTTON8]\nTEXTURE=图片\\walk.png\nLINK=reset\nTYPE=3\nV_ALIGN=center\nH_ALIGN=right\n";

        frame = new CPlayerFrame;
        view = frame->View();
        frame->Raise();
        pump_events();
        // Away from every button, so that none shows hovered.
        view->WarpPointer(200, 20);
        pump_events(4);
    }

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
        std::filesystem::current_path(test_work_dir(), ec);
        g_current_folder = test_work_dir();
        g_main_frame->Raise();
        pump_events(4);
    }

    // The colour at (x, y from the top) of the frame the player draws now, read from its back
    // buffer (under xvfb an OpenGL window keeps showing its first frame).
    Rgb seen(int x, int y) {
        view->RenderNow();
        if (!glXGetCurrentDrawable()) {
            ADD_FAILURE() << "the player could not draw";
            return {-1, -1, -1};
        }
        if (g_player_in_scene) view->DrawScene();
        else view->DrawMenuScreen();
        const int height = view->GetClientSize().y;
        unsigned char p[4] = {};
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }
    static bool same(Rgb a, Rgb b) {
        return std::abs(a.r - b.r) < 8 && std::abs(a.g - b.g) < 8 && std::abs(a.b - b.b) < 8;
    }
    // The middle of a button in window pixels, y from the top.
    wxPoint middle(int button) const {
        const HudButton& b = g_hud_buttons[button];
        return {(b.x1 + b.x2) / 2, view->GetClientSize().y - (b.y1 + b.y2) / 2};
    }
    void click(wxPoint p) {
        for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
            wxMouseEvent event(type);
            event.SetPosition(p);
            event.SetEventObject(view);
            view->GetEventHandler()->ProcessEvent(event);
        }
    }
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
    wxWeakRef<CPlayerFrame> frame;
    CPlayerView* view = nullptr;
};

TEST_F(PlayerViewTest, TheMenuScreenShowsItsPictureAndButtonsHoveredUnderThePointer) {
    ASSERT_TRUE(frame->IsShown());
    const wxSize size = view->GetClientSize();
    ASSERT_EQ(g_hud_button_count, 8);
    // The centred button after the layout of this window.
    EXPECT_EQ(g_hud_buttons[0].x1, size.x / 2 - 32);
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
    EXPECT_EQ(g_player_scene_folder, "HALL");
    EXPECT_EQ(g_current_folder, (work / "hall").string());
    EXPECT_NE(std::string(frame->GetTitle().utf8_str()).find("hall.scn"), std::string::npos);
    EXPECT_DOUBLE_EQ(g_transform_speed, 1.0) << "the open read TRANSFM_SPEED again";

    // The scene in perspective: the green box, with the scene buttons over it.
    const wxSize size = view->GetClientSize();
    int green = 0;
    for (int y = 0; y < size.y; y += 16)
        for (int x = 0; x < size.x; x += 16) {
            const Rgb c = seen(x, y);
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
    camera.pivot = {3000, 400, -1200, 0, 0};
    update_camera(camera);
    const float tourEye[3] = {camera.eye[0], camera.eye[1], camera.eye[2]};
    std::filesystem::create_directories(work / "hall" / "CAM");
    save_camera_file((work / "hall" / "CAM" / "tour1.cam").string());
    view->RestoreCamera();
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
    update_camera(camera);
    g_animation_time = 4;
    click(middle(7));
    EXPECT_NEAR(camera.eye[0], tourEye[0], 1e-2);
    EXPECT_NEAR(camera.eye[2], tourEye[2], 1e-2);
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
    pump_events(10);
    EXPECT_FALSE(frame) << "the window that hosts the player is gone";
    EXPECT_EQ(g_player_in_scene, 0);
    EXPECT_EQ(g_scene_object_count, 0) << "the player frees the scene as it goes";
    EXPECT_TRUE(g_main_frame->IsShown()) << "only the player's own window closes";
}

TEST_F(PlayerViewTest, PlayModesWalkAndTheSexRule) {
    enterHall();
    g_animation_length = 3.0;
    click(middle(3));
    EXPECT_EQ(g_player_play_mode, kPlayWalk);
    EXPECT_DOUBLE_EQ(g_animation_length, 10.0) << "a walk lasts at least 10 seconds";
    EXPECT_EQ(g_camera_animation_on, 0);

    g_player_sex = 0;
    view->StartAutoPlay();
    EXPECT_EQ(g_player_play_mode, kPlayWalk) << "with SEX 0 auto-play does nothing";
    EXPECT_EQ(g_camera_animation_on, 0);
    g_player_sex = 1;

    // Walking: a held key (W, forward) moves the viewer at each pass of the play timer.
    const int roamCheck = g_roam_collision_check;
    g_roam_collision_check = 0;
    Camera& camera = view->GetCamera();
    const float eye[3] = {camera.eye[0], camera.eye[1], camera.eye[2]};
    wxKeyEvent up(wxEVT_KEY_DOWN);
    up.m_keyCode = 'W';
    view->GetEventHandler()->ProcessEvent(up);
    pump_events(10);
    key('W');  // and released
    g_roam_collision_check = roamCheck;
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
    EXPECT_FLOAT_EQ(g_look_at_length, 200 + 120 * g_transform_speed);
    wheel.m_wheelRotation = -12000;
    view->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_FLOAT_EQ(g_look_at_length, 10.0f);
}

TEST_F(PlayerViewTest, AFileThatDoesNotReadLeavesTheMenuScreenAndTheName) {
    const std::string name = g_scene_name;  // SCN_FILE of the settings
    write_file(work / "bad" / "bad.scn", Bytes{'n', 'o', 't', ' ', 'a', ' ', 's', 'c', 'e', 'n', 'e'});
    ui.files.push_back((work / "bad" / "bad.scn").string());
    ui.filterIndexes.push_back(1);
    view->OnOpenScene();
    EXPECT_FALSE(ui.calls.empty()) << "the reader says what is wrong";
    EXPECT_EQ(g_player_in_scene, 0);
    EXPECT_EQ(g_player_menu_screen, 1);
    EXPECT_EQ(g_scene_name, name);

    // A SCENE link whose file does not read keeps the menu screen too.
    std::filesystem::remove(work / "hall" / "hall.scn");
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

}  // namespace
