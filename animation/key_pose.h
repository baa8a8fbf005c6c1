// What a scene object, its keys and the keys of a motion have in common: the pose fields that
// go between an object and a key, and the interpolation of the colour sets between two keys. All
// three records name these fields alike.
#pragma once

#include "records/geometry.h"

// x, y, z of a + f (b - a); u and v of `out` stay.
inline void lerp_xyz(Point5& out, const Point5& a, const Point5& b, double f) {
    out.x = a.x + f * (b.x - a.x);
    out.y = a.y + f * (b.y - a.y);
    out.z = a.z + f * (b.z - a.z);
}

// The place, turn, size, switches and colours of one record into the other: a key into its
// object, or an object into a key.
template <class To, class From>
void copy_pose(To& to, const From& from) {
    to.aux_point = from.aux_point;
    to.position = from.position;
    to.scale = from.scale;
    to.orientation = from.orientation;
    to.texture_animation_on = from.texture_animation_on;
    to.visible = from.visible;
    to.ambient = from.ambient;
    to.diffuse = from.diffuse;
    to.specular = from.specular;
    to.emission = from.emission;
    to.transparency = from.transparency;
}

// Between keys a and b: the switches stay those of a, the colour sets move by the fraction f.
template <class Out, class Key>
void interpolate_key_colours(Out& out, const Key& a, const Key& b, double f) {
    out.texture_animation_on = a.texture_animation_on;
    out.visible = a.visible;
    lerp_xyz(out.ambient, a.ambient, b.ambient, f);
    lerp_xyz(out.diffuse, a.diffuse, b.diffuse, f);
    lerp_xyz(out.specular, a.specular, b.specular, f);
    lerp_xyz(out.emission, a.emission, b.emission, f);
    lerp_xyz(out.transparency, a.transparency, b.transparency, f);
}
