// The walls section of a scene file in each of its layouts, then the rebuild of the walls read
// and the section written back. The first byte picks the layout.
#include <cstdint>
#include <vector>

#include "fileio/archive.h"
#include "fuzz_scene.h"
#include "platform/ui_services.h"
#include "scene/wall.h"

static ScriptedUiServices s_ui;

// Seeds: the current layout (its first byte picks 20211025) of two walls, one textured with a
// bend, as the scene writer makes them.
static void write_seeds() {
    for (int w = 0; w < 2; ++w) {
        CWall wall;
        wall.appendPoint({0, 100.0 * w});
        wall.appendPoint({300, 100.0 * w});
        if (w) wall.appendPoint({300, 400});
        wall.setHeight(260);
        if (w) copy_to_field(wall.object.texture1_file, "\\贴图\\brick.bmp");
        wall.rebuildMesh();
        g_walls.addWall(wall);
    }
    Archive out = Archive::toMemory();
    g_walls.writeSection(out);
    fuzz_write_seed("two_walls", 3, out.bytes());
    g_walls.clear();
    std::exit(0);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    set_ui_services(&s_ui);
    if (fuzz_seed_folder()) write_seeds();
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
