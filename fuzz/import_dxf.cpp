// The DXF importer: polyface meshes and 3DFACE entities.
#include "fileio/import_dxf.h"
#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    import_fuzz_begin();
    const std::filesystem::path path = import_fuzz_folder("import-dxf") / "in.dxf";
    if (!import_fuzz_write(path, data, size)) return 0;
    import_dxf_file(path.string());
    import_fuzz_check_and_reset();
    return 0;
}
