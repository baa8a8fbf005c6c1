// The windows over WebKitGTK (the user guide and object web page windows) and over GStreamer (the
// Flash and video windows) are in modules of their own (app/browser_dialog, app/flash_dialog,
// app/video_window), loaded the first time one of them is asked for: the program starts without
// those libraries. A module that cannot be loaded is reported, and the command does nothing.
#pragma once

#include <string>

class wxWindow;

// open_user_guide, open_object_web_page, play_flash_file and play_video_file of the modules.
void show_user_guide(wxWindow* parent);
void show_object_web_page(wxWindow* parent, const std::string& link);
void show_flash_file(wxWindow* parent, const std::string& path, bool asVideo);
void show_video_file(const std::string& path);
// Destroys the user guide window, where its module was loaded.
void close_user_guide();
