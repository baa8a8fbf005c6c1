// The 3DS importer: the chunk walk, materials and texture maps.
#include "fileio/import_3ds.h"
#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    import_fuzz_begin();
    const std::filesystem::path path = import_fuzz_folder("import-3ds") / "in.3ds";
    if (!import_fuzz_write(path, data, size)) return 0;
    import_3ds_file(path.string());
    import_fuzz_check_and_reset();
    return 0;
}
