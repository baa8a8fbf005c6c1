/*
 * Turns numbers, names and pictures into what the export formats need, and moves the text to a
 * file or a string. Callers append to an ExportText, which formats into a 1 MiB buffer. A full
 * buffer is swapped with a spare that a writer thread puts into the file, while the remainder goes
 * out on the caller's thread at flush(). Failed writes are noted per FILE* in a map shared by
 * threads, and close_export_text_file() picks the note up, so the ExportText must be flushed or
 * destroyed before its file is closed. The name functions share one UTF-8 walk and differ in how
 * they replace characters.
 */
#include "fileio/export_text.h"

#include <cerrno>
#include <charconv>
#include <utility>
#include <algorithm>
#include <cmath>
#include <immintrin.h>
#include <cstring>
#include <filesystem>
#include <optional>
#include <map>
#include <set>

#include "records/dxt_decode.h"
#include "platform/image_codecs.h"
#include "platform/paths.h"
#include "platform/ui_services.h"
#include "scene/scene_object.h"

namespace {

// Indexed by the number of decimals, 0 to 9, which is why format_fixed has a compiled instance for
// just these precisions.
constexpr uint64_t kPowersOf10[] = {1ull,         10ull,         100ull,         1000ull,        10000ull,
                                    100000ull,    1000000ull,    10000000ull,    100000000ull,   1000000000ull};

// For values beyond 64 bits. The digits come out lowest first, so they are collected and then
// copied in reverse; a 128-bit number has at most 39 of them.
char* write_unsigned(char* out, unsigned __int128 v) {
    char digits[48];
    int n = 0;
    while (v >= 10) {
        const unsigned __int128 q = v / 10;
        digits[n++] = static_cast<char>('0' + static_cast<int>(v - q * 10));
        v = q;
    }
    digits[n++] = static_cast<char>('0' + static_cast<int>(v));
    while (n) *out++ = digits[--n];
    return out;
}

// "00" to "99": two digits at a time halve the divisions.
struct DigitPairs {
    char text[200];
    constexpr DigitPairs() : text() {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = static_cast<char>('0' + i / 10);
            text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr DigitPairs kPairs;

// "000" to "999".
struct DigitTriples {
    char text[3000];
    constexpr DigitTriples() : text() {
        for (int i = 0; i < 1000; ++i) {
            text[3 * i] = static_cast<char>('0' + i / 100);
            text[3 * i + 1] = static_cast<char>('0' + i / 10 % 10);
            text[3 * i + 2] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr DigitTriples kTriples;

// Below 1000: the digits without leading zeros.
[[gnu::always_inline]] inline char* write_small(char* out, unsigned v) {
    const int skip = (v < 100) + (v < 10);  // no branch: lengths vary at random
    // Copies three bytes whatever the length, so up to two bytes after the returned end are
    // overwritten and the caller needs room for them. For 7, skip is 2: the copy starts at the
    // last digit of "007", and the returned end is out + 1.
    std::memcpy(out, kTriples.text + 3 * v + skip, 3);
    return out + 3 - skip;
}

// Counts two digits per division: 12345 becomes 123 with n = 3, then 1 with n = 5, and the result
// is 5. Zero counts as one digit.
int digit_count(uint64_t v) {
    int n = 1;
    while (v >= 100) {
        v /= 100;
        n += 2;
    }
    return v >= 10 ? n + 1 : n;
}

// Exactly `width` digits of v (leading zeros); returns out + width.
char* write_digits(char* out, uint64_t v, int width) {
    // Fills from the right, so v needs no digit count and missing high digits become zeros: 42
    // with width 6 gives "000042". Digits of v beyond the width are dropped.
    char* p = out + width;
    int left = width;
    while (left >= 2) {
        const unsigned pair = static_cast<unsigned>(v % 100);
        v /= 100;
        p -= 2;
        std::memcpy(p, kPairs.text + 2 * pair, 2);
        left -= 2;
    }
    if (left) *--p = static_cast<char>('0' + v % 10);
    return out + width;
}

[[gnu::always_inline]] inline char* write_u64(char* out, uint64_t v) {
    if (v < 1000) return write_small(out, static_cast<unsigned>(v));
    if (v < 1000000) {
        // The thousands go without leading zeros and the rest with them: 45007 is written as "45"
        // and then "007".
        out = write_small(out, static_cast<unsigned>(v / 1000));
        std::memcpy(out, kTriples.text + 3 * (v % 1000), 3);
        return out + 3;
    }
    return write_digits(out, v, digit_count(v));
}

// Decodes one UTF-8 character at s[i]; its length, or 0 when the bytes are not valid UTF-8.
size_t utf8_length_at(std::string_view s, size_t i, uint32_t& code) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char c = b(0);
    size_t n;
    if (c < 0x80) {
        code = c;
        return 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
        // Lead bytes C0 and C1 are not accepted above, because they could only start an overlong
        // form of an ASCII character.
        n = 2;
        code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        code = c & 0x07;
    } else {
        return 0;
    }
    // A character cut off by the end of the text is invalid; this test must precede the loop,
    // which reads the following bytes.
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(k) & 0xC0) != 0x80) return 0;
        code = code << 6 | (b(k) & 0x3F);
    }
    // Rejects overlong forms, surrogates and codes above 10FFFF, which have the right bit pattern
    // but are not valid UTF-8.
    if ((n == 3 && code < 0x800) || (n == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return n;
}

// Walks the name's characters: `ascii` decides each ASCII one (returns its replacement text),
// other characters are kept, or passed to `other` when given.
template <class Ascii, class Other>
std::string map_name(std::string_view name, Ascii ascii, Other other) {
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        uint32_t code = 0;
        const size_t n = utf8_length_at(name, i, code);
        if (n == 0) {
            // Only one byte is skipped, so the walk picks up again at the next valid character:
            // the bytes C3 41 give "_A".
            out += '_';
            ++i;
        } else if (code < 0x20 || code == 0x7F) {
            out += '_';
            i += n;
        } else if (code < 0x80) {
            out += ascii(static_cast<char>(code));
            i += n;
        } else {
            out += other(name.substr(i, n), code);
            i += n;
        }
    }
    if (out.empty()) out = "_";
    return out;
}

std::string keep_other(std::string_view bytes, uint32_t) { return std::string(bytes); }

}  // namespace

namespace {

// One precision per instance, so that the divisions by 10^decimals are by constants.
template <int decimals>
char* format_fixed_as(char* out, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    const int biased = static_cast<int>(bits >> 52 & 0x7FF);
    uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
    int exponent;
    if (biased == 0) {
        // Zero and subnormal numbers have no implicit leading bit and share one fixed exponent. In
        // both branches |value| = mantissa * 2^exponent; 1.0 has mantissa 2^52 and exponent -52.
        exponent = -1074;
    } else {
        mantissa |= uint64_t{1} << 52;
        exponent = biased - 1075;
    }
    // Large or special values: the library's exact conversion (also locale-free).
    if (biased == 0x7FF || exponent > 10) {
        // An exponent above 10 means |value| is at least 2^63. The largest double has 309 digits
        // before the point, which with sign, point and decimals fits the room given here.
        return std::to_chars(out, out + 350 + 9, value, std::chars_format::fixed, decimals).ptr;
    }
    unsigned __int128 q;
    // Fast path: the double product r = |value| * 10^decimals is within r * 2^-53 of the exact
    // one, so it rounds as the exact product does unless its fraction lies that close to one half.
    const double r = std::fabs(value) * static_cast<double>(kPowersOf10[decimals]);
    // Rounded to nearest by the processor; the distance to it is exact below 2^52.
    const int64_t nearest = r < 4503599627370496.0 ? _mm_cvtsd_si64(_mm_set_sd(r)) : 0;
    const double distance = std::fabs(r - static_cast<double>(nearest));
    // The mantissa is below 2^53 and the power below 2^30, so the product stays below 2^83, and
    // the left shift by at most 10 further down cannot overflow 128 bits.
    const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * kPowersOf10[decimals];
    if (r < 4503599627370496.0 && 0.5 - distance > r * 2.3e-16) {
        q = static_cast<uint64_t>(nearest);
    } else if (exponent >= 0) {
        // value * 10^decimals = mantissa * 10^decimals * 2^exponent, held exactly in 128 bits,
        // then rounded half to even, as the C library rounds the exact binary value.
        q = scaled << exponent;
    } else if (-exponent >= 100) {
        // This branch also keeps the shift below under 128 bits; a subnormal number would
        // otherwise ask for a shift of 1074, which is undefined.
        q = 0;  // below 2^73 / 2^100: far less than one half
    } else {
        // Exact rounding for near ties. 0.125 with two decimals has r = 12.5, so the fast path
        // declines; here q = 12 and rest equals half, and since 12 is even it stays, giving
        // "0.12".
        const int shift = -exponent;
        q = scaled >> shift;
        const unsigned __int128 rest = scaled - (q << shift);
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
        if (rest > half || (rest == half && (q & 1))) ++q;
    }
    *out = '-';
    // The '-' is already in place and is kept only if the sign bit is set; otherwise the next
    // character overwrites it. Negative zero and negative values that round to zero keep their
    // sign, as printf does: -0.000000.
    out += bits >> 63;
    constexpr uint64_t unit = kPowersOf10[decimals];
    if (q <= UINT64_MAX) {
        const uint64_t v = static_cast<uint64_t>(q);
        out = write_u64(out, v / unit);
        if constexpr (decimals == 6) {
            // The six decimals are two table entries: v = 1234567 gives "1", then ".", "234" and
            // "567".
            const unsigned fraction6 = static_cast<unsigned>(v % unit);
            *out = '.';
            std::memcpy(out + 1, kTriples.text + 3 * (fraction6 / 1000), 3);
            std::memcpy(out + 4, kTriples.text + 3 * (fraction6 % 1000), 3);
            out += 7;
        } else if constexpr (decimals > 0) {
            *out++ = '.';
            out = write_digits(out, v % unit, decimals);
        }
    } else {
        // Reached when the scaled number exceeds 64 bits, with six decimals from about 1.8e13
        // upwards.
        out = write_unsigned(out, q / unit);
        if constexpr (decimals > 0) {
            *out++ = '.';
            out = write_digits(out, static_cast<uint64_t>(q % unit), decimals);
        }
    }
    return out;
}

}  // namespace

char* format_fixed(char* out, double value, int decimals) {
    // Turns the run-time precision into a template argument, so each instance divides by a
    // constant.
    switch (decimals) {
        case 0: return format_fixed_as<0>(out, value);
        case 1: return format_fixed_as<1>(out, value);
        case 2: return format_fixed_as<2>(out, value);
        case 3: return format_fixed_as<3>(out, value);
        case 4: return format_fixed_as<4>(out, value);
        case 5: return format_fixed_as<5>(out, value);
        case 6: return format_fixed_as<6>(out, value);
        case 7: return format_fixed_as<7>(out, value);
        case 8: return format_fixed_as<8>(out, value);
        case 9: return format_fixed_as<9>(out, value);
        default: return std::to_chars(out, out + 350 + 9, value, std::chars_format::fixed, decimals).ptr;
    }
}

namespace {

std::mutex g_write_errors_mutex;
std::map<std::FILE*, int> g_write_errors;  // the files whose writes failed, until closed

}  // namespace

void note_export_write_error(std::FILE* file, int error) {
    std::lock_guard<std::mutex> lock(g_write_errors_mutex);
    // A later failure on the same file replaces the earlier one. Zero is stored as EIO, because
    // the closer reads 0 as "nothing noted".
    g_write_errors.insert_or_assign(file, error ? error : EIO);
}

int close_export_text_file(std::FILE* file) {
    int noted = 0;
    {
        std::lock_guard<std::mutex> lock(g_write_errors_mutex);
        const auto at = g_write_errors.find(file);
        if (at != g_write_errors.end()) {
            noted = at->second;
            g_write_errors.erase(at);
        }
    }
    // Must be read before fclose, after which the stream may no longer be used.
    const bool failed = std::ferror(file) != 0;
    // fclose writes out what the C library still buffers, so a failure such as a full disk may
    // show up only here.
    const int closed = std::fclose(file) == 0 ? 0 : (errno ? errno : EIO);
    // Only a stream that failed takes the noted reason: a file closed elsewhere leaves its note
    // for the next file at that address.
    if (failed) return noted ? noted : closed ? closed : EIO;
    return closed;
}

ExportText::ExportText(std::FILE* file) : file_(file), buffer_(new char[kBufferSize]) {
    // Without a file the text is discarded, and flush() returns false even if nothing was
    // appended.
    if (!file_) ok_ = false;
}

// In this form flushFor returns before it would start the writer thread. The string must outlive
// this object, since the destructor still appends to it.
ExportText::ExportText(std::string* sink) : file_(nullptr), sink_(sink), buffer_(new char[kBufferSize]) {}

ExportText::~ExportText() {
    // The order matters: flush() waits for the write in flight and writes the rest, then the
    // thread is told to quit and joined, and only then are the buffers it could be reading freed.
    flush();
    if (writer_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        writer_.join();
    }
    delete[] buffer_;
    delete[] spare_;
}

char* format_integer(char* out, int64_t value) {
    uint64_t magnitude = static_cast<uint64_t>(value);
    if (value < 0) {
        *out++ = '-';
        // Negated as unsigned, so the smallest int64_t, whose positive value does not fit the
        // signed type, still comes out right.
        magnitude = 0 - magnitude;
    }
    return write_u64(out, magnitude);
}

void ExportText::writerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // The predicate is checked under the mutex, so a job or quit set before the thread starts
        // waiting is not missed.
        wake_.wait(lock, [this] { return job_ || quit_; });
        if (!job_) return;
        const size_t n = spare_used_;
        // The file write runs without the lock. That works because the caller does not touch
        // spare_ or the file while job_ is set.
        lock.unlock();
        const bool written = std::fwrite(spare_, 1, n, file_) == n;
        // Noted at once, before another call on this thread can change errno.
        if (!written) note_export_write_error(file_, errno);
        lock.lock();
        if (!written) writer_ok_ = false;
        job_ = false;
        wake_.notify_all();
    }
}

