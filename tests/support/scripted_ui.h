// Installs a fresh ScriptedUiServices for the lifetime of a test, and puts back the services
// that were installed before (the program's own in the window tests).
#pragma once

#include "platform/ui_services.h"

class ScopedScriptedUi {
public:
    ScopedScriptedUi() : previous_(&ui_services()) { set_ui_services(&ui); }
    ~ScopedScriptedUi() { set_ui_services(previous_); }
    ScopedScriptedUi(const ScopedScriptedUi&) = delete;
    ScopedScriptedUi& operator=(const ScopedScriptedUi&) = delete;
    ScriptedUiServices ui;

private:
    UiServices* previous_;
};
