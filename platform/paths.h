// Paths as files store them (Windows: backslashes, drive letters, "\物体\..." relative to the work
// directory) and as this system opens them. Every split, join and conversion of a path goes here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The work directory: the current directory at start-up (set by the program; tests set their own).
// A local path; empty when it could not be read, which makes every path built on it relative.
extern std::string g_app_path;
// The folder of the file being opened (a local path).
extern std::string g_current_folder;

// The local form of a stored path, by text alone (nothing is looked up):
// - backslashes become '/', and runs of separators one;
// - a path that begins with one backslash is relative to the work directory: "\物体\a.ojt" is
//   g_app_path + "/物体/a.ojt";
// - a drive letter ("C:\a\b") or a network share ("\\server\a") names another machine's root:
//   the rest becomes an absolute local path ("/a/b", "/server/a");
// - anything else is kept: local absolute paths, and paths relative to the current directory.
// Mixed forms that code builds by appending, such as g_app_path + "\Zelvik.ini", come out whole.
std::string to_local_path(std::string_view stored);

// The stored form of a local path: under the work directory "\" + the relative part with
// backslashes; elsewhere the absolute path behind drive "Z:" ("/home/a" -> "Z:\home\a"), which
// to_local_path turns back into the same local path. A relative path only gets backslashes.
std::string to_stored_path(std::string_view local);

// The existing local file or folder that a stored path names: its local form when that exists,
// else the same path with every component matched ignoring ASCII letter case (as Windows does;
// the exact spelling wins), else its file name looked up the same way in each of `folders`
// (local paths, in order). nullopt when none exists.
std::optional<std::string> find_local_path(std::string_view stored,
                                           const std::vector<std::string>& folders = {});

// The text after the last '\' or '/' (the whole text when it has none).
std::string file_name_of(std::string_view path);
// The text before the last '\' or '/' ("" when it has none; "/" for a file in the root).
std::string folder_of(std::string_view path);
// The file name's extension from its last dot, dot included, in lower case ("" when none):
// "A\B.OJT" -> ".ojt".
std::string extension_of(std::string_view path);
// folder + '/' + name, with one separator between them whatever either side brings; an empty
// folder gives the name alone.
std::string join_path(std::string_view folder, std::string_view name);
