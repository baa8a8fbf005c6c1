// Keys of INI files, read and written the way the Windows profile-string functions do: section and
// key names match ignoring ASCII case and surrounding blanks, the first of duplicates counts, a
// missing file, section or key gives the default, and a write changes one line and keeps every
// other (comments, other sections, their order). Files are UTF-8 text; CRLF files stay CRLF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The value of `key` in `section` of the INI file at local path `path`, without surrounding blanks
// and without one pair of matching surrounding quotes; else `default_value` without its trailing
// blanks (so a default of " " gives ""). With a buffer size, the text is cut to what fits in a
// zero-terminated GBK buffer of that many bytes (at most size - 1 bytes, whole characters), as
// the program's fixed buffers did; 0 means no limit.
std::string read_profile_string(const std::string& path, std::string_view section, std::string_view key,
                                std::string_view default_value, size_t buffer_size = 0);

// The value read as an integer from its leading digits (blanks and a sign before them allowed):
// "12abc" is 12, "abc" is 0; the default when the key is missing or its value empty.
int read_profile_int(const std::string& path, std::string_view section, std::string_view key,
                     int default_value);

// Sets `key` in `section` to `value`, creating the file, the section or the key as needed. The new
// file is written beside the old one and renamed over it, so a crash leaves one or the other,
// whole. A value is one line: it is cut at its first line break. False when the file cannot be
// written, or when a section or key name could not be read back (empty, or holding a line break,
// a key '=' or a section ']').
bool write_profile_string(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view value);
// Writes the value as decimal text.
bool write_profile_int(const std::string& path, std::string_view section, std::string_view key, int value);

// The settings file: Zelvik.ini in the work directory (section "OPTION").
std::string settings_file_path();

// A per-user base folder: the XDG variable's folder when it is absolute, else the home folder's
// `under_home` ("XDG_CONFIG_HOME", ".config" -> ~/.config).
std::string user_base_folder(const char* xdg_variable, const char* under_home);

// The per-user application profile: zelvik.ini under $XDG_CONFIG_HOME/zelvik/ (an unset or
// relative $XDG_CONFIG_HOME means ~/.config).
std::string app_profile_path();

// The application profile through the same functions; writing creates its folder first.
std::string read_app_profile_string(std::string_view section, std::string_view key,
                                    std::string_view default_value);
int read_app_profile_int(std::string_view section, std::string_view key, int default_value);
bool write_app_profile_string(std::string_view section, std::string_view key, std::string_view value);
bool write_app_profile_int(std::string_view section, std::string_view key, int value);
