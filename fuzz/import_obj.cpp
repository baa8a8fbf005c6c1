// The OBJ importer with its material library: the input up to its first zero byte is the OBJ
// file, the rest the library "lib.mtl" beside it.
#include <cstring>

#include "fileio/import_obj.h"
#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    import_fuzz_begin();
    const std::filesystem::path& folder = import_fuzz_folder("import-obj");
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t obj_size = zero ? static_cast<size_t>(zero - data) : size;
    const std::filesystem::path obj = folder / "in.obj";
    if (!import_fuzz_write(obj, data, obj_size)) return 0;
    if (zero && !import_fuzz_write(folder / "lib.mtl", zero + 1, size - obj_size - 1)) return 0;
    if (!zero) std::remove((folder / "lib.mtl").c_str());
    // Some inputs are read in small parts, as large files are, to reach the joining of parts
    // (threads cost their start-up: not every input).
    g_obj_parse_part_bytes = size % 8 == 0 ? 1 + size % 61 : size_t(4) << 20;
    import_obj_file(obj.string());
    import_fuzz_check_and_reset();
    return 0;
}
