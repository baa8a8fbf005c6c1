# The cloth photos build their panel with the cloth library, as the garment tests do.
target_link_libraries(${target} PRIVATE tarnet)
target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
