// The program's string table: texts looked up by number, as the dialogs' resources hold them.
#pragma once

// The text of a string-table number; null when the table has none of that number.
const char* find_string_resource(unsigned id);
