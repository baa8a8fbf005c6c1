// GBK on disk, UTF-8 in memory: the one conversion at the boundary of native files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Invalid or truncated GBK sequences become U+FFFD; never fails.
std::string gbk_to_utf8(std::string_view gbk);
// A character that GBK lacks becomes '?'; invalid UTF-8 bytes become '?'; never fails.
std::string utf8_to_gbk(std::string_view utf8);

// Copies UTF-8 text into a fixed field of `size` bytes, truncating on a character boundary and
// always terminating (nothing is written when size is 0). Returns the bytes copied, without the zero.
size_t copy_to_field(char* field, size_t size, std::string_view utf8);
template <size_t N>
size_t copy_to_field(char (&field)[N], std::string_view utf8) {
    return copy_to_field(field, N, utf8);
}

// Length of the longest prefix of `utf8` of at most `max_bytes` bytes that ends on a character boundary.
size_t utf8_prefix_length(std::string_view utf8, size_t max_bytes);
// True when byte b can begin a two-byte GBK character (0x81..0xFE).
inline bool is_gbk_lead_byte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// ASCII case folding: file names and extensions compare without case, as on the original
// file system; bytes of GBK or UTF-8 characters are left alone.
inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
inline std::string lower_ascii(std::string text) {
    for (char& c : text) c = ascii_lower(c);
    return text;
}
inline std::string upper_ascii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}
inline bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}
