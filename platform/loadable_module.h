// Parts of the program in modules of their own, loaded on first use: what only some commands
// need (and the libraries it pulls in) is then not mapped at start-up.
#pragma once

#include <string>

// The folder of the running program ("" when it cannot be told).
std::string program_folder();

// The module `file_name` (a shared library), once loaded: the one already in the process, else
// the one in the program's folder or in the installed program's lib/zelvik, else `build_path`
// when given. Null when none loads; `error`
// (when given) then says why.
void* open_program_module(const std::string& file_name, const char* build_path = nullptr, std::string* error = nullptr);

// The module when open_program_module has loaded it, else null (nothing is loaded here).
void* loaded_program_module(const std::string& file_name);

// A library of the system by its file name (with its version), loaded on first use with its
// symbols kept to itself; null when it is missing.
void* open_system_library(const char* file_name);

// A symbol the module exports by its C name, or null (also for a null module).
void* find_module_symbol(void* module, const char* name);

// find_module_symbol as a function of type F.
template <typename F>
F module_function(void* module, const char* name) {
    return reinterpret_cast<F>(find_module_symbol(module, name));
}

// module_function into `out`; true when found.
template <typename F>
bool take_module_function(void* module, const char* name, F& out) {
    out = module_function<F>(module, name);
    return out != nullptr;
}
