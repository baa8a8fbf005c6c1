# The 3D mouse (platform/space_mouse): libspnav talks to the spacenavd daemon; without one the
# program runs without the device.
pkg_check_modules(ZELVIK_SPNAV REQUIRED IMPORTED_TARGET spnav)
# libspnav is loaded when a daemon is there (platform/space_mouse): only its headers here.
target_include_directories(zelvik_engine PRIVATE $<TARGET_PROPERTY:PkgConfig::ZELVIK_SPNAV,INTERFACE_INCLUDE_DIRECTORIES>)
