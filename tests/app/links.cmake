# The window tests drive the program's own classes under a display (xvfb-run).
target_link_libraries(${target} PRIVATE zelvik_ui)
