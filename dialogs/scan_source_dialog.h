// The choice of the scanner or camera to scan from: one line per device the scanner layer lists,
// the current one selected; OK (or a double click) takes the selected line. Below the list, the
// selected device's own settings: its mode, resolution and scan area, each where it offers it
// (read from the device when its line is selected).
#pragma once

#include <wx/dialog.h>

#include <functional>
#include <vector>

#include "platform/twain_client.h"

class wxChoice;
class wxListBox;
class wxSpinCtrlDouble;
class wxStaticText;

class CScanSourceDialog : public wxDialog {
public:
    enum { IDC_SOURCE_LIST = 1401 };

    // The settings of the device on a line; false when it cannot be opened.
    using SettingsOf = std::function<bool(int line, ScanSettings& settings)>;

    CScanSourceDialog(wxWindow* parent, const std::vector<TwIdentity>& sources, int current,
                      SettingsOf settingsOf = {});

    // The chosen line after wxID_OK; -1 when none is selected.
    int Selection() const;
    wxListBox* SourceList() const { return m_list; }
    // The settings as the user left them, when they are those of the selected line's device.
    bool Settings(ScanSettings& settings) const;
    // Shows the selected line's device settings (the list's selection event does this).
    void ShowSettingsOfSelection();

    wxChoice* ModeChoice() const { return m_mode; }
    wxChoice* ResolutionChoice() const { return m_resolutionList; }
    wxSpinCtrlDouble* ResolutionField() const { return m_resolution; }
    // Left, top, right, bottom.
    wxSpinCtrlDouble* AreaField(int k) const { return m_area[k]; }

    // The line a device shows: its name, then maker, model and kind as it tells them.
    static wxString SourceLine(const TwIdentity& source);

private:
    wxListBox* m_list = nullptr;
    SettingsOf m_settingsOf;
    ScanSettings m_settings;
    int m_settingsLine = -1;
    wxChoice* m_mode = nullptr;
    wxChoice* m_resolutionList = nullptr;
    wxSpinCtrlDouble* m_resolution = nullptr;
    wxSpinCtrlDouble* m_area[4] = {};
    wxStaticText* m_areaUnit = nullptr;
};
