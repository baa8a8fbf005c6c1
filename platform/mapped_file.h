// A regular file mapped read-only, read through in place: pages come in as they are read, so a
// reader that stops early never touches the rest, and nothing is copied. A file cut short while
// mapped would kill the process on the next read of a lost page; instead, the lost pages read as
// zero bytes and intact() turns false, so the reader refuses what it made.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/regular_file.h"

class CMappedFile {
public:
    CMappedFile() = default;
    ~CMappedFile() { close(); }
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    // False with `refusal` set when the file cannot be opened or mapped (no address room:
    // OutOfMemory); an empty file maps to an empty view.
    bool open(const std::string& path, FileRefusal* refusal = nullptr);
    void close();
    std::string_view view() const { return {data_ ? data_ : "", size_}; }
    // False once a page of the file was gone when read (its bytes read as zero).
    bool intact() const;

private:
    const char* data_ = nullptr;
    size_t size_ = 0;
    int slot_ = -1;  // this mapping's entry in the guard of lost pages
};
