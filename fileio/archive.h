// The native archive: little-endian int32, IEEE doubles and floats, length-prefixed GBK texts and
// raw bytes, with no markers. Reading works on the whole file in memory so that every count and
// length can be checked against what is left; a short read sets a sticky failure and yields zeros.
// A large file is mapped, its pages brought in by a thread of its own while the reader parses
// what has come; the pages of what a reader has released (releaseBefore) are dropped, so that a
// large open need not hold the whole file beside the records made from it. Should another
// program cut the file short meanwhile, what it lost reads as zeros and the archive fails, the
// file refused as unreadable.
// Writing to a file goes in large chunks to a temporary file beside it that close() renames into
// place, so a failed or abandoned write never empties or damages the file it replaces.
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/mapped_file.h"
#include "platform/part_files.h"
#include "platform/regular_file.h"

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
    // A storing archive that close() puts in place at `path`; ok() is false when the temporary
    // file beside it cannot be made.
    static Archive openWrite(const std::string& path);

    Archive(Archive&& other) noexcept;
    Archive& operator=(Archive&& other) noexcept;
    ~Archive();

    bool isLoading() const { return mode_ == Mode::Load; }
    bool isStoring() const { return mode_ == Mode::Store; }
    // False once anything failed: the file could not be opened, a read ran past the end or met a
    // value outside its limit, or a mapped file lost bytes to a cut.
    bool ok() const {
        // Checked even after another failure: zeros read from a cut file are the cut's doing.
        if (mapping_ && !refusal_) checkMapping();
        return ok_;
    }
    const std::string& path() const { return path_; }
    // Why openRead could not read the file (none once it was read), or why a mapped file could
    // not be read to its end.
    const FileRefusal& refusal() const {
        ok();
        return refusal_;
    }

    // --- loading ---
    int32_t readInt32() {
        int32_t v = 0;
        if (need(4)) take(&v, 4);
        return v;
    }
    double readDouble() {
        double v = 0.0;
        if (need(8)) take(&v, 8);
        return v;
    }
    float readFloat() {
        float v = 0.0f;
        if (need(4)) take(&v, 4);
        return v;
    }
    // n doubles in a row, the bulk form of readDouble; false (and zeros) when fewer are left.
    bool readDoubles(double* out, size_t n) {
        if (n <= remaining() / 8 && need(n * 8)) {
            take(out, n * 8);
            return true;
        }
        ok_ = false;
        if (n) std::memset(out, 0, n * 8);
        return false;
    }
    // A text: int32 byte count, then that many GBK bytes; returned as UTF-8. A negative count or
    // one beyond `max_bytes` or beyond the data left fails the archive and yields "".
    std::string readText(size_t max_bytes = kMaxText);
    bool readBytes(void* out, size_t n);
    // Copies up to n bytes from the read position without passing over them; returns how many
    // there were.
    size_t peek(void* out, size_t n);
    // Back to an earlier read position (one position() gave), for a reader that reads again.
    void rewindTo(size_t position) {
        if (mode_ == Mode::Load && position <= pos_) pos_ = position;
    }
    // Skips n bytes; fails when fewer are left.
    bool skip(size_t n);
    // The next n bytes as they lie in the input, passed over: valid while the archive lives, for
    // a reader that decodes them elsewhere. Null (the archive failed) when fewer are left.
    const uint8_t* takeSpan(size_t n) {
        if (!need(n)) return nullptr;
        const uint8_t* at = in_ + pos_;
        pos_ += n;
        return at;
    }
    // Reads an int32 count and checks it against 0..max and against the bytes left, each item
    // taking at least `min_item_bytes`; fails the archive and returns -1 when it does not fit.
    int32_t readCount(int32_t max, size_t min_item_bytes);
    // Says that nothing before `offset` is read again (spans included), from any thread: a large
    // file's pages there are dropped, on the thread that brings them in (read again, they come
    // back from the file).
    void releaseBefore(size_t offset);
    size_t remaining() const { return total_size_ - pos_; }
    size_t position() const { return pos_; }
    // Marks the archive failed (a reader found a value it cannot accept).
    void fail() { ok_ = false; }

    // --- storing ---
    void writeInt32(int32_t v) { put(&v, 4); }
    void writeDouble(double v) { put(&v, 8); }
    void writeFloat(float v) { put(&v, 4); }
    // n doubles in a row, the bulk form of writeDouble.
    void writeDoubles(const double* values, size_t n) { put(values, n * 8); }
    // Writes UTF-8 text as GBK with its int32 byte count.
    void writeText(std::string_view utf8);
    void writeBytes(const void* data, size_t n);
    // Room for n bytes after what is stored, for the caller to fill before its next write: the
    // bulk form for a writer that lays out many values itself. A loading archive fails and
    // gives scratch room.
    uint8_t* appendSpace(size_t n);
    // What a loading archive reads, or what a storing archive to memory holds.
    const std::vector<uint8_t>& bytes() const {
        if (mode_ == Mode::Store) data_.resize(end_);
        if ((file_ || mapping_) && data_.size() != total_size_) {
            const_cast<Archive*>(this)->waitForAll();
            data_.assign(in_, in_ + in_size_);
        }
        return data_;
    }

    // Storing to a file: writes everything beside the target, flushes it to the disk and renames
    // it into place. Returns false (and leaves any old file untouched) when that fails.
    bool close();
    // The system's reason a store to a file failed, as " (reason)"; "" when it gave none.
    std::string failureReason() const { return system_reason(write_error_); }

    // The version header: "ver" and an int32 date. readHeader sets g_file_version to the date, or
    // to 0 when the file does not begin with "ver". A file read as version 0 is read from byte 0,
    // also when it begins "ver" with the version 0, unless `rewind_on_zero` is false (cloth files
    // then carry on after the header).
    void readHeader(bool rewind_on_zero = true);
    void writeHeader(int32_t version);

    static constexpr size_t kMaxText = 1 << 20;

