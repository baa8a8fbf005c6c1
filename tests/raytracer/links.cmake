# The cloth photos build their panel with the cloth library, as the garment tests do.
target_link_libraries(${target} PRIVATE tarnet)
target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
# The texture decoding of the tracer is checked against OpenGL's directly.
target_link_libraries(${target} PRIVATE raytracer_core)
