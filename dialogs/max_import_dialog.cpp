/*
 * Builds a radio dialog in which the chosen value goes straight into the shared
 * g_import_texture_sets, so the window keeps no result of its own. Construction puts 1 there and
 * checks the matching first radio, and each click overwrites it through OnRadio.
 * ask_import_texture_sets makes a fresh dialog per question and returns the global, whatever
 * button or key closed the window.
 */
#include "dialogs/max_import_dialog.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "fileio/import_m2s.h"

CMaxImportDialog::CMaxImportDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("MAX导入")) {
    g_import_texture_sets = 1;
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("存在第二贴图坐标")), 0, wxALL, 8);
    const struct {
        int id;
        const char* label;
        int sets;
    } radios[] = {{IDC_KEEP_FIRST, "仅保持第一贴图", 1}, {IDC_KEEP_SECOND, "仅保持第二贴图", 2}, {IDC_KEEP_BOTH, "保持双贴图", 3}};
    bool first = true;
    for (const auto& r : radios) {
        auto* radio = new wxRadioButton(this, r.id, wxString::FromUTF8(r.label), wxDefaultPosition, wxDefaultSize,
                                        first ? wxRB_GROUP : 0);
        // wxRB_GROUP on the first radio alone starts the group; the two after it join, so checking
        // one clears the others.
        first = false;
        const int sets = r.sets;
        radio->Bind(wxEVT_RADIOBUTTON, [this, sets](wxCommandEvent&) { OnRadio(sets); });
        column->Add(radio, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    }
    column->Add(new wxButton(this, wxID_OK, wxString::FromUTF8("确定")), 0, wxALIGN_CENTER | wxALL, 8);
    SetSizerAndFit(column);
    OnInitDialog();
}

int CMaxImportDialog::ShowModal() {
    OnInitDialog();
    return wxDialog::ShowModal();
}

wxRadioButton* CMaxImportDialog::Radio(int id) const { return dynamic_cast<wxRadioButton*>(FindWindow(id)); }

void CMaxImportDialog::OnInitDialog() { Radio(IDC_KEEP_FIRST)->SetValue(true); }

void CMaxImportDialog::OnRadio(int sets) { g_import_texture_sets = sets; }

int ask_import_texture_sets() {
    CMaxImportDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    dialog.ShowModal();
    return g_import_texture_sets;
}
