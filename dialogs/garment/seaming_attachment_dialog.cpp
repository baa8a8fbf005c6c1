#include "dialogs/garment/seaming_attachment_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <functional>

#include "widgets/number_field_rows.h"
#include "widgets/ui_host.h"
#include "scene/cloth_store.h"
#include "render/cloth_drawing.h"
#include "scene/view_settings.h"

namespace {

wxString utf8(const char* text) { return wxString::FromUTF8(text); }

// The cloth set the dialog works on: the current one, else the first.
ClothSet* working_cloth_set() {
    if (!g_cloth_sets || g_cloth_set_count < 1) return nullptr;
    if (g_current_cloth_set >= g_cloth_sets && g_current_cloth_set < g_cloth_sets + g_cloth_set_count)
        return g_current_cloth_set;
    return &g_cloth_sets[0];
}

int garment_count_of(const ClothSet* set) {
    return set && set->garments ? std::clamp(set->garment_count, 0, kMaxGarments) : 0;
}

}  // namespace

CSeamingAttachmentDialog::CSeamingAttachmentDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, utf8("缝合和系附"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL) {
    auto id = [](int control) { return wx_control_id(control); };
    auto edit = [this, &id](int control, bool readOnly) {
        return new wxTextCtrl(this, id(control), "", wxDefaultPosition, wxSize(64, -1),
                              readOnly ? wxTE_READONLY : wxTE_PROCESS_ENTER);
    };
    m_garmentEdit = edit(IDC_GARMENT_NUMBER, false);
    m_seamEdit = edit(IDC_SEAM_NUMBER, false);
    m_attachmentEdit = edit(IDC_ATTACHMENT_NUMBER, false);
    m_seamCountEdit = edit(IDC_SEAM_COUNT, true);
    m_attachmentCountEdit = edit(IDC_ATTACHMENT_COUNT, true);
    m_seamCheck = new wxCheckBox(this, id(IDC_SEAM_ACTIVE), utf8("活跃的"));
    m_attachmentCheck = new wxCheckBox(this, id(IDC_ATTACHMENT_ACTIVE), utf8("活跃的"));
    auto* garmentSpin = new wxSpinButton(this, id(IDC_GARMENT_SPIN), wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    auto* seamSpin = new wxSpinButton(this, id(IDC_SEAM_SPIN), wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    auto* attachmentSpin =
        new wxSpinButton(this, id(IDC_ATTACHMENT_SPIN), wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);

    auto* grid = new wxFlexGridSizer(4, 6, 4);
    auto label = [this](const char* text) { return new wxStaticText(this, wxID_ANY, utf8(text)); };
    grid->Add(label("面片群编号"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_garmentEdit);
    grid->Add(garmentSpin);
    grid->AddSpacer(0);
    grid->Add(label("缝合数目"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_seamCountEdit);
    grid->AddSpacer(0);
    grid->AddSpacer(0);
    grid->Add(label("逢合编号"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_seamEdit);
    grid->Add(seamSpin);
    grid->Add(m_seamCheck, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(label("系附数目"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_attachmentCountEdit);
    grid->AddSpacer(0);
    grid->AddSpacer(0);
    grid->Add(label("系附编号"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_attachmentEdit);
    grid->Add(attachmentSpin);
    grid->Add(m_attachmentCheck, 0, wxALIGN_CENTER_VERTICAL);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, utf8("关闭")));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxALL, 8);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizerAndFit(column);

    auto bind_number = [](wxTextCtrl* field, std::function<void()> changed) {
        field->Bind(wxEVT_TEXT_ENTER, [changed](wxCommandEvent&) { changed(); });
        bind_field_leave(field, [field, changed] {
            if (field->IsModified()) changed();
        });
    };
    bind_number(m_garmentEdit, [this] { OnGarmentChange(); });
    bind_number(m_seamEdit, [this] { OnSeamChange(); });
    bind_number(m_attachmentEdit, [this] { OnAttachmentChange(); });
    bind_spin(garmentSpin, [this](int d) { OnGarmentChange(d); });
    bind_spin(seamSpin, [this](int d) { OnSeamChange(d); });
    bind_spin(attachmentSpin, [this](int d) { OnAttachmentChange(d); });
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnSeamActive(); }, id(IDC_SEAM_ACTIVE));
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnAttachmentActive(); }, id(IDC_ATTACHMENT_ACTIVE));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnClose(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnClose(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnClose(); });

    Reopen();
}

void CSeamingAttachmentDialog::Reopen() {
    if (const int count = garment_count_of(working_cloth_set()); count > 0) {
        m_garmentNumber = std::clamp(g_current_garment_number, 1, count);
        LoadGarment(m_garmentNumber);
    }
    g_show_seams = 1;
    PutValues();
    RepaintView();
}

bool CSeamingAttachmentDialog::TakeValues() {
    // The garment field admits 0, what it shows while there is no garment, so that the other
    // fields can be read without a garment.
    int attachment = m_attachmentNumber, garment = m_garmentNumber, seam = m_seamNumber;
    const bool ok = read_int_field(m_attachmentEdit, attachment, 0, 1000000) &&
                    read_int_field(m_garmentEdit, garment, 0, 100000) && read_int_field(m_seamEdit, seam, 0, 10000);
    if (ok) {
        m_attachmentNumber = attachment;
        m_garmentNumber = garment;
        m_seamNumber = seam;
    }
    m_seamActive = m_seamCheck->GetValue() ? 1 : 0;
    m_attachmentActive = m_attachmentCheck->GetValue() ? 1 : 0;
    return ok;
}

void CSeamingAttachmentDialog::PutValues() {
    show_int_field(m_garmentEdit, m_garmentNumber);
    show_int_field(m_seamEdit, m_seamNumber);
    show_int_field(m_attachmentEdit, m_attachmentNumber);
    show_int_field(m_seamCountEdit, m_seamCount);
    show_int_field(m_attachmentCountEdit, m_attachmentCount);
    m_seamCheck->SetValue(m_seamActive != 0);
    m_attachmentCheck->SetValue(m_attachmentActive != 0);
}

Garment* CSeamingAttachmentDialog::ShownGarment() const {
    ClothSet* set = working_cloth_set();
    if (m_garmentNumber < 1 || m_garmentNumber > garment_count_of(set)) return nullptr;
    return &set->garments[m_garmentNumber - 1];
}

void CSeamingAttachmentDialog::LoadGarment(int g) {
    m_garmentNumber = g;
    Garment* garment = ShownGarment();
    if (!garment) return;
    g_current_garment = garment;
    // The 3D view highlights the shown seam of this garment.
    g_seaming_garment_number = g;
    m_seamCount = garment->seams ? std::clamp(garment->seam_count, 0, kMaxSeams) : 0;
    m_attachmentCount = garment->attachments ? std::clamp(garment->attachment_count, 0, kMaxAttachments) : 0;
    if (m_seamCount > 0) {
        m_seamNumber = g_seaming_seam_number = 1;
        m_seamActive = garment->seams[0].active;
    }
    if (m_attachmentCount > 0) {
        m_attachmentNumber = g_seaming_attachment_number = 1;
        m_attachmentActive = garment->attachments[0].active;
    }
}

void CSeamingAttachmentDialog::OnGarmentChange(int direction) {
    if (!TakeValues()) return;
    const int count = garment_count_of(working_cloth_set());
    if (count < 1) return;
    m_garmentNumber = std::clamp(m_garmentNumber + direction, 1, count);
    g_current_garment_number = m_garmentNumber;
    LoadGarment(m_garmentNumber);
    PutValues();
    RepaintView();
}

void CSeamingAttachmentDialog::OnSeamChange(int direction) {
    if (!TakeValues()) return;
    Garment* garment = ShownGarment();
    if (!garment || m_seamCount < 1 || !garment->seams) return;
    m_seamNumber = g_seaming_seam_number = std::clamp(m_seamNumber + direction, 1, m_seamCount);
    m_seamActive = garment->seams[m_seamNumber - 1].active;
    PutValues();
    RepaintView();
}

void CSeamingAttachmentDialog::OnAttachmentChange(int direction) {
    if (!TakeValues()) return;
    Garment* garment = ShownGarment();
    if (!garment || m_attachmentCount < 1 || !garment->attachments) return;
    m_attachmentNumber = g_seaming_attachment_number = std::clamp(m_attachmentNumber + direction, 1, m_attachmentCount);
    m_attachmentActive = garment->attachments[m_attachmentNumber - 1].active;
    PutValues();
    RepaintView();
}

void CSeamingAttachmentDialog::OnSeamActive() {
    TakeValues();
    Garment* garment = ShownGarment();
    // A seam number kept from a garment with more seams names none here.
    if (garment && garment->seams && m_seamNumber >= 1 && m_seamNumber <= m_seamCount)
        garment->seams[m_seamNumber - 1].active = m_seamActive;
}

void CSeamingAttachmentDialog::OnAttachmentActive() {
    TakeValues();
    Garment* garment = ShownGarment();
    if (garment && garment->attachments && m_attachmentNumber >= 1 && m_attachmentNumber <= m_attachmentCount)
        garment->attachments[m_attachmentNumber - 1].active = m_attachmentActive;
}

void CSeamingAttachmentDialog::OnClose() {
    g_show_seams = 0;
    Hide();
    RepaintView();
}

void CSeamingAttachmentDialog::RepaintView() { redraw_active_view(); }
