# The scene tree benchmark builds the program's own tree window, so it links the window classes.
target_link_libraries(bench_${name} PRIVATE zelvik_ui)
