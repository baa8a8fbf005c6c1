/*
 * Names the temporary file of a save, clears leftovers of such files from a folder, and closes a
 * finished one with its data pushed to disk. The clearing runs at most once per folder in a
 * process and spares files this process still has open. Errors travel as errno values, which
 * system_reason turns into text for a message.
 */
#include "platform/part_files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPart = ".part";

// The files this process holds open (a save in progress holds its part file open).
std::set<std::pair<dev_t, ino_t>> files_held_open() {
    std::set<std::pair<dev_t, ino_t>> held;
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds) return held;
    while (const dirent* entry = ::readdir(fds)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        struct stat st {};
        // Skips "." and "..", which aren't numbers.
        if (end != entry->d_name && *end == '\0' && ::fstat(static_cast<int>(fd), &st) == 0)
            held.emplace(st.st_dev, st.st_ino);
    }
    ::closedir(fds);
    return held;
}

// A part file of one of the program's own file kinds: "<name>.part" of a file this program
// saves through part files. Part files of other programs (a browser's download, say) are theirs.
bool is_own_part_file(const std::string& name) {
    const size_t n = std::strlen(kPart);
    // For "room.scn.part" the last five characters match and "room.scn" goes on to the kind check;
    // a bare ".part" is refused.
    if (name.size() <= n || name.compare(name.size() - n, n, kPart) != 0) return false;
    static const std::set<std::string> kOwnKinds = {".scn", ".dsc", ".ojt", ".bdy", ".cam", ".lmp",
                                                    ".3d",  ".2d",  ".kfm", ".ofm", ".bmp"};
    return kOwnKinds.count(extension_of(name.substr(0, name.size() - n))) > 0;
}

}  // namespace

std::string part_file_path(const std::string& path) { return path + kPart; }

void remove_stale_part_files(const std::string& path) {
    const std::string named = folder_of(path);
    const std::string folder = named.empty() ? std::string(".") : named;
    static std::mutex mutex;
    static std::set<std::string> cleaned;
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::error_code ec;
        const fs::path canonical = fs::weakly_canonical(folder, ec);
        // Marked before the sweep, so a folder that can't be listed isn't tried again.
        if (!cleaned.insert(ec ? folder : canonical.string()).second) return;
    }
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return;
    std::set<std::pair<dev_t, ino_t>> held;
    bool listed = false;
    for (const fs::directory_entry& entry : it) {
        const std::string name = entry.path().filename().string();
        struct stat st {};
        // lstat judges a symbolic link itself, so links are passed over.
        if (!is_own_part_file(name) || ::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // Descriptors are listed only once a candidate turns up.
        if (!listed) {
            held = files_held_open();
            listed = true;
        }
        if (!held.count({st.st_dev, st.st_ino})) fs::remove(entry.path(), ec);
    }
}

int finish_part_file(std::FILE* file) {
    int error = 0;
    // ferror also catches an earlier failed write; EIO stands in when errno is zero, since zero
    // means success to the caller.
    if (std::fflush(file) != 0 || std::ferror(file)) error = errno ? errno : EIO;
    if (!error && ::fsync(::fileno(file)) != 0) error = errno;
    // Closes even after a failure, so `file` is invalid afterwards; the first error wins.
    if (std::fclose(file) != 0 && !error) error = errno;
    return error;
}

std::string system_reason(int error) {
    if (error == 0) return {};
    // The leading space lets the text be appended directly: ENOENT gives " (No such file or
    // directory)".
    return std::string(" (") + std::strerror(error) + ")";
}
