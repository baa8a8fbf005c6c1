// The scene's lights and wind sources: two fixed tables, each followed in memory by its int32
// count. The photo front end hands light 1 to the outside ray tracer and the cloth binding hands
// wind 1 to Tarnet, which reads the count directly after the 20 records, so both byte layouts
// are fixed (records/lights_winds.h checks them).
#pragma once

#include <cstddef>
#include <cstdint>

#include "records/lights_winds.h"

extern LightTable g_light_table;
extern WindTable g_wind_table;

// The names the rest of the program uses; they alias the tables above.
extern SceneLight (&g_lights)[kMaxLights];
extern int32_t& g_light_count;
extern WindSource (&g_winds)[kMaxWinds];
extern int32_t& g_wind_count;

extern SceneLight* g_current_light;
extern WindSource* g_current_wind;

// Count 3 and the three default lights; no other field is touched.
void set_default_lights();
// Sends lights 1 .. g_light_count to the current OpenGL context as its lights 0..7.
void apply_scene_lights();
// Empties the wind table by its count; the records keep their contents.
void clear_wind_sources();
