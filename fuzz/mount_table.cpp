// The mount table reader: any text as /proc/self/mounts might hold it (escapes cut short, lines
// without fields, no line end).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/volumes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const std::string& volume : mounted_volumes(text))
        if (volume.empty()) __builtin_trap();
    return 0;
}
