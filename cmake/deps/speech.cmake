# Speech: espeak-ng synthesises into our own buffers; SDL2 plays them.
# libespeak-ng is loaded when the engine first starts (platform/speech): only its headers here.
pkg_check_modules(ZELVIK_SPEECH REQUIRED IMPORTED_TARGET espeak-ng sdl2)
pkg_check_modules(ZELVIK_SDL REQUIRED IMPORTED_TARGET sdl2)
target_link_libraries(zelvik_engine PUBLIC PkgConfig::ZELVIK_SDL)
target_include_directories(zelvik_engine PRIVATE $<TARGET_PROPERTY:PkgConfig::ZELVIK_SPEECH,INTERFACE_INCLUDE_DIRECTORIES>)
