# Sound device and decoding: SDL2 with SDL2_mixer for output, libsndfile for WAV,
# libmpg123 for MP3. They are loaded when sound is first used (platform/sound_libraries): only
# their headers here.
pkg_check_modules(ZELVIK_SOUND REQUIRED IMPORTED_TARGET sdl2 SDL2_mixer sndfile libmpg123)
target_include_directories(zelvik_engine PRIVATE $<TARGET_PROPERTY:PkgConfig::ZELVIK_SOUND,INTERFACE_INCLUDE_DIRECTORIES>)
