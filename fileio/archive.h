// The native archive: little-endian int32, IEEE doubles and floats, length-prefixed GBK texts and
// raw bytes, with no markers. Reading works on the whole file in memory so that every count and
// length can be checked against what is left; a short read sets a sticky failure and yields zeros.
// Writing goes to a buffer that close() puts in place through a temporary file, so a failed or
// abandoned write never empties or damages the file it replaces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The version being read or written (a date YYYYMMDD; 0 for a file without the "ver" header).
extern int32_t g_file_version;

class Archive {
public:
    enum class Mode { Load, Store };

    // A loading archive over bytes in memory.
    static Archive fromBytes(std::vector<uint8_t> bytes);
    // A storing archive into memory (bytes() gives the result).
    static Archive toMemory();
    // Opens a file for loading; ok() is false when it cannot be read.
    static Archive openRead(const std::string& path);
    // A storing archive that close() writes to `path`.
    static Archive openWrite(const std::string& path);

    Archive(Archive&&) noexcept = default;
    Archive& operator=(Archive&&) noexcept = default;
    ~Archive();

    bool isLoading() const { return mode_ == Mode::Load; }
    bool isStoring() const { return mode_ == Mode::Store; }
    // False once anything failed: the file could not be opened, or a read ran past the end or
    // met a value outside its limit.
    bool ok() const { return ok_; }
    const std::string& path() const { return path_; }

    // --- loading ---
    int32_t readInt32();
    double readDouble();
    float readFloat();
    // A text: int32 byte count, then that many GBK bytes; returned as UTF-8. A negative count or
    // one beyond `max_bytes` or beyond the data left fails the archive and yields "".
    std::string readText(size_t max_bytes = kMaxText);
    bool readBytes(void* out, size_t n);
    // Skips n bytes; fails when fewer are left.
    bool skip(size_t n);
    // Reads an int32 count and checks it against 0..max and against the bytes left, each item
    // taking at least `min_item_bytes`; fails the archive and returns -1 when it does not fit.
    int32_t readCount(int32_t max, size_t min_item_bytes);
    size_t remaining() const { return data_.size() - pos_; }
    size_t position() const { return pos_; }
    // Marks the archive failed (a reader found a value it cannot accept).
    void fail() { ok_ = false; }

    // --- storing ---
    void writeInt32(int32_t v);
    void writeDouble(double v);
    void writeFloat(float v);
    // Writes UTF-8 text as GBK with its int32 byte count.
    void writeText(std::string_view utf8);
    void writeBytes(const void* data, size_t n);
    const std::vector<uint8_t>& bytes() const { return data_; }

    // Storing to a file: writes everything beside the target and renames it into place.
    // Returns false (and leaves any old file untouched) when that fails.
    bool close();

    // The version header: "ver" and an int32 date. readHeader sets g_file_version to the date, or
    // to 0 and rewinds to byte 0 when the file does not begin with "ver".
    void readHeader();
    void writeHeader(int32_t version);

    static constexpr size_t kMaxText = 1 << 20;

private:
    explicit Archive(Mode mode) : mode_(mode) {}
    bool need(size_t n);

    Mode mode_;
    std::vector<uint8_t> data_;
    size_t pos_ = 0;
    std::string path_;
    bool ok_ = true;
    bool closed_ = false;
};
