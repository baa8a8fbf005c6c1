// The texts of the timeline keys are fixed fields measured in the bytes of the scene file's
// encoding (GBK), whatever they take as UTF-8 in memory.
#pragma once

#include "platform/text_codec.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

// The longest prefix of whole characters of `utf8` that takes at most `width` bytes as GBK.
std::string cut_to_stored_width(std::string_view utf8, size_t width);

// Puts `utf8` into a key's field, cut to `width` stored bytes on a character boundary.
template <size_t N>
void set_key_field(char (&field)[N], std::string_view utf8, size_t width) {
    copy_to_field(field, cut_to_stored_width(utf8, width));
}

// A field of a key made elsewhere cut again to `width` stored bytes, as if it had been set here.
template <size_t N>
void recut_key_field(char (&field)[N], size_t width) {
    set_key_field(field, std::string_view(field, strnlen(field, N)), width);
}
