/*
 * Adds kExtraHeight to the dialog's height before its first modal run and leaves later runs alone.
 */
#include "app/file_dialog.h"

CCoolFileDialog::CCoolFileDialog(wxWindow* parent, const wxString& message, const wxString& defaultDir,
                                 const wxString& defaultFile, const wxString& wildcard, long style)
    : wxFileDialog(parent, message, defaultDir, defaultFile, wildcard, style) {}

int CCoolFileDialog::ShowModal() {
    // Once, at the first showing, as the dialog is initialised.
    if (!m_enlarged) {
        m_enlarged = true;
        // A dialog 500 pixels high becomes 800; its width stays the same.
        const wxSize size = GetSize();
        SetSize(size.x, size.y + kExtraHeight);
    }
    return wxFileDialog::ShowModal();
}
