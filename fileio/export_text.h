// The text side of the exports: a buffered writer whose numbers come out exactly as the C
// library prints them in the "C" locale ("%.6f", "%d"), whatever LC_NUMERIC the toolkit set,
// and the forms an object name takes in each format so that outside readers accept it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <string>
#include <string_view>
#include <vector>

// Writes `value` as printf("%.*f", decimals, value) does in the "C" locale; decimals 0..9.
// Returns the end of what was written; `out` needs room for 350 + decimals characters.
char* format_fixed(char* out, double value, int decimals);
// Writes `value` as printf("%d") does; `out` needs room for 20 characters.
char* format_integer(char* out, int64_t value);

// A write into an export file that failed, with its errno (the writes may run on another thread,
// whose errno the closer never sees).
void note_export_write_error(std::FILE* file, int error);
// Closes an export file: 0, or the errno of the last write into it that failed, else of the
// close (EIO when the stream failed for a reason nobody noted).
int close_export_text_file(std::FILE* file);

// Collects text in a large buffer and hands it to the open file in big writes. The caller may use
// the file again once flush() (or the destructor) returned.
class ExportText {
public:
    explicit ExportText(std::FILE* file);
    // Collects into `sink` instead of a file (appended at each flush).
    explicit ExportText(std::string* sink);
    ~ExportText();
    ExportText(const ExportText&) = delete;
    ExportText& operator=(const ExportText&) = delete;

    ExportText& text(std::string_view s) {
        if (s.size() > kBufferSize - used_) flushFor(s.size());
        if (s.size() > kBufferSize) {
            writeOut(s.data(), s.size());
        } else {
            std::memcpy(buffer_ + used_, s.data(), s.size());
            used_ += s.size();
        }
        return *this;
    }
    ExportText& ch(char c) {
        if (used_ == kBufferSize) flushFor(1);
        buffer_[used_++] = c;
        return *this;
    }
    // "%.<decimals>f"; fixed() is "%f".
    ExportText& number(double value, int decimals) {
        if (kNumberRoom > kBufferSize - used_) flushFor(kNumberRoom);
        used_ = static_cast<size_t>(format_fixed(buffer_ + used_, value, decimals) - buffer_);
        return *this;
    }
    ExportText& fixed(double value) { return number(value, 6); }
    // A number already formatted in a 16-byte slot (at most 15 characters used).
    ExportText& slot(const char (&text)[16], size_t length) {
        if (kNumberRoom > kBufferSize - used_) flushFor(kNumberRoom);
        std::memcpy(buffer_ + used_, text, 16);
        used_ += length;
        return *this;
    }
    // "%d".
    ExportText& integer(int64_t value) {
        if (kNumberRoom > kBufferSize - used_) flushFor(kNumberRoom);
        used_ = static_cast<size_t>(format_integer(buffer_ + used_, value) - buffer_);
        return *this;
    }

    // Room for n bytes (at most 64 KiB) written straight into the buffer, then commit(end).
    char* reserve(size_t n) {
        if (n > kBufferSize - used_) flushFor(n);
        return buffer_ + used_;
    }
    void commit(char* end) { used_ = static_cast<size_t>(end - buffer_); }

    // Hands the buffer to the file; false once any write to it failed.
    bool flush();

private:
    static constexpr size_t kBufferSize = 1 << 20;
    static constexpr size_t kNumberRoom = 384;
    void flushFor(size_t n);
    // Writes after any write in flight; both leave nothing in flight.
    void writeOut(const char* data, size_t n);
    void waitForWriter();

    std::FILE* file_;
    std::string* sink_ = nullptr;
    char* buffer_;
    char* spare_ = nullptr;  // the buffer the writer thread is writing
    // The writer thread, started with the first full buffer: it writes spare_[0..spare_used_).
    std::thread writer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool job_ = false;       // spare_ waits to be written
    bool quit_ = false;
    bool writer_ok_ = true;
    size_t spare_used_ = 0;
    void writerLoop();
    size_t used_ = 0;
    bool ok_ = true;
};

// The decimal texts of first, first + 1, ... first + count - 1, for lines that repeat them.
class NumberTexts {
public:
    NumberTexts(int64_t first, int32_t count);
    // Writes the text of first + i; numbers outside the range are formatted on the spot.
    void put(ExportText& out, int64_t i) const {
        if (i >= 0 && i < static_cast<int64_t>(slots_.size())) {
            out.slot(slots_[i].text, static_cast<uint8_t>(slots_[i].text[15]));
        } else {
            out.integer(first_ + i);
        }
    }
    // The same into a reserved buffer (16 bytes of room beyond the text).
    char* put(char* p, int64_t i) const {
        if (i >= 0 && i < static_cast<int64_t>(slots_.size())) {
            std::memcpy(p, slots_[i].text, 16);
            return p + static_cast<uint8_t>(slots_[i].text[15]);
        }
        return format_integer(p, first_ + i);
    }

private:
    // The digits, and their count in the last byte (numbers have at most 15 characters here).
    struct Slot {
        char text[16];
    };
    int64_t first_;
    std::vector<Slot> slots_;
};

// Object names as the formats take them. Names are UTF-8; bytes that are not valid UTF-8 and
// control characters (line breaks would end a DXF value or an OBJ statement) become '_' in every
// form, and an empty name becomes "_".
// Plain text (DXF values, comments, 3DS names): nothing more.
std::string export_text_name(std::string_view name);
// One blank-free token (OBJ and MTL statements, ray-tracer names): blanks become '_'.
std::string export_token_name(std::string_view name);
// A VRML97 node name (DEF): the characters the grammar excludes become '_', and a name that
// starts with a digit or a sign gets a leading '_'.
std::string export_vrml_name(std::string_view name);
// The tail of a POV-Ray identifier (after the "M" the template puts first): ASCII letters, digits
// and '_' stay, every other character becomes "_u" and its code point in hex.
std::string export_pov_name(std::string_view name);
// A 3D Studio ASCII quoted name: quotes become '\''.
std::string export_quoted_name(std::string_view name);

// The pictures the exported objects use, copied into `folder` beside the exported file (each file
// name once; the first object's picture wins a name two pictures share), so that the file can
// name them relatively. Returns, per object of the table, the name to write: the picture's file
// name, or "" for an object without a picture that can be found. With a prefix, each picture
// that `readable` gives a keyword for is copied as prefix + number + extension (for readers that
// take plain ASCII names only) and the others are left out, except, with `compressedAsPng`, a DDS
// picture whose compressed entry is loaded: it is written as prefix + number + ".png". `layer` 2
// takes the objects' second texture layer.
std::vector<std::string> copy_object_pictures(const std::string& folder, std::string_view prefix = {},
                                              std::string_view (*readable)(std::string_view) = nullptr,
                                              int layer = 1, bool compressedAsPng = false);
