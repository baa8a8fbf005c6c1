// Saving through a part file: what is written goes to "<name>.part" beside the target, which is
// renamed over the target only when whole, so a failed or killed save never damages the old file.
#pragma once

#include <cstdio>
#include <string>

// The part file of a target: its path with ".part" added.
std::string part_file_path(const std::string& path);

// Removes the part files of the program's own file kinds in the folder of `path` that no save of
// this program is writing: those a save left when it was killed. Done the first time a run saves
// into that folder.
void remove_stale_part_files(const std::string& path);

// Flushes a written part file to the disk and closes it, so that the rename after it never puts
// a file in place whose bytes are not there yet. 0, or the errno of the step that failed (the
// file is closed all the same).
int finish_part_file(std::FILE* file);

// " (the system's reason)" for an errno; "" for 0.
std::string system_reason(int error);
