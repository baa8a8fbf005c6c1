// The player's settings and picture buttons: the layout rule per alignment, the alignment words,
// the link keywords, the viewer's heading, and what a missing, odd or hostile Zelvik.ini gives.
#include "render/player_buttons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "fileio/view_state.h"
#include "platform/paths.h"
#include "render/view_camera.h"
#include "scene/view_settings.h"
#include "support/test_files.h"

namespace {

// ---- Layout ---------------------------------------------------------------------------------

struct LayoutCase {
    // `what` is streamed into each expectation, so a failing row names itself. The y values count
    // from the bottom edge of the window, which makes `alignY` a distance from the top or from the
    // bottom depending on `vAlign`.
    const char* what;
    int vAlign, hAlign, alignX, alignY;
    int x1, x2, y1, y2;  // expected in an 800 x 600 window with a 64 x 32 picture
};

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, PlacesTheButtonByItsAlignment) {
    const LayoutCase& c = GetParam();
    TextureImage picture;
    picture.width = 64;
    picture.height = 32;
    HudButton b;
    // A starting rectangle unlike any aligned result: the unaligned case must give back exactly
    // these four numbers, and in the other cases a side that the layout forgot to write would
    // show.
    b.x1 = 7, b.x2 = 17, b.y1 = 9, b.y2 = 19;
    b.vAlign = c.vAlign, b.hAlign = c.hAlign, b.alignX = c.alignX, b.alignY = c.alignY;
    // The button holds only a pointer, so the picture has to outlive the layout call; only its
    // width and height are filled in here.
    b.texture = &picture;
    layout_hud_buttons(&b, 1, 800, 600);
    EXPECT_EQ(b.x1, c.x1) << c.what;
    EXPECT_EQ(b.x2, c.x2) << c.what;
    EXPECT_EQ(b.y1, c.y1) << c.what;
    EXPECT_EQ(b.y2, c.y2) << c.what;
}

// Bottom right: x2 = 800 - 10 = 790 and x1 = 790 - 64 = 726, while y1 = 20 and y2 = 20 + 32 = 52.
// Top left: y2 = 600 - 20 = 580 and y1 = 548. Centred, x1 = 400 - 32 = 368 and y1 = 300 - 16 =
// 284, so the offsets 10 and 20 play no part; they are ignored for full and for no alignment too.
INSTANTIATE_TEST_SUITE_P(
    Alignments, LayoutTest,
    ::testing::Values(LayoutCase{"top left", kAlignTop, kAlignLeft, 10, 20, 10, 74, 548, 580},
                      LayoutCase{"bottom right", kAlignBottom, kAlignRight, 10, 20, 726, 790, 20, 52},
                      LayoutCase{"centre both", kAlignCenter, kAlignCenter, 10, 20, 368, 432, 284, 316},
                      LayoutCase{"full both", kAlignFull, kAlignFull, 10, 20, 0, 800, 0, 600},
                      LayoutCase{"no alignment keeps the rectangle", kAlignNone, kAlignNone, 10, 20, 7, 17, 9, 19}));

TEST(PlayerLayout, OddSizesHalveAsIntegers) {
    TextureImage picture;
    picture.width = 33;
    picture.height = 17;
    HudButton b;
    b.vAlign = kAlignCenter, b.hAlign = kAlignCenter, b.texture = &picture;
    layout_hud_buttons(&b, 1, 101, 99);
    EXPECT_EQ(b.x1, 50 - 16);
    // The far side is the near side plus the whole size: 34 + 33 = 67. Adding the halved size to
    // the middle instead would give 50 + 16 = 66 and lose a column of the picture.
    EXPECT_EQ(b.x2, 50 - 16 + 33);
    EXPECT_EQ(b.y1, 49 - 8);
    EXPECT_EQ(b.y2, 49 - 8 + 17);
}

