// Gives a scene object (an object, a limb or a wall's mesh) a layer-1 texture and lays its
// texture coordinates out by a planar projection over its bounding box.
#pragma once

#include <cstdint>
#include <string>

struct SceneObject;
struct TextureImage;

// A layer-1 texture through the texture manager: colour-keyed (red, green, else blue) when the
// object's name asks for "color_key" in any case, else plain. Null without a manager or file.
TextureImage* fetch_layer1_texture(const char* object_name, const std::string& file);

// Loads `file` through the texture manager (colour-keyed when the object's name asks for it) as
// layer 1 with the given tiling. When the object already has layer-1 UV faces the user is asked
// whether to recompute them; No keeps them. The drawing switch is off while it works.
void apply_texture_file(const std::string& file, int32_t tiles_across, int32_t tiles_down, SceneObject* object);
