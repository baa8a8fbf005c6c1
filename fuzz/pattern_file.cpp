// The 2D pattern (.2d) opener as the 2D view calls it: the input is written to a file and opened
// into garment 1 or 2 of the cloth set (the first byte chooses); what it accepted is written out
// and read back. The cloth store is renewed now and then so that garments do not pile up.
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
    static const std::string path = fuzz_scratch_path("pattern", "input.2d");
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz_prepare_cloth_store() || size == 0) return 0;
    g_cloth_sets[0].garment_count = 2;
    const int n = 1 + (data[0] & 1);
    if (!fuzz_write_file(input_path(), std::vector<uint8_t>(data + 1, data + size))) return 0;
    if (open_2d_garment_file(input_path(), n)) {
        // "%f" may not hold every value read (a tiny grid spacing prints as 0): a second read may
        // refuse, but what it takes must write out the same again.
        const std::string text = write_2d_garment_text(n);
        if (read_2d_garment_text(text, n, "again.2d")) {
            const std::string again = write_2d_garment_text(n);
            if (!read_2d_garment_text(again, n, "again.2d") || write_2d_garment_text(n) != again) std::abort();
        }
    }
    return 0;
}
