/*
 * Turns paths between the backslash form that files store and the slash form this system opens,
 * and looks up the real file behind a stored path. to_local_path and to_stored_path work on text
 * alone and share g_app_path as the root of paths that begin with one backslash. find_local_path
 * is the part that touches the disk: it converts first, tries the exact spelling, then matches
 * component by component ignoring case, then repeats both for the bare file name in each given
 * folder.
 */
#include "platform/paths.h"

#include "platform/text_codec.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string g_app_path;
std::string g_current_folder;

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_drive_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Backslashes to '/', runs of separators to one.
std::string with_slashes(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (is_separator(c)) {
            if (out.empty() || out.back() != '/') out += '/';
        } else {
            out += c;
        }
    }
    return out;
}

bool exists(const std::string& path) {
    std::error_code ec;
    // The error_code form does not throw, so a path that cannot be examined counts as not
    // existing.
    return !path.empty() && fs::exists(fs::path(path), ec);
}

std::string append_component(const std::string& base, std::string_view name) {
    if (base.empty()) return std::string(name);
    if (base.back() == '/') return base + std::string(name);
    return base + "/" + std::string(name);
}

// The existing path whose components equal those of `path` ignoring ASCII case; an exact
// component wins, and among several others the first in byte order, so the choice is stable.
std::optional<std::string> match_ignoring_case(const std::string& path) {
    // An absolute path starts its walk at "/", a relative one at "", so the result stays absolute
    // or relative like the input.
    std::string base = (!path.empty() && path[0] == '/') ? "/" : "";
    size_t pos = 0;
    while (pos < path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        std::string_view part(path.data() + pos, end - pos);
        pos = end + 1;
        if (part.empty()) continue;
        std::string exact = append_component(base, part);
        // A directory listing never yields "." or "..", so both are taken as they are. An exact
        // hit also saves listing the folder.
        if (part == "." || part == ".." || exists(exact)) {
            base = exact;
            continue;
        }
        std::optional<std::string> found;
        std::error_code ec;
        // An empty base is listed as "." but stays empty, so no "./" gets into the result. A
        // folder that cannot be listed sets ec, the loop is skipped and the lookup ends in
        // nullopt.
        fs::directory_iterator it(fs::path(base.empty() ? "." : base), ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            std::string name = it->path().filename().string();
            // Listing order is unspecified; keeping the smallest name makes the result repeatable.
            // With "A.ojt" and "a.OJT" present, "a.ojt" finds "A.ojt".
            if (equal_ignoring_ascii_case(name, part) && (!found || name < *found)) found = name;
        }
        if (!found) return std::nullopt;
        base = append_component(base, *found);
    }
    if (!exists(base)) return std::nullopt;
    return base;
}

std::optional<std::string> find_exact_or_ignoring_case(const std::string& local) {
    if (exists(local)) return local;
    return match_ignoring_case(local);
}

}  // namespace

std::string to_local_path(std::string_view stored) {
    // The drive is dropped and the rest is made absolute: "C:\a" and "C:a" both become "/a".
    if (stored.size() >= 2 && is_drive_letter(stored[0]) && stored[1] == ':') {
        std::string rest = with_slashes(stored.substr(2));
        if (rest.empty() || rest[0] != '/') rest.insert(0, "/");
        return rest;
    }
    // Must come before the single-backslash test, which would otherwise put a network share under
    // the work directory.
    if (stored.size() >= 2 && stored[0] == '\\' && stored[1] == '\\') return with_slashes(stored);
    if (!stored.empty() && stored[0] == '\\') return with_slashes(join_path(g_app_path, stored.substr(1)));
    return with_slashes(stored);
}

std::string to_stored_path(std::string_view local) {
    std::string path = with_slashes(local);
    std::string app = with_slashes(g_app_path);
    while (app.size() > 1 && app.back() == '/') app.pop_back();
    auto backslashed = [](std::string s) {
        for (char& c : s)
            if (c == '/') c = '\\';
        return s;
    };
    if (!app.empty()) {
        // With "/" as work directory the prefix test below would look for a second '/' at index 1
        // and fail, so every absolute path is handled here: "/a" becomes "\a".
        if (app == "/" && !path.empty() && path[0] == '/') return backslashed(path);
        if (path == app) return "\\";
        // The character after the prefix must be '/': with work directory "/work", "/work/a"
        // becomes "\a", while "/work2/a" is outside it.
        if (path.size() > app.size() && path.compare(0, app.size(), app) == 0 && path[app.size()] == '/')
            return backslashed(path.substr(app.size()));
    }
    if (!path.empty() && path[0] == '/') return "Z:" + backslashed(path);
    return backslashed(path);
}

std::optional<std::string> find_local_path(std::string_view stored, const std::vector<std::string>& folders) {
    std::string local = to_local_path(stored);
    if (auto found = find_exact_or_ignoring_case(local)) return found;
    std::string name = file_name_of(local);
    // These names would match the searched folder itself or its parent rather than a file in it.
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    for (const std::string& folder : folders)
        if (auto found = find_exact_or_ignoring_case(join_path(with_slashes(folder), name))) return found;
    return std::nullopt;
}

std::string file_name_of(std::string_view path) {
    size_t pos = path.find_last_of("\\/");
    return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

std::string folder_of(std::string_view path) {
    size_t pos = path.find_last_of("\\/");
    if (pos == std::string_view::npos) return "";
    // For a separator at index 0 that one character is kept, so a file in the root does not seem
    // to have no folder.
    return std::string(path.substr(0, pos == 0 ? 1 : pos));
}

std::string extension_of(std::string_view path) {
    // The dot is sought in the file name only, so "a.b/c" has no extension.
    std::string name = file_name_of(path);
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) return "";
    std::string ext = name.substr(dot);
    for (char& c : ext) c = ascii_lower(c);
    return ext;
}

std::string join_path(std::string_view folder, std::string_view name) {
    while (!name.empty() && is_separator(name.front())) name.remove_prefix(1);
    if (folder.empty()) return std::string(name);
    // Noted before the separators are stripped, since stripping leaves "/" empty; without it "/"
    // joined with "a" would become the relative "a".
    bool root = is_separator(folder.front());
    while (!folder.empty() && is_separator(folder.back())) folder.remove_suffix(1);
    if (folder.empty()) return (root ? "/" : "") + std::string(name);
    if (name.empty()) return std::string(folder);
    return std::string(folder) + "/" + std::string(name);
}
