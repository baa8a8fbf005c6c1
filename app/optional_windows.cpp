#include "app/optional_windows.h"

#include "platform/loadable_module.h"
#include "platform/ui_services.h"


namespace {

constexpr const char* kWebViewModule = "libzelvik_web_view.so";
constexpr const char* kMediaModule = "libzelvik_media.so";

#ifndef ZELVIK_WEB_VIEW_MODULE_PATH
#define ZELVIK_WEB_VIEW_MODULE_PATH nullptr
#endif
#ifndef ZELVIK_MEDIA_MODULE_PATH
#define ZELVIK_MEDIA_MODULE_PATH nullptr
#endif

// The module's function `name`, the module loaded first; reported when it cannot be had.
template <typename F>
F entry(const char* module, const char* build_path, const char* name) {
    std::string why;
    void* handle = open_program_module(module, build_path, &why);
    F f = module_function<F>(handle, name);
    if (!f) message_box_ok(std::string("不能载入模块 ") + module + (why.empty() ? "" : ": " + why));
    return f;
}

}  // namespace

void show_user_guide(wxWindow* parent) {
    if (auto f = entry<void (*)(wxWindow*)>(kWebViewModule, ZELVIK_WEB_VIEW_MODULE_PATH, "zelvik_open_user_guide"))
        f(parent);
}

void show_object_web_page(wxWindow* parent, const std::string& link) {
    if (auto f = entry<void (*)(wxWindow*, const std::string*)>(kWebViewModule, ZELVIK_WEB_VIEW_MODULE_PATH,
                                                                 "zelvik_open_object_web_page"))
        f(parent, &link);
}

void show_flash_file(wxWindow* parent, const std::string& path, bool asVideo) {
    if (auto f = entry<void (*)(wxWindow*, const std::string*, bool)>(kMediaModule, ZELVIK_MEDIA_MODULE_PATH,
                                                                       "zelvik_play_flash_file"))
        f(parent, &path, asVideo);
}

void show_video_file(const std::string& path) {
    if (auto f = entry<void (*)(const std::string*)>(kMediaModule, ZELVIK_MEDIA_MODULE_PATH, "zelvik_play_video_file"))
        f(&path);
}

void close_user_guide() {
    if (auto f = module_function<void (*)()>(loaded_program_module(kWebViewModule), "zelvik_close_user_guide")) f();
}
