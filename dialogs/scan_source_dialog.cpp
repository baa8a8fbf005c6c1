/*
 * Fills the lower half of a device picker from whichever line is selected and hands the edited
 * values back on request. The caller's callback loads m_settings, and m_settingsLine remembers the
 * line they came from. ShowSettingsOfSelection pushes that copy into the controls. Settings goes
 * the other way, starting from the copy and replacing what the controls hold. Both Selection and
 * Settings read live controls, so the caller has to ask before destroying the dialog.
 */
#include "dialogs/scan_source_dialog.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>

namespace {

// Whole numbers print bare and others with two decimals: 300 gives "300", 299.5 gives "299.50".
wxString number_text(double v) { return wxString::FromCDouble(v, v == std::floor(v) ? 0 : 2); }

}  // namespace

CScanSourceDialog::CScanSourceDialog(wxWindow* parent, const std::vector<TwIdentity>& sources, int current,
                                     SettingsOf settingsOf)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("选择扫描源")), m_settingsOf(std::move(settingsOf)) {
    auto* prompt = new wxStaticText(this, wxID_ANY, wxString::FromUTF8("扫描源:"));
    m_list = new wxListBox(this, IDC_SOURCE_LIST, wxDefaultPosition, wxDLG_UNIT(this, wxSize(200, 80)));
    for (const TwIdentity& source : sources) m_list->Append(SourceLine(source));
    // An index outside the list, such as -1, selects nothing, and Selection() then returns -1.
    if (current >= 0 && current < int(sources.size())) m_list->SetSelection(current);

    auto* settings = new wxFlexGridSizer(2, 6, 8);
    auto label = [&](const char* text) {
        settings->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(text)), 0, wxALIGN_CENTER_VERTICAL);
    };
    label("扫描模式:");
    m_mode = new wxChoice(this, wxID_ANY);
    settings->Add(m_mode, 0, wxEXPAND);
    label("分辨率 (dpi):");
    auto* resolution = new wxBoxSizer(wxHORIZONTAL);
    m_resolutionList = new wxChoice(this, wxID_ANY);
    m_resolution = new wxSpinCtrlDouble(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 0, 0, 1);
    resolution->Add(m_resolutionList, 0, wxRIGHT, 4);
    resolution->Add(m_resolution);
    settings->Add(resolution);
    label("扫描区域:");
    auto* area = new wxBoxSizer(wxHORIZONTAL);
    const char* corners[4] = {"左", "上", "右", "下"};
    for (int k = 0; k < 4; ++k) {
        area->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(corners[k])), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2);
        m_area[k] = new wxSpinCtrlDouble(this, wxID_ANY, "", wxDefaultPosition, wxSize(90, -1), wxSP_ARROW_KEYS, 0, 0, 0, 1);
        m_area[k]->SetDigits(1);
        area->Add(m_area[k], 0, wxRIGHT, 6);
    }
    m_areaUnit = new wxStaticText(this, wxID_ANY, wxString::FromUTF8("毫米"));
    area->Add(m_areaUnit, 0, wxALIGN_CENTER_VERTICAL);
    settings->Add(area);

    auto* ok = new wxButton(this, wxID_OK, wxString::FromUTF8("确定"));
    auto* cancel = new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消"));
    ok->SetDefault();

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ok, 0, wxRIGHT, 8);
    buttons->Add(cancel);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(prompt, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    column->Add(m_list, 1, wxALL | wxEXPAND, 10);
    column->Add(settings, 0, wxLEFT | wxRIGHT, 10);
    column->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 10);
    // SetSelection raises no list event, so the first fill is made by hand. It comes before
    // SetSizerAndFit so that the dialog is measured with the right resolution control visible.
    ShowSettingsOfSelection();
    SetSizerAndFit(column);
    CentreOnParent();
    m_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { ShowSettingsOfSelection(); });
    // Ends the dialog without the validation and transfer of the OK button; nothing is lost, as
    // Settings reads the controls itself.
    m_list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { EndModal(wxID_OK); });
}

int CScanSourceDialog::Selection() const { return m_list->GetSelection(); }

