// Shared by the picture reader fuzz targets: the input goes to a file of this process and every
// message box is answered and forgotten.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/ui_services.h"

inline std::string fuzz_write_input(const uint8_t* data, size_t size, const char* extension) {
    static ScriptedUiServices ui;
    static bool installed = false;
    if (!installed) {
        set_ui_services(&ui);
        installed = true;
    }
    ui.reset();
    const std::string path = "/tmp/zelvik-fuzz-" + std::to_string(getpid()) + extension;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return {};
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    return path;
}
