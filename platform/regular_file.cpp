/*
 * Opens and reads regular files only, and turns each refusal into a kind, an errno and a message
 * for the user. Everything that opens a file goes through open_regular_file_descriptor, which
 * checks the path before opening and the descriptor after; the stream, whole-file and comparison
 * functions build on it. The refusal it fills in can then go to refused_file_text or
 * message_refused_file.
 */
#include "platform/regular_file.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ui_services.h"

namespace {

// The caller passes errno straight after the failed call, before another call such as close can
// change it.
FileRefusal refusal_of_errno(int error) {
    // A name too long for the system names no file either.
    if (error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG) return {FileRefusal::Missing, error};
    return {FileRefusal::Unreadable, error};
}

// Lets callers that do not need the reason pass null.
void set(FileRefusal* out, FileRefusal refusal) {
    if (out) *out = refusal;
}

}  // namespace

bool is_regular_file_path(const std::string& path) {
    // stat follows symbolic links, so a link to a regular file counts as one.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int open_regular_file_descriptor(const std::string& path, FileRefusal* refusal, uint64_t* size) {
    set(refusal, {});
    struct stat named {};
    // Checked before opening, because merely opening a pipe or a device can block or have side
    // effects.
    if (::stat(path.c_str(), &named) != 0) {
        set(refusal, refusal_of_errno(errno));
        return -1;
    }
    if (!S_ISREG(named.st_mode)) {
        set(refusal, {FileRefusal::NotAFile, 0});
        return -1;
    }
    // The path may name something else by now, so O_NONBLOCK keeps a pipe from stalling the open
    // and O_NOCTTY keeps a terminal from becoming the controlling one. O_CLOEXEC keeps the
    // descriptor out of programs started later.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        set(refusal, refusal_of_errno(errno));
        return -1;
    }
    struct stat st {};
    // Asks about the descriptor itself, so the answer and the size belong to what was really
    // opened, whatever the path names now.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        set(refusal, {FileRefusal::NotAFile, 0});
        return -1;
    }
    // Reads of a regular file never block; clearing the flag keeps the descriptor ordinary for
    // libraries that look at it.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (size) *size = static_cast<uint64_t>(st.st_size);
    return fd;
}

std::FILE* open_regular_file(const std::string& path, FileRefusal* refusal, uint64_t* size) {
    const int fd = open_regular_file_descriptor(path, refusal, size);
    if (fd < 0) return nullptr;
    // On success the stream owns the descriptor and fclose closes both; on failure it is still
    // ours to close, after errno has been recorded.
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        set(refusal, refusal_of_errno(errno));
        ::close(fd);
    }
    return file;
}

FileRefusal read_regular_file(const std::string& path, std::vector<uint8_t>& out, uint64_t max_bytes) {
    out.clear();
    FileRefusal refusal;
    uint64_t size = 0;
    const int fd = open_regular_file_descriptor(path, &refusal, &size);
    if (fd < 0) return refusal;
    // Tested before memory is reserved, so an oversized file costs no allocation. A file of
    // exactly max_bytes is accepted.
    if (size > max_bytes) {
        ::close(fd);
        return {FileRefusal::TooLarge, 0};
    }
    try {
        out.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return {FileRefusal::OutOfMemory, 0};
    } catch (const std::length_error&) {
        ::close(fd);
        return {FileRefusal::OutOfMemory, 0};
    }
    // The size is what the file held when opened; one that shrank since gives what is there.
    size_t got = 0;
    // One read may return fewer bytes than asked for, so it repeats until the buffer is full.
    // Bytes added to the file after opening are not read.
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first, since close may overwrite errno.
            const int error = errno;
            ::close(fd);
            out.clear();
            return {FileRefusal::Unreadable, error};
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(got);
    return {};
}

bool same_file_bytes(const std::string& a, const std::string& b) {
    uint64_t size_a = 0, size_b = 0;
    std::FILE* fa = open_regular_file(a, nullptr, &size_a);
    // The second file is opened only when the first was, and a file that cannot be opened makes
    // the answer false.
    std::FILE* fb = fa ? open_regular_file(b, nullptr, &size_b) : nullptr;
    bool same = fa && fb && size_a == size_b;
    static constexpr size_t kChunk = 64 << 10;
    std::vector<uint8_t> ca(same ? kChunk : 0), cb(same ? kChunk : 0);
    while (same) {
        const size_t na = std::fread(ca.data(), 1, kChunk, fa);
        const size_t nb = std::fread(cb.data(), 1, kChunk, fb);
        same = na == nb && std::memcmp(ca.data(), cb.data(), na) == 0;
        // A short chunk ends the comparison: 100000 bytes take one chunk of 65536 and one of
        // 34464. Two empty files end here at once and count as the same.
        if (na < kChunk) break;
    }
    if (fa) std::fclose(fa);
    if (fb) std::fclose(fb);
    return same;
}

std::string refusal_reason(const FileRefusal& refusal) {
    switch (refusal.kind) {
    case FileRefusal::NotRefused: return {};
    case FileRefusal::Missing: return "不存在.";
    case FileRefusal::NotAFile: return "不是一个文件 (是文件夹、管道或设备), 不能打开.";
    case FileRefusal::Unreadable: return std::string("不能打开: ") + std::strerror(refusal.system_error);
    case FileRefusal::TooLarge: return "太大, 不是这种文件能有的大小, 不能载入.";
    case FileRefusal::OutOfMemory: return "该文件已损坏，不能载入.";  // as every reader calls a file it cannot hold
    }
    return {};
}

std::string refused_file_text(const std::string& path, const FileRefusal& refusal, const std::string& missing_text) {
    // A missing file gets the caller's own wording, without the path or the system's reason.
    if (!refusal || refusal.kind == FileRefusal::Missing) return missing_text;
    // This reason begins with "该文件" and follows the path directly; the others are set off by a
    // blank.
    if (refusal.kind == FileRefusal::OutOfMemory) return path + refusal_reason(refusal);
    return path + " " + refusal_reason(refusal);
}

void message_refused_file(const std::string& path, const FileRefusal& refusal, const std::string& missing_text) {
    message_box_ok(refused_file_text(path, refusal, missing_text));
}
