// The STL importer, binary and ASCII.
#include "fileio/import_stl.h"
#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    import_fuzz_begin();
    const std::filesystem::path path = import_fuzz_folder("import-stl") / "in.stl";
    if (!import_fuzz_write(path, data, size)) return 0;
    import_stl_file(path.string());
    // Runs whether or not the file was accepted: the object table outlives this call, and
    // leftovers would reach the next input.
    import_fuzz_check_and_reset();
    return 0;
}