void ExportText::waitForWriter() {
    if (!writer_.joinable()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [this] { return !job_; });
    // Carries the thread's result over to ok_, which only the caller's side uses and which
    // therefore needs no lock.
    if (!writer_ok_) ok_ = false;
}

void ExportText::writeOut(const char* data, size_t n) {
    // Comes before the test for an empty write, so that flush() with nothing buffered still waits
    // for the last block and learns whether it failed.
    waitForWriter();
    if (!n) return;
    if (sink_) {
        sink_->append(data, n);
        return;
    }
    if (!file_) {
        ok_ = false;
    } else if (std::fwrite(data, 1, n, file_) != n) {
        note_export_write_error(file_, errno);
        ok_ = false;
    }
}

void ExportText::flushFor(size_t) {
    // A full buffer goes to the file on the writer thread while the next one fills: formatting
    // and the file system's work overlap. One write is in flight at a time, so the order holds.
    waitForWriter();
    if (sink_) {
        sink_->append(buffer_, used_);
        used_ = 0;
        return;
    }
    if (!file_) {
        used_ = 0;
        return;
    }
    // The spare buffer and the thread are created at the first overflow, so an export that fits
    // into one buffer never starts a thread.
    if (!spare_) {
        spare_ = new char[kBufferSize];
        writer_ = std::thread([this] { writerLoop(); });
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The swap is allowed because waitForWriter() has seen job_ false and only this side sets
        // it. The caller goes on with the empty buffer while the thread owns the full one.
        std::swap(buffer_, spare_);
        spare_used_ = used_;
        job_ = true;
    }
    used_ = 0;
    wake_.notify_all();
}

