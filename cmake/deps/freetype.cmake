# OpenGL text: glyphs rasterised with FreeType; fontconfig matches the faces asked for and finds
# the CJK font (fonts-wqy-zenhei), else its Debian path is used.
pkg_check_modules(ZELVIK_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
target_link_libraries(zelvik_engine PUBLIC PkgConfig::ZELVIK_FREETYPE)
pkg_check_modules(ZELVIK_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
target_link_libraries(zelvik_engine PUBLIC PkgConfig::ZELVIK_FONTCONFIG)
