// Single values written to and read from a C stream byte by byte, in the order the bytes lie in
// memory, each as wide as its width value. They stand beside the archive; no file of the
// program is made of them.
#pragma once

#include <cstdint>
#include <cstdio>

// The widths of a float, a 16-bit integer, a 32-bit integer and a double in the stream.
inline constexpr int kStreamFloatBytes = 4;
inline constexpr int kStreamInt16Bytes = 2;
inline constexpr int kStreamInt32Bytes = 4;
inline constexpr int kStreamDoubleBytes = 8;

// Each write is false when a byte could not be written; each read false when the stream ended
// before the value (the value is then left as it was).
bool write_stream_float(std::FILE* file, float value);
bool write_stream_int16(std::FILE* file, int16_t value);
bool write_stream_int32(std::FILE* file, int32_t value);
bool write_stream_double(std::FILE* file, double value);
bool write_stream_doubles3(std::FILE* file, const double (&values)[3]);
bool write_stream_char(std::FILE* file, char value);

bool read_stream_float(std::FILE* file, float& value);
bool read_stream_int16(std::FILE* file, int16_t& value);
bool read_stream_int32(std::FILE* file, int32_t& value);
bool read_stream_double(std::FILE* file, double& value);
bool read_stream_doubles3(std::FILE* file, double (&values)[3]);
bool read_stream_char(std::FILE* file, char& value);