bool ExportText::flush() {
    writeOut(buffer_, used_);
    used_ = 0;
    return ok_;
}

NumberTexts::NumberTexts(int64_t first, int32_t count)
    // Numbers of more than 15 characters are never kept: they are formatted when written.
    : first_(first),
      slots_(count > 0 && first > -1e14 && first + count < 1e15 ? count : 0) {
    // If any number of the range could exceed 15 characters, slots_ is empty and put() formats
    // each one. Otherwise, with first = 98, slot 2 holds "100" and the length 3 in its last byte.
    char digits[24];
    for (size_t i = 0; i < slots_.size(); ++i) {
        const size_t n = static_cast<size_t>(format_integer(digits, first + static_cast<int64_t>(i)) - digits);
        std::memcpy(slots_[i].text, digits, n < 15 ? n : 15);
        slots_[i].text[15] = static_cast<char>(n < 15 ? n : 15);
    }
}

std::string export_text_name(std::string_view name) {
    return map_name(name, [](char c) { return std::string(1, c); }, keep_other);
}

std::string export_token_name(std::string_view name) {
    return map_name(name, [](char c) { return std::string(1, c == ' ' ? '_' : c); }, keep_other);
}

std::string export_vrml_name(std::string_view name) {
    // VRML97 identifiers exclude blanks, " # ' , . [ \ ] { } and control characters everywhere,
    // and + - and digits as the first character.
    std::string out = map_name(
        name,
        [](char c) {
            // strchr would also match a zero byte, the end of its list, but map_name has already
            // replaced control characters before calling this.
            return std::string(1, std::strchr(" \"#',.[\\]{}", c) ? '_' : c);
        },
        keep_other);
    // map_name never returns an empty string, so out[0] exists. "2 coat" first becomes "2_coat"
    // and then "_2_coat".
    if (out[0] == '+' || out[0] == '-' || (out[0] >= '0' && out[0] <= '9')) out.insert(out.begin(), '_');
    return out;
}

