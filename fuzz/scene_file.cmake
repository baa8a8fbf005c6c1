# The scene reader rebuilds garments through the cloth libraries, which the fuzz build does not
# make as shared libraries: their sources join this target.
file(GLOB cloth_library_sources CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/cloth/tarnet/*.cpp ${CMAKE_SOURCE_DIR}/cloth/sutrel/*.cpp
  ${CMAKE_SOURCE_DIR}/cloth/collision/*.cpp ${CMAKE_SOURCE_DIR}/cloth/workers/*.cpp)
target_sources(fuzz_${name} PRIVATE ${cloth_library_sources})
