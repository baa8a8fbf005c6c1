# Sound device and decoding: SDL2 with SDL2_mixer for output, libsndfile for WAV,
# libmpg123 for MP3.
pkg_check_modules(ZELVIK_SOUND REQUIRED IMPORTED_TARGET sdl2 SDL2_mixer sndfile libmpg123)
target_link_libraries(zelvik_engine PUBLIC PkgConfig::ZELVIK_SOUND)
