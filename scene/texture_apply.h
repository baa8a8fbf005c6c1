// Gives a scene object (an object, a limb or a wall's mesh) a layer-1 texture and lays its
// texture coordinates out by a planar projection over its bounding box.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct ClothPanel;
struct SceneObject;
struct TextureImage;

// A layer-1 texture through the texture manager: colour-keyed (red, green, else blue) when the
// object's name asks for "color_key" in any case, else plain. Null without a manager or file.
TextureImage* fetch_layer1_texture(const char* object_name, const std::string& file);

// The wait window's line while a texture file loads.
void show_loading_texture(const std::string& file);

// A texture used alone on its layer: no next frame, the given tiling. Null stays null.
TextureImage* single_texture(TextureImage* texture, int32_t tiles_across, int32_t tiles_down);

// The frames of an animated texture named base_00.ext: base_00.ext, base_01.ext, ... through
// `fetch`, until the first one missing, chained by nextFrame, each with the given tiling.
// Returns the first frame (null when there is none); `frames` gets how many were chained.
TextureImage* load_texture_frames(const std::string& file, const std::function<TextureImage*(const std::string&)>& fetch,
                                  int32_t tiles_across, int32_t tiles_down, int32_t& frames);

// Loads `file` through the texture manager (colour-keyed when the object's name asks for it) as
// layer 1 with the given tiling. When the object already has layer-1 UV faces the user is asked
// whether to recompute them; No keeps them. The drawing switch is off while it works.
void apply_texture_file(const std::string& file, int32_t tiles_across, int32_t tiles_down, SceneObject* object);

// Layer 2: loads `file` (never colour-keyed) with the given tiling and always recomputes the
// layer-2 coordinates, each triangle projected on the plane across its own smallest extent
// (z wins ties over y, y over x); coordinates at the far edge are pulled 0.02 inside the tiles.
void compute_texture_uv(const std::string& file, int32_t tiles_across, int32_t tiles_down, SceneObject* object);

// Texture coordinates of a panel's triangle corners in its particles' u and v, measured from the
// grid's fourth row and column: a plane, or a fisheye. Grids of 6 rows or columns or fewer keep theirs.
void lay_out_panel_texture(ClothPanel& panel, bool fisheye, int32_t tiles_across, int32_t tiles_down);

// Makes `file` the texture of everything selected: picked panels (asking whether to recompute
// their coordinates and whether as a fisheye), every panel of picked garments (plane layout, no
// question), selected objects and walls, and the selected limb. Repeat counts carry over from
// one textured item to the next. Drawing is off while it works; the caller redraws.
void apply_texture_to_selection(const std::string& file);
