/*
 * Edits the spacing and extent of the 2D grid through three members that mirror the grid globals.
 * Typing goes through ReadTypedFields and TakeTyped, which leave the field under the caret alone,
 * while the spins work on the members directly and refill all the fields. Both redraw the 2D view
 * at once. The garment's panels are touched by OnApply alone, which OnOK calls before hiding the
 * window.
 */
#include "dialogs/grid_size_2d_dialog.h"

#include "widgets/float_fields.h"
#include "scene/cloth_store.h"
#include "scene/grid_snap.h"
#include "widgets/ui_host.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <utility>

float fit_grid_extent(float extent, float gridSize) {
    // Halving before the ceil and doubling after gives an even count: extent 250 at spacing 10 is
    // 12.5, rounded up to 13, hence 260, and 260 stays 260. The spacing must not be zero; typed
    // values are checked for that and the spin stops at 2.
    return std::ceil(extent / gridSize * 0.5f) * gridSize * 2.0f;
}

void redraw_2d_view() {
    if (!g_view_host) return;
    if (wxWindow* view = g_view_host->GetLayoutWindow(kLayout2DView)) view->Refresh(false);
}

CGridSize2DDialog::CGridSize2DDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("二维网格")),
      m_gridSize(g_grid_size),
      m_height(g_grid_height),
      m_width(g_grid_width) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(3, 4, 6);
    m_gridEdit = add_float_row(this, grid, "网格尺寸", IDC_GRID_SIZE, IDC_GRID_SIZE_SPIN,
                               [this](int s) { OnGridSizeSpin(s); });
    m_widthEdit = add_float_row(this, grid, "宽度", IDC_WIDTH, IDC_WIDTH_SPIN, [this](int s) { OnWidthSpin(s); });
    m_heightEdit = add_float_row(this, grid, "高度", IDC_HEIGHT, IDC_HEIGHT_SPIN, [this](int s) { OnHeightSpin(s); });
    column->Add(grid, 0, wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_APPLY, wxString::FromUTF8("应用")), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_OK, wxString::FromUTF8("确定")));
    column->Add(buttons, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxALIGN_RIGHT, 8);
    SetSizerAndFit(column);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnApply(); }, IDC_APPLY);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
    // Typing changes the grid at once; the fields filled by the window itself send nothing.
    m_gridEdit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnGridSizeChanged(); });
    m_heightEdit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnHeightChanged(); });
    m_widthEdit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnWidthChanged(); });
    // A field being typed in keeps the typed text (rewriting it would put the next key in the
    // middle of the value); once the typing ends it shows the value taken.
    for (wxTextCtrl* edit : {m_gridEdit, m_heightEdit, m_widthEdit})
        edit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
            // Lets the control do its own focus handling as well.
            event.Skip();
            PushFields();
        });
    PushFields();
}

void CGridSize2DDialog::PushFields(const wxTextCtrl* typed) {
    const std::pair<wxTextCtrl*, float> fields[] = {{m_gridEdit, m_gridSize}, {m_heightEdit, m_height},
                                                    {m_widthEdit, m_width}};
    for (const auto& [edit, value] : fields)
        if (edit != typed) refresh_float_field(edit, value);
}

void CGridSize2DDialog::StoreGlobals() {
    g_grid_size = m_gridSize;
    g_grid_height = m_height;
    g_grid_width = m_width;
}

namespace {

// A field being typed may be empty for a moment: that is not yet a refusal.
bool pull(wxTextCtrl* const* edits, float* values) {
    for (int k = 0; k < 3; ++k)
        if (edits[k]->GetValue().Trim().Trim(false).empty()) return false;
    return read_float_fields(edits, values, 3);
}

}  // namespace

