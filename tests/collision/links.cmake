target_link_libraries(${target} PRIVATE tarnet collision)
target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/tarnet)