std::string export_pov_name(std::string_view name) {
    // The replacement keeps different characters apart where a plain '_' would not: "a-b" becomes
    // "a_u2Db" and "a.b" becomes "a_u2Eb".
    const auto hex = [](uint32_t code) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "_u%X", static_cast<unsigned>(code));
        return std::string(buffer);
    };
    return map_name(
        name,
        [&](char c) {
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
            return plain ? std::string(1, c) : hex(static_cast<unsigned char>(c));
        },
        [&](std::string_view, uint32_t code) { return hex(code); });
}

std::string export_quoted_name(std::string_view name) {
    return map_name(name, [](char c) { return std::string(1, c == '"' ? '\'' : c); }, keep_other);
}

namespace {

// A compressed texture entry as a PNG, top row first as picture files are (the entry's rows
// run from texture coordinate v = 0 up); RGB when every texel is opaque.
bool write_compressed_picture_png(const TextureImage& image, const std::string& path) {
    std::vector<uint8_t> rgba = decode_dxt(image.format, image.pixels, image.width, image.height);
    if (rgba.empty()) return false;
    const size_t w = static_cast<size_t>(image.width), h = static_cast<size_t>(image.height);
    bool opaque = true;
    for (size_t i = 3; i < rgba.size() && opaque; i += 4) opaque = rgba[i] == 255;
    const int channels = opaque ? 3 : 4;
    // The rows are filled upside down: with a height of 4, row 0 of the entry lands in row 3 of
    // the picture. With three channels the alpha byte is skipped.
    std::vector<uint8_t> rows(w * h * channels);
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) rows[((h - 1 - y) * w + x) * channels + c] = rgba[(y * w + x) * 4 + c];
    return png_write(path, rows.data(), image.width, image.height, channels);
}

}  // namespace

