# Scanning (platform/twain_client): SANE; its "test" backend (sane-utils) serves the tests.
pkg_check_modules(ZELVIK_SANE REQUIRED IMPORTED_TARGET sane-backends)
target_link_libraries(zelvik_engine PUBLIC PkgConfig::ZELVIK_SANE)
