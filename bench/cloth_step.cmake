pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
target_link_libraries(bench_${name} PRIVATE tarnet collision PkgConfig::BULLET)
target_include_directories(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/tarnet ${CMAKE_SOURCE_DIR}/tests/collision ${CMAKE_SOURCE_DIR}/tests)
