// The sound buffer's own loading path: a file by name, as WAV and as MP3, decoded, checked and
// converted to the device's format on SDL's silent driver.
#include "fuzz_picture_file.h"
#include "platform/sound.h"

#include <cstdlib>

static CSoundDevice* s_device = nullptr;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // SDL's start-up asks the session bus (through the display when no bus address is set):
    // the silent driver needs neither.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    s_device = new CSoundDevice;
    if (!s_device->create(g_sound_sample_rate, g_sound_bits, 0)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const char* extension : {".wav", ".mp3"}) {
        const std::string path = fuzz_write_input(data, size, extension);
        if (path.empty()) continue;
        CSoundBuffer buffer;
        if (buffer.loadFile(s_device, path.c_str())) {
            if (buffer.channels() < 1 || buffer.channels() > 2 || buffer.size() == 0 ||
                buffer.size() > kSoundMaxBytes || buffer.sampleRate() < kSoundMinRate ||
                buffer.sampleRate() > kSoundMaxRate)
                __builtin_trap();
        }
    }
    return 0;
}