private:
    // The format is little-endian like the host, so values are copied as they lie in memory.
    static_assert(std::endian::native == std::endian::little, "the archive copies values as they lie in memory");

    explicit Archive(Mode mode);
    bool need(size_t n) {
        if (ok_ && mode_ == Mode::Load && n <= in_size_ - pos_) return true;
        return needArriving(n);
    }
    // need() past what the file's reader has brought so far: waits for more, or fails.
    bool needArriving(size_t n);
    // Whether n more bytes are there or will come, without failing the archive.
    bool arrives(size_t n);
    void waitForAll();
    // A mapped file cut short under the reader: failed and refused as unreadable.
    void lost() const;
    // Calls lost() once what was read of a mapped file is not the file's: a page lost to a cut,
    // or, once the reader is in the last page, a cut inside it (read as zeros with no fault).
    void checkMapping() const;
    void take(void* out, size_t n) {
        std::memcpy(out, in_ + pos_, n);
        pos_ += n;
    }
    // Appends n bytes at the end of the buffer, which is kept larger than what it holds (a file's
    // buffer is written out when full, a memory buffer doubles).
    void put(const void* data, size_t n) {
        if (mode_ != Mode::Store) {
            ok_ = false;
            return;
        }
        if (data_.size() - end_ < n) grow(n);
        if (n) std::memcpy(data_.data() + end_, data, n);
        end_ += n;
    }
    // Room for n more bytes.
    void grow(size_t n);
    // Writes the buffer to the temporary file and empties it.
    void flush();
    // Closes and removes the temporary file of a write that was not completed.
    void abandon();

    Mode mode_;
    mutable std::vector<uint8_t> data_;  // a storing archive's buffer; a loading one's bytes from fromBytes
    // A file read by openRead, left uninitialised before the read fills it (clearing it first
    // cost as much as a tenth of opening a large scene).
    std::unique_ptr<uint8_t[]> file_;
    // A large file read by openRead, mapped (held apart so that its place survives a move).
    std::unique_ptr<CMappedFile> mapping_;
    std::FILE* mapped_source_ = nullptr;  // the mapped file, open to see its size
    // Brings in mapping_ while it is read; declared after it so that it stops before the mapping goes.
    struct FileReader;
    std::unique_ptr<FileReader> reader_;
    const uint8_t* in_ = nullptr;  // what a loading archive reads: data_, file_ or mapping_
    size_t in_size_ = 0;           // bytes of in_ that are there to read
    size_t total_size_ = 0;        // bytes of the whole input
    std::vector<uint8_t> scratch_;  // appendSpace's room in an archive that does not store
    size_t end_ = 0;         // bytes held by a storing archive's buffer
    std::FILE* out_ = nullptr;  // the temporary file of a storing archive with a path
    size_t pos_ = 0;
    std::string path_;
    mutable bool ok_ = true;  // ok() finds a cut in a mapped file
    mutable FileRefusal refusal_;
    int write_error_ = 0;  // errno of a failed store to a file
    bool closed_ = false;
};
