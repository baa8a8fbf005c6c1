# The photo benchmark renders through the program's binding of libraytracer.so and casts the same
# primary rays bare with the tracer's own scene code.
target_link_libraries(bench_${name} PRIVATE raytracer_core)
add_dependencies(bench_${name} raytracer)
