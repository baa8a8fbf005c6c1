// Import of ASCII DXF meshes: each POLYLINE polyface mesh becomes an object named after its
// layer, and all 3DFACE entities of the file together one object "Body". Other entities are
// passed over. The objects are appended to the scene.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scene/scene_object.h"

void import_dxf_file(const std::string& path);

// The meshes of a DXF text as read, before any record is made: vertices (x, y, -z) and faces with
// 0-based corners as the file gives them, unchecked.
struct DxfMesh {
    std::string name;
    std::vector<Point5> vertices;
    std::vector<ObjectFace> faces;
    int32_t bad_faces = 0;
};

struct DxfFile {
    std::vector<DxfMesh> meshes;  // one per POLYLINE, in file order
    DxfMesh body;                 // the 3DFACE entities
    int32_t face_entities = 0;
    std::string code_page;  // the header's $DWGCODEPAGE ("ANSI_936": names are GBK)
};

void parse_dxf(std::string_view text, DxfFile& file);
