/*
 * Lists mounted volumes from mount table text and network mounts from the subfolders of a gvfs
 * folder. The parsing works on a plain string, which mounted_volumes_now fills from the kernel's
 * table. Both lists come back sorted, and a source that cannot be opened gives an empty list, not
 * an error.
 */
#include "platform/volumes.h"

#include "platform/paths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A field of a mount table line with its octal escapes ("\040" for a space) undone.
std::string unescaped_mount_field(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // A first digit of at most 3 keeps the value within a byte (\377 is 255); \040 gives 0*64
        // + 4*8 + 0 = 32. Any other backslash is copied as it is.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
            field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            out += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> mounted_volumes(const std::string& mounts) {
    // The set sorts the points and drops one that is mounted twice.
    std::set<std::string> found;
    size_t start = 0;
    while (start < mounts.size()) {
        size_t end = mounts.find('\n', start);
        if (end == std::string::npos) end = mounts.size();
        const std::string line = mounts.substr(start, end - start);
        start = end + 1;
        // device, mount point, type, options, ...: the second field.
        const size_t first = line.find(' ');
        if (first == std::string::npos) continue;
        const size_t second = line.find(' ', first + 1);
        // The line is split before unescaping, since a decoded space would otherwise cut the mount
        // point short.
        const std::string point = unescaped_mount_field(line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
        for (const char* under : {"/media/", "/mnt/", "/run/media/"}) {
            const std::string prefix(under);
            // The point must be longer than the prefix: "/mnt/usb" counts, "/mnt" does not.
            if (point.size() > prefix.size() && point.compare(0, prefix.size(), prefix) == 0) found.insert(point);
        }
    }
    return {found.begin(), found.end()};
}

std::string network_mounts_folder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An unset or relative variable gives an empty string, which network_mounts answers with an
    // empty list.
    return runtime && runtime[0] == '/' ? join_path(runtime, "gvfs") : std::string();
}

std::vector<std::string> network_mounts(const std::string& gvfsFolder) {
    std::vector<std::string> out;
    std::error_code ec;
    if (gvfsFolder.empty()) return out;
    // The error_code forms keep a missing folder from throwing. An entry that cannot be examined
    // is left out, and the increment resets ec, so the listing goes on.
    for (fs::directory_iterator it(gvfsFolder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec)) out.push_back(it->path().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> mounted_volumes_now() {
    // The kernel's table has no size to tell: it is read to its end.
    std::string mounts;
    if (std::FILE* table = std::fopen("/proc/self/mounts", "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, table)) > 0;) mounts.append(buffer, n);
        std::fclose(table);
    }
    return mounted_volumes(mounts);
}
