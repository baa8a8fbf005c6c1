/*
 * Reads and changes single keys of INI files while keeping the other lines byte for byte. A read
 * loads the whole file, splits it into lines, lets locate find the key and parses that line again
 * for its value. A write takes the same path, then edits or inserts a line, joins the lines and
 * swaps the new file in through replace_file. The application-profile functions at the end only
 * choose the path and pass on to the general ones. Nothing is cached, so each call reads the file
 * anew.
 */
#include "platform/profile.h"

#include "platform/regular_file.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A lone carriage return counts as a blank, so that adding a line end after it changes nothing.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Returns a view into the caller's text, so the result lives no longer than that text.
std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

bool same_name(std::string_view a, std::string_view b) {
    a = trim(a);
    b = trim(b);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

// One line of the file, kept byte for byte (with its line end) so that a write changes nothing else.
struct Line {
    std::string text;  // without the line end
    std::string end;   // "\r\n", "\n" or "" for a last line without one
};

// Other covers blank lines, ';' comments and lines without '='; they are skipped in lookups but
// kept in writes.
enum class Kind { Other, Section, Key };

// Both views point into the text given to parse, so they are valid only while that line is
// unchanged.
struct Parsed {
    Kind kind = Kind::Other;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // key value, trimmed
};

Parsed parse(std::string_view text, bool first_line) {
    // Left in place, the mark would stand before the '[' of a header on the first line, and that
    // section would not be recognised.
    if (first_line && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a UTF-8 mark
    std::string_view t = trim(text);
    Parsed p;
    if (t.empty() || t[0] == ';') return p;
    if (t[0] == '[') {
        size_t close = t.find(']');
        p.kind = Kind::Section;
        // The name starts at index 1, so its length is close - 1: in "[AB]" close is 3 and the
        // length 2. Without a ']' the rest of the line is the name.
        p.name = trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        return p;
    }
    // The first '=' divides the line, so "a=b=c" is key "a" with value "b=c".
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) return p;
    p.kind = Kind::Key;
    p.name = trim(t.substr(0, eq));
    p.value = trim(t.substr(eq + 1));
    return p;
}

// Joining text and end of every line gives back exactly the content. Content that ends in a line
// end yields no extra empty line, and empty content yields no lines.
std::vector<Line> split_lines(const std::string& content) {
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < content.size()) {
        size_t nl = content.find('\n', pos);
        Line line;
        if (nl == std::string::npos) {
            line.text = content.substr(pos);
            pos = content.size();
        } else {
            line.text = content.substr(pos, nl - pos);
            line.end = "\n";
            pos = nl + 1;
        }
        // A '\r' belongs to the line end only when '\n' follows it; at the end of an unfinished
        // last line it stays in the text.
        if (!line.end.empty() && !line.text.empty() && line.text.back() == '\r') {
            line.text.pop_back();
            line.end = "\r\n";
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// A settings file larger than this is no settings file of ours.
constexpr uint64_t kMaxProfileBytes = uint64_t(16) << 20;

// An empty file gives an empty string, while nullopt means it could not be read;
// write_profile_string depends on the difference.
std::optional<std::string> read_file(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (read_regular_file(path, bytes, kMaxProfileBytes)) return std::nullopt;
    return std::string(bytes.begin(), bytes.end());
}

// Where a key sits: the index of its line, or of the section's header when the key is missing.
struct Location {
    std::optional<size_t> section;  // header line
    std::optional<size_t> key;      // key line inside that section
    size_t section_last = 0;        // last non-blank line of the section (the header when empty)
};

// With the lines "[A]", "x=1", "" and "[B]", looking for "y" in "A" gives section 0, section_last
// 1 and no key. A new key then goes in at index 2, before the blank line that separates the
// sections.
Location locate(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    Location loc;
    bool inside = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        Parsed p = parse(lines[i].text, i == 0);
        if (p.kind == Kind::Section) {
            // Any next header ends the section, even one with the same name, so keys in a repeated
            // section are not seen.
            if (inside) break;  // the first section of that name counts
            if (same_name(p.name, section)) {
                inside = true;
                loc.section = i;
                loc.section_last = i;
            }
            continue;
        }
        if (!inside) continue;
        if (!trim(lines[i].text).empty()) loc.section_last = i;
        if (p.kind == Kind::Key && !loc.key && same_name(p.name, key)) loc.key = i;
    }
    return loc;
}

std::optional<std::string> find_value(const std::string& path, std::string_view section, std::string_view key) {
    auto content = read_file(path);
    if (!content) return std::nullopt;
    std::vector<Line> lines = split_lines(*content);
    Location loc = locate(lines, section, key);
    if (!loc.key) return std::nullopt;
    std::string_view value = parse(lines[*loc.key].text, *loc.key == 0).value;
    // The length test keeps a lone quote from being taken as both ends of a pair. Only the outer
    // pair goes, and quotes that differ stay.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

// The longest prefix of whole characters that takes at most max_bytes in GBK (two bytes for every
// character beyond ASCII).
std::string cut_to_gbk_bytes(const std::string& utf8, size_t max_bytes) {
    // i counts UTF-8 bytes and gbk the bytes the same text takes in GBK. With a limit of 3, "a物b"
    // counts 1, then 3, and the "b" would make 4, so "a物" is returned, which is 4 bytes of UTF-8.
    size_t gbk = 0, i = 0;
    while (i < utf8.size()) {
        unsigned char c = utf8[i];
        size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        size_t width = c < 0x80 ? 1 : 2;
        // The first test drops a character whose bytes run past the end of the text, the second
        // one that would go over the limit.
        if (i + n > utf8.size() || gbk + width > max_bytes) break;
        gbk += width;
        i += n;
    }
    return utf8.substr(0, i);
}

// Writes content beside `path` and renames it into place.
bool replace_file(const std::string& path, const std::string& content) {
    // The temporary file lies in the target's own folder because rename cannot move a file across
    // file systems.
    std::string temp = path + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    struct stat st;
    mode_t mode = 0644;
    // mkstemp creates the file for its owner alone, so the old file's permissions are carried
    // over; a new file gets 0644.
    if (stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
    bool ok = fchmod(fd, mode) == 0;
    const char* data = content.data();
    size_t left = content.size();
    while (ok && left > 0) {
        ssize_t n = write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        // A write that accepts nothing counts as failed, as trying again might never end.
        if (n <= 0) ok = false;
        else {
            data += n;
            left -= static_cast<size_t>(n);
        }
    }
    // The bytes must reach the disk before the rename, or a power loss could leave the new name on
    // an incomplete file.
    ok = ok && fsync(fd) == 0;
    // close stands first in the expression so that it runs even after a failure; its own error
    // also prevents the rename.
    ok = (close(fd) == 0) && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

bool has_line_break(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

std::string read_profile_string(const std::string& path, std::string_view section, std::string_view key,
                                std::string_view default_value, size_t buffer_size) {
    std::string value;
    if (auto found = find_value(path, section, key)) {
        value = std::move(*found);
    } else {
        while (!default_value.empty() && is_blank(default_value.back())) default_value.remove_suffix(1);
        value = default_value;
    }
    if (buffer_size == 0) return value;
    // One byte is reserved for the terminating zero, so a buffer size of 1 gives an empty string.
    return cut_to_gbk_bytes(value, buffer_size - 1);
}

int read_profile_int(const std::string& path, std::string_view section, std::string_view key,
                     int default_value) {
    auto found = find_value(path, section, key);
    if (!found || found->empty()) return default_value;
    std::string_view s = *found;  // already without surrounding blanks
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
        // Stopping one past INT_MAX still lets "-2147483648" through whole and keeps v far from
        // overflowing. "99999999999" stops after ten digits and is clamped to INT_MAX.
        if (v > static_cast<long long>(INT_MAX) + 1) break;  // clamped below
    }
    if (negative) v = -v;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

bool write_profile_string(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view value) {
    section = trim(section);
    key = trim(key);
    // A ']' would end the section name early when read back, and an '=' would end the key name, so
    // the written key would never be found again.
    if (section.empty() || key.empty() || has_line_break(section) || has_line_break(key) ||
        section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos)
        return false;
    value = value.substr(0, value.find_first_of("\r\n"));

    std::vector<Line> lines;
    if (auto content = read_file(path)) {
        lines = split_lines(*content);
    } else {
        std::error_code ec;
        if (fs::exists(path, ec)) return false;  // there but unreadable: never replace it blindly
    }
    // Added lines follow the first line's ending; a new or empty file gets "\n".
    std::string eol = (!lines.empty() && lines[0].end == "\r\n") ? "\r\n" : "\n";
    // Without this, a line added after an unfinished last line would run into it: "a=1" and "b=2"
    // would become "a=1b=2".
    if (!lines.empty() && lines.back().end.empty()) lines.back().end = eol;

    Location loc = locate(lines, section, key);
    if (loc.key) {
        // Keep the key's own spelling and indentation; only the value changes.
        std::string& text = lines[*loc.key].text;
        // Everything up to and including the '=' is kept, blanks after it are not: "  Key = 1" set
        // to 2 becomes "  Key =2".
        text = text.substr(0, text.find('=') + 1) + std::string(value);
    } else {
        Line entry{std::string(key) + "=" + std::string(value), eol};
        if (loc.section) {
            // Goes after the section's last non-blank line, comments included, so blank lines
            // before the next header stay where they are.
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(loc.section_last + 1), std::move(entry));
        } else {
            lines.push_back({"[" + std::string(section) + "]", eol});
            lines.push_back(std::move(entry));
        }
    }
    std::string out;
    for (const Line& l : lines) out += l.text + l.end;
    return replace_file(path, out);
}

bool write_profile_int(const std::string& path, std::string_view section, std::string_view key, int value) {
    return write_profile_string(path, section, key, std::to_string(value));
}

std::string settings_file_path() { return join_path(g_app_path, "Zelvik.ini"); }

std::string user_base_folder(const char* xdg_variable, const char* under_home) {
    const char* xdg = std::getenv(xdg_variable);
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    // An unset or empty HOME falls back to the user database. Without an entry there, home is ""
    // and join_path returns a relative path.
    if (!home || !home[0]) {
        const passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : "";
    }
    return join_path(home, under_home);
}

std::string app_profile_path() {
    return join_path(join_path(user_base_folder("XDG_CONFIG_HOME", ".config"), "zelvik"), "zelvik.ini");
}

std::string read_app_profile_string(std::string_view section, std::string_view key,
                                    std::string_view default_value) {
    return read_profile_string(app_profile_path(), section, key, default_value);
}

int read_app_profile_int(std::string_view section, std::string_view key, int default_value) {
    return read_profile_int(app_profile_path(), section, key, default_value);
}

bool write_app_profile_string(std::string_view section, std::string_view key, std::string_view value) {
    std::string path = app_profile_path();
    std::error_code ec;
    // The result is not checked here: if the folder is still missing, replace_file cannot create
    // its temporary file and the write returns false.
    fs::create_directories(folder_of(path), ec);
    return write_profile_string(path, section, key, value);
}

bool write_app_profile_int(std::string_view section, std::string_view key, int value) {
    return write_app_profile_string(section, key, std::to_string(value));
}
