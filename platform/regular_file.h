// Opening a file for reading. Only a regular file is opened: a named pipe, a device or a folder
// given as a file would block the open or a read for good, or never end. The check comes first
// and the open does not block, so a path swapped for a pipe in between cannot hang either.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Why a file was not read.
struct FileRefusal {
    enum Kind { NotRefused, Missing, NotAFile, Unreadable, TooLarge, OutOfMemory };
    Kind kind = NotRefused;
    int system_error = 0;  // errno of an Unreadable file

    explicit operator bool() const { return kind != NotRefused; }
};

// Whether `path` names a regular file (links followed).
bool is_regular_file_path(const std::string& path);

// The file at `path` opened for reading, or -1 with `refusal` set; `size` gets its size.
int open_regular_file_descriptor(const std::string& path, FileRefusal* refusal = nullptr, uint64_t* size = nullptr);
// The same as a stdio stream ("rb"), or null.
std::FILE* open_regular_file(const std::string& path, FileRefusal* refusal = nullptr, uint64_t* size = nullptr);

// The whole file, refused (before anything is read) when larger than `max_bytes`; a failed
// allocation is refused as OutOfMemory, never thrown.
FileRefusal read_regular_file(const std::string& path, std::vector<uint8_t>& out, uint64_t max_bytes = UINT64_MAX);

// Whether two regular files hold the same bytes (false when either is no regular file).
bool same_file_bytes(const std::string& a, const std::string& b);

// Why a file was refused, in the user's words, without its path.
std::string refusal_reason(const FileRefusal& refusal);
// What the user is told about a file that was refused: `missing_text` for a missing file (the
// caller's own words), else the path with the reason.
std::string refused_file_text(const std::string& path, const FileRefusal& refusal, const std::string& missing_text);
// The same in a message box.
void message_refused_file(const std::string& path, const FileRefusal& refusal, const std::string& missing_text);
