// GBK texts of native files and the fixed fields they are copied into: any bytes decode to valid
// UTF-8, encode without overrun, and fit their field.
#include "platform/text_codec.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string utf8 = gbk_to_utf8(bytes);
    if (utf8_prefix_length(utf8, utf8.size()) != utf8.size()) std::abort();
    std::string gbk = utf8_to_gbk(utf8);
    utf8_to_gbk(bytes);  // arbitrary bytes taken as UTF-8
    if (gbk_to_utf8(gbk) != gbk_to_utf8(utf8_to_gbk(gbk_to_utf8(gbk)))) std::abort();

    char field[33];
    size_t field_size = size ? data[0] % sizeof field : 0;
    field[field_size == 0 ? 0 : field_size - 1] = 'X';
    size_t n = copy_to_field(field, field_size, utf8);
    if (field_size > 0 && (n >= field_size || field[n] != '\0')) std::abort();
    return 0;
}
