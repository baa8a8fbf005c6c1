// Installs a fresh ScriptedUiServices for the lifetime of a test.
#pragma once

#include "platform/ui_services.h"

class ScopedScriptedUi {
public:
    ScopedScriptedUi() { set_ui_services(&ui); }
    ~ScopedScriptedUi() { set_ui_services(nullptr); }
    ScriptedUiServices ui;
};
