// The program's side of the photo tracer (libraytracer.so): its entry points bound by name at
// run time, the value pointers it hands out, the hand-over of the scene and the render thread.
#pragma once

#include <string>

#include "platform/raytracer.h"
#include "raytracer/raytracer.h"

struct RaytracerSettings;

// The tracer's values, null until the tracer is bound (bind_raytracer).
extern int* g_photo_width;
extern int* g_photo_height;
extern int* g_photo_quality;
extern float* g_photo_progress;
extern int* g_photo_cancel;
extern RaytracerSettings* g_photo_settings;
// 1-based number of the cloth set a photo shows; its address goes to the tracer.
extern int g_photo_cloth_set_number;

// Loads the library once (the system search path, then beside the program, then the build's
// own) and takes every entry point; false (and every call below does nothing) when it or one of
// its entries is missing. Fetches the quality, progress and cancel pointers.
bool bind_raytracer();
bool raytracer_bound();
// The picture width and height pointers, fetched anew from the tracer (null when unbound).
int* raytracer_width_value();
int* raytracer_height_value();

// Hands the scene to the tracer: camera, lights, walls, objects, characters and the cloth set
// *clothSetNumber (none when the number names no set), then takes the settings record.
void start_photo_render(int* clothSetNumber, float* backgroundRed, float* backgroundGreen, float* backgroundBlue,
                        float* eyeX, float* eyeY, float* eyeZ, float* targetX, float* targetY, float* targetZ,
                        float* upX, float* upY, float* upZ, float* fieldOfView);
// The worker: renders into the temporary picture of `pictureName` at the size the width and
// height values hold. Copies the name first. Returns 0.
int render_photo_thread(const char* pictureName);
// Starts render_photo_thread on a thread of its own (the name is copied before this returns).
void start_photo_render_thread(const std::string& pictureName);
void free_photo_render_data();

// The raw picture a photo renders into, beside the picture: its file name's extension replaced
// by ".tmp" (appended when it has none, or when the picture itself is a .tmp).
std::string photo_temporary_name(const std::string& pictureName);