// The size is carried along the array during one layout call, so the order of the buttons matters:
// entry 0 has nothing to inherit, entry 1 sets 40 x 64 and entry 2 reuses it.
TEST(PlayerLayout, AButtonWithoutPictureTakesTheSizeOfTheLastPicturedOne) {
    TextureImage picture;
    picture.width = 40;
    picture.height = 64;
    HudButton b[3];
    for (HudButton& x : b) x.vAlign = kAlignBottom, x.hAlign = kAlignLeft, x.alignY = 20;
    b[1].texture = &picture;
    layout_hud_buttons(b, 3, 800, 600);
    // Widths are compared rather than positions, since `alignX` is left at whatever a new button
    // holds.
    EXPECT_EQ(b[0].x2 - b[0].x1, 0) << "before the first picture the size is 0 x 0";
    EXPECT_EQ(b[0].y2 - b[0].y1, 0);
    EXPECT_EQ(b[1].y1, 20);
    EXPECT_EQ(b[1].y2, 84);
    EXPECT_EQ(b[2].x2 - b[2].x1, 40);
    EXPECT_EQ(b[2].y2 - b[2].y1, 64);
}

// The mouse row counts from the top and is turned over before the test: row 550 becomes 600 - 550
// = 50, between 20 and 84. Rows 580 and 516 become 20 and 84, which lie on the border and miss.
// Row 50 would hit if it were not turned over, but becomes 550. The point 11,579 is the nearest
// one inside a corner.
TEST(PlayerLayout, HitsOnlyStrictlyInsideWithYFromTheBottom) {
    HudButton b;
    b.x1 = 10, b.x2 = 50, b.y1 = 20, b.y2 = 84;  // window 600 high: rows 516..580 from the top
    struct Case {
        int x, y;
        bool hit;
    } cases[] = {{30, 550, true}, {10, 550, false}, {50, 550, false}, {30, 580, false},
                 {30, 516, false}, {30, 50, false}, {11, 579, true}};
    for (const Case& c : cases) EXPECT_EQ(hud_button_hit(b, c.x, 600, c.y), c.hit) << c.x << "," << c.y;
}

// ---- Words and links ------------------------------------------------------------------------

TEST(PlayerWords, AlignmentWordsInAnyCaseTheLaterMatchWinning) {
    // "Later" means later in the order of the tests, not in the text: "right center" gives right
    // horizontally although center is written last. The two directions are read independently from
    // the same text, so one word such as "full" can set both, and a word that fits neither gives
    // kAlignNone.
    struct Case {
        const char* word;
        int vertical, horizontal;
    } cases[] = {
        {"bottom", kAlignBottom, kAlignNone},     {"Top", kAlignTop, kAlignNone},
        {"CENTER", kAlignCenter, kAlignCenter},   {"full", kAlignFull, kAlignFull},
        {"CENTER RIGHT", kAlignCenter, kAlignRight}, {"right center", kAlignCenter, kAlignRight},
        {"left", kAlignNone, kAlignLeft},         {"TOP BOTTOM", kAlignBottom, kAlignNone},
        {"", kAlignNone, kAlignNone},             {"middle", kAlignNone, kAlignNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_vertical_alignment(c.word), c.vertical) << c.word;
        EXPECT_EQ(parse_horizontal_alignment(c.word), c.horizontal) << c.word;
    }
}

// At most three fields are kept; in "scene:hall:extra:more" the fourth is dropped. Absent fields
// come back empty, and a leading colon gives an empty keyword rather than moving the next field
// forward.
TEST(PlayerWords, LinksSplitUpperCasedAtColons) {
    struct Case {
        const char* link;
        const char *keyword, *a, *b;
    } cases[] = {
        {"camera:tour1.cam", "CAMERA", "TOUR1.CAM", ""},
        {"local:docs:a.htm", "LOCAL", "DOCS", "A.HTM"},
        {"scene:hall:extra:more", "SCENE", "HALL", "EXTRA"},
        {"return", "RETURN", "", ""},
        {"", "", "", ""},
        {":x", "", "X", ""},
    };
    for (const Case& c : cases) {
        const HudLink l = parse_hud_link(c.link);
        EXPECT_EQ(l.keyword, c.keyword) << c.link;
        EXPECT_EQ(l.a, c.a) << c.link;
        EXPECT_EQ(l.b, c.b) << c.link;
    }
}

