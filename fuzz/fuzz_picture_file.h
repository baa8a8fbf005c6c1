// Shared by the picture reader fuzz targets: the input goes to a file of this process and every
// message box is answered and forgotten; the file is then loaded as the program loads pictures.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/image_codecs.h"
#include "platform/ui_services.h"
#include "render/texture_manager.h"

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

// An entry must hold every pixel its size and format say.
inline void fuzz_check_texture(const TextureImage* t) {
    if (!t) return;
    if (t->width <= 0 || t->height <= 0 || !t->pixels) __builtin_trap();
    const size_t bytes = static_cast<size_t>(t->width) * t->height * (t->format == kTextureFormatRgba ? 4 : 3);
    volatile uint8_t sink = t->pixels[0] ^ t->pixels[bytes - 1];
    (void)sink;
}

// The file as a texture through the manager (the reader chosen by the name's extension, the
// picture rescaled into the texture), then again colour-keyed (the RGBA pixels handed over).
inline void fuzz_load_as_textures(const std::string& path) {
    static CTextureManager manager;
    // Small limits keep each run quick; the checks against them are the program's own.
    g_texture_size = 64;
    g_picture_edge_limit = 1024;
    fuzz_check_texture(manager.getTexture(path));
    manager.deleteAllTextures();
    fuzz_check_texture(manager.getColourKeyedTexture(path, 0, 255, 0));
    manager.deleteAllTextures();
}
