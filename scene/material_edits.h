// What the material pages write into the records: the four material sliders, the two colour
// buttons, the display switches and the scope of items an edit reaches. Every item is looked up
// again by number before each write, so an item another command deleted meanwhile is skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ClothPanel;
struct Point5;
struct SceneObject;
class CWall;

// Slider ranges: specular 0..40, transparency 0..100, fuzziness 0..100, shininess 50..100.
struct MaterialSliders {
    int specular = 0;
    int transparency = 0;
    int fuzziness = 0;
    int shininess = 50;
};
inline constexpr int kSpecularMax = 40;
inline constexpr int kShininessMin = 50;
inline constexpr int kPercentMax = 100;

// Positions held to their ranges.
MaterialSliders clamp_sliders(MaterialSliders s);

// All four sliders into the record: specular grey = position / 100, copied whole into emission;
// transparency = position / 100 on x, y, z; fuzziness = position / 100; shininess = position.
void write_sliders(SceneObject& object, const MaterialSliders& sliders);
void write_sliders(ClothPanel& panel, const MaterialSliders& sliders);
// The positions a record's values give back (inverse of write_sliders), within the ranges.
MaterialSliders sliders_of(const SceneObject& object);
MaterialSliders sliders_of(const ClothPanel& panel);

// A colour dialog's bytes into red, green, blue of a record colour.
struct ColourBytes {
    int red = 0, green = 0, blue = 0;
};
void write_colour(Point5& colour, ColourBytes bytes);
// Each component x 255 cut to an integer, held to 0..255.
ColourBytes colour_bytes(const Point5& colour);

// The object page's check boxes and the field each writes.
enum class ObjectSwitch {
    Active,
    Visible,
    Texture1Visible,
    Texture2Visible,
    RepeatAnimation,
    AnimatedTexture,
    BackFacesVisible,
    NameVisible,
};
int32_t& object_switch(SceneObject& object, ObjectSwitch which);

// A scene object that exists: 1..count, a record with faces.
SceneObject* existing_object(int number);
// Objects an object-page edit reaches: with a selection record, its listed objects when it is
// active (an inactive one reaches nothing); otherwise the existing objects first..last.
std::vector<SceneObject*> objects_in_scope(int first, int last);
// Listed objects of an active selection: what the texture buttons reach.
std::vector<SceneObject*> selected_objects();
// Sum of face and vertex counts over the items.
struct GeometryCounts {
    int64_t faces = 0, vertices = 0;
};
GeometryCounts counts_of(const std::vector<SceneObject*>& items);

// The animated-texture interval after a spin step of `delta` (up is -1): 0.01 a step, never
// below 0.01. A typed interval is held to 0..9999.
double step_interval(double interval, int delta);
double typed_interval(double value);

// The next existing object from `number` stepping by `-delta` within 1..count; 0 when none.
int step_to_existing_object(int number, int delta);

// Renames object `number`: the object groups' member names that matched its old name follow.
// False when the object does not exist.
bool rename_object(int number, const std::string& name);
// The linked web page of the objects, cut to the field.
void write_web_page(const std::vector<SceneObject*>& items, const std::string& page);

// Walls by 1-based number; the wall page's spin wraps around.
CWall* existing_wall(int number);
int wrap_wall_number(int number, int delta);
// A new height or thickness marks the mesh for a rebuild and rebuilds it.
bool set_wall_size(int number, float height, float thickness);

// Panels a cloth-page edit reaches in the first cloth set: one panel, every panel of a garment
// or every panel of every garment. Numbers are 1-based; those past the tables reach nothing.
std::vector<ClothPanel*> panels_in_scope(int garment, int panel, bool all_garments, bool all_panels);

// Segments a body-page edit reaches: every limb of character `character` with `all_segments`,
// else its limb `segment`. Characters and limbs past the tables reach nothing.
std::vector<SceneObject*> segments_in_scope(int character, int segment, bool all_segments);


// Walls a wall-page edit reaches (1-based numbers). The colours and sizes go to the selected walls
// first, then to every wall with `all`, else to wall `number`; the switches (`switches_first`)
// go to every wall with `all` first, then to the selected walls, else to wall `number`.
std::vector<CWall*> walls_in_scope(int number, bool all, bool switches_first);