TEST(PlayerWords, SceneLinksActInTheirOrderAndSayWhetherTheScanGoesOn) {
    // `ends` is true for the actions after which no further button is looked at. Local, Internet
    // and Reset act and let the scan go on, just as a link without an action does.
    struct Case {
        const char* link;
        SceneLinkAction action;
        bool ends;
    } cases[] = {
        {"local:docs:a.htm", SceneLinkAction::Local, false},
        {"Internet:http://x", SceneLinkAction::Internet, false},
        {"reset", SceneLinkAction::Reset, false},
        {"camera:tour1.cam", SceneLinkAction::Camera, true},
        {"CAMERA:RESET.CAM", SceneLinkAction::Reset, false},  // RESET is tested before CAMERA
        {"return", SceneLinkAction::Return, true},
        {"exit", SceneLinkAction::Exit, true},
        {"AutoPlay", SceneLinkAction::AutoPlay, true},
        {"walk", SceneLinkAction::Walk, true},
        {"rotate:a.cam", SceneLinkAction::Rotate, true},
        {"localhost", SceneLinkAction::NoAction, false},  // LOCAL is a whole keyword
        {"scene:hall", SceneLinkAction::NoAction, false},
        {"", SceneLinkAction::NoAction, false},
    };
    EXPECT_TRUE(hud_link_holds("camera:tour1.cam", "CAMERA")) << "a tour button shows active in any case";
    EXPECT_FALSE(hud_link_holds("walk", "CAMERA"));
    for (const Case& c : cases) {
        EXPECT_EQ(scene_link_action(c.link), c.action) << c.link;
        // The action found from the link is passed straight on, so a wrong action can fail both
        // expectations of a row.
        EXPECT_EQ(scene_link_ends_scan(scene_link_action(c.link)), c.ends) << c.link;
    }
}

// Unlike LOCAL in a scene link, SCENE may be just a part of the keyword, as in "MyScene". It still
// has to stand before the first colon: "hall:scene" does nothing.
TEST(PlayerWords, MenuLinks) {
    struct Case {
        const char* link;
        MenuLinkAction action;
    } cases[] = {
        {"scene:hall", MenuLinkAction::Scene}, {"MyScene:hall", MenuLinkAction::Scene},
        {"local:a:b", MenuLinkAction::Local},  {"camera:tour1.cam", MenuLinkAction::NoAction},
        {"hall:scene", MenuLinkAction::NoAction},  {"", MenuLinkAction::NoAction},
    };
    for (const Case& c : cases) EXPECT_EQ(menu_link_action(c.link), c.action) << c.link;
}

// ---- Heading --------------------------------------------------------------------------------

TEST(PlayerHeading, TurnsTowardsTheOldTargetWithTheProgramsPi) {
    // Looking along -z is heading 0 and +x is positive. With dz above zero the angle is taken from
    // the half turn and is not wrapped: (-3, 4) gives about 180 + 36.87 = 216.87 degrees, not
    // -143.13. With dz at 0 the quotient dx / dz does not exist, so the results there are plain 90
    // and -90.
    struct Case {
        double dx, dz;  // target - eye, in x and in z
        double degrees;
    } cases[] = {
        {3, -4, std::atan(3.0 / 4.0) * kHeadingRadToDeg},
        {-3, -4, -std::atan(3.0 / 4.0) * kHeadingRadToDeg},
        {3, 4, (3.141596 - std::atan(3.0 / 4.0)) * kHeadingRadToDeg},
        {-3, 4, (3.141596 + std::atan(3.0 / 4.0)) * kHeadingRadToDeg},
        {0, 4, 3.141596 * kHeadingRadToDeg},
        {5, 0, 90.0},
        {-5, 0, -90.0},
    };
    for (const Case& c : cases) {
        Camera camera{};
        camera.eye[0] = 100, camera.eye[1] = 50, camera.eye[2] = 200;
        camera.target[0] = static_cast<float>(100 + c.dx);
        // The old target lies 40 below the eye, so the later check for a level view proves that
        // the slope is dropped and only the horizontal direction is kept.
        camera.target[1] = 10;
        camera.target[2] = static_cast<float>(200 + c.dz);
        quat_identity(camera.orientation);
        // The call reads the old eye and target and then overwrites both, so everything expected
        // afterwards is measured from the starting eye (100, 50, 200).
        const double heading = face_camera_to_target(camera, 200.0f);
        // 3.141596 is not pi: a heading built on pi would miss by about 2e-4 degrees.
        EXPECT_NEAR(heading, c.degrees, 1e-9) << c.dx << "," << c.dz;
        // The viewer stands where the eye was, 200 behind it, level.
        EXPECT_NEAR(camera.target[0], 100, 1e-3);
        EXPECT_NEAR(camera.target[1], 50, 1e-3);
        EXPECT_NEAR(camera.target[2], 200, 1e-3);
        const double ex = camera.eye[0] - 100.0, ey = camera.eye[1] - 50.0, ez = camera.eye[2] - 200.0;
        EXPECT_NEAR(std::sqrt(ex * ex + ey * ey + ez * ez), 200, 1e-2);
        EXPECT_NEAR(ey, 0, 1e-3);
        EXPECT_NEAR(camera.up[1], 1, 1e-6);
        // Recomputing the camera later does not turn it again.
        const float x = camera.eye[0], z = camera.eye[2];
        update_camera(camera);
        EXPECT_NEAR(camera.eye[0], x, 1e-3);
        EXPECT_NEAR(camera.eye[2], z, 1e-3);
    }
}