bool CGridSize2DDialog::ReadTypedFields(float (&values)[3]) const {
    // Spacing, height, width: the handlers index v in this order, which differs from the order of
    // the rows on screen.
    wxTextCtrl* const edits[3] = {m_gridEdit, m_heightEdit, m_widthEdit};
    values[0] = m_gridSize, values[1] = m_height, values[2] = m_width;
    return pull(edits, values) && values[0] > 0.0f;
}

void CGridSize2DDialog::TakeTyped(float gridSize, float height, float width, const wxTextCtrl* typed) {
    m_gridSize = gridSize, m_height = height, m_width = width;
    StoreGlobals();
    PushFields(typed);
    redraw_2d_view();
}

void CGridSize2DDialog::OnGridSizeChanged() {
    float v[3];
    // Runs at each keystroke, on extents already fitted by the one before. Typing 20 passes
    // through 2, so a width of 250 becomes 252 and then 280.
    if (ReadTypedFields(v)) TakeTyped(v[0], fit_grid_extent(v[1], v[0]), fit_grid_extent(v[2], v[0]), m_gridEdit);
}

void CGridSize2DDialog::OnHeightChanged() {
    float v[3];
    // At least 8 grid steps: with spacing 10 a typed 50 counts as 80 at once, though the field
    // shows 50 until it loses the focus.
    if (ReadTypedFields(v)) TakeTyped(v[0], std::max(v[1], 8.0f * v[0]), v[2], m_heightEdit);
}

void CGridSize2DDialog::OnWidthChanged() {
    float v[3];
    if (ReadTypedFields(v)) TakeTyped(v[0], v[1], std::max(v[2], 8.0f * v[0]), m_widthEdit);
}

void CGridSize2DDialog::OnGridSizeSpin(int step) {
    // The limits hold for the arrows, not for typing: a typed 0.5 is accepted, and the next up
    // arrow makes it 1.5, raised to 2.
    m_gridSize = std::clamp(m_gridSize + static_cast<float>(step), 2.0f, 100.0f);
    m_width = fit_grid_extent(m_width, m_gridSize);
    m_height = fit_grid_extent(m_height, m_gridSize);
    g_grid_size = m_gridSize;
    PushFields();
    redraw_2d_view();
}

void CGridSize2DDialog::OnHeightSpin(int step) {
    // One click moves two grid steps, so an even multiple stays even: at spacing 10, 260 goes to
    // 280. The floor is 8 steps, here 80.
    m_height = std::max(m_height + static_cast<float>(step) * 2.0f * m_gridSize, 8.0f * m_gridSize);
    g_grid_height = m_height;
    PushFields();
    redraw_2d_view();
}

void CGridSize2DDialog::OnWidthSpin(int step) {
    m_width = std::max(m_width + static_cast<float>(step) * 2.0f * m_gridSize, 8.0f * m_gridSize);
    g_grid_width = m_width;
    PushFields();
    redraw_2d_view();
}

void CGridSize2DDialog::OnApply() {
    StoreGlobals();
    if (g_cloth_sets && g_cloth_set_count > 0) {
        ClothSet& set = g_cloth_sets[0];
        g_current_cloth_set = &set;
        const int n = g_current_garment_number;
        // Garment numbers count from 1 and the array from 0. Without a garment in range the
        // globals are still stored and the view redrawn, but no panel changes.
        if (set.garments && n >= 1 && n <= kMaxGarments) {
            Garment& g = set.garments[n - 1];
            g_current_garment = &g;
            // The count is clamped to the array's limit before it is used as a bound.
            // g_current_panel moves along and is left on the last panel visited.
            for (int p = 0; g.panels && p < std::clamp(g.panel_count, 0, kMaxPanels); ++p) {
                g_current_panel = &g.panels[p];
                g.panels[p].grid_size = static_cast<double>(g_grid_size);
                g.panels[p].rebuild = 1;
            }
        }
    }
    redraw_2d_view();
}

void CGridSize2DDialog::OnOK() {
    OnApply();
    // The window is only hidden, so its members keep their values for the next showing.
    Hide();
}
