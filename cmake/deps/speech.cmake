# Speech: espeak-ng synthesises into our own buffers; SDL2 plays them.
# libespeak-ng is loaded when the engine first starts (platform/speech), SDL2 with the sound
# libraries (platform/sound_libraries): only their headers here.
pkg_check_modules(ZELVIK_SPEECH REQUIRED IMPORTED_TARGET espeak-ng sdl2)
target_include_directories(zelvik_engine PRIVATE $<TARGET_PROPERTY:PkgConfig::ZELVIK_SPEECH,INTERFACE_INCLUDE_DIRECTORIES>)
