// Small files written and read by the file tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

class Archive;

using Bytes = std::vector<uint8_t>;

// `s` as one word of a shell command line.
inline std::string shell_quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// An empty folder of its own for the running test: <test output>/<group>/<suite>_<test>.
std::filesystem::path fresh_test_folder(const std::string& group);

Bytes read_file(const std::filesystem::path& path);
// Creates the parent folders first.
void write_file(const std::filesystem::path& path, const Bytes& bytes);
// A 2 x 2 24-bit BMP whose first pixel of each row starts with `shade`.
void write_bmp(const std::filesystem::path& path, uint8_t shade = 0xFF);
// A short 8 kHz mono 16-bit WAV of 32 samples.
// A mono 16-bit WAV at 8000 Hz of `samples` samples.
void write_wav(const std::filesystem::path& path, int samples = 32);
// Three doubles, as the archive writes points.
void write_xyz(Archive& a, double x, double y, double z);

// Little-endian values appended as the archive stores them; texts are ASCII with their length.
struct ByteWriter {
    Bytes b;
    void i32(int32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    }
    void f32(float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        i32(static_cast<int32_t>(u));
    }
    void f64(double v) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    void text(const std::string& ascii) {
        i32(static_cast<int32_t>(ascii.size()));
        b.insert(b.end(), ascii.begin(), ascii.end());
    }
};
