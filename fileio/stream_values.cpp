/*
 * Copies single values to a C stream as raw bytes and back. The public functions fix a type and
 * its stream width and hand over to put and get, which move the value through a byte array, one
 * fputc or fgetc for each byte. Bytes keep the machine's own order, so the reader must run with
 * the same byte order as the writer.
 */
#include "fileio/stream_values.h"

#include <cstring>

namespace {

template <int Width, typename T>
bool put(std::FILE* file, T value) {
    // A type whose size differs from its stream width stops the build, so the copy can neither
    // overrun the array nor leave part of it unset.
    static_assert(Width == sizeof(T));
    unsigned char bytes[Width];
    std::memcpy(bytes, &value, Width);
    // A failure partway leaves the earlier bytes of the value in the stream.
    for (unsigned char b : bytes)
        if (std::fputc(b, file) == EOF) return false;
    return true;
}

template <int Width, typename T>
bool get(std::FILE* file, T& value) {
    static_assert(Width == sizeof(T));
    unsigned char bytes[Width];
    for (unsigned char& b : bytes) {
        const int c = std::fgetc(file);
        if (c == EOF) return false;
        b = static_cast<unsigned char>(c);
    }
    std::memcpy(&value, bytes, Width);
    return true;
}

}  // namespace

bool write_stream_float(std::FILE* file, float value) { return put<kStreamFloatBytes>(file, value); }
bool write_stream_int16(std::FILE* file, int16_t value) { return put<kStreamInt16Bytes>(file, value); }
bool write_stream_int32(std::FILE* file, int32_t value) { return put<kStreamInt32Bytes>(file, value); }
bool write_stream_double(std::FILE* file, double value) { return put<kStreamDoubleBytes>(file, value); }
bool write_stream_doubles3(std::FILE* file, const double (&values)[3]) {
    for (double v : values)
        if (!write_stream_double(file, v)) return false;
    return true;
}
bool write_stream_char(std::FILE* file, char value) { return put<1>(file, value); }

bool read_stream_float(std::FILE* file, float& value) { return get<kStreamFloatBytes>(file, value); }
bool read_stream_int16(std::FILE* file, int16_t& value) { return get<kStreamInt16Bytes>(file, value); }
bool read_stream_int32(std::FILE* file, int32_t& value) { return get<kStreamInt32Bytes>(file, value); }
bool read_stream_double(std::FILE* file, double& value) { return get<kStreamDoubleBytes>(file, value); }
bool read_stream_doubles3(std::FILE* file, double (&values)[3]) {
    // Collected in a local first: when the third double is missing, the first two do not reach the
    // caller, though their sixteen bytes are already consumed.
    double read[3];
    for (double& v : read)
        if (!read_stream_double(file, v)) return false;
    std::memcpy(values, read, sizeof read);
    return true;
}
bool read_stream_char(std::FILE* file, char& value) { return get<1>(file, value); }