// ---- Settings file --------------------------------------------------------------------------

class PlayerSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Picture names in the settings are resolved against `g_app_path`, so it is pointed at the
        // new folder, after the old value has been saved for TearDown.
        dir = fresh_test_folder("player_buttons");
        savedAppPath = g_app_path;
        savedSceneName = g_scene_name;
        g_app_path = dir.string();
        ini = (dir / "Zelvik.ini").string();
    }
    // Reading settings writes to globals shared with the other tests, so they are put back here.
    // The manager is tested first because it may be null. The button count drops to 0 along with
    // the textures, since table entries can still point at deleted ones.
    void TearDown() override {
        if (g_player_texture_manager) g_player_texture_manager->deleteAllTextures();
        g_hud_button_count = 0;
        g_app_path = savedAppPath;
        g_scene_name = savedSceneName;
        g_mipmap = 1;
        g_view_angle = 60.0f;
        g_visible_distance = 16000.0;
        g_transform_speed = 0.1;
        g_look_at_length = 2000.0f;
        g_texture_size = 1024;
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // reader opens the file. Each call replaces the previous contents.
    void writeIni(const std::string& text) { std::ofstream(ini, std::ios::binary) << text; }

    std::filesystem::path dir;
    std::string ini;
    std::string savedAppPath, savedSceneName;
};

TEST_F(PlayerSettingsTest, AMissingFileGivesTheDefaults) {
    EXPECT_EQ(read_player_options(ini), 0);
    EXPECT_EQ(g_player_screen_width, 1024);
    EXPECT_EQ(g_player_screen_height, 768);
    EXPECT_EQ(g_player_sex, 1);
    EXPECT_EQ(g_player_clear_textures, 0);
    EXPECT_EQ(g_scene_name, "");
    // The file holds hundredths, so 1.0 here stands for a default of 100. This has to be checked
    // before the call below, which writes the same global with its own default: 10 * 0.01 = 0.1.
    EXPECT_DOUBLE_EQ(g_transform_speed, 1.0);
    EXPECT_FLOAT_EQ(g_player_angle_scale, 1.0f);
    EXPECT_EQ(g_mipmap, 1);
    EXPECT_FLOAT_EQ(g_view_angle, 60.0f);
    EXPECT_FLOAT_EQ(g_look_at_length, 200.0f);
    EXPECT_EQ(g_texture_size, 1024);
    EXPECT_DOUBLE_EQ(g_visible_distance, 16000.0);
    EXPECT_EQ(g_player_back_image, nullptr);
    read_player_angle_scale(ini);
    EXPECT_DOUBLE_EQ(g_transform_speed, 0.1) << "a scene's open reads the speed with the default 10";
}

