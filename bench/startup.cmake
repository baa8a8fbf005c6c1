# The start-up benchmark runs the program and a bare wxWidgets + OpenGL peer built here.
find_package(X11 REQUIRED)
target_link_libraries(bench_${name} PRIVATE X11::X11)
add_executable(peer_bare_gl_window ${CMAKE_CURRENT_SOURCE_DIR}/peers/bare_gl_window.cpp)
target_link_libraries(peer_bare_gl_window PRIVATE zelvik_wx OpenGL::GL)
target_compile_definitions(bench_${name} PRIVATE ZELVIK_PROGRAM="$<TARGET_FILE:zelvik>"
  ZELVIK_STARTUP_PEER="$<TARGET_FILE:peer_bare_gl_window>")
add_dependencies(bench_${name} zelvik peer_bare_gl_window)
