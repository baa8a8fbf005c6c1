// The ray tracer's entry points, one named function per entry of the tracer's interface.
// Only the entries the engine already hands data to are declared here; the tracer itself is
// built with the photo front end.
#pragma once

struct SceneObject;

// Hands one wall's mesh to the scene being prepared for a photograph. Called once per wall, in
// wall order, after the lights and before the scene objects. The record stays the caller's.
void add_wall_to_raytracer(SceneObject* wall_object);
