# The view tests create the program's own view classes under a display (xvfb-run).
target_link_libraries(${target} PRIVATE zelvik_ui zelvik_web_view zelvik_media zelvik_wx_web_media)
# The modules take the program's classes from the test program.
set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
# Every window test shares the one display: run alone, no other test's window covers theirs.
set(test_properties RUN_SERIAL TRUE)
