/*
 * Loads the tracer library at run time and passes the scene to it through a table of function
 * pointers. bind_raytracer must succeed first, as the calls that reach the tracer are skipped
 * until g_bound is set. A photo then takes start_photo_render, which hands over the scene and
 * stores g_photo_settings, followed by start_photo_render_thread, whose worker renders with that
 * record. The pointers in the g_photo globals lead to values the tracer hands out, so reading or
 * writing through them reaches the tracer's own state.
 */
#include "render/raytracer_binding.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <thread>

#include "scene/cloth_store.h"
#include "platform/loadable_module.h"
#include "platform/paths.h"
#include "scene/character.h"
#include "scene/lights_winds.h"
#include "scene/scene_object.h"
#include "scene/wall.h"

int* g_photo_width = nullptr;
int* g_photo_height = nullptr;
int* g_photo_quality = nullptr;
float* g_photo_progress = nullptr;
int* g_photo_cancel = nullptr;
RaytracerSettings* g_photo_settings = nullptr;
int g_photo_cloth_set_number = 1;

namespace {

// The pointer types are taken from the tracer's header by decltype, so a changed signature shows
// up when the callers are compiled. Naming a function this way does not call it or need it at link
// time.
struct Calls {
    decltype(&raytracer_picture_width) pictureWidth = nullptr;
    decltype(&raytracer_picture_height) pictureHeight = nullptr;
    decltype(&raytracer_quality) quality = nullptr;
    decltype(&raytracer_progress) progress = nullptr;
    decltype(&raytracer_cancel_flag) cancelFlag = nullptr;
    decltype(&raytracer_begin_scene) beginScene = nullptr;
    decltype(&raytracer_set_camera) setCamera = nullptr;
    decltype(&raytracer_set_lights) setLights = nullptr;
    decltype(&raytracer_add_wall) addWall = nullptr;
    decltype(&raytracer_set_objects) setObjects = nullptr;
    decltype(&raytracer_set_characters) setCharacters = nullptr;
    decltype(&raytracer_set_cloth) setCloth = nullptr;
    decltype(&raytracer_settings) settings = nullptr;
    decltype(&raytracer_close_scene) closeScene = nullptr;
    decltype(&raytracer_prepare_render) prepareRender = nullptr;
    decltype(&raytracer_render) render = nullptr;
    decltype(&raytracer_free_render_data) freeRenderData = nullptr;
};

Calls g_calls;
// Set together with a completely filled g_calls, so once it is true the pointers can be called
// without testing them one by one.
bool g_bound = false;

// Gives the first copy that loads, or null. RTLD_NOW resolves the library's symbols at once, so an
// unresolved one fails here and not in the middle of a render.
void* open_library() {
    if (void* h = dlopen("libraytracer.so", RTLD_NOW | RTLD_LOCAL)) return h;
    const std::string folder = program_folder();
    // An empty folder is skipped, since the joined name would otherwise point at the root of the
    // file system.
    for (const char* relative : {"/libraytracer.so", "/../raytracer/libraytracer.so"})
        if (!folder.empty())
            if (void* h = dlopen((folder + relative).c_str(), RTLD_NOW | RTLD_LOCAL)) return h;
#ifdef ZELVIK_RAYTRACER_BUILD_PATH
    if (void* h = dlopen(ZELVIK_RAYTRACER_BUILD_PATH, RTLD_NOW | RTLD_LOCAL)) return h;
#endif
    return nullptr;
}

template <typename F>
bool take(void* library, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(library, name));
    return out != nullptr;
}

}  // namespace

bool bind_raytracer() {
    if (g_bound) return true;
    // The static keeps the result of the first search, a failed one too: if no library was found,
    // later calls return false without looking again.
    static void* library = open_library();
    if (!library) return false;
    // Filled aside and copied when complete, so a library lacking one entry does not leave g_calls
    // half set.
    Calls c;
    const bool all = take(library, "raytracer_picture_width", c.pictureWidth) &&
                     take(library, "raytracer_picture_height", c.pictureHeight) &&
                     take(library, "raytracer_quality", c.quality) && take(library, "raytracer_progress", c.progress) &&
                     take(library, "raytracer_cancel_flag", c.cancelFlag) &&
                     take(library, "raytracer_begin_scene", c.beginScene) &&
                     take(library, "raytracer_set_camera", c.setCamera) &&
                     take(library, "raytracer_set_lights", c.setLights) &&
                     take(library, "raytracer_add_wall", c.addWall) &&
                     take(library, "raytracer_set_objects", c.setObjects) &&
                     take(library, "raytracer_set_characters", c.setCharacters) &&
                     take(library, "raytracer_set_cloth", c.setCloth) &&
                     take(library, "raytracer_settings", c.settings) &&
                     take(library, "raytracer_close_scene", c.closeScene) &&
                     take(library, "raytracer_prepare_render", c.prepareRender) &&
                     take(library, "raytracer_render", c.render) &&
                     take(library, "raytracer_free_render_data", c.freeRenderData);
    if (!all) return false;
    g_calls = c;
    g_bound = true;
    g_photo_quality = g_calls.quality();
    g_photo_progress = g_calls.progress();
    g_photo_cancel = g_calls.cancelFlag();
    return true;
}

