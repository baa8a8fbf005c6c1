// Rebuilding the scene tree ("场景内容") for a large scene: 10,000 objects in 100 groups of 100
// (one group per loaded file) and 100 characters of 50 limbs each (a binary limb tree), about
// 15,200 items. Target: a rebuild under 200 ms.
//
// The tree is a real window, so this benchmark needs a display; without one (DISPLAY unset, as
// tools/test.sh runs the benchmarks) it says so and ends with success. Run it under a display,
// for instance: xvfb-run -a build/bench/bench_scene_tree
#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/velmor_tree_view.h"
#include "fileio/scene_files.h"
#include "scene/character.h"
#include "scene/limbs.h"
#include "scene/object_group.h"
#include "scene/scene_object.h"

namespace {

constexpr int kGroups = 100;
constexpr int kObjectsPerGroup = 100;
constexpr int kCharacters = 100;

bool build_scene() {
    if (!allocate_object_table() || !allocate_character_table()) return false;
    for (int g = 0; g < kGroups; ++g) {
        CObjectGroup group;
        group.setName("文件" + std::to_string(g));
        for (int k = 0; k < kObjectsPerGroup; ++k) {
            SceneObject& o = g_scene_objects[g_scene_object_count++];
            std::snprintf(o.name, sizeof o.name, "物体_%d_%d", g, k);
            group.addMember(o.name);
        }
        g_object_groups.addGroup(group);
    }
    for (int c = 0; c < kCharacters; ++c) {
        Character& character = g_characters[g_character_count++];
        std::snprintf(character.name, sizeof character.name, "人物%d", c);
        if (!allocate_limb_block(&character)) return false;
        for (int i = 1; i <= kMaxLimbs; ++i) {
            SceneObject& limb = character.limbs[character.limb_count++];
            std::snprintf(limb.name, sizeof limb.name, "肢体%d", i);
            limb.vertex_count = 1;  // the tree lists limbs that have vertices
            if (2 * i <= kMaxLimbs) limb.children[0] = 2 * i;
            if (2 * i + 1 <= kMaxLimbs) limb.children[1] = 2 * i + 1;
        }
    }
    return true;
}

int count_items(const wxTreeCtrl& tree) { return static_cast<int>(tree.GetCount()); }

CVelmorTreeView* g_tree = nullptr;

void BM_RebuildTree(benchmark::State& state) {
    for (auto _ : state) g_tree->RebuildTree();
    state.counters["items"] = count_items(*g_tree);
}
BENCHMARK(BM_RebuildTree)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The limb link check every rebuild runs first (it also makes limb names unique across the
// characters), alone: the share of the rebuild that is not the tree control's.
void BM_LimbLinkCheck(benchmark::State& state) {
    for (auto _ : state) check_limb_child_links();
}
BENCHMARK(BM_LimbLinkCheck)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::printf("bench_scene_tree: skipped: the scene tree is a window and needs a display (DISPLAY is not "
                    "set); run it under xvfb-run\n");
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::printf("bench_scene_tree: skipped: the window system could not be opened\n");
        return 0;
    }
    if (!build_scene()) {
        std::printf("bench_scene_tree: the scene could not be allocated\n");
        return 1;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "scene tree", wxDefaultPosition, wxSize(300, 800));
    g_tree = new CVelmorTreeView(frame);
    frame->Show();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    frame->Destroy();
    g_tree = nullptr;
    free_scene_contents();
    wxEntryCleanup();
    return 0;
}
