# The window tests drive the program's own classes under a display (xvfb-run).
target_link_libraries(${target} PRIVATE zelvik_ui zelvik_web_view zelvik_media zelvik_wx_web_media)
# The modules take the program's classes from the test program.
set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
# Every window test shares the one display: run alone, no other test's window covers theirs.
set(test_properties RUN_SERIAL TRUE)
# The exit test starts the real program and talks to its window as a window manager would.
find_package(X11 REQUIRED)
target_link_libraries(${target} PRIVATE X11::X11)
target_compile_definitions(${target} PRIVATE ZELVIK_PROGRAM="$<TARGET_FILE:zelvik>")
add_dependencies(${target} zelvik)
# The install test installs the build it belongs to into a prefix of its own.
target_compile_definitions(${target} PRIVATE ZELVIK_CMAKE="${CMAKE_COMMAND}" ZELVIK_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(${target} zelvik_web_view zelvik_media raytracer)
# The file tree test serves a file manager's properties call on a session bus of its own (GIO).
pkg_check_modules(ZELVIK_GIO REQUIRED IMPORTED_TARGET gio-2.0)
target_link_libraries(${target} PRIVATE PkgConfig::ZELVIK_GIO)
