/*
 * Refreshes the panes as the sash moves. Both sash handlers share m_lastPosition, the place last
 * repainted for, so consecutive events at one position cause one repaint.
 */
#include "app/live_splitter.h"

CDynSplitterWnd::CDynSplitterWnd() = default;

CDynSplitterWnd::CDynSplitterWnd(wxWindow* parent, wxWindowID id) { Create(parent, id); }

bool CDynSplitterWnd::Create(wxWindow* parent, wxWindowID id) {
    if (!wxSplitterWindow::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxSP_NOBORDER | wxSP_LIVE_UPDATE))
        return false;
    // Reached only when the window exists; after default construction, the handlers are missing
    // until Create succeeds.
    Bind(wxEVT_SPLITTER_SASH_POS_CHANGING, &CDynSplitterWnd::OnSashChanging, this);
    Bind(wxEVT_SPLITTER_SASH_POS_CHANGED, &CDynSplitterWnd::OnSashChanged, this);
    return true;
}

void CDynSplitterWnd::SetDynamic(bool dynamic) {
    m_dynamic = dynamic;
    SetWindowStyleFlag(dynamic ? GetWindowStyleFlag() | wxSP_LIVE_UPDATE : GetWindowStyleFlag() & ~wxSP_LIVE_UPDATE);
}

void CDynSplitterWnd::OnSashChanging(wxSplitterEvent& event) {
    event.Skip();
    // With live resizing the panes have just been resized to the new place.
    if (m_dynamic && event.GetSashPosition() != m_lastPosition) {
        m_lastPosition = event.GetSashPosition();
        RedrawChildren();
    }
}

// With m_dynamic off, only this handler repaints. With it on, a drag whose last changing event was
// at 260 and which ends at 260 repaints nothing more.
void CDynSplitterWnd::OnSashChanged(wxSplitterEvent& event) {
    event.Skip();
    if (event.GetSashPosition() != m_lastPosition) {
        m_lastPosition = event.GetSashPosition();
        RedrawChildren();
    }
}

void CDynSplitterWnd::RedrawChildren() {
    for (wxWindow* child : GetChildren()) child->Refresh();
}
