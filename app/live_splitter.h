// A splitter whose panes follow the bar while it is dragged (live resizing, on by default),
// without a border, and that redraws every child whenever the bar has moved. The bar's width is
// the desktop theme's (wx gives no way to set it). Nothing in the program creates one; the
// frame's splitter is a plain wxSplitterWindow.
#pragma once

#include <wx/splitter.h>

class CDynSplitterWnd : public wxSplitterWindow {
public:
    CDynSplitterWnd();
    CDynSplitterWnd(wxWindow* parent, wxWindowID id = wxID_ANY);
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY);

    // Live resizing: the panes are resized at every mouse move of a drag, not only at its end.
    void SetDynamic(bool dynamic);

private:
    void OnSashChanging(wxSplitterEvent& event);
    void OnSashChanged(wxSplitterEvent& event);
    void RedrawChildren();

    bool m_dynamic = true;
    int m_lastPosition = -1;
};
