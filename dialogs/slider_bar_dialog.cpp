/*
 * Lays out one slider running from 0 to 100 and starting at 0; callers use it directly through
 * m_slider.
 */
#include "dialogs/slider_bar_dialog.h"

#include <wx/sizer.h>
#include <wx/slider.h>

CSliderBarDialog::CSliderBarDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_slider = new wxSlider(this, IDC_TRACK_BAR, 0, 0, 100, wxDefaultPosition, wxSize(200, -1));
    row->Add(m_slider, 1, wxEXPAND | wxALL, 4);
    SetSizerAndFit(row);
}
