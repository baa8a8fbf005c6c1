// The seams and attachments of a garment of the current cloth set: how many there are, one of
// each shown (the 3D view draws the shown seam wider) and switched on or off. Modeless, opened
// by Constraint > Seaming and Attachment Info; it writes the records at once.
#pragma once

#include <wx/dialog.h>

class wxCheckBox;
class wxTextCtrl;
struct Garment;

class CSeamingAttachmentDialog : public wxDialog {
public:
    enum {
        IDD = 161,
        IDC_ATTACHMENT_ACTIVE = 40025,
        IDC_SEAM_ACTIVE = 1078,
        IDC_ATTACHMENT_NUMBER = 40028,
        IDC_ATTACHMENT_SPIN = 1090,
        IDC_GARMENT_NUMBER = 1079,
        IDC_GARMENT_SPIN = 1087,
        IDC_SEAM_NUMBER = 40022,
        IDC_SEAM_SPIN = 1089,
        IDC_ATTACHMENT_COUNT = 1082,
        IDC_SEAM_COUNT = 1080,
    };

    // Made (not shown) with the working garment loaded; the seam lines are shown from now on.
    explicit CSeamingAttachmentDialog(wxWindow* parent);

    int m_attachmentActive = 0;
    int m_seamActive = 0;
    int m_attachmentNumber = 0;
    int m_garmentNumber = 0;
    int m_seamNumber = 0;
    int m_attachmentCount = 0;
    int m_seamCount = 0;

    // Shown again by a later command: the working garment loaded anew.
    void Reopen();
    bool TakeValues();
    void PutValues();

    // Typed (Enter or leaving the field) or spun by +1 / -1.
    void OnGarmentChange(int direction = 0);
    void OnSeamChange(int direction = 0);
    void OnAttachmentChange(int direction = 0);
    void OnSeamActive();
    void OnAttachmentActive();
    // OK and close: the seam lines hidden, the window hidden.
    void OnClose();

private:
    // Garment g of the cloth set becomes current and its counts and first seam and attachment
    // are shown.
    void LoadGarment(int g);
    Garment* ShownGarment() const;
    void RepaintView();

    wxTextCtrl* m_garmentEdit = nullptr;
    wxTextCtrl* m_seamEdit = nullptr;
    wxTextCtrl* m_attachmentEdit = nullptr;
    wxTextCtrl* m_seamCountEdit = nullptr;
    wxTextCtrl* m_attachmentCountEdit = nullptr;
    wxCheckBox* m_seamCheck = nullptr;
    wxCheckBox* m_attachmentCheck = nullptr;
};
