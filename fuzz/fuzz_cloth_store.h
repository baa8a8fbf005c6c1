// Shared by the garment-reading fuzz targets: the cloth store they read into.
#pragma once

#include "scene/cloth_store.h"
#include "platform/ui_services.h"

// Before each input: the scripted answers reset and the cloth store there, renewed every 64 inputs
// so that garments do not pile up. False when there is no store to read into.
inline bool fuzz_prepare_cloth_store() {
    static ScriptedUiServices ui;
    static int runs = 0;
    set_ui_services(&ui);
    ui.reset();
    if (runs++ % 64 == 0) free_all_cloth_sets();
    if (!g_cloth_sets) create_cloth_set();
    return g_cloth_sets != nullptr;
}