bool raytracer_bound() { return g_bound; }

int* raytracer_width_value() { return g_bound ? g_calls.pictureWidth() : nullptr; }
int* raytracer_height_value() { return g_bound ? g_calls.pictureHeight() : nullptr; }

void add_wall_to_raytracer(SceneObject* wall_object) {
    if (g_bound) g_calls.addWall(wall_object);
}

void start_photo_render(int* clothSetNumber, float* backgroundRed, float* backgroundGreen, float* backgroundBlue,
                        float* eyeX, float* eyeY, float* eyeZ, float* targetX, float* targetY, float* targetZ,
                        float* upX, float* upY, float* upZ, float* fieldOfView) {
    // Order matters from here on: the parts of the scene are handed over between beginScene and
    // closeScene, and prepareRender comes last. Unbound, it returns before touching the scene or
    // g_photo_settings.
    if (!g_bound) return;
    g_calls.beginScene(0);
    g_calls.setCamera(backgroundRed, backgroundGreen, backgroundBlue, eyeX, eyeY, eyeZ, targetX, targetY, targetZ, upX,
                      upY, upZ, fieldOfView);
    g_calls.setLights(&g_lights[0]);
    g_walls.addToRayTracer();
    g_calls.setObjects(g_scene_objects, &g_scene_object_count);
    g_calls.setCharacters(g_characters, &g_character_count);
    // The tracer indexes the table by the number: a number that names no set hands no cloth.
    const bool clothShown = g_cloth_sets && clothSetNumber && *clothSetNumber >= 1 && *clothSetNumber <= g_cloth_set_count;
    g_calls.setCloth(clothShown ? g_cloth_sets : nullptr, clothSetNumber);
    g_photo_settings = g_calls.settings();
    // Fits the picture plane's width to the wanted shape: a plane_height of 2 with a ratio of 0.5
    // gives a plane_width of 4. A ratio of -1.0 leaves the width as the tracer set it.
    if (g_photo_settings && g_photo_settings->height_over_width != -1.0)
        g_photo_settings->plane_width = g_photo_settings->plane_height / g_photo_settings->height_over_width;
    g_calls.closeScene();
    g_calls.prepareRender();
}

// "shots.v2/room.jpg" gives "shots.v2/room.tmp", "room" gives "room.tmp", and "room.tmp" gives
// "room.tmp.tmp".
std::string photo_temporary_name(const std::string& pictureName) {
    // Only the file name's own extension gives way, so a dot in a folder name never moves the raw
    // file out of the picture's folder; a picture named .tmp keeps its whole name, never replaced.
    const std::string ext = extension_of(pictureName);
    if (ext == ".tmp") return pictureName + ".tmp";
    return pictureName.substr(0, pictureName.size() - ext.size()) + ".tmp";
}

int render_photo_thread(const char* pictureName) {
    // Held in a local string so that the pointer given to render stays valid until it returns. A
    // null pictureName gives an empty name and no render.
    const std::string name = pictureName ? photo_temporary_name(pictureName) : std::string();
    if (!g_bound || name.empty()) return 0;
    // The size is read when the worker gets here, so a change made after the thread was started
    // but before this point still counts.
    g_photo_width = g_calls.pictureWidth();
    g_photo_height = g_calls.pictureHeight();
    g_calls.render(g_photo_settings, name.c_str(), *g_photo_width, *g_photo_height);
    return 0;
}

void start_photo_render_thread(const std::string& pictureName) {
    // The lambda owns a copy of the name, so the caller's string may go away at once. The thread
    // is detached: it cannot be joined, and its return value is dropped.
    std::thread([name = pictureName] { render_photo_thread(name.c_str()); }).detach();
}

void free_photo_render_data() {
    if (g_bound) g_calls.freeRenderData();
}
