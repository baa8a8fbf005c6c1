// The player's settings and button sections as a user may have edited Zelvik.ini: any bytes
// read, laid out and their links parsed without fault, and no picture taken from outside the
// work directory.
#include "platform/paths.h"
#include "render/player_buttons.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_input.h"

namespace {

// A 2 x 2 24-bit BMP that button sections may name ("a.bmp").
std::vector<uint8_t> tiny_bmp() {
    std::vector<uint8_t> b = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0,
                              1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0};
    b.resize(54, 0);
    b.resize(70, 0x80);
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string ini = fuzz_scratch_path("player", "Zelvik.ini");
    static const std::string work = folder_of(ini);
    static const bool picture = fuzz_write_file(work + "/a.bmp", tiny_bmp());
    (void)picture;
    if (!fuzz_write_file(ini, std::vector<uint8_t>(data, data + size))) return 0;
    g_app_path = work;

    const int count = read_player_options(ini);
    if (count < 0 || count > kMaxHudButtons) std::abort();
    read_hud_buttons(ini, count);
    read_player_angle_scale(ini);
    for (const int width : {0, 7, 1024})
        layout_hud_buttons(g_hud_buttons, g_hud_button_count, width, width * 3 / 4);
    for (int i = 0; i < g_hud_button_count; ++i) {
        const HudButton& b = g_hud_buttons[i];
        for (const char* path : {b.texturePath, b.hoverTexturePath})
            if (*path && std::string(path).rfind(work + "/", 0) != 0) std::abort();
        hud_button_hit(b, b.x1 + 1, 768, 768 - b.y1 - 1);
        scene_link_action(b.link);
        menu_link_action(b.link);
    }
    if (g_player_texture_manager) g_player_texture_manager->deleteAllTextures();
    return 0;
}
