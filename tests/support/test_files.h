// Small files written and read by the file tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

class Archive;

using Bytes = std::vector<uint8_t>;

Bytes read_file(const std::filesystem::path& path);
// Creates the parent folders first.
void write_file(const std::filesystem::path& path, const Bytes& bytes);
// A 2 x 2 24-bit BMP whose first pixel of each row starts with `shade`.
void write_bmp(const std::filesystem::path& path, uint8_t shade = 0xFF);
// A short 8 kHz mono 16-bit WAV of 32 samples.
void write_wav(const std::filesystem::path& path);
// Three doubles, as the archive writes points.
void write_xyz(Archive& a, double x, double y, double z);
