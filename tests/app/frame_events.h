// The main frame and its views driven as a hand drives them: menu commands as the menu sends
// them, a menu item's state after the update-UI round, and mouse events at a view's pixels.
#pragma once

#include <wx/menu.h>
#include <wx/uiaction.h>

#include "app_fixture.h"

#include "app/main_frame.h"
#include "widgets/menu_commands.h"

// A menu command as the frame receives it; true when something carried it out.
inline bool send_command(int id) {
    wxCommandEvent event(wxEVT_MENU, wx_id(id));
    event.SetEventObject(g_main_frame);
    return g_main_frame->GetEventHandler()->ProcessEvent(event);
}

// Whether the item is enabled once every menu has run its update-UI handlers, as opening it does.
inline bool menu_item_enabled(int id) {
    wxMenuBar* bar = g_main_frame->GetMenuBar();
    for (size_t m = 0; m < bar->GetMenuCount(); ++m) bar->GetMenu(m)->UpdateUI(g_main_frame->GetEventHandler());
    const wxMenuItem* item = bar->FindItem(wx_id(id));
    return item && item->IsEnabled();
}

inline void view_mouse(wxWindow* view, wxEventType type, wxPoint at) {
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.SetEventObject(view);
    view->GetEventHandler()->ProcessEvent(event);
}

// The pointer moves there first, as a hand does, so that what follows the pointer (a line being
// drawn, a highlight) is where the click lands.
inline void view_click(wxWindow* view, wxPoint at) {
    view_mouse(view, wxEVT_MOTION, at);
    view_mouse(view, wxEVT_LEFT_DOWN, at);
    view_mouse(view, wxEVT_LEFT_UP, at);
}

// A click at a view's point through the display (the X server), as a hand makes it: the
// toolkit decides focus and double clicks, as it does for a user and not for a posted event.
inline void display_click(wxWindow* view, wxPoint at) {
    wxUIActionSimulator hand;
    hand.MouseMove(view->ClientToScreen(at));
    pump_events(4);
    hand.MouseClick();
    pump_events(8);
}
