/*
 * Turns the player's settings text into global state, a table of buttons and decisions about their
 * links. read_player_options returns the button count that read_hud_buttons takes;
 * layout_hud_buttons comes after both, since it sizes aligned buttons from their loaded pictures,
 * and hud_button_hit tests the rectangles it leaves. A button's link goes through
 * scene_link_action or menu_link_action, which name an action and leave carrying it out to the
 * caller. The picture pointers kept here come from g_player_texture_manager and are not freed in
 * these functions.
 */
#include "render/player_buttons.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "fileio/view_state.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/text_codec.h"
#include "render/view_camera.h"
#include "scene/view_settings.h"

HudButton g_hud_buttons[kMaxHudButtons];
// The live slots of g_hud_buttons are those below this count; read_hud_buttons leaves later slots
// as they were, so loops must stop here.
int g_hud_button_count = 0;
CTextureManager* g_player_texture_manager = nullptr;
int g_player_menu_screen = 1;
int g_player_in_scene = 0;
int g_player_play_mode = kPlayWalk;
TextureImage* g_player_back_image = nullptr;
TextureImage* g_player_progress_bar = nullptr;
int g_player_clear_textures = 0;
int g_player_sex = 1;
std::string g_player_scene_folder;
int g_player_screen_width = 1000, g_player_screen_height = 800;
float g_player_angle_scale = 1.0f;
int g_gl_viewport[4] = {0, 0, 0, 0};

