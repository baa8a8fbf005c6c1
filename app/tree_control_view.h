// A tree view whose one window is its multi-selection control: the view's own handlers are
// the control's hooks, and what the view leaves alone the control does.
#pragma once

#include "app/multi_tree.h"

class CTreeControlView : public CMultiTree {
public:
    explicit CTreeControlView(wxWindow* parent, wxWindowID id = wxID_ANY)
        : CMultiTree(parent, id, wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxBORDER_SUNKEN) {}
};
