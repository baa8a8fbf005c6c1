// The garment (.3d) file opener as the program calls it: the input is written to a file and
// opened into garment 1 or 2 of the cloth set (the first byte chooses), and what it accepted must
// write out again. The cloth store is renewed now and then so that garments do not pile up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fileio/archive.h"
#include "fuzz/fuzz_cloth_store.h"
#include "fuzz/fuzz_input.h"
#include "fileio/cloth_file.h"
#include "scene/cloth_store.h"

namespace {

std::string input_path() {
    static const std::string path = fuzz_scratch_path("garment", "input.3d");
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz_prepare_cloth_store() || size == 0) return 0;
    g_current_cloth_set = &g_cloth_sets[0];
    if (!fuzz_write_file(input_path(), std::vector<uint8_t>(data + 1, data + size))) return 0;
    if (open_garment_file(input_path(), 1 + (data[0] & 1))) {
        Archive out = Archive::toMemory();
        write_cloth_set(out);
    }
    return 0;
}