TEST_F(PlayerSettingsTest, ValuesAsWrittenOddOnesHeldToTheirRanges) {
    // Each text is written to the file and the number after it is what must come out. Numbers are
    // cut to integers, so "350.7" gives 350. The speed limits are in the file's unit, hence the
    // factor 0.01, just as "250" gives 2.5.
    struct Case {
        const char* nbButton;
        int count;
        const char* lookAt;
        float look;
        const char* speed;
        double transform;
        const char* angle;
        float viewAngle;
        const char* textureSize;
        int texture;
        const char* distance;
        double visible;
    } cases[] = {
        {"3", 3, "350.7", 350.0f, "250", 2.5, "45", 45.0f, "512", 512, "900", 900.0},
        // more sections than the table holds; words read as 0, each then held to its range
        {"250", kMaxHudButtons, "abc", kPlayerMinimumLookAtLength, "x", kTransformSpeedMin * 0.01, "x",
         float(kViewAngleMin), "x", kTextureSizeMin, "x", double(kVisibleDistanceMin)},
        {"-4", 0, "-12.9", kPlayerMinimumLookAtLength, "-50", kTransformSpeedMin * 0.01, "179", float(kViewAngleMax),
         "100000", kTextureSizeMax, "-5", double(kVisibleDistanceMin)},
        {"", 0, "12.9", 12.0f, "99999", kTransformSpeedMax * 0.01, "1", float(kViewAngleMin), "0", kTextureSizeMin,
         "", double(kVisibleDistanceMin)},
    };
    // Every row writes the same full set of keys, so no value left in the globals by the row
    // before can satisfy an expectation unnoticed.
    for (const Case& c : cases) {
        writeIni(std::string("[OPTION]\nNB_BUTTON=") + c.nbButton + "\nLOOK_AT_LENGTH=" + c.lookAt +
                 "\nTRANSFM_SPEED=" + c.speed + "\nVIEW_ANGLE=" + c.angle + "\nTEXTURE_SIZE=" + c.textureSize +
                 "\nVISIBLE_DISTANCE=" + c.distance + "\nSCN_FILE=hall.scn\nMIPMAP=0\n");
        EXPECT_EQ(read_player_options(ini), c.count) << c.nbButton;
        EXPECT_FLOAT_EQ(g_look_at_length, c.look) << c.lookAt;
        EXPECT_DOUBLE_EQ(g_transform_speed, c.transform) << c.speed;
        EXPECT_FLOAT_EQ(g_view_angle, c.viewAngle) << c.angle;
        EXPECT_EQ(g_texture_size, c.texture) << c.textureSize;
        EXPECT_DOUBLE_EQ(g_visible_distance, c.visible) << c.distance;
        EXPECT_EQ(g_scene_name, "hall.scn");
        EXPECT_EQ(g_mipmap, 0);
        // The two readers differ only in their default; with the key present, the second must
        // apply the same limits and arrive at the same speed.
        read_player_angle_scale(ini);
        EXPECT_DOUBLE_EQ(g_transform_speed, c.transform) << "a scene's open holds the speed too: " << c.speed;
    }
}

