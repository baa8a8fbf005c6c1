# OpenGL text: glyphs rasterised with FreeType from a CJK font (fonts-wqy-zenhei); fontconfig,
# when present, finds the font file, else the Debian path is used.
pkg_check_modules(ZELVIK_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
target_link_libraries(zelvik_engine PUBLIC PkgConfig::ZELVIK_FREETYPE)
pkg_check_modules(ZELVIK_FONTCONFIG IMPORTED_TARGET fontconfig)
if(ZELVIK_FONTCONFIG_FOUND)
  target_link_libraries(zelvik_engine PUBLIC PkgConfig::ZELVIK_FONTCONFIG)
  target_compile_definitions(zelvik_engine PRIVATE ZELVIK_HAVE_FONTCONFIG=1)
endif()
