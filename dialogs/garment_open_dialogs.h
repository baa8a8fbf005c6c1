// Two dialogs that read a garment file into a chosen slot of the first cloth set:
// COpen2DClothDialog a .2d pattern or a 2D DXF drawing, CLoad3DClothDialog a .3d cloth file. The
// slot (1 to 10, the next one after the set's garments to begin with) is typed or spun, the file
// chosen with Browse; OK refuses while no file is chosen, makes the cloth store when there is none,
// reads the file and makes that garment the working one. The menus open other commands for these
// files; nothing in the program opens these dialogs.
#pragma once

#include <wx/dialog.h>

#include <string>

class wxStaticText;
class wxTextCtrl;

class CGarmentSlotDialog : public wxDialog {
public:
    enum { IDC_SLOT = 10429, IDC_SLOT_SPIN = 1117, IDC_BROWSE = 1118, IDC_FILE_NAME = 1119 };

    // The slot typed, spun or given at construction, and the chosen file ("NON" until Browse
    // chose one) with the filter it was chosen under (1 the first).
    int m_slot = 1;
    std::string m_fileName = "NON";
    int m_filterIndex = 1;

    // Browse: the open dialog of this kind of file.
    void OnBrowse();
    // step +1 for the up arrow, -1 for the down arrow; the slot stays within 1 to 10.
    void OnSpin(int step);
    // Reads the file into the slot and closes with wxID_OK; false (the window stays) while no
    // file is chosen, the slot is not a number or lies above 10, or the file was not read.
    bool OnOK();

    wxTextCtrl* SlotEdit() const { return m_slotEdit; }

protected:
    struct Kind {
        const char* caption;
        const char* filter;
        const char* folder;       // under the work directory
        const char* initialName;
        const char* tooManyText;  // "%d": the most garments a set holds
    };
    CGarmentSlotDialog(wxWindow* parent, const Kind& kind);
    // The file into garment `slot` of the current cloth set; false when it was not read.
    virtual bool ReadInto(const std::string& path, int slot) = 0;

private:
    Kind m_kind;
    wxTextCtrl* m_slotEdit = nullptr;
    wxStaticText* m_fileLabel = nullptr;
};

class COpen2DClothDialog : public CGarmentSlotDialog {
public:
    enum { IDD = 7283 };
    explicit COpen2DClothDialog(wxWindow* parent);

protected:
    // A .2d pattern under the first filter, a DXF drawing under the second.
    bool ReadInto(const std::string& path, int slot) override;
};

class CLoad3DClothDialog : public CGarmentSlotDialog {
public:
    enum { IDD = 148 };
    explicit CLoad3DClothDialog(wxWindow* parent);

protected:
    bool ReadInto(const std::string& path, int slot) override;
};
