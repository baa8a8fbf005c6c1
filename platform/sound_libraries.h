// SDL2, SDL2_mixer, libsndfile and libmpg123, loaded when sound is first decoded or played: the
// program starts without them and the codec and audio server libraries they bring.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <mpg123.h>
#include <sndfile.h>

#define ZELVIK_SDL_FUNCTIONS(F)                                                                     \
    F(SDL_InitSubSystem) F(SDL_QuitSubSystem) F(SDL_GetError) F(SDL_GetNumAudioDevices)            \
    F(SDL_SetHintWithPriority) F(SDL_ResetHint) F(SDL_NewAudioStream) F(SDL_AudioStreamPut)         \
    F(SDL_AudioStreamGet) F(SDL_AudioStreamAvailable) F(SDL_AudioStreamFlush) F(SDL_FreeAudioStream) \
    F(SDL_OpenAudioDevice) F(SDL_CloseAudioDevice) F(SDL_PauseAudioDevice) F(SDL_QueueAudio)        \
    F(SDL_GetQueuedAudioSize) F(SDL_ClearQueuedAudio) F(SDL_Delay)

#define ZELVIK_MIXER_FUNCTIONS(F)                                                                   \
    F(Mix_OpenAudioDevice) F(Mix_CloseAudio) F(Mix_QuerySpec) F(Mix_AllocateChannels)               \
    F(Mix_QuickLoad_RAW) F(Mix_FreeChunk) F(Mix_PlayChannel) F(Mix_HaltChannel) F(Mix_Playing)     \
    F(Mix_GetChunk) F(Mix_SetPanning) F(Mix_Volume)

#define ZELVIK_SNDFILE_FUNCTIONS(F) F(sf_open_fd) F(sf_open_virtual) F(sf_readf_short) F(sf_error) F(sf_close)

#define ZELVIK_MPG123_FUNCTIONS(F)                                                                  \
    F(mpg123_init) F(mpg123_new) F(mpg123_delete) F(mpg123_rates) F(mpg123_param2)                  \
    F(mpg123_format_none) F(mpg123_format) F(mpg123_getformat) F(mpg123_length) F(mpg123_read)      \
    F(mpg123_open_fd) F(mpg123_open_handle) F(mpg123_close) F(mpg123_replace_reader_handle)

#define ZELVIK_SOUND_MEMBER(name) decltype(&::name) name = nullptr;

// One library's functions; ok is false when the library or one of them is missing.
struct SdlLibrary {
    ZELVIK_SDL_FUNCTIONS(ZELVIK_SOUND_MEMBER)
    bool ok = false;
};
struct MixerLibrary {
    ZELVIK_MIXER_FUNCTIONS(ZELVIK_SOUND_MEMBER)
    bool ok = false;
};
struct SndfileLibrary {
    ZELVIK_SNDFILE_FUNCTIONS(ZELVIK_SOUND_MEMBER)
    bool ok = false;
};
struct Mpg123Library {
    ZELVIK_MPG123_FUNCTIONS(ZELVIK_SOUND_MEMBER)
    bool ok = false;
};

#undef ZELVIK_SOUND_MEMBER

// Each loaded on its first call and kept for the run.
const SdlLibrary& sdl_library();
const MixerLibrary& mixer_library();
const SndfileLibrary& sndfile_library();
const Mpg123Library& mpg123_library();
