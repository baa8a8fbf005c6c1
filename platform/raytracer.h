// The photo tracer's wall entry, the one the scene engine calls itself (CWallSet::addToRayTracer).
// The tracer is the shared library libraytracer.so (raytracer/); the program binds it by name at
// run time and hands it the rest of the scene through render/raytracer_binding.h.
#pragma once

struct SceneObject;

// Hands one wall's mesh to the scene being prepared for a photograph. Called once per wall, in
// wall order, after the lights and before the scene objects. The record stays the caller's; the
// call does nothing while the tracer is not bound.
void add_wall_to_raytracer(SceneObject* wall_object);
