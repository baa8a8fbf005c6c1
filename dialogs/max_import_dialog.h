// The question of a mesh import whose objects carry a second set of texture coordinates: which
// sets to keep. Each radio sets g_import_texture_sets at once (1 first only, 2 second only,
// 3 both); the importer reads it after the dialog closes.
#pragma once

#include <wx/dialog.h>

class wxRadioButton;

class CMaxImportDialog : public wxDialog {
public:
    enum {
        IDC_KEEP_FIRST = 1364,
        IDC_KEEP_BOTH = 1365,
        IDC_KEEP_SECOND = 1366,
    };

    explicit CMaxImportDialog(wxWindow* parent = nullptr);

    int ShowModal() override;
    wxRadioButton* Radio(int id) const;

private:
    void OnInitDialog();
    void OnRadio(int sets);
};

// The program's answer to the importer's texture-set question: the dialog, run modally.
int ask_import_texture_sets();
