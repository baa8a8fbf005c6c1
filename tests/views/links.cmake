# The view tests create the program's own view classes under a display (xvfb-run).
target_link_libraries(${target} PRIVATE zelvik_ui)
