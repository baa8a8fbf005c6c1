#include "dialogs/scan_source_dialog.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

CScanSourceDialog::CScanSourceDialog(wxWindow* parent, const std::vector<TwIdentity>& sources, int current)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("选择扫描源")) {
    auto* prompt = new wxStaticText(this, wxID_ANY, wxString::FromUTF8("扫描源:"));
    m_list = new wxListBox(this, IDC_SOURCE_LIST, wxDefaultPosition, wxDLG_UNIT(this, wxSize(200, 80)));
    for (const TwIdentity& source : sources) m_list->Append(SourceLine(source));
    if (current >= 0 && current < int(sources.size())) m_list->SetSelection(current);
    auto* ok = new wxButton(this, wxID_OK, wxString::FromUTF8("确定"));
    auto* cancel = new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消"));
    ok->SetDefault();

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ok, 0, wxRIGHT, 8);
    buttons->Add(cancel);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(prompt, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    column->Add(m_list, 1, wxALL | wxEXPAND, 10);
    column->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 10);
    SetSizerAndFit(column);
    CentreOnParent();
    m_list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { EndModal(wxID_OK); });
}

int CScanSourceDialog::Selection() const { return m_list->GetSelection(); }

wxString CScanSourceDialog::SourceLine(const TwIdentity& source) {
    std::string line = source.productName;
    std::string about;
    for (const std::string* part : {&source.manufacturer, &source.productFamily, &source.version.info})
        if (!part->empty()) about += (about.empty() ? "" : " ") + *part;
    if (!about.empty()) line += "  (" + about + ")";
    return wxString::FromUTF8(line);
}
