// Save Object File and Save Body File into other tools' formats: every scene object (or every
// limb of a character) as DXF R12 text (one polyface mesh per object, on a layer of its name),
// VRML 2.0 (one indexed face set per object) and binary 3DS (one material and one triangle mesh
// per object, with its picture and texture coordinates). DXF writes (x, y, -z) with the corners
// in their order, in polyface meshes of at most 32,767 vertices and faces, names in GBK under the
// header's code page ANSI_936; VRML writes (x, y, -z) with the corners c0, c2, c1 and "ccw FALSE";
// 3DS writes (x, z, y), the material group inside the face list.
// The writers change nothing in the scene.
#pragma once

#include <cstdio>
#include <string>

struct Character;

// Every scene object with faces, into a file the caller opened as text. Layer names are the
// object names with blanks as '_'. False when nothing could
// be written (no objects) or writing failed.
bool export_dxf_file(std::FILE* file);
// Every scene object with faces as VRML nodes, after the header and lights the caller wrote
// (write_vrml_lights).
bool export_vrml_file(std::FILE* file);
// Every scene object into a new binary 3DS file at `path` (replacing an old one). Nothing without
// objects; "%s该文件不能写." when the file cannot be created or written. An object with more than
// 65,535 vertices or faces cannot be held by the format's 16-bit counts: the export is refused
// with a message and no file is written.
bool export_3ds_file(const std::string& path);

// The character's limbs with faces. A null character ("角色的指针无效，角色存储失败 !") or one
// without limbs ("物体存储失败 !") writes nothing.
bool export_body_vrml(const Character* character, std::FILE* file);
// The same as a DXF file at `path`; " 不能打开文件!" when it cannot be opened.
bool export_body_dxf(const Character* character, const std::string& path);

// The 12-byte material name of object `number` (1-based) in the 3DS file: "material%3d", and
// past 999 objects "mat%08d", so that every object keeps a material of its own in 11 characters.
std::string material_name_3ds(int number);
