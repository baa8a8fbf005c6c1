# platform/image_codecs: JPEG over libjpeg-turbo, GIF writing over giflib (stb_image is header-only),
# zlib to load what a cut PNG holds.
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
find_library(GIF_LIBRARY gif REQUIRED)
find_package(ZLIB REQUIRED)
find_path(STB_INCLUDE_DIR stb/stb_image.h REQUIRED)
target_include_directories(zelvik_engine PRIVATE ${STB_INCLUDE_DIR})
target_link_libraries(zelvik_engine PUBLIC PkgConfig::JPEG ${GIF_LIBRARY} ZLIB::ZLIB)
