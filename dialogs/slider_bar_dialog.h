// A caption-less strip holding one track bar, exchanged as the control itself. Nothing in the
// program opens it.
#pragma once

#include <wx/dialog.h>

class wxSlider;

class CSliderBarDialog : public wxDialog {
public:
    enum { IDC_TRACK_BAR = 1267 };

    explicit CSliderBarDialog(wxWindow* parent = nullptr);

    wxSlider* m_slider = nullptr;
};
