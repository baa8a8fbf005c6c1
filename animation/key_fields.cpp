/*
 * Cuts UTF-8 text to a byte width measured in GBK, walking it character by character so that none
 * is split.
 */
#include "animation/key_fields.h"

namespace {

// Bytes of the character that begins `utf8` (a malformed byte counts as one).
size_t first_character_bytes(std::string_view utf8) {
    for (size_t n = 1; n <= 4 && n <= utf8.size(); ++n)
        if (size_t got = utf8_prefix_length(utf8, n)) return got;
    return utf8.empty() ? 0 : 1;
}

}  // namespace

std::string cut_to_stored_width(std::string_view utf8, size_t width) {
    size_t at = 0, stored = 0;
    while (at < utf8.size()) {
        const size_t n = first_character_bytes(utf8.substr(at));
        const unsigned char lead = static_cast<unsigned char>(utf8[at]);
        const size_t w = lead < 0x80 ? 1 : utf8_to_gbk(utf8.substr(at, n)).size();
        // For "a中b" and width 2, a takes 1 and 中 would make 3, so the result is "a".
        if (stored + w > width) break;
        stored += w;
        at += n;
    }
    return std::string(utf8.substr(0, at));
}
