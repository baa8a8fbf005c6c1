// "二维网格": the modeless tool window of the 2D grid: its spacing and extent (g_grid_size,
// g_grid_width, g_grid_height). A new spacing fits the extent to an even number of grid steps;
// Apply (and OK) also gives every panel of the working garment the spacing and marks it for
// rebuild, so its particle grid is made again at that spacing before the next 3D use.
#pragma once

#include <wx/dialog.h>

class wxTextCtrl;

class CGridSize2DDialog : public wxDialog {
public:
    enum {
        IDD = 7287,
        IDC_APPLY = 3,
        IDC_GRID_SIZE = 1197,
        IDC_GRID_SIZE_SPIN = 1198,
        IDC_WIDTH = 1194,
        IDC_WIDTH_SPIN = 1196,
        IDC_HEIGHT = 1195,
        IDC_HEIGHT_SPIN = 1184,
    };

    // Made hidden with the grid globals; the opener (the 2D view's Display > Grid Size) shows it.
    explicit CGridSize2DDialog(wxWindow* parent);

    // Typed changes of the three fields.
    void OnGridSizeChanged();
    void OnHeightChanged();
    void OnWidthChanged();
    // step +1 for the up arrow, -1 for the down arrow.
    void OnGridSizeSpin(int step);
    void OnHeightSpin(int step);
    void OnWidthSpin(int step);
    void OnApply();
    void OnOK();

    wxTextCtrl* GridSizeEdit() const { return m_gridEdit; }
    wxTextCtrl* WidthEdit() const { return m_widthEdit; }
    wxTextCtrl* HeightEdit() const { return m_heightEdit; }

    float m_gridSize;
    float m_height;
    float m_width;

private:
    // The members into the fields, but for the one being typed in.
    void PushFields(const wxTextCtrl* typed = nullptr);
    void StoreGlobals();
    // What the three fields hold while typed (spacing, height, width); false while one is empty
    // or not a number, or the spacing is not above zero (it has no multiples, and no grid to draw).
    bool ReadTypedFields(float (&values)[3]) const;
    // The typed values taken: members, globals, the other fields, and the 2D view drawn again.
    void TakeTyped(float gridSize, float height, float width, const wxTextCtrl* typed);

    wxTextCtrl* m_gridEdit = nullptr;
    wxTextCtrl* m_widthEdit = nullptr;
    wxTextCtrl* m_heightEdit = nullptr;
};

// The smallest even multiple of the grid size that is not below `extent` (in floats).
float fit_grid_extent(float extent, float gridSize);

// Invalidates the main frame's 2D view without erasing; nothing when it does not exist.
void redraw_2d_view();
