/*
 * Gives each test an empty folder and writes small binary files for it. The BMP and WAV writers
 * assemble a whole file in memory with put and tag, then hand it to write_file, so the layout does
 * not depend on the machine's byte order or on struct padding.
 */
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "fileio/archive.h"

namespace fs = std::filesystem;

fs::path fresh_test_folder(const std::string& group) {
    // Needs a running test: current_test_info is null outside one.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
        if (c == '/') c = '_';  // parameterised tests
    const fs::path dir = fs::path(ZELVIK_TEST_OUTPUT) / group / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

Bytes read_file(const fs::path& path) {
    // A file that cannot be opened reads as empty.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const Bytes& bytes) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

namespace {

void put(Bytes& b, uint32_t v, int n) {
    // Low byte first: 70 in 4 bytes is 46 00 00 00 in hex. n is at most 4, the width of v.
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void tag(Bytes& b, const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
}

}  // namespace

void write_bmp(const fs::path& path, uint8_t shade) {
    Bytes b;
    b.reserve(54 + 16);
    b.push_back('B');
    b.push_back('M');
    put(b, 54 + 16, 4), put(b, 0, 4), put(b, 54, 4), put(b, 40, 4), put(b, 2, 4), put(b, 2, 4);
    put(b, 1, 2), put(b, 24, 2);
    put(b, 0, 4), put(b, 16, 4), put(b, 2835, 4), put(b, 2835, 4), put(b, 0, 4), put(b, 0, 4);
    // Each row is six pixel bytes in blue, green, red order and two of padding: shade 00 FF, 00 00
    // FF, 00 00.
    for (int row = 0; row < 2; ++row) put(b, 0x00FF0000u | shade, 4), put(b, 0x00FF00, 4);
    write_file(path, b);
}

void write_wav(const fs::path& path, int samples) {
    Bytes b;
    // 32 samples make 64 data bytes; the RIFF size is then 100, the 108-byte file less its first
    // 8.
    const uint32_t bytes = 2u * static_cast<uint32_t>(samples);
    tag(b, "RIFF"), put(b, 36 + bytes, 4), tag(b, "WAVE"), tag(b, "fmt "), put(b, 16, 4), put(b, 1, 2), put(b, 1, 2);
    put(b, 8000, 4), put(b, 16000, 4), put(b, 2, 2), put(b, 16, 2), tag(b, "data"), put(b, bytes, 4);
    for (int i = 0; i < samples; ++i) put(b, uint32_t(i % 32 * 100), 2);
    write_file(path, b);
}

void write_xyz(Archive& a, double x, double y, double z) {
    a.writeDouble(x);
    a.writeDouble(y);
    a.writeDouble(z);
}
