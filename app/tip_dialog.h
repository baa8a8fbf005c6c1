// Tip of the Day: shows the tips of "文档/Kw.tip" one after the other, remembering in the
// profile (section "Tip") where the next tip starts and whether to show tips at start-up.
#pragma once

#include "platform/tip_file.h"

#include <wx/dialog.h>

#include <string>

class wxCheckBox;
class wxStaticText;
class wxButton;

class CTipOfTheDayDialog : public wxDialog {
public:
    static constexpr const char* kTipsFile = "文档/Kw.tip";  // relative to the current directory
    static constexpr const char* kSection = "Tip";

    static constexpr int kIdShowAtStartup = 1001;
    static constexpr int kIdTipText = 1004;
    static constexpr int kIdNextTip = 1002;

    explicit CTipOfTheDayDialog(wxWindow* parent);
    ~CTipOfTheDayDialog() override;

    // The next tip (or what stands in for it) into the text.
    void OnNextTip();
    void OnOK(wxCommandEvent& event);

    bool ShowAtStartup() const { return m_showAtStartup; }
    const std::string& TipText() const { return m_tip; }
    bool HasTipsFile() const { return m_file.is_open(); }

private:
    void GetNextTipString();
    void OnPaintPicture(wxPaintEvent& event);

    TipFile m_file;
    std::string m_tip;
    bool m_showAtStartup = true;
    wxCheckBox* m_showCheck = nullptr;
    wxStaticText* m_text = nullptr;
    wxButton* m_next = nullptr;
};
