// The character centre file reader (text, made outside the program) on a scene of one character
// whose limb names hold spaces, as the program opens it from a file. Whatever the file holds,
// only limb centres may change.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fileio/motion_files.h"
#include "fuzz_input.h"
#include "fuzz_scene.h"
#include "platform/ui_services.h"
#include "scene/character.h"

namespace {

ScriptedUiServices g_ui;
std::string g_path;
constexpr int kLimbs = 3;

void write_seed(const char* name, const std::string& text) {
    fuzz_write_seed(name, 0, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_stay_headless();
    set_ui_services(&g_ui);
    fuzz_work_folder("centre_file");
    g_path = g_app_path + "/input.cnt";
    if (fuzz_seed_folder()) {
        write_seed("three_limbs", "3\nleftarm\n1 2 3\nhead 4 5 6\nright leg 7 8 9\n");
        write_seed("short", "3\nhead 1.5e3 -2 +3\n");
        write_seed("wrong_count", "2\nhead 1 2 3\n");
        std::exit(0);
    }
    fuzz_add_character("body", kLimbs, false);
    const char* names[kLimbs] = {"left arm", "head", "right leg"};
    for (int k = 0; k < kLimbs; ++k) copy_to_field(g_characters[0].limbs[k].name, names[k]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The even selector of the other targets: the rest is the file as it is.
    const std::vector<uint8_t> file = size ? std::vector<uint8_t>(data + 1, data + size) : std::vector<uint8_t>();
    if (!fuzz_write_file(g_path, file)) __builtin_trap();
    Character& c = g_characters[0];
    std::vector<SceneObject> before(c.limbs, c.limbs + kLimbs);
    read_centre_file(g_path);
    for (int k = 0; k < kLimbs; ++k) {
        const SceneObject& now = c.limbs[k];
        const SceneObject& was = before[static_cast<size_t>(k)];
        if (std::strcmp(now.name, was.name) != 0 || now.vertices != was.vertices ||
            now.vertex_count != was.vertex_count || now.centre.u != was.centre.u ||
            std::memcmp(&now.initial_centre, &was.initial_centre, sizeof now.initial_centre) != 0)
            std::abort();
    }
    if (c.limb_count != kLimbs || g_character_count != 1) std::abort();
    g_ui.reset();
    return 0;
}
