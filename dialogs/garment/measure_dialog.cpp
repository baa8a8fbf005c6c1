/*
 * Shows the state of a two-point measurement by polling the picking globals with a timer.
 * TransferDataToWindow starts the polling, each OnTimer turns the globals into a message through
 * body_measure_text, and OnCancel stops the polling, leaves the picking mode and hides the window.
 */
#include "dialogs/garment/measure_dialog.h"

#include "widgets/ui_host.h"
#include "render/picking.h"
#include "scene/view_settings.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <cstdio>

// Chooses among three messages. One picked point asks for the second; no point together with a
// distance other than -10.0 reports the result; anything else gives the opening prompt. The three
// axis distances are read in the result case alone.
std::string body_measure_text(int pointCount, double distance, const double* axisDistances) {
    if (pointCount == 1) return "Select the second vertex with the left button of mouse. ";
    if (pointCount == 0 && distance != -10.0) {
        // snprintf cuts the text at the buffer's size, so very large distances cannot write past
        // it.
        char text[512];
        std::snprintf(text, sizeof text,
                      "The distance between the two picked vertice is %.3f CM\n The distance along X axis is %.3f "
                      "CM\nThe Distance along Y axis is %.3f CM\nThe distance along Z axis is %.3f CM.\nContinue "
                      "to measure ? Select the first vertex with the left button of mouse.",
                      distance, axisDistances[0], axisDistances[1], axisDistances[2]);
        return text;
    }
    return "Measure the distance between two vertice.\n \n Select the first vertex with the left button of mouse.";
}

CBodyMeasureDialog::CBodyMeasureDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("角色测量")), m_timer(this, kTimerId) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_text = new wxTextCtrl(this, IDC_TEXT, wxEmptyString, wxDefaultPosition, wxSize(420, 110),
                            wxTE_MULTILINE | wxTE_READONLY);
    column->Add(m_text, 1, wxALL | wxEXPAND, 8);
    auto* cancel = new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消"));
    column->Add(cancel, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxALIGN_RIGHT, 8);
    SetSizerAndFit(column);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
    // The id has to match the one given to m_timer in the initializer list, or the ticks would not
    // arrive here.
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTimer(); }, kTimerId);
    // Handled without Skip or Destroy, so the title bar's close hides the window just as the
    // button does.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCancel(); });
}

CBodyMeasureDialog::~CBodyMeasureDialog() { m_timer.Stop(); }

// wxWidgets calls this when it initializes the dialog. The edit starts empty and is filled by the
// first tick, 300 ms later.
bool CBodyMeasureDialog::TransferDataToWindow() {
    m_text->ChangeValue(wxEmptyString);
    m_timer.Start(300);
    return true;
}

void CBodyMeasureDialog::OnTimer() {
    // After two points the next pick starts a new measurement; the result stays shown meanwhile.
    if (g_measure_point_count > 1) g_measure_point_count = 0;
    // A count of 2 has become 0 by now, so with a distance other than -10.0 the result appears and
    // stays until the count changes to 1.
    const wxString text =
        wxString::FromUTF8(body_measure_text(g_measure_point_count, g_measured_distance, g_measured_axis_distances));
    // An unchanged text is not written again; doing so at each tick would drop the user's
    // selection and scroll position.
    if (m_text->GetValue() != text) m_text->ChangeValue(text);
}

// The timer stops first, so a hidden window no longer resets the shared point count. Starting
// again is left to TransferDataToWindow.
void CBodyMeasureDialog::OnCancel() {
    m_timer.Stop();
    g_pick_state = 0;
    g_mouse_mode = 0;
    redraw_active_view();
    Hide();
}
