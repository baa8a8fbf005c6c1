// Hands a file to the desktop's opener (xdg-open) for the program its type calls for.
#pragma once

#include <string>

// The path goes as one argument, its bytes as they are: no shell reads it and no locale converts
// it (a path with Chinese characters opens under any locale). False when no opener could start.
bool open_with_desktop(const std::string& path);
