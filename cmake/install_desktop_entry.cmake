# Runs at install time: writes the desktop entry with the installed program's path in Exec and
# installs it. The path is quoted as the entry's Exec key requires (a path may hold spaces):
# inside the quotes '"', '`', '$' and '\' take a backslash, every backslash is then doubled for
# the entry's own string escapes, and '%' is written '%%'.
set(program "${CMAKE_INSTALL_PREFIX}/bin/zelvik")
string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${program}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(ZELVIK_EXEC "\"${quoted}\"")
configure_file("${zelvik_desktop_template}" "${zelvik_desktop_entry}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE FILES "${zelvik_desktop_entry}")
