/*
 * Shows one tip at a time from a text file and lets the user step on. The constructor restores the
 * reading place from the profile, reads the first tip into m_tip and then builds the controls
 * around it; the Next button repeats the read through GetNextTipString. Reading problems become
 * the displayed text instead of an error box. The start-up choice is saved by OnOK, the reading
 * place by the destructor.
 */
#include "app/tip_dialog.h"

#include "platform/profile.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace {

const char* kTrouble = "Trouble reading the tips file";
const char* kNoFile = "Tips file does not exist in the prescribed directory";
// A file without one tip line, or with none in GBK, would otherwise be read round for ever.
const char* kNoTips = "The tips file holds no tips";
const char* kNotGbk = "The tips file is not GBK text";

}  // namespace

CTipOfTheDayDialog::CTipOfTheDayDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("每天小提示"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE) {
    // StartUp is stored the other way round: 0 or no entry means show the tips, another value
    // means do not. OnOK writes it with the same inversion.
    m_showAtStartup = read_app_profile_int(kSection, "StartUp", 0) == 0;
    long position = read_app_profile_int(kSection, "FilePos", 0);

    if (m_file.open(kTipsFile)) {
        const std::string stamp = read_app_profile_string(kSection, "TimeStamp", "");
        // A changed time stamp means that the stored offset may belong to other text, so reading
        // restarts at 0 and the new stamp is remembered.
        if (stamp != m_file.time_stamp()) {
            write_app_profile_string(kSection, "TimeStamp", m_file.time_stamp());
            position = 0;
        }
        // An offset the file no longer reaches (it was shortened in the same second) starts
        // again at the first tip.
        if (!m_file.seek(position) && !m_file.seek(0))
            m_tip = kTrouble;
        else
            GetNextTipString();
    } else {
        m_tip = kNoFile;
    }

    auto* picture = new wxPanel(this, 1000, wxDefaultPosition, wxSize(360, 150));
    picture->SetBackgroundColour(*wxWHITE);
    picture->Bind(wxEVT_PAINT, &CTipOfTheDayDialog::OnPaintPicture, this);
    m_text = new wxStaticText(picture, kIdTipText, wxString::FromUTF8(m_tip), wxPoint(70, 64), wxSize(280, 80));
    m_text->SetBackgroundColour(*wxWHITE);
    m_text->Wrap(280);

    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8("你知道吗 ?"));
    group->Add(picture, 1, wxEXPAND | wxALL, 4);

    m_showCheck = new wxCheckBox(this, kIdShowAtStartup, wxString::FromUTF8("启动时提示"));
    m_showCheck->SetValue(m_showAtStartup);
    m_showCheck->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { m_showAtStartup = m_showCheck->GetValue(); });
    m_next = new wxButton(this, kIdNextTip, wxString::FromUTF8("下一提示"));
    m_next->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnNextTip(); });
    m_next->Enable(m_file.is_open());
    auto* close = new wxButton(this, wxID_OK, wxString::FromUTF8("关闭"));
    Bind(wxEVT_BUTTON, &CTipOfTheDayDialog::OnOK, this, wxID_OK);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_showCheck, 1, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    buttons->Add(m_next, 0, wxALL, 4);
    buttons->Add(close, 0, wxALL, 4);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(group, 1, wxEXPAND | wxALL, 6);
    top->Add(buttons, 0, wxEXPAND | wxALL, 2);
    SetSizerAndFit(top);
    // Escape acts as the OK button, so OnOK runs and saves the start-up choice on that way out
    // too.
    SetEscapeId(wxID_OK);
}

CTipOfTheDayDialog::~CTipOfTheDayDialog() {
    // Without an open file the stored offset stays as it is, so a tips file missing for one run
    // does not lose the place.
    if (m_file.is_open()) write_app_profile_int(kSection, "FilePos", static_cast<int>(m_file.position()));
}

void CTipOfTheDayDialog::GetNextTipString() {
    switch (m_file.next_tip(m_tip)) {
        case TipFile::Read::Tip: break;
        case TipFile::Read::NoTips: m_tip = kNoTips; break;
        case TipFile::Read::NotGbk: m_tip = kNotGbk; break;
        case TipFile::Read::Trouble: m_tip = kTrouble; break;
    }
}

void CTipOfTheDayDialog::OnNextTip() {
    GetNextTipString();
    m_text->SetLabel(wxString::FromUTF8(m_tip));
    // Wrap works by putting line breaks into the label, so it has to follow SetLabel, which
    // replaces them.
    m_text->Wrap(280);
}

void CTipOfTheDayDialog::OnOK(wxCommandEvent& event) {
    m_showAtStartup = m_showCheck->GetValue();
    event.Skip();  // the dialog's own OK ends the modal run
    // Skip only marks the event; the dialog's own handling starts after this method returns, so
    // the write still comes first.
    write_app_profile_int(kSection, "StartUp", m_showAtStartup ? 0 : 1);
}

void CTipOfTheDayDialog::OnPaintPicture(wxPaintEvent& event) {
    auto* picture = static_cast<wxWindow*>(event.GetEventObject());
    wxPaintDC dc(picture);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const wxBitmap bulb = wxArtProvider::GetBitmap(wxART_TIP, wxART_MESSAGE_BOX, wxSize(48, 48));
    if (bulb.IsOk()) dc.DrawBitmap(bulb, 8, 8, true);
    const wxString heading = wxGetTranslation("Did you know...");  // the toolkit's own text
    const wxSize extent = dc.GetTextExtent(heading);
    // The heading is centred on the 48 pixel icon that starts at y = 8: a text 16 high gets y = 8
    // + (48 - 16) / 2 = 24.
    dc.DrawText(heading, 70, 8 + (48 - extent.y) / 2);
}
