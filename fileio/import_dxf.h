// Import of ASCII DXF meshes: each POLYLINE polyface mesh becomes an object named after its
// layer, and all 3DFACE entities of the file together one object "Body". Other entities are
// passed over. The objects are appended to the scene.
#pragma once

#include <string>

void import_dxf_file(const std::string& path);
