// The light and wind-source records and their fixed tables, each followed in memory by its int32
// count (the outside ray tracer and Tarnet read these layouts by address).
#pragma once

#include <cstddef>
#include <cstdint>

#include "records/geometry.h"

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