std::vector<std::string> copy_object_pictures(const std::string& folder, std::string_view prefix,
                                              std::string_view (*readable)(std::string_view), int layer,
                                              bool compressedAsPng) {
    const int32_t n = g_scene_objects ? std::clamp(g_scene_object_count, 0, kMaxSceneObjects) : 0;
    std::vector<std::string> names(static_cast<size_t>(n));
    std::set<std::string> copied;
    std::map<std::string, std::string> renamed;  // local picture -> its plain name
    for (int32_t i = 0; i < n; ++i) {
        const SceneObject& o = g_scene_objects[i];
        const char* file = layer == 2 ? o.texture2_file : o.texture1_file;
        const TextureImage* image = layer == 2 ? o.texture2 : o.texture1;
        // The length is bounded by the field's size, so a name that fills the field without a
        // terminating zero is not read past its end.
        const std::string_view stored(file, strnlen(file, kObjectTextureFileSize));
        if (stored.size() <= 1) continue;
        const std::optional<std::string> local = find_local_path(stored);
        if (!local) continue;
        std::string name = file_name_of(*local);
        // A compressed picture the reader cannot open goes out as the texels the views show.
        const bool decode = compressedAsPng && !prefix.empty() && readable && readable(name).empty() && image &&
                            image->isCompressed() && image->pixels && extension_of(name) == ".dds";
        if (!prefix.empty()) {
            if (readable && readable(name).empty() && !decode) continue;
            // The number is taken from the map's size before insertion, so pictures get 1, 2, 3 in
            // order of first use, without gaps for those skipped above. For a picture already in
            // the map, emplace keeps the old name and the newly built one is dropped.
            auto [at, fresh] = renamed.emplace(*local, std::string(prefix) + std::to_string(renamed.size() + 1) +
                                                           (decode ? std::string(".png") : extension_of(name)));
            name = at->second;
            if (!fresh) {
                names[static_cast<size_t>(i)] = name;
                continue;
            }
        }
        names[static_cast<size_t>(i)] = name;
        // A name already handled is not written again; the object still refers to it.
        if (!copied.insert(name).second) continue;
        const std::filesystem::path target = std::filesystem::path(join_path(folder, name));
        if (decode) {
            if (!write_compressed_picture_png(*image, target.string())) {
                ui_services().infoAddLine("出错: 贴图'" + *local + "'不能写到'" + target.string() + "'!");
                names[static_cast<size_t>(i)].clear();
            }
            continue;
        }
        std::error_code ec;
        // The picture may already lie in the export folder, and copying a file onto itself would
        // fail. If the target does not exist yet the test is false and the copy goes ahead; errors
        // arrive in ec instead of as exceptions.
        if (std::filesystem::equivalent(*local, target, ec)) continue;
        std::filesystem::copy_file(*local, target, std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) ui_services().infoAddLine("出错: 贴图'" + *local + "'不能复制到'" + target.string() + "'!");
    }
    return names;
}
