/*
 * Builds a dialog's button row, parses a whole-number field and finds the spot where a tool window
 * covers least of its target. The placing has two layers: the window version gathers rectangles in
 * screen pixels, and the rectangle version does the arithmetic on them alone. Nothing is kept
 * between calls.
 */
#include "widgets/dialog_helpers.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <system_error>

wxStdDialogButtonSizer* make_ok_cancel_buttons(wxWindow* parent, const char* cancelLabel, wxButton** ok) {
    auto* buttons = new wxStdDialogButtonSizer;
    auto* okButton = new wxButton(parent, wxID_OK, wxString::FromUTF8("确定"));
    buttons->AddButton(okButton);
    buttons->AddButton(new wxButton(parent, wxID_CANCEL, wxString::FromUTF8(cancelLabel)));
    buttons->Realize();
    if (ok) *ok = okButton;
    return buttons;
}

bool read_int_field(const wxTextCtrl* edit, int& out) {
    const std::string text(edit->GetValue().Strip(wxString::both).utf8_str());
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The parse must use up the whole text, so "12a" and "3.5" fail, and a number too large for
    // int fails through the error code. A minus sign is accepted, a leading plus is not.
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    out = value;
    return true;
}

wxPoint place_beside(const wxSize& size, const wxRect& target, const wxRect& area) {
    // GetRight() and GetBottom() are the last pixels inside: a target at x 100, 200 wide, gives
    // 299, so the window starts at 300.
    const wxPoint candidates[] = {
        {target.GetRight() + 1, target.y},
        {target.x - size.x, target.y},
        {target.x, target.GetBottom() + 1},
        {target.x, target.y - size.y},
        {target.GetRight() + 1 - size.x, target.GetBottom() + 1 - size.y},
        {target.GetRight() + 1 - size.x, target.y},
        {target.x, target.GetBottom() + 1 - size.y},
        {target.x, target.y},
    };
    wxPoint best = candidates[0];
    long long leastHidden = -1;
    for (wxPoint p : candidates) {
        // Kept on the display: a window pushed back over the view may hide it after all.
        p.x = std::max(area.x, std::min(p.x, area.GetRight() + 1 - size.x));
        p.y = std::max(area.y, std::min(p.y, area.GetBottom() + 1 - size.y));
        const wxRect hidden = wxRect(p, size).Intersect(target);
        const long long covered = hidden.IsEmpty() ? 0 : static_cast<long long>(hidden.width) * hidden.height;
        // Strictly less, so on a tie the earlier candidate wins: the list runs in order of
        // preference.
        if (leastHidden < 0 || covered < leastHidden) {
            leastHidden = covered;
            best = p;
        }
    }
    return best;
}

void place_beside(wxWindow* tool, const wxWindow* target) {
    if (!tool || !target) return;
    // A target on no display gives wxNOT_FOUND; display 0 then stands in.
    const int display = wxDisplay::GetFromWindow(target);
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    tool->Move(place_beside(tool->GetSize(), target->GetScreenRect(), area));
}