TEST_F(PlayerSettingsTest, ButtonSectionsWithDefaultsPicturesAndRefusedNames) {
    write_bmp(dir / "图片" / "play.bmp");
    write_bmp(dir / "图片" / "play_on.bmp");
    // This picture really exists, one level above the work directory. The null textures expected
    // for buttons 2 and 3 therefore come from refusing the name, not from a file that could not be
    // found.
    write_bmp(dir.parent_path() / "outside.bmp");
    writeIni(
        "[OPTION]\nNB_BUTTON=4\n2D_BACK_IMG=图片\\play.bmp\n"
        "[BUTTON1]\nNAME=Play\nTEXTURE=图片\\play.bmp\nTEXTURE_ON=图片/play_on.bmp\nLINK=scene:hall\n"
        "TYPE=2\nV_ALIGN=bottom\nH_ALIGN=center right\nALIGN_X=5\nALIGN_Y=20\n"
        "[BUTTON2]\nTEXTURE=..\\outside.bmp\nTEXTURE_ON=图片\\..\\..\\outside.bmp\n"
        "[BUTTON3]\nTEXTURE=" + (dir.parent_path() / "outside.bmp").string() + "\nTEXTURE_ON=C:\\outside.bmp\n"
        "[BUTTON4]\nTEXTURE=图片\\missing.bmp\nTYPE=3\nV_ALIGN=nowhere\n");
    // The options come first because they yield the number of [BUTTONn] sections to read. The
    // assertions stop the test if it is wrong, as the table is indexed below. Sections count from
    // 1 and the table from 0.
    const int count = read_player_options(ini);
    ASSERT_EQ(count, 4);
    EXPECT_NE(g_player_back_image, nullptr);
    read_hud_buttons(ini, count);
    ASSERT_EQ(g_hud_button_count, 4);

    const HudButton& play = g_hud_buttons[0];
    EXPECT_STREQ(play.name, "Play");
    // The stored path is the full one under the work directory, not the text of the file, and the
    // backslash in the name works as a separator.
    EXPECT_EQ(std::string(play.texturePath), (dir / "图片" / "play.bmp").string());
    EXPECT_NE(play.texture, nullptr);
    EXPECT_NE(play.hoverTexture, nullptr);
    EXPECT_STREQ(play.link, "scene:hall");
    EXPECT_EQ(play.type, kHudMenuButton);
    EXPECT_EQ(play.vAlign, kAlignBottom);
    EXPECT_EQ(play.hAlign, kAlignRight);
    EXPECT_EQ(play.alignX, 5);
    EXPECT_EQ(play.alignY, 20);

    // These two sections hold nothing but refused names, covering a direct climb, a climb after
    // going down, an absolute path and a drive letter, so they also show the value of every key
    // left out.
    for (int i : {1, 2}) {
        const HudButton& b = g_hud_buttons[i];
        EXPECT_STREQ(b.texturePath, "") << "a name leaving the work directory is refused, button " << i + 1;
        EXPECT_STREQ(b.hoverTexturePath, "") << i + 1;
        EXPECT_EQ(b.texture, nullptr);
        EXPECT_EQ(b.hoverTexture, nullptr);
        // The section's defaults.
        EXPECT_STREQ(b.name, "button");
        EXPECT_EQ(b.x1, 0);
        EXPECT_EQ(b.y1, 0);
        EXPECT_EQ(b.x2, 100);
        EXPECT_EQ(b.y2, 100);
        EXPECT_EQ(b.type, kHudMenuButton);
        EXPECT_EQ(b.vAlign, kAlignTop);
        EXPECT_EQ(b.hAlign, kAlignLeft);
    }
    EXPECT_EQ(g_hud_buttons[3].texture, nullptr) << "a missing picture leaves the button without one";
    EXPECT_EQ(g_hud_buttons[3].type, kHudSceneButton);
    // An unknown word is not the same as a missing key: "nowhere" gives no alignment, while
    // leaving V_ALIGN out gives top.
    EXPECT_EQ(g_hud_buttons[3].vAlign, kAlignNone);
}

// Dots count only as a whole path component: "..a.bmp" is an ordinary name, while "x/../../a.bmp"
// goes down one level and up two. Both kinds of slash separate components, and a leading slash or
// a drive letter is refused.
TEST_F(PlayerSettingsTest, WorkPathsStayInsideTheWorkDirectory) {
    struct Case {
        const char* name;
        bool kept;
    } cases[] = {
        {"图片\\a.bmp", true}, {"a/b.png", true},   {"..a.bmp", true},       {"", false},
        {"..", false},         {"..\\a.bmp", false}, {"x/../../a.bmp", false}, {"\\a.bmp", false},
        {"/etc/passwd", false}, {"D:\\a.bmp", false},
    };
    for (const Case& c : cases) {
        const std::string path = player_work_path(c.name);
        // An empty result is how a refusal is reported, and an empty name is refused as well.
        EXPECT_EQ(!path.empty(), c.kept) << c.name;
        if (c.kept) {
            // rfind with position 0 can match only at the start, so this asks whether the path
            // begins with the work directory and a separator.
            EXPECT_EQ(path.rfind(dir.string() + "/", 0), 0u) << c.name;
        }
    }
}

}  // namespace
