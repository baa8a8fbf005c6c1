// The DXF pattern import as the 2D view calls it: the input is written to a .dxf file and imported
// into garment 1 or 2 of the cloth set (the first byte chooses); what it accepted is written out
// as a .2d pattern and read back. The cloth store is renewed now and then.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "garment/cloth_records.h"
#include "garment/pattern_file.h"
#include "platform/ui_services.h"

namespace {

std::string input_path() {
    static const std::string path = [] {
        char folder[] = "/tmp/zelvik_fuzz_dxf_pattern_XXXXXX";
        const char* made = mkdtemp(folder);
        return std::string(made ? made : "/tmp") + "/input.dxf";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScriptedUiServices ui;
    static int runs = 0;
    set_ui_services(&ui);
    ui.reset();
    if (runs++ % 64 == 0) free_all_cloth_sets();
    if (!g_cloth_sets) create_cloth_set();
    if (!g_cloth_sets || size == 0) return 0;
    g_cloth_sets[0].garment_count = 2;
    const int n = 1 + (data[0] & 1);
    if (!fuzz_write_file(input_path(), std::vector<uint8_t>(data + 1, data + size))) return 0;
    if (open_2d_garment_file(input_path(), n)) {
        const std::string text = write_2d_garment_text(n);
        read_2d_garment_text(text, n, "again.2d");
    }
    return 0;
}