void CScanSourceDialog::ShowSettingsOfSelection() {
    // Cleared first, so that a device that fails to open leaves m_settingsLine at -1 and
    // Settings() then returns false.
    m_settings = ScanSettings{};
    m_settingsLine = -1;
    const int line = Selection();
    if (line >= 0 && m_settingsOf && m_settingsOf(line, m_settings)) m_settingsLine = line;
    const ScanSettings& s = m_settings;

    m_mode->Clear();
    for (const std::string& mode : s.modes) m_mode->Append(wxString::FromUTF8(mode));
    const auto mode = std::find(s.modes.begin(), s.modes.end(), s.mode);
    // A current mode missing from the list leaves the choice blank, and Settings() then keeps the
    // mode as it was read.
    if (mode != s.modes.end()) m_mode->SetSelection(int(mode - s.modes.begin()));
    m_mode->Enable(s.hasMode);

    // A device that takes listed resolutions offers them to choose; one that takes a range, a field.
    const bool listed = s.hasResolution && !s.resolutions.empty();
    m_resolutionList->Clear();
    for (double r : s.resolutions) m_resolutionList->Append(number_text(r));
    // The current resolution need not be in the list, so the closest entry is selected: with 100,
    // 200, 300 and a current 240 the distances are 140, 40, 60, and 200 wins. On a tie the earlier
    // entry stays; an empty list selects nothing.
    const auto nearest = std::min_element(s.resolutions.begin(), s.resolutions.end(), [&](double a, double b) {
        return std::abs(a - s.resolution) < std::abs(b - s.resolution);
    });
    if (nearest != s.resolutions.end()) m_resolutionList->SetSelection(int(nearest - s.resolutions.begin()));
    m_resolutionList->Show(listed);
    m_resolution->Show(!listed);
    // The range goes in before the value, which would otherwise be held to the limits of the
    // previously shown device.
    m_resolution->SetRange(s.resolutionMin, s.resolutionMax);
    m_resolution->SetValue(s.resolution);
    m_resolution->Enable(s.hasResolution && !listed);

    const double values[4] = {s.left, s.top, s.right, s.bottom};
    for (int k = 0; k < 4; ++k) {
        // k % 2 pairs the corners with their limits: left and right (0, 2) use element 0, top and
        // bottom (1, 3) use element 1.
        m_area[k]->SetRange(s.areaMin[k % 2], s.areaMax[k % 2]);
        m_area[k]->SetValue(values[k]);
        m_area[k]->Enable(s.hasArea);
    }
    m_areaUnit->SetLabel(wxString::FromUTF8(s.areaInPixels ? "像素" : "毫米"));
    // The list and the field may have swapped places, so the row is laid out again. The call from
    // the constructor has no sizer yet and skips this.
    if (GetSizer()) Layout();
}

bool CScanSourceDialog::Settings(ScanSettings& settings) const {
    // Leaves the caller's settings untouched when no device was read for the line now selected.
    if (m_settingsLine < 0 || m_settingsLine != Selection()) return false;
    settings = m_settings;
    if (settings.hasMode && m_mode->GetSelection() != wxNOT_FOUND)
        settings.mode = settings.modes[size_t(m_mode->GetSelection())];
    if (settings.hasResolution) {
        const int listed = m_resolutionList->GetSelection();
        // Without a list the field decides; with one, the entry is taken by index and not from its
        // text, which number_text may have rounded. With nothing selected the value that was read
        // stays.
        settings.resolution = settings.resolutions.empty() ? m_resolution->GetValue()
                              : listed != wxNOT_FOUND   ? settings.resolutions[size_t(listed)]
                                                        : settings.resolution;
    }
    if (settings.hasArea) {
        double* values[4] = {&settings.left, &settings.top, &settings.right, &settings.bottom};
        for (int k = 0; k < 4; ++k) *values[k] = m_area[k]->GetValue();
    }
    return true;
}

// Empty parts are skipped, so no stray blanks appear: maker "A", no family and info "B" give "Name
// (A B)", and three empty parts give the bare name.
wxString CScanSourceDialog::SourceLine(const TwIdentity& source) {
    std::string line = source.productName;
    std::string about;
    for (const std::string* part : {&source.manufacturer, &source.productFamily, &source.version.info})
        if (!part->empty()) about += (about.empty() ? "" : " ") + *part;
    if (!about.empty()) line += "  (" + about + ")";
    return wxString::FromUTF8(line);
}
