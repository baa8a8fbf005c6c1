// The sound and narration sections of a scene file, read from an in-memory archive.
#include "animation/narration_keyframes.h"
#include "animation/sound_keyframes.h"
#include "fileio/archive.h"
#include "platform/ui_services.h"

#include <cstdlib>

static ScriptedUiServices s_ui;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Sound keys load their files on the silent driver: no audio hardware is needed. SDL's
    // start-up asks the session bus (through the display when no bus address is set): neither.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    set_ui_services(&s_ui);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    Archive sound = Archive::fromBytes(bytes);
    if (g_sound_keyframes.load(sound)) {
        Archive out = Archive::toMemory();
        g_sound_keyframes.Serialize(out);
    }
    Archive narration = Archive::fromBytes(std::move(bytes));
    if (g_narration_keyframes.load(narration)) {
        Archive out = Archive::toMemory();
        g_narration_keyframes.Serialize(out);
    }
    g_sound_keyframes.clear();
    g_narration_keyframes.clear();
    s_ui.reset();
    return 0;
}
