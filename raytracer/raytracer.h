// The photo tracer's interface: a shared library that the program binds by name at run time
// (dlopen/dlsym, see render/raytracer_binding.h). One call per entry of the tracer's interface;
// everything else in the library is hidden.
//
// One photo: the caller writes the picture size through raytracer_picture_width/height, opens a
// hand-over (raytracer_begin_scene), hands the camera, lights, walls, objects, characters and
// the shown cloth set, fetches the settings record, closes the hand-over (raytracer_close_scene,
// then raytracer_prepare_render) and renders on a worker thread (raytracer_render). The scene
// records are copied during the hand-over, so the program may edit the scene while the worker
// renders; the tracer never writes them.
//
// Progress (raytracer_progress): 0 while idle, a small positive value from the closed hand-over,
// 0 < p < 1 while rendering, 1.0 once the picture file is complete (also when the picture could
// not be rendered: the caller's reading of the file then reports it), back to 0 after
// raytracer_free_render_data or a cancelled render. The cancel flag (raytracer_cancel_flag) set
// to 1 stops a render; the tracer clears it once the render has stopped.
#pragma once

#include <cstdint>

struct Character;
struct ClothSet;
struct SceneLight;
struct SceneObject;

#if defined(RAYTRACER_BUILDING)
#define RAYTRACER_API extern "C" __attribute__((visibility("default")))
#else
#define RAYTRACER_API extern "C"
#endif

// The record raytracer_settings returns. The three doubles at bytes 72, 80 and 88 are those the
// program works on: it sets plane_width to plane_height / height_over_width unless that holds -1.
struct RaytracerSettings {
    double eye[3];             // bytes 0..23, as handed with the camera (view coordinates)
    double target[3];
    double up[3];
    double plane_height;       // byte 72: height of the image plane at distance 1 (2 tan(fov / 2))
    double plane_width;        // byte 80
    double height_over_width;  // byte 88: the picture's, or -1 when its size was not known yet
    double background[3];
};
static_assert(__builtin_offsetof(RaytracerSettings, plane_height) == 72);
static_assert(__builtin_offsetof(RaytracerSettings, plane_width) == 80);
static_assert(__builtin_offsetof(RaytracerSettings, height_over_width) == 88);

// Values the callers read and write through the pointers.
RAYTRACER_API int* raytracer_picture_width();
RAYTRACER_API int* raytracer_picture_height();
RAYTRACER_API int* raytracer_quality();     // 0..3: 1, 4, 9, 16 samples a pixel; 1..4 bounces
RAYTRACER_API float* raytracer_progress();
RAYTRACER_API int* raytracer_cancel_flag();

// The hand-over, in the order the callers follow.
RAYTRACER_API void raytracer_begin_scene(int mode);
// Thirteen values: background red, green, blue (0..1); eye, target and up as given to
// gluLookAt; the vertical field of view in degrees.
RAYTRACER_API void raytracer_set_camera(float* background_red, float* background_green, float* background_blue,
                                        float* eye_x, float* eye_y, float* eye_z, float* target_x,
                                        float* target_y, float* target_z, float* up_x, float* up_y, float* up_z,
                                        float* field_of_view);
// The first record of the light table; the count lies directly after the eighth record.
RAYTRACER_API void raytracer_set_lights(SceneLight* first_light);
RAYTRACER_API void raytracer_add_wall(SceneObject* wall_object);
RAYTRACER_API void raytracer_set_objects(SceneObject* objects, int32_t* count);
RAYTRACER_API void raytracer_set_characters(Character* characters, int32_t* count);
// The caller makes sure the 1-based number names a set of the table (or passes a null table).
RAYTRACER_API void raytracer_set_cloth(ClothSet* cloth_sets, int32_t* cloth_set_number);
RAYTRACER_API RaytracerSettings* raytracer_settings();
RAYTRACER_API void raytracer_close_scene();
RAYTRACER_API void raytracer_prepare_render();

// Renders the prepared scene into `file_name` as the raw ".tmp" picture (10-byte header, rows of
// runs of count, blue, green, red). Meant for a worker thread; returns when done or cancelled.
RAYTRACER_API void raytracer_render(RaytracerSettings* settings, const char* file_name, int width, int height);
RAYTRACER_API void raytracer_free_render_data();
