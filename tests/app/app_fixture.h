// The window tests run the program's own start-up once per test process, in a scratch work
// directory with a scratch user profile, under a display (xvfb-run).
#pragma once

#include <wx/image.h>
#include <wx/toplevel.h>

#include <functional>
#include <string>

// The scratch work directory (the current directory of the test process).
const std::string& test_work_dir();
// Dispatches pending events a number of rounds, so that windows map and paint.
void pump_events(int rounds = 20);
// Runs `attempt` from the event loop until it returns true (a bounded number of tries), so a
// test can answer a modal dialog from inside its loop.
void retry_from_event_loop(std::function<bool()> attempt, int tries = 200);

// The main window as the display shows it, for a picture of `view`: taken again, with the view
// redrawn between takes, until `enough` accepts the take (given the view's rectangle in it) or 20
// takes have passed, since a loaded display may show the first frame late. The last take is
// written as `png_name` in the test output folder; false when it cannot be written.
bool shoot_main_window(wxWindow* view, const std::function<bool(const wxImage&, const wxRect&)>& enough,
                       const std::string& png_name);

// The first shown top-level window of type T, or null.
template <class T>
T* find_top_level() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* t = dynamic_cast<T*>(w); t && t->IsShown()) return t;
    return nullptr;
}

// Every top-level window of type T destroyed, shown or not, so that none is left to cover the
// views that later tests read back.
template <class T>
void destroy_top_levels() {
    for (wxWindow* w : wxTopLevelWindows)
        if (dynamic_cast<T*>(w)) w->Destroy();
}

// The top-level window of type T running modally, or null.
template <class T>
T* find_modal() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* t = dynamic_cast<T*>(w); t && t->IsModal()) return t;
    return nullptr;
}
