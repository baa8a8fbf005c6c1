/*
 * Finds shared libraries and hands out their handles, keeping one handle per file name in a map
 * under a mutex. A load tries several places in turn and records only a success, so a failed name
 * is tried afresh on the next call. Nothing here closes a handle, so one once returned stays
 * usable.
 */
#include "platform/loadable_module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <map>
#include <mutex>

std::string program_folder() {
    char path[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return {};
    const std::string exe(path, size_t(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

namespace {
std::mutex g_modules_lock;
std::map<std::string, void*> g_modules;  // by file name, once loaded
}  // namespace

void* loaded_program_module(const std::string& file_name) {
    std::lock_guard<std::mutex> hold(g_modules_lock);
    const auto it = g_modules.find(file_name);
    return it == g_modules.end() ? nullptr : it->second;
}

void* open_program_module(const std::string& file_name, const char* build_path, std::string* error) {
    // Held through dlopen as well, so a module's static initialisers must not call back into this
    // function or loaded_program_module on the same thread.
    std::lock_guard<std::mutex> hold(g_modules_lock);
    auto& opened = g_modules;
    if (const auto it = opened.find(file_name); it != opened.end() && it->second) return it->second;
    // Global: the module's own libraries (wx's parts among them) are shared with the program.
    constexpr int kMode = RTLD_NOW | RTLD_GLOBAL;
    // RTLD_NOLOAD only finds a library already in the process; a miss here is expected and leaves
    // `why` empty.
    void* module = dlopen(file_name.c_str(), RTLD_NOW | RTLD_GLOBAL | RTLD_NOLOAD);
    std::string why;
    const std::string folder = program_folder();
    // Beside the program, then where an installed program keeps its libraries (lib/zelvik).
    for (const char* under : {"/", "/../lib/zelvik/"}) {
        if (module || folder.empty()) break;
        module = dlopen((folder + under + file_name).c_str(), kMode);
        // The first failure is kept, so later fallbacks don't hide it.
        if (!module && why.empty()) why = dlerror();
    }
    if (!module && build_path) {
        module = dlopen(build_path, kMode);
        if (!module && why.empty()) why = dlerror();
    }
    if (!module) {
        // A name without a slash goes through the loader's own search path.
        module = dlopen(file_name.c_str(), kMode);
        if (!module && why.empty()) why = dlerror();
    }
    if (module) opened[file_name] = module;
    else if (error) *error = why;
    return module;
}

void* open_system_library(const char* file_name) { return dlopen(file_name, RTLD_NOW | RTLD_LOCAL); }

void* find_module_symbol(void* module, const char* name) { return module ? dlsym(module, name) : nullptr; }
