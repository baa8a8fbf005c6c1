// Import of Wavefront OBJ files with the diffuse maps of their MTL material library. The import
// replaces the scene's objects; each "o" starts an object, polygons are cut into triangle fans.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// One object of the last scanned file, in file order.
struct ObjEntry {
    int32_t vertex_count;
    int32_t normal_count;
    int32_t texcoord_count;
    int32_t triangle_count;
    char name[512];
    char material[512];
};

// One "newmtl" of the last read library.
struct MtlMaterial {
    double ambient[5];
    double diffuse[5];
    double specular[5];
    double emission[5];
    double spare[5];
    float shininess;
    float refraction_index;
    float opacity;
    int32_t illumination;
    char diffuse_map[512];
    char opacity_map[512];
    char name[512];
};

extern ObjEntry* g_obj_entries;
extern int32_t g_obj_entry_count;
extern MtlMaterial* g_mtl_materials;
extern int32_t g_mtl_material_count;
// Local path of the library the last scan found; empty when the file names none.
extern std::string g_obj_mtl_path;

// Files larger than this are read by several threads, each a part of at least this size (tests
// lower it so that small files are read in parts too).
extern size_t g_obj_parse_part_bytes;

void import_obj_file(const std::string& path);
// Counts per object and finds the material library.
void scan_obj_file(const std::string& path);
void read_mtl_file(const std::string& path);
// Index of the first material of that name; g_mtl_material_count when none has it.
int32_t find_obj_material(const std::string& name);
