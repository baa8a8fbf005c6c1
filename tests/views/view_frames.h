// The view tests' own frames: events dispatched until the windows map and paint, and one view
// filling a frame of its own.
#pragma once

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/utils.h>

inline void pump(int rounds = 10) {
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
}

// The same, with the idle handlers run each round, for what the views do on idle.
inline void pump_with_idle() {
    for (int i = 0; i < 20; ++i) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        wxMilliSleep(5);
    }
}

// `view` (a child of `frame`) fills the frame, at least `min` pixels, and the frame is shown.
inline void show_filling(wxFrame* frame, wxWindow* view, wxSize min) {
    view->SetMinSize(min);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(view, 1, wxEXPAND);
    frame->SetSizerAndFit(sizer);
    frame->Show();
}
