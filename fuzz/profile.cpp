// Settings files as a user may have edited them: any bytes read without fault, and a write into
// them reads back.
#include "platform/profile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/zelvik_fuzz_profile_" + std::to_string(getpid()) + ".ini";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    read_profile_string(path, "OPTION", "TITLE", "Ombra", 100);
    read_profile_string(path, "option", "BACKGROUND_SOUND_FILE", " ");
    read_profile_int(path, "OPTION", "TEXTURE_SIZE", 128);
    if (write_profile_string(path, "OPTION", "TITLE", "新") &&
        read_profile_string(path, "OPTION", "TITLE", "") != "新")
        std::abort();
    std::remove(path.c_str());
    return 0;
}