namespace {

constexpr const char* kOption = "OPTION";

std::string option(const std::string& ini, const char* key, const char* fallback) {
    return read_profile_string(ini, kOption, key, fallback, 100);
}

// Text that starts with no number converts to 0. The fallback goes to the profile lookup and does
// not replace a failed conversion.
int option_int(const std::string& ini, const char* key, const char* fallback) {
    return std::atoi(option(ini, key, fallback).c_str());
}

void copy_field(char (&field)[kHudTextSize], const std::string& text) {
    // Cut on a character boundary: a UTF-8 continuation byte never starts the cut-off part.
    size_t n = text.size() < kHudTextSize - 1 ? text.size() : kHudTextSize - 1;
    // Runs when the text is cut. With 600 bytes and a two-byte character at 510 and 511, n starts
    // at 511, finds the continuation byte and steps to 510, so the whole character is dropped and
    // 510 bytes are kept.
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// A picture of the player's own, when its file is there (a missing one is no error).
TextureImage* load_player_picture(const std::string& path) {
    if (path.empty()) return nullptr;
    // The error_code form returns false on a failed lookup instead of throwing, so an unreadable
    // path simply ends as no picture.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
    // Made when the first picture file is found; until then the manager stays null.
    if (!g_player_texture_manager) g_player_texture_manager = new CTextureManager;
    return g_player_texture_manager->getTexture(path);
}

// TRANSFM_SPEED in hundredths, its number held to the options' range.
double player_speed(const std::string& ini, const char* fallback) {
    // The clamp compares the number as written, before scaling: a 50 that lies within the limits
    // becomes 0.5.
    return std::clamp(option_int(ini, "TRANSFM_SPEED", fallback), kTransformSpeedMin, kTransformSpeedMax) * 0.01;
}

// Keeps table indexes valid: -3 becomes 0 and 250 becomes 100.
int hold_count(int count) { return count < 0 ? 0 : count > kMaxHudButtons ? kMaxHudButtons : count; }

bool holds(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

}  // namespace

// A refused name comes back empty, which load_player_picture takes as no picture. A part is
// refused when it is exactly two dots: "pics/../a.bmp" fails at its second part, while
// "pics/a..b.bmp" passes.
std::string player_work_path(const std::string& relative) {
    if (relative.empty()) return {};
    if (relative[0] == '\\' || relative[0] == '/') return {};
    if (relative.size() > 1 && relative[1] == ':') return {};
    // Any ".." part, whichever separator surrounds it.
    size_t start = 0;
    // start may equal the size, as after a closing separator, and compare accepts that position;
    // beyond it compare would throw, so the loop ends there.
    while (start <= relative.size()) {
        size_t end = relative.find_first_of("\\/", start);
        if (end == std::string::npos) end = relative.size();
        if (relative.compare(start, end - start, "..") == 0) return {};
        start = end + 1;
    }
    return to_local_path(g_app_path + "\\" + relative);
}

int read_player_options(const std::string& ini) {
    g_player_screen_width = option_int(ini, "SCREEN_WIDTH", "1024");
    g_player_screen_height = option_int(ini, "SCREEN_HEIGHT", "768");
    g_player_back_image = load_player_picture(player_work_path(option(ini, "2D_BACK_IMG", "")));
    g_player_progress_bar = load_player_picture(player_work_path(option(ini, "PROGRESS_BAR", "")));
    g_player_sex = option_int(ini, "SEX", "1");
    g_player_clear_textures = option_int(ini, "CLEAR_TEXTURE", "0");
    g_scene_name = option(ini, "SCN_FILE", " ");
    // A file edited by hand is held to the ranges the options (and the wheel) allow, as the
    // editor's views hold it.
    g_transform_speed = player_speed(ini, "100");
    g_player_angle_scale = static_cast<float>(std::atof(option(ini, "ANGLE_SCALE", "1.0").c_str()));
    // Stored as a plain 0 or 1: a 5 counts as 1, and a negative number as 0.
    g_mipmap = option_int(ini, "MIPMAP", "1") > 0 ? 1 : 0;
    g_view_angle = static_cast<float>(std::clamp(option_int(ini, "VIEW_ANGLE", "60"), kViewAngleMin, kViewAngleMax));
    // The fraction is cut before the lower limit applies: 250.9 gives 250, and 3 gives 10.
    g_look_at_length = std::max(static_cast<float>(std::trunc(std::atof(option(ini, "LOOK_AT_LENGTH", "200").c_str()))),
                                kPlayerMinimumLookAtLength);
    g_texture_size = std::clamp(option_int(ini, "TEXTURE_SIZE", "1024"), kTextureSizeMin, kTextureSizeMax);
    g_visible_distance = std::max(option_int(ini, "VISIBLE_DISTANCE", "16000"), kVisibleDistanceMin);
    // The count is handed back, not stored; g_hud_button_count changes when read_hud_buttons
    // receives it.
    return hold_count(option_int(ini, "NB_BUTTON", "0"));
}

// With no TRANSFM_SPEED key the number falls back to 10 here but to 100 in read_player_options, so
// whichever of the two ran last decides the speed.
void read_player_angle_scale(const std::string& ini) {
    g_player_angle_scale = static_cast<float>(std::atof(option(ini, "ANGLE_SCALE", "1.0").c_str()));
    g_transform_speed = player_speed(ini, "10");
}

// The tests are separate ifs, not a chain, so their order is the priority: "center_bottom" passes
// two of them and ends as kAlignBottom. kAlignNone makes layout_hud_buttons keep the Y1 and Y2
// that were read.
int parse_vertical_alignment(const std::string& word) {
    const std::string w = upper_ascii(word);
    int value = kAlignNone;
    if (holds(w, "TOP")) value = kAlignTop;
    if (holds(w, "CENTER")) value = kAlignCenter;
    if (holds(w, "BOTTOM")) value = kAlignBottom;
    if (holds(w, "FULL")) value = kAlignFull;
    return value;
}

// Works as its vertical twin does, with FULL tested last and so strongest; kAlignNone keeps X1 and
// X2.
int parse_horizontal_alignment(const std::string& word) {
    const std::string w = upper_ascii(word);
    int value = kAlignNone;
    if (holds(w, "LEFT")) value = kAlignLeft;
    if (holds(w, "CENTER")) value = kAlignCenter;
    if (holds(w, "RIGHT")) value = kAlignRight;
    if (holds(w, "FULL")) value = kAlignFull;
    return value;
}

void read_hud_buttons(const std::string& ini, int count) {
    g_hud_button_count = hold_count(count);
    for (int i = 0; i < g_hud_button_count; ++i) {
        // Sections count from 1 and slots from 0, so slot 0 is filled from BUTTON1.
        const std::string section = "BUTTON" + std::to_string(i + 1);
        auto key = [&](const char* name, const char* fallback) {
            return read_profile_string(ini, section, name, fallback, kHudTextSize);
        };
        auto number = [&](const char* name, const char* fallback) { return std::atoi(key(name, fallback).c_str()); };
        HudButton& b = g_hud_buttons[i];
        // Clears the whole slot first, because copy_field writes no further than the terminator
        // and a longer text from an earlier read would leave its tail behind.
        b = HudButton{};
        b.x1 = number("X1", "0");
        b.y1 = number("Y1", "0");
        b.x2 = number("X2", "100");
        b.y2 = number("Y2", "100");
        b.alignX = number("ALIGN_X", "0");
        b.alignY = number("ALIGN_Y", "0");
        copy_field(b.name, key("NAME", "button"));
        copy_field(b.texturePath, player_work_path(key("TEXTURE", "")));
        copy_field(b.hoverTexturePath, player_work_path(key("TEXTURE_ON", "")));
        copy_field(b.link, key("LINK", ""));
        b.type = number("TYPE", "2");
        b.vAlign = parse_vertical_alignment(key("V_ALIGN", "TOP"));
        b.hAlign = parse_horizontal_alignment(key("H_ALIGN", "LEFT"));
        // Loaded from the stored field, so the picture in use matches the path kept in the slot
        // even if that path was cut to fit.
        b.texture = load_player_picture(b.texturePath);
        b.hoverTexture = load_player_picture(b.hoverTexturePath);
    }
}

// Aligned sides are worked out afresh from the window size, so the same table can be laid out
// again after a resize. Centre and full alignment ignore the ALIGN_X and ALIGN_Y offsets.
void layout_hud_buttons(HudButton* buttons, int count, int width, int height) {
    // Kept outside the loop so that a picture's size carries over to later buttons without one.
    // Until a picture is met the size is 0, and a side aligned by it collapses to zero length,
    // which hud_button_hit cannot match.
    int tw = 0, th = 0;
    for (int i = 0; i < count; ++i) {
        HudButton& b = buttons[i];
        if (b.texture) {
            tw = b.texture->width;
            th = b.texture->height;
        }
        switch (b.vAlign) {
            case kAlignCenter: b.y1 = height / 2 - th / 2, b.y2 = b.y1 + th; break;
            // y grows upwards, so the top edge is y2: in a window 800 high, with offset 10 and a
            // picture 50 high, y2 is 790 and y1 is 740.
            case kAlignTop: b.y2 = height - b.alignY, b.y1 = b.y2 - th; break;
            case kAlignBottom: b.y1 = b.alignY, b.y2 = b.y1 + th; break;
            case kAlignFull: b.y1 = 0, b.y2 = height; break;
            default: break;
        }
        switch (b.hAlign) {
            case kAlignCenter: b.x1 = width / 2 - tw / 2, b.x2 = b.x1 + tw; break;
            case kAlignLeft: b.x1 = b.alignX, b.x2 = b.x1 + tw; break;
            case kAlignRight: b.x2 = width - b.alignX, b.x1 = b.x2 - tw; break;
            case kAlignFull: b.x1 = 0, b.x2 = width; break;
            default: break;
        }
    }
}

bool hud_button_hit(const HudButton& button, int x, int windowHeight, int y) {
    // Flips the pointer into the buttons' upward y. In a window 800 high, a pointer at 50 becomes
    // 750, inside a button from 740 to 790; at 10 it becomes 790, on the edge, and misses.
    const int up = windowHeight - y;
    return button.x1 < x && x < button.x2 && button.y1 < up && up < button.y2;
}

HudLink parse_hud_link(const std::string& link) { return split_hud_link(upper_ascii(link)); }

// "Scene:Hall:2" gives "Scene", "Hall" and "2". Missing parts stay empty, and whatever follows a
// third colon is dropped.
HudLink split_hud_link(const std::string& link) {
    HudLink out;
    std::string* parts[] = {&out.keyword, &out.a, &out.b};
    size_t start = 0;
    for (std::string* part : parts) {
        if (start > link.size()) break;
        const size_t colon = link.find(':', start);
        const size_t end = colon == std::string::npos ? link.size() : colon;
        *part = link.substr(start, end - start);
        // One past the size marks the end of the link, so the check above stops before substr
        // would throw. A closing colon instead leaves start at the size, which gives an empty
        // part.
        start = colon == std::string::npos ? link.size() + 1 : colon + 1;
    }
    return out;
}

bool hud_link_holds(const std::string& link, const char* word) { return holds(upper_ascii(link), word); }

SceneLinkAction scene_link_action(const std::string& link) {
    const HudLink parts = parse_hud_link(link);
    const std::string upper = upper_ascii(link);
    // The exact keywords come before the word search, so a place whose name contains a searched
    // word, as in "LOCAL:EXIT", still counts as Local.
    if (parts.keyword == "LOCAL") return SceneLinkAction::Local;
    if (parts.keyword == "INTERNET") return SceneLinkAction::Internet;
    struct Word {
        const char* text;
        SceneLinkAction action;
    };
    static const Word words[] = {
        {"RESET", SceneLinkAction::Reset},   {"CAMERA", SceneLinkAction::Camera},
        {"RETURN", SceneLinkAction::Return}, {"EXIT", SceneLinkAction::Exit},
        {"AUTOPLAY", SceneLinkAction::AutoPlay}, {"WALK", SceneLinkAction::Walk},
        {"ROTATE", SceneLinkAction::Rotate},
    };
    // The search covers the whole link, arguments included, and the table's order decides: a link
    // holding both CAMERA and RESET gives Reset.
    for (const Word& w : words)
        if (holds(upper, w.text)) return w.action;
    return SceneLinkAction::NoAction;
}

bool scene_link_ends_scan(SceneLinkAction action) {
    switch (action) {
        case SceneLinkAction::NoAction:
        case SceneLinkAction::Local:
        case SceneLinkAction::Internet:
        case SceneLinkAction::Reset: return false;
        // An action added to the enum ends the scan unless it is listed above.
        default: return true;
    }
}

// Unlike the scene's search, this one looks for SCENE in the keyword alone: "MYSCENE:Hall" gives
// Scene, while "GO:SCENE" gives NoAction.
MenuLinkAction menu_link_action(const std::string& link) {
    const HudLink parts = parse_hud_link(link);
    if (parts.keyword == "LOCAL") return MenuLinkAction::Local;
    if (holds(parts.keyword, "SCENE")) return MenuLinkAction::Scene;
    return MenuLinkAction::NoAction;
}

double face_camera_to_target(Camera& camera, float eyeDistance) {
    // Read before anything else, because the heading comes from the camera's old state, which the
    // lines below overwrite.
    const double heading = free_rotate_heading(camera);
    camera.pivot.x = camera.eye[0];
    camera.pivot.y = camera.eye[1];
    camera.pivot.z = camera.eye[2];
    camera.local_eye[0] = camera.local_eye[1] = 0;
    camera.local_eye[2] = eyeDistance;
    camera.local_target[0] = camera.local_target[1] = camera.local_target[2] = 0;
    camera.local_up[0] = 0, camera.local_up[1] = 1, camera.local_up[2] = 0;
    quat_identity(camera.orientation);
    camera.angles[0] = 0;
    camera.angles[1] = heading;
    camera.angles[2] = 0;
    update_camera(camera);
    // The turn is made: a later recompute must not turn by it again.
    camera.angles[1] = 0;
    return heading;
}
