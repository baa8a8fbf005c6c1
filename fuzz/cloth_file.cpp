// The garment record readers over arbitrary bytes: as a frame, appended to a garment, and as the
// scene's cloth section. The cloth store is made once and renewed now and then so that appended
// garments do not pile up.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fileio/archive.h"
#include "fileio/cloth_file.h"
#include "scene/cloth_store.h"
#include "platform/ui_services.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScriptedUiServices ui;
    static int runs = 0;
    set_ui_services(&ui);
    ui.reset();
    if (runs++ % 64 == 0) free_all_cloth_sets();
    create_cloth_set();
    if (!g_cloth_sets) return 0;
    const std::vector<uint8_t> bytes(data, data + size);

    g_current_cloth_set = &g_cloth_sets[0];
    if (g_cloth_sets[0].garment_count < 2) g_cloth_sets[0].garment_count = 2;
    g_current_garment = &g_cloth_sets[0].garments[1];
    Archive frame = Archive::fromBytes(bytes);
    frame.readHeader();
    read_garment(frame);

    g_current_cloth_set = &g_cloth_sets[0];
    g_current_garment = &g_cloth_sets[0].garments[0];
    Archive appended = Archive::fromBytes(bytes);
    append_garment(appended);

    Archive section = Archive::fromBytes(bytes);
    read_cloth_set(section);

    // Whatever was read must write out again.
    Archive out = Archive::toMemory();
    write_cloth_set(out);
    return 0;
}
