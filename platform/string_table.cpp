#include "platform/string_table.h"

namespace {

struct StringResource {
    unsigned id;
    const char* text;
};

// The picture control's two messages (the same English text in both languages).
constexpr StringResource kStrings[] = {
    {61191, "Bitmap file too big"},
    {61192, "Cannot load bitmap file"},
};

}  // namespace

const char* find_string_resource(unsigned id) {
    for (const StringResource& s : kStrings)
        if (s.id == id) return s.text;
    return nullptr;
}
