// Import of M2S files, the text meshes of another modelling tool: objects with a diffuse colour,
// a colour and a light-map texture and up to two sets of texture coordinates. The import
// replaces the scene's objects (or, answered No, appends to them).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The texture-coordinate sets the import keeps of objects with a second set: 1 the first only,
// 2 the second only, 3 both. An import sets it to 0 and asks once, at the first such object.
extern int32_t g_import_texture_sets;

// The question of the import texture-set dialog (CMaxImportDialog, "MAX导入"): the program installs
// one that shows the dialog modally and returns 1, 2 or 3 ("仅保持第一贴图", "仅保持第二贴图",
// "保持双贴图"). Without one, or for any other answer, the dialog's own default holds: 1.
using TextureSetQuestion = std::function<int32_t()>;
void set_texture_set_question(TextureSetQuestion question);

void import_m2s_file(const std::string& path);
