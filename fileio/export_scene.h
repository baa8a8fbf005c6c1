// Export 3D File: the scene's objects and lights, the perspective view's camera and background
// written as a Rayshade-style ray-tracer text (.ray), POV-Ray 3.0 (.pov), 3D Studio ASCII (.asc)
// or Wavefront OBJ with its MTL material file, each followed at its place by the garments of the
// current cloth set (fileio/garment_export.h); the garment-only types 5 (DXF R12) and 6 (VRML
// 2.0) export the first cloth set. Numbers are printed in the "C" locale.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "fileio/export_text.h"
#include "records/geometry.h"

enum ExportSceneType {
    kExportRayTracer = 0,
    kExportObjBody = 1,
    kExportPovRay = 2,
    kExportStudioAscii = 3,
    kExportGarmentsDxf = 5,
    kExportGarmentsVrml = 6,
};

// The web address in the OBJ header comment.
inline constexpr const char* kObjHeaderWebAddress = "https://zelvik.org";

// Writes the format of `type` into the open text file. False for a type it cannot write (any
// other number: nothing written) and when writing to the file failed.
bool export_scene_as(int type, std::FILE* file);
// The MTL material file of the OBJ export, then the walk over the current cloth set's garments.
bool export_3d_file(std::FILE* file);
// The VRML 2.0 header and one point light per light that is on.
bool write_vrml_lights(std::FILE* file);

// The running numbers of the OBJ body; the garments continue them after the objects.
struct ObjCounters {
    int64_t objects = 0;
    int64_t vertex_offset = 0;
    int64_t normal_offset = 0;
    int64_t texture_offset = 0;
    int64_t faces = 0;
};

// The per-object writers, each on g_current_object; the "objects" forms walk the table (leaving
// g_current_object on the last object).
void write_ray_objects(ExportText& out);
void write_pov_texture(ExportText& out);
// The finish line of a POV-Ray texture that lights a surface as the photo does: the ambient and
// emission over the surface colour (a picture's counts as white), diffuse 1, the specular colour's
// mean with the shininess as exponent, and a mirror's reflection.
void write_pov_finish(ExportText& out, const Point5& ambient, const Point5& diffuse, const Point5& specular,
                      const Point5& emission, double shininess, bool picture, bool mirror);
void write_pov_mesh(ExportText& out);
// One triangle of a POV-Ray mesh block, textured with the material "M<id>"; the garments' meshes
// share it.
void write_pov_triangle(ExportText& out, const Point5& a, const Point5& b, const Point5& c, const std::string& id);
void write_asc_object(ExportText& out);
void write_asc_objects(ExportText& out);
void write_obj_object(ExportText& out, ObjCounters& counters);
void write_obj_objects(ExportText& out, ObjCounters& counters);
void write_mtl_file(ExportText& out);
void write_vrml_lights(ExportText& out);

// The command after its file dialog: `chosen` is the path as chosen, `filter` the 1-based filter
// of "3D cloth files|DXF|3D Studio ascii|POV|Obj & mtl|Rayshader|VRML 2.0". Completes the
// extension, asks before replacing an OBJ file, writes, and reports a file that cannot be
// created (" 不能打开文件 !") or written. False when nothing or not everything was written.
bool export_3d_file_as(const std::string& chosen, int filter);
// The command's precondition: cloth sets or the object table exist; otherwise "没有物体要保存.".
bool export_3d_file_has_content();
