// The presentation player's engine half: its settings and picture-button sections of Zelvik.ini,
// the button table with its layout rule, the button links and the play-mode camera. The player
// window (views/player_view.h) draws the buttons and carries the links out.
#pragma once

#include <cstdint>
#include <string>

#include "render/texture_manager.h"

struct Camera;

inline constexpr int kMaxHudButtons = 100;
inline constexpr int kHudTextSize = 512;

// Button types: shown on the menu screen, or over the scene.
inline constexpr int kHudMenuButton = 2;
inline constexpr int kHudSceneButton = 3;

// Alignment values of V_ALIGN / H_ALIGN.
inline constexpr int kAlignNone = -1;
inline constexpr int kAlignCenter = 0;
inline constexpr int kAlignTop = 1;
inline constexpr int kAlignLeft = 1;
inline constexpr int kAlignRight = 2;
inline constexpr int kAlignBottom = 4;
inline constexpr int kAlignFull = 5;

// The player's wheel stops the look-at length here (the editor's views at 5).
inline constexpr float kPlayerMinimumLookAtLength = 10.0f;

// Play modes of the scene screen.
inline constexpr int kPlayAuto = 1;
inline constexpr int kPlayWalk = 2;
inline constexpr int kPlayRotate = 3;

// One BUTTON%d section. The rectangle is in window pixels with y from the window's bottom.
struct HudButton {
    int x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    char name[kHudTextSize] = {};
    char texturePath[kHudTextSize] = {};       // local path; empty when none or refused
    char hoverTexturePath[kHudTextSize] = {};
    char link[kHudTextSize] = {};
    TextureImage* texture = nullptr;  // owned by g_player_texture_manager
    TextureImage* hoverTexture = nullptr;
    int type = kHudMenuButton;
    int vAlign = kAlignTop;
    int hAlign = kAlignLeft;
    int alignX = 0, alignY = 0;
};

extern HudButton g_hud_buttons[kMaxHudButtons];
extern int g_hud_button_count;

// The player's own pictures (menu picture and buttons) live in a manager of their own; the
// scene's textures stay in g_texture_manager.
extern CTextureManager* g_player_texture_manager;
extern int g_player_menu_screen;  // 1: the menu screen is shown
extern int g_player_in_scene;     // a scene is open
extern int g_player_play_mode;    // kPlayAuto, kPlayWalk or kPlayRotate
extern TextureImage* g_player_back_image;
extern TextureImage* g_player_progress_bar;
extern int g_player_clear_textures;  // CLEAR_TEXTURE
extern int g_player_sex;             // SEX: auto-play needs at least 1
extern std::string g_player_scene_folder;  // the folder of the last SCENE link
extern int g_player_screen_width, g_player_screen_height;
extern float g_player_angle_scale;
// x, y, width, height of the player's viewport as last resized or drawn.
extern int g_gl_viewport[4];

// The [OPTION] keys of the player from the settings file at `ini`: the globals above, the scene
// name and the view settings (TRANSFM_SPEED x 0.01, MIPMAP, VIEW_ANGLE, LOOK_AT_LENGTH,
// TEXTURE_SIZE, VISIBLE_DISTANCE); the menu picture and the progress bar are loaded into
// g_player_texture_manager (made when missing). Returns NB_BUTTON, held within 0..kMaxHudButtons.
int read_player_options(const std::string& ini);
// ANGLE_SCALE and TRANSFM_SPEED again, the speed with the default 10: a scene was opened.
void read_player_angle_scale(const std::string& ini);
// Sections BUTTON1..BUTTON<count> into g_hud_buttons (count held within 0..kMaxHudButtons),
// their pictures loaded into g_player_texture_manager.
void read_hud_buttons(const std::string& ini, int count);

// V_ALIGN and H_ALIGN words: upper-cased and searched for each word in turn, the later match
// winning; kAlignNone when none is there.
int parse_vertical_alignment(const std::string& word);
int parse_horizontal_alignment(const std::string& word);

// The layout rule for a window of width x height: each aligned side takes the size of the
// button's picture, a button without picture the size of the last one with a picture before it.
void layout_hud_buttons(HudButton* buttons, int count, int width, int height);
// The pointer (window pixels, y from the top) is strictly inside the button.
bool hud_button_hit(const HudButton& button, int x, int windowHeight, int y);

// A link upper-cased and split at ':' into its keyword and two arguments.
struct HudLink {
    std::string keyword, a, b;
};
HudLink parse_hud_link(const std::string& link);
// The same split keeping the link's letter case: the places LOCAL and INTERNET links name.
HudLink split_hud_link(const std::string& link);

// The link, upper-cased, holds `word` (upper case) anywhere.
bool hud_link_holds(const std::string& link, const char* word);

// What a scene button's link asks for, tested in this order: LOCAL and INTERNET keywords (exact),
// then a link holding RESET, CAMERA, RETURN, EXIT, AUTOPLAY, WALK or ROTATE.
enum class SceneLinkAction { NoAction, Local, Internet, Reset, Camera, Return, Exit, AutoPlay, Walk, Rotate };
SceneLinkAction scene_link_action(const std::string& link);
// Whether the action ends the scan of the buttons (the others let it go on).
bool scene_link_ends_scan(SceneLinkAction action);

// What a menu button's link asks for: a LOCAL keyword (exact), a keyword holding SCENE, else NoAction.
enum class MenuLinkAction { NoAction, Local, Scene };
MenuLinkAction menu_link_action(const std::string& link);

// The local path of `relative` under the work directory (stored form: "\" separators). Empty
// when the name is empty or leaves the work directory (absolute, a drive, or a ".." part).
std::string player_work_path(const std::string& relative);

// Auto-play's viewer: the pivot to the world eye, the eye `eyeDistance` behind it, up (0, 1, 0),
// orientation identity turned by the heading towards the old target (free_rotate_heading) only.
// The turn is spent, so a later recompute does not turn again. Returns the heading in degrees.
double face_camera_to_target(Camera& camera, float eyeDistance);
