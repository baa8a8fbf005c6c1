# Speech: espeak-ng synthesises into our own buffers; SDL2 plays them.
pkg_check_modules(ZELVIK_SPEECH REQUIRED IMPORTED_TARGET espeak-ng sdl2)
target_link_libraries(zelvik_engine PUBLIC PkgConfig::ZELVIK_SPEECH)
