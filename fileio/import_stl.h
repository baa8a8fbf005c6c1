// Import of STL meshes: binary files (also those whose header begins with "solid"), and ASCII
// files recognised by their text form. One object per file, appended to the scene.
#pragma once

#include <string>

void import_stl_file(const std::string& path);
