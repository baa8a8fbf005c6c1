# The view tests create the program's own view classes under a display (xvfb-run).
target_link_libraries(${target} PRIVATE zelvik_ui)
# Every window test shares the one display: run alone, no other test's window covers theirs.
set(test_properties RUN_SERIAL TRUE)
