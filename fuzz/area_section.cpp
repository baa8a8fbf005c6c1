// The roaming-area and jump-area sections of a scene file, read from the same bytes, then edited,
// walk-tested and written back.
#include <cstdint>
#include <vector>

#include "fileio/archive.h"
#include "fuzz_scene.h"
#include "platform/ui_services.h"
#include "scene/areas.h"

// Installed once in LLVMFuzzerInitialize, so messages from the section readers go to this object;
// it is reset after each input.
static ScriptedUiServices s_ui;

// Seeds: a roaming section and a jump section of two areas each, as the scene writer makes them.
static void write_seeds() {
    for (CAreaSet* set : {static_cast<CAreaSet*>(&g_roaming_areas), static_cast<CAreaSet*>(&g_jump_areas)}) {
        for (int a = 0; a < 2; ++a) {
            AreaPolygon area{};
            area.count = 3 + a;
            // Fills two columns row by row: the second area, with 4 vertices, gets (100,0),
            // (150,0), (100,40) and (150,40).
            for (int i = 0; i < area.count; ++i) area.vertices[i] = {100.0 * a + 50 * (i % 2), 40.0 * (i / 2)};
            copy_to_field(area.name, a ? "hall" : "door");
            set->addArea(area);
        }
        Archive out = Archive::toMemory();
        set->writeSection(out);
        fuzz_write_seed(set == &g_roaming_areas ? "roaming" : "jump", out.bytes());
        set->clear();
    }
    // Ends the process, so a run that writes seeds does no fuzzing.
    std::exit(0);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    set_ui_services(&s_ui);
    if (fuzz_seed_folder()) write_seeds();
    return 0;
}

static void exercise(CAreaSet& set) {
    set.isWalkable(Point5{1, 0, 1, 0, 0});
    set.selectAll();
    for (int a = 0; a < static_cast<int>(set.areas.size()); ++a) set.toggleVertexSelection(a, 0);
    set.insertVertexBeforeSelected();
    set.deleteSelectedVertices();
    set.clearSelection();
    // Selects again because clearSelection has just run, and the two transforms work on selected
    // areas.
    set.selectAll();
    set.rotateSelectedAreas(0.5f);
    set.scaleSelectedAreas(2.0f);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    Archive roaming = Archive::fromBytes(bytes);
    if (g_roaming_areas.readSection(roaming)) {
        exercise(g_roaming_areas);
        Archive out = Archive::toMemory();
        g_roaming_areas.writeSection(out);
    }
    // A second archive over the same bytes, so the jump section is also read from the first byte
    // rather than from where the roaming section stopped.
    Archive jump = Archive::fromBytes(bytes);
    if (g_jump_areas.readSection(jump)) {
        exercise(g_jump_areas);
        Archive out = Archive::toMemory();
        g_jump_areas.writeSection(out);
    }
    // The sets are globals that outlive the call. Clearing them, whether or not the reads
    // succeeded, keeps one input's areas from affecting the next.
    g_roaming_areas.clear();
    g_jump_areas.clear();
    s_ui.reset();
    return 0;
}
