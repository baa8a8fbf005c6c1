# The screen saver (platform/screen_saver): asked over the session bus with GIO, which the
# toolkit loads anyway.
pkg_check_modules(ZELVIK_GIO REQUIRED IMPORTED_TARGET gio-2.0)
target_link_libraries(zelvik_engine PUBLIC PkgConfig::ZELVIK_GIO)
