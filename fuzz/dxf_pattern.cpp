// The DXF pattern import as the 2D view calls it: the input is written to a .dxf file and imported
// into garment 1 or 2 of the cloth set (the first byte chooses); what it accepted is written out
// as a .2d pattern and read back. The cloth store is renewed now and then.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_cloth_store.h"
#include "fuzz/fuzz_input.h"
#include "scene/cloth_store.h"
#include "fileio/pattern_file.h"

namespace {

std::string input_path() {
    static const std::string path = fuzz_scratch_path("dxf_pattern", "input.dxf");
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz_prepare_cloth_store() || size == 0) return 0;
    g_cloth_sets[0].garment_count = 2;
    const int n = 1 + (data[0] & 1);
    if (!fuzz_write_file(input_path(), std::vector<uint8_t>(data + 1, data + size))) return 0;
    if (open_2d_garment_file(input_path(), n)) {
        const std::string text = write_2d_garment_text(n);
        read_2d_garment_text(text, n, "again.2d");
    }
    return 0;
}
