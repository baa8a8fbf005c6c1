// The work directory of an installed program. Started from the desktop's menu, the program runs
// in a folder of the user's own, made on the first start from the sample work directory that is
// installed beside it (share/zelvik/data).
#pragma once

#include <string>

// The installed sample work directory (<prefix>/share/zelvik/data beside <prefix>/bin), "" when
// the program runs from its build.
std::string installed_sample_folder();

// The user's work directory: $XDG_DATA_HOME/zelvik, else ~/.local/share/zelvik.
std::string user_work_folder();

// Makes `work` from `samples` unless it already holds a Zelvik.ini: folders are created and
// every sample file that is not there yet is copied (the user's own files are never replaced),
// writable by the user. False, with `error` saying why, when the folder cannot be made.
bool make_work_folder(const std::string& samples, const std::string& work, std::string* error);

// At start-up of an installed program that is not started in a work directory (one that holds
// a Zelvik.ini): makes the user's work directory when needed and makes it the current directory.
void enter_installed_work_folder();
