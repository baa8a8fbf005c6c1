// Tips files as a user may have edited them: any bytes are read without fault, reading always
// ends (also in a file without one tip), and every tip read is a tip line.
#include "fuzz_input.h"
#include "platform/tip_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz_scratch_path("tip_file", "Kw.tip");
    if (!fuzz_write_file(path, std::vector<uint8_t>(data, data + size))) return 0;
    TipFile file;
    if (!file.open(path)) return 0;
    // The offset the profile stored may be anything.
    if (size > 0 && !file.seek(data[0] % (size + 2))) file.seek(0);
    std::string tip;
    for (int i = 0; i < 8; ++i) {
        const TipFile::Read read = file.next_tip(tip);
        if (read != TipFile::Read::Tip) break;
        if (tip.empty() || tip[0] == ';' || tip[0] == ' ' || tip[0] == '\t') std::abort();
    }
    return 0;
}
