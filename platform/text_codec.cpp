#include "platform/text_codec.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

// glibc's "GBK" is Windows code page 936 (0x80 is the euro sign), which is what native files hold.
constexpr const char* kGbk = "GBK";
constexpr const char* kUtf8 = "UTF-8";
constexpr const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// One converter per direction and thread, opened on first use: opening one per text would
// dominate the reading of a scene with thousands of names.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much of [in, in + left) as it can, appending to out. Returns 0 when all was
    // converted, else the errno that stopped it (EILSEQ or EINVAL) with in/left at the bad byte.
    int convert(const char*& in, size_t& left, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buffer[1024];
        while (left > 0) {
            char* dst = buffer;
            size_t room = sizeof buffer;
            char* src = const_cast<char*>(in);
            size_t r = iconv(cd_, &src, &left, &dst, &room);
            in = src;
            out.append(buffer, dst - buffer);
            if (r == static_cast<size_t>(-1) && errno != E2BIG) return errno;
        }
        return 0;
    }

private:
    iconv_t cd_;
};

Converter& gbk_decoder() {
    thread_local Converter c(kUtf8, kGbk);
    return c;
}

Converter& gbk_encoder() {
    thread_local Converter c(kGbk, kUtf8);
    return c;
}

bool all_ascii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

bool is_gbk_trail_byte(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence at the start of s (no overlongs, surrogates or
// values past U+10FFFF), or 0 when it is not one.
size_t utf8_sequence_length(std::string_view s) {
    if (s.empty()) return 0;
    unsigned char b0 = s[0];
    if (b0 < 0x80) return 1;
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (s.size() < n) return 0;
    unsigned char b1 = s[1];
    if (b1 < lo || b1 > hi) return 0;
    for (size_t i = 2; i < n; ++i)
        if (!is_continuation(static_cast<unsigned char>(s[i]))) return 0;
    return n;
}

}  // namespace

std::string gbk_to_utf8(std::string_view gbk) {
    if (all_ascii(gbk)) return std::string(gbk);
    std::string out;
    out.reserve(gbk.size() * 3 / 2);
    Converter& dec = gbk_decoder();
    const char* in = gbk.data();
    size_t left = gbk.size();
    while (left > 0) {
        int err = dec.ok() ? dec.convert(in, left, out) : EILSEQ;
        if (err == 0) break;
        out += kReplacement;
        if (err == EINVAL) break;  // a lead byte cut off by the end of the text
        // An unmapped pair is one bad character; a lead byte without a trail byte is bad alone,
        // so that the ASCII character after it survives.
        unsigned char b = in[0];
        size_t skip = (left >= 2 && is_gbk_lead_byte(b) && is_gbk_trail_byte(in[1])) ? 2 : 1;
        in += skip;
        left -= skip;
    }
    return out;
}

std::string utf8_to_gbk(std::string_view utf8) {
    if (all_ascii(utf8)) return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    Converter& enc = gbk_encoder();
    const char* in = utf8.data();
    size_t left = utf8.size();
    while (left > 0) {
        int err = enc.ok() ? enc.convert(in, left, out) : EILSEQ;
        if (err == 0) break;
        out += '?';
        // A character GBK lacks is one '?'; each byte of malformed UTF-8 is one '?'.
        size_t n = utf8_sequence_length(std::string_view(in, left));
        size_t skip = n == 0 ? 1 : n;
        in += skip;
        left -= skip;
    }
    return out;
}

size_t utf8_prefix_length(std::string_view utf8, size_t max_bytes) {
    if (utf8.size() <= max_bytes) return utf8.size();
    size_t i = 0;
    while (i < utf8.size()) {
        size_t n = utf8_sequence_length(utf8.substr(i));
        if (n == 0) n = 1;  // a malformed byte counts as a character of its own
        if (i + n > max_bytes) break;
        i += n;
    }
    return i;
}

size_t copy_to_field(char* field, size_t size, std::string_view utf8) {
    if (size == 0) return 0;
    size_t n = utf8_prefix_length(utf8, size - 1);
    if (n) std::memcpy(field, utf8.data(), n);  // an empty view may have a null data()
    // The rest is zeroed: fields are written to files as they stand in memory.
    std::memset(field + n, 0, size - n);
    return n;
}
