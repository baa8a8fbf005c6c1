# The sound tests look into the mixer's channels themselves.
target_link_libraries(${target} PRIVATE PkgConfig::ZELVIK_SOUND)
