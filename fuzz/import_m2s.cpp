// The M2S importer; the texture-set question answers by the input's length (1, 2 or 3).
#include "fileio/import_m2s.h"
#include "import_fuzz.h"

namespace {
// Carries the input's length to the question callback, which takes no arguments.
size_t g_size = 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    import_fuzz_begin();
    static const bool installed = [] {
        // Installed once, but g_size is read at each call, so a 7-byte input answers 7 % 3 + 1 =
        // 2.
        set_texture_set_question([] { return static_cast<int32_t>(g_size % 3 + 1); });
        return true;
    }();
    (void)installed;
    g_size = size;
    const std::filesystem::path path = import_fuzz_folder("import-m2s") / "in.m2s";
    if (!import_fuzz_write(path, data, size)) return 0;
    import_m2s_file(path.string());
    import_fuzz_check_and_reset();
    return 0;
}
