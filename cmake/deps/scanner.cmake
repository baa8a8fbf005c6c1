# Scanning (platform/twain_client): SANE; its "test" backend (sane-utils) serves the tests.
pkg_check_modules(ZELVIK_SANE REQUIRED IMPORTED_TARGET sane-backends)
# libsane is loaded when a scan first needs it (platform/twain_client): only its headers here.
target_include_directories(zelvik_engine PRIVATE $<TARGET_PROPERTY:PkgConfig::ZELVIK_SANE,INTERFACE_INCLUDE_DIRECTORIES>)
