/*
 * Opens four sound libraries at run time and fills a struct of function pointers from each by
 * name. The first call to an accessor does the work in a function-local static, so concurrent
 * first calls load once, and a failed load is kept, not retried. Test ok before calling through a
 * pointer, since some may be null.
 */
#include "platform/sound_libraries.h"

#include "platform/loadable_module.h"

namespace {

template <class Library>
Library load_library(const char* file_name, void (*take_all)(void*, Library&)) {
    Library library;
    void* handle = open_system_library(file_name);
    library.ok = handle != nullptr;
    if (library.ok) take_all(handle, library);
    return library;
}

// The lookup stands left of && so that it runs even after an earlier one failed; once false, ok
// stays false.
#define ZELVIK_TAKE(name) l.ok = take_module_function(handle, #name, l.name) && l.ok;

}  // namespace

const SdlLibrary& sdl_library() {
    static const SdlLibrary library = load_library<SdlLibrary>(
        "libSDL2-2.0.so.0", [](void* handle, SdlLibrary& l) { ZELVIK_SDL_FUNCTIONS(ZELVIK_TAKE) });
    return library;
}

const MixerLibrary& mixer_library() {
    static const MixerLibrary library = load_library<MixerLibrary>(
        "libSDL2_mixer-2.0.so.0", [](void* handle, MixerLibrary& l) { ZELVIK_MIXER_FUNCTIONS(ZELVIK_TAKE) });
    return library;
}

const SndfileLibrary& sndfile_library() {
    static const SndfileLibrary library = load_library<SndfileLibrary>(
        "libsndfile.so.1", [](void* handle, SndfileLibrary& l) { ZELVIK_SNDFILE_FUNCTIONS(ZELVIK_TAKE) });
    return library;
}

const Mpg123Library& mpg123_library() {
    static const Mpg123Library library = load_library<Mpg123Library>(
        "libmpg123.so.0", [](void* handle, Mpg123Library& l) { ZELVIK_MPG123_FUNCTIONS(ZELVIK_TAKE) });
    return library;
}
