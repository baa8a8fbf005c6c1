// The walls section of a scene file in each of its layouts, then the rebuild of the walls read
// and the section written back. The first byte picks the layout.
#include <cstdint>
#include <vector>

#include "fileio/archive.h"
#include "platform/ui_services.h"
#include "scene/wall.h"

static ScriptedUiServices s_ui;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    set_ui_services(&s_ui);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const int32_t kVersions[] = {20050307, 20100101, 20211024, 20211025};
    g_file_version = kVersions[data[0] % 4];
    Archive in = Archive::fromBytes(std::vector<uint8_t>(data + 1, data + size));
    if (g_walls.readSection(in)) {
        g_walls.rebuildAll();
        Archive out = Archive::toMemory();
        g_walls.writeSection(out);
        CWallSet back;
        Archive again = Archive::fromBytes(out.bytes());
        back.readSection(again);
    }
    g_walls.clear();
    s_ui.reset();
    return 0;
}
