# The 3D mouse (platform/space_mouse): libspnav talks to the spacenavd daemon; without one the
# program runs without the device.
pkg_check_modules(ZELVIK_SPNAV REQUIRED IMPORTED_TARGET spnav)
target_link_libraries(zelvik_engine PUBLIC PkgConfig::ZELVIK_SPNAV)
