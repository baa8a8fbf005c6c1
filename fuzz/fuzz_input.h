// Shared by the record fuzz targets: the input builder that reaches deep into a well-formed file.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The first byte chooses: even, the rest of the input as it is; odd, the file `well_formed`
// returns for that byte (built on demand), cut where bytes 1 and 2 say when bit 1 is set, then
// patched by each following triple (two bytes of place, one of XOR).
template <class WellFormed>
std::vector<uint8_t> fuzz_patched_input(const uint8_t* data, size_t size, WellFormed well_formed) {
    if (size == 0) return {};
    if ((data[0] & 1) == 0) return std::vector<uint8_t>(data + 1, data + size);
    std::vector<uint8_t> file = well_formed(data[0]);
    size_t i = 1;
    if (size >= 3) {
        const size_t cut = (size_t(data[1]) << 8 | data[2]) % (file.size() + 1);
        if (data[0] & 2) file.resize(cut);
        i = 3;
    }
    for (; i + 2 < size && !file.empty(); i += 3) file[(size_t(data[i]) << 8 | data[i + 1]) % file.size()] ^= data[i + 2];
    return file;
}

// Writes `bytes` to `path`; false when the file cannot be made.
inline bool fuzz_write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return true;
}

// `name` in a folder of its own made for this process under /tmp ("/tmp" itself when none can be
// made), so that parallel fuzz runs do not share their input files.
inline std::string fuzz_scratch_path(const std::string& tag, const std::string& name) {
    std::string folder = "/tmp/zelvik_fuzz_" + tag + "_XXXXXX";
    const char* made = mkdtemp(folder.data());
    return std::string(made ? made : "/tmp") + "/" + name;
}
