// The scene's lights and wind sources: two fixed tables, each followed in memory by its int32
// count. The photo front end hands light 1 to the outside ray tracer and the cloth binding hands
// wind 1 to Tarnet, which reads the count directly after the 20 records, so both byte layouts
// are fixed and checked below.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scene/geometry.h"

inline constexpr int kMaxLights = 8;
inline constexpr int kMaxWinds = 20;
inline constexpr int kLightNameSize = 920;
inline constexpr int kWindNameSize = 920;

struct SceneLight {
    char name[kLightNameSize];  // "光源 %d"
    Point5 position;            // x, y, z; the direction vector for type 1
    char reserved1[40];
    Point5 ambient;             // red, green, blue in x, y, z (0..1)
    Point5 diffuse;
    Point5 specular;
    int32_t type;               // 0 point, 1 directional
    int32_t on;
    int32_t casts_shadows;
    int32_t makes_highlights;
    char reserved2[288];
};

struct WindSource {
    char name[kWindNameSize];   // "风%d" for winds made on the wind page
    Point5 position;            // source of a point wind, direction of a directional wind
    char reserved1[48];
    double start_time;          // seconds; blows while start_time <= t <= end_time
    double end_time;
    double speed;
    int32_t type;               // 0 point; any other value directional
    int32_t highlight;          // drawing only: glyph in the wind colour when set
    char reserved2[288];
};

static_assert(sizeof(SceneLight) == 1424);
static_assert(offsetof(SceneLight, position) == 920);
static_assert(offsetof(SceneLight, ambient) == 1000);
static_assert(offsetof(SceneLight, diffuse) == 1040);
static_assert(offsetof(SceneLight, specular) == 1080);
static_assert(offsetof(SceneLight, type) == 1120);
static_assert(offsetof(SceneLight, on) == 1124);
static_assert(offsetof(SceneLight, casts_shadows) == 1128);
static_assert(offsetof(SceneLight, makes_highlights) == 1132);

static_assert(sizeof(WindSource) == 1328);
static_assert(offsetof(WindSource, position) == 920);
static_assert(offsetof(WindSource, start_time) == 1008);
static_assert(offsetof(WindSource, end_time) == 1016);
static_assert(offsetof(WindSource, speed) == 1024);
static_assert(offsetof(WindSource, type) == 1032);

// The tables with their counts directly after the last record.
struct LightTable {
    SceneLight records[kMaxLights];
    int32_t count;
};
struct WindTable {
    WindSource records[kMaxWinds];
    int32_t count;
};
static_assert(offsetof(LightTable, count) == kMaxLights * sizeof(SceneLight));
static_assert(offsetof(WindTable, count) == kMaxWinds * sizeof(WindSource));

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
// Sends lights 1 .. g_light_count to the current OpenGL context (GL_LIGHT0..7).
void apply_scene_lights();
// Empties the wind table by its count; the records keep their contents.
void clear_wind_sources();
