# The mesh import benchmark sets each importer beside the Open Asset Import Library on the same
# file; only this benchmark links it.
pkg_check_modules(ASSIMP REQUIRED IMPORTED_TARGET assimp)
target_link_libraries(bench_${name} PRIVATE PkgConfig::ASSIMP)
