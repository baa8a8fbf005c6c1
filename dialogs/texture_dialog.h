// A texture file with its tiling, for the material pages. Browse loads the chosen picture into
// the dialog's own image and ends the dialog when it loads; Clear empties the name and ends it.
#pragma once

#include <wx/dialog.h>

#include "imaging/image_file.h"

class wxSpinButton;
class wxSpinEvent;
class wxTextCtrl;

class CTextureDialog : public wxDialog {
public:
    enum {
        IDC_CLEAR = 5,
        IDC_BROWSE = 1156,
        IDC_TILES_ACROSS = 1157,
        IDC_TILES_DOWN = 1158,
        IDC_TILES_ACROSS_SPIN = 1159,
        IDC_TILES_DOWN_SPIN = 1160,
        IDC_FILE_NAME = 40039,
    };
    static constexpr int kMinTiles = 1;
    static constexpr int kMaxTiles = 1000;

    explicit CTextureDialog(wxWindow* parent = nullptr);

    int m_tilesAcross = 1;
    int m_tilesDown = 1;
    wxString m_fileName;
    CImageFile m_image;

    int ShowModal() override;
    bool TransferDataToWindow() override;
    // False (with the range message, focus on the field) when a tile count is not 1..1000.
    bool TransferDataFromWindow() override;

    wxTextCtrl* TilesAcrossEdit() const { return m_across; }
    wxTextCtrl* TilesDownEdit() const { return m_down; }
    // The spins' step: tiles - delta, at least 1.
    void SpinTiles(bool across, int delta);
    void OnBrowse();
    void OnClear();

private:
    wxTextCtrl* m_across = nullptr;
    wxTextCtrl* m_down = nullptr;
    wxTextCtrl* m_file = nullptr;
};
