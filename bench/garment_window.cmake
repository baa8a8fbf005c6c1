# The box under the garment comes from the test scene builders.
target_link_libraries(bench_${name} PRIVATE zelvik_test_support)
