# `cmake --install`: the program as a desktop program under the prefix. bin/zelvik finds its
# libraries (the cloth, seaming, collision and tracer libraries and the loadable window modules)
# in lib/zelvik through its RUNPATH; the sample work directory goes to share/zelvik/data, from
# which the program makes the user's work directory on its first start (app/work_folder);
# the desktop entry and the icon go where the desktop's menu looks for them.
set(zelvik_install_libdir lib/zelvik)
set(zelvik_libraries sutrel tarnet collision raytracer zelvik_web_view zelvik_media)
set_target_properties(zelvik PROPERTIES INSTALL_RPATH "$ORIGIN/../${zelvik_install_libdir}")
set_target_properties(${zelvik_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS zelvik RUNTIME DESTINATION bin)
install(TARGETS ${zelvik_libraries} LIBRARY DESTINATION ${zelvik_install_libdir})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION share/zelvik/data)

foreach(size 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/tools/icons/program/zelvik-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME zelvik.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/tools/icons/program/zelvik.svg DESTINATION share/icons/hicolor/scalable/apps)

# The entry starts the program by its installed path, known only at install time (--prefix).
install(CODE "set(zelvik_desktop_template \"${CMAKE_SOURCE_DIR}/tools/desktop/zelvik.desktop.in\")
set(zelvik_desktop_entry \"${CMAKE_BINARY_DIR}/zelvik.desktop\")")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/install_desktop_entry.cmake)
