// What a user of the 2D pattern view waits for: opening a large .2d pattern (parse, checks, grid
// frames), and one mouse-move step of a vertex drag, whose checks test the dragged outline
// against every outline of every garment.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "scene/cloth_store.h"
#include "garment/panel_operations.h"
#include "fileio/pattern_file.h"
#include "platform/ui_services.h"

namespace {

// Garments 1..garments of the first cloth set, each with `panels` round panels of `points`
// points in a row, 100 apart.
void make_garments(int garments, int panels, int points) {
    free_all_cloth_sets();
    create_cloth_set();
    g_cloth_sets[0].garment_count = garments;
    for (int g = 0; g < garments; ++g) {
        Garment& garment = g_cloth_sets[0].garments[g];
        garment.panel_count = panels;
        for (int p = 0; p < panels; ++p) {
            ClothPanel& panel = garment.panels[p];
            panel.outline_count = points;
            panel.grid_size = 4.0;
            for (int k = 0; k < points; ++k) {
                const double t = 2 * 3.14159265358979 * k / points;
                panel.layout_outline[k] = {p * 100.0 + 40 * std::cos(t), g * 100.0 + 40 * std::sin(t)};
            }
        }
    }
}

void BM_ReadLargePattern(benchmark::State& state) {
    static ScriptedUiServices ui;
    set_ui_services(&ui);
    make_garments(1, kMaxPanels, kMaxOutlinePoints);
    const std::string text = write_2d_garment_text(1);
    for (auto _ : state) {
        ui.reset();
        if (!read_2d_garment_text(text, 1, "bench.2d")) state.SkipWithError("refused");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["file_kB"] = static_cast<double>(text.size()) / 1024.0;
    free_all_cloth_sets();
}
BENCHMARK(BM_ReadLargePattern)->Unit(benchmark::kMillisecond);

void BM_VertexDragStep(benchmark::State& state) {
    make_garments(kMaxGarments, 20, kMaxOutlinePoints);
    g_current_garment_number = 1;
    reset_2d_selection();
    g_pattern_pick[kPickPanel] = 1;
    g_pattern_pick[kPickVertex] = 0;
    float dx = 0.5f;
    for (auto _ : state) {
        move_garment_panels(dx, 0.0f);
        dx = -dx;
    }
    state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    reset_2d_selection();
    free_all_cloth_sets();
}
BENCHMARK(BM_VertexDragStep)->Unit(benchmark::kMicrosecond);

}  // namespace
