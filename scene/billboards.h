// Per-object effects chosen by an object's name and state: billboards that turn about the
// vertical axis toward the perspective view's eye, textures whose frames follow the animation
// clock, and the mirrors of texture coordinates and of triangle winding offered by the material page.
#pragma once

struct SceneObject;

// Lowest transparency (red value) that makes a textured object see-through: 0.2 in single
// precision, widened. The double 0.2 lies below it.
inline constexpr double kBillboardTransparency = static_cast<double>(0.2f);

// Every visible record of the table whose name begins with "B" or "b" and whose layer-1 texture
// is RGBA or whose transparency is at least kBillboardTransparency gets face_camera, with
// g_current_object at each record in turn. Nothing without a table.
void update_billboards();

// Turns the object about the vertical axis through its (recomputed) centre so that the XZ
// direction of its first vertex normal, which stands for the billboard's front, points at the
// perspective view's eye; height and tilt stay. Nothing for a null object, one without vertices
// or vertex normals, or while there is no perspective view.
void face_camera(SceneObject* object);

// advance_animated_texture for every visible record whose second name character is "A" or "a",
// that shows a layer-1 texture and has more than one frame on either layer. `animation_time` is
// the animation clock in seconds (the caller passes the current animation time). Nothing without
// a table.
void update_animated_textures(double animation_time);
// Whether any record is one that update_animated_textures advances.
bool has_animated_textures();

// Layer 1 shows its next frame (after the last: the first) once `frame_interval` seconds have
// passed since `frame_switch_time`; the switch time follows the clock when it goes back. With the
// object hidden or its animation off, the first frame is shown and the switch time reset to the
// clock. Nothing for a null object.
void advance_animated_texture(SceneObject* object, double animation_time);

// u = 1 - u (or v = 1 - v) for every coordinate of one UV set; positions and faces stay.
// Nothing for a null object or an empty set.
void flip_uv1_u(SceneObject* object);
void flip_uv1_v(SceneObject* object);
void flip_uv2_u(SceneObject* object);
void flip_uv2_v(SceneObject* object);

// Swaps the second and third corner of every triangle (and of the matching UV triangles of each
// layer that has coordinates), then recomputes the normals, which so turn to their opposites.
// Applying it twice gives the object back. Nothing for a null object.
void flip_face_winding(SceneObject* object);
