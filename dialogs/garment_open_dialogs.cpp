/*
 * Lets the user pick a slot and a file, then reads the file into that garment of the first cloth
 * set. The base class owns the window, the checks and the bookkeeping of the set; a derived class
 * supplies its texts through Kind and the actual reading through ReadInto. OnOK validates first,
 * makes room in the set, calls ReadInto and makes the garment current after a successful read.
 */
#include "dialogs/garment_open_dialogs.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "platform/regular_file.h"
#include "widgets/dialog_helpers.h"
#include "fileio/cloth_file.h"
#include "scene/cloth_store.h"
#include "fileio/dxf_pattern_import.h"
#include "fileio/pattern_file.h"
#include "platform/paths.h"
#include "platform/ui_services.h"
#include "render/render_globals.h"

namespace {

// The whole field as a whole number.
bool read_slot(const wxTextCtrl* edit, int& out) {
    long value = 0;
    // ToLong fails on an empty field or trailing characters, and the bounds matter where long is
    // wider than int. On failure out keeps its value, which OnSpin relies on.
    if (!edit->GetValue().Strip(wxString::both).ToLong(&value) || value < INT_MIN || value > INT_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

}  // namespace

CGarmentSlotDialog::CGarmentSlotDialog(wxWindow* parent, const Kind& kind)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8(kind.caption)), m_kind(kind) {
    const int count = g_current_cloth_set ? g_current_cloth_set->garment_count : 0;
    // With 3 garments the proposal is 4; with a full set it stays at the last slot, which is
    // already in use.
    m_slot = std::clamp(count + 1, 1, kMaxGarments);

    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* slotRow = new wxBoxSizer(wxHORIZONTAL);
    slotRow->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("布料号")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    m_slotEdit = new wxTextCtrl(this, IDC_SLOT, wxString::Format("%d", m_slot), wxDefaultPosition, wxSize(60, -1));
    slotRow->Add(m_slotEdit);
    auto* spin = new wxSpinButton(this, IDC_SLOT_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    // The handlers never read the button's own position; the wide range keeps it from soon
    // reaching an end, where an arrow has no further effect.
    spin->SetRange(-1000000, 1000000);
    spin->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { OnSpin(1); });
    spin->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { OnSpin(-1); });
    slotRow->Add(spin);
    column->Add(slotRow, 0, wxALL, 8);

    auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
    m_fileLabel = new wxStaticText(this, IDC_FILE_NAME, wxString::FromUTF8(m_fileName), wxDefaultPosition, wxSize(260, -1));
    fileRow->Add(m_fileLabel, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    auto* browse = new wxButton(this, IDC_BROWSE, wxString::FromUTF8("浏览..."));
    browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });
    fileRow->Add(browse);
    column->Add(fileRow, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

    wxButton* ok = nullptr;
    column->Add(make_ok_cancel_buttons(this, "取消", &ok), 0, wxALIGN_RIGHT | wxALL, 8);
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); });
    SetSizerAndFit(column);
}

void CGarmentSlotDialog::OnBrowse() {
    FileChooserRequest request;
    request.filter = m_kind.filter;
    request.folder = join_path(g_app_path, m_kind.folder);
    request.fileName = m_kind.initialName;
    const auto choice = ui_services().chooseFileToOpen(request);
    // A cancelled choice keeps the file and filter picked earlier.
    if (!choice || choice->path.empty()) return;
    m_fileName = choice->path;
    m_filterIndex = choice->filterIndex;
    m_fileLabel->SetLabel(wxString::FromUTF8(m_fileName));
}

void CGarmentSlotDialog::OnSpin(int step) {
    int slot = m_slot;
    // Starts from the typed number, or from the last m_slot when the text is no number.
    read_slot(m_slotEdit, slot);
    m_slot = std::clamp(slot + step, 1, kMaxGarments);
    m_slotEdit->ChangeValue(wxString::Format("%d", m_slot));
}

bool CGarmentSlotDialog::OnOK() {
    if (m_fileName == "NON") return false;
    int slot = 0;
    if (!read_slot(m_slotEdit, slot)) {
        message_box_ok("请输入一个整数.");
        return false;
    }
    if (slot > kMaxGarments) {
        char text[128];
        // tooManyText serves as the format string, so it must hold exactly one %d.
        std::snprintf(text, sizeof text, m_kind.tooManyText, kMaxGarments);
        message_box_ok(text);
        return false;
    }
    m_slot = std::max(slot, 1);
    bool read = false;
    {
        // Both objects last until the end of this block, so they are gone before the tree is
        // rebuilt and the redraw requested.
        DrawingOff drawingOff;
        wxBusyCursor wait;
        if (!g_cloth_sets) create_cloth_set();
        if (!g_cloth_sets || !g_cloth_sets[0].garments) return false;  // reported
        ClothSet& set = g_cloth_sets[0];
        g_current_cloth_set = &set;
        // A slot past the garments takes the next one: a gap would be counted with nothing in it.
        bool added = false;
        // With 3 garments, slot 7 becomes 4 and the count is 4 during the read; a failed read puts
        // it back to 3. As m_slot is at most kMaxGarments here, the new count cannot pass that
        // limit either.
        if (m_slot > set.garment_count) {
            m_slot = set.garment_count + 1;
            ++set.garment_count;
            added = true;
        }
        read = ReadInto(m_fileName, m_slot);
        // A file that did not read leaves no empty garment behind.
        if (!read && added) --set.garment_count;
        if (read) {
            g_current_garment_number = m_slot;
            g_current_garment = &set.garments[m_slot - 1];
        }
    }
    ui_services().rebuildTree();
    ui_services().requestRedraw();
    if (!read) return false;
    if (IsModal()) EndModal(wxID_OK);
    else Hide();
    return true;
}

COpen2DClothDialog::COpen2DClothDialog(wxWindow* parent)
    : CGarmentSlotDialog(parent, {"打开二维布料文件", " 2D files (*.2d)|*.2d|2D DXF files (*.dxf)|*.dxf||", "2维",
                                  "*.2d", "打开的布料数量太多,最多打开%d个 !"}) {}

bool COpen2DClothDialog::ReadInto(const std::string& path, int slot) {
    FileRefusal refusal;
    std::FILE* file = open_regular_file(path, &refusal);
    if (!file) {
        message_refused_file(path, refusal, path + "文件不存在.");
        return false;
    }
    // The filter chosen in Browse decides the format, not the file's extension. The handle is
    // closed here whichever reader ran and whatever it returned.
    const bool read =
        m_filterIndex == 2 ? import_dxf_garment(file, slot, path) : read_2d_garment_file(file, slot, path);
    std::fclose(file);
    return read;
}

CLoad3DClothDialog::CLoad3DClothDialog(wxWindow* parent)
    : CGarmentSlotDialog(parent, {"载入三维布料文件", " 3D files (*.3d)|*.3d||", "3维", "*.3d",
                                  "载入的布料数量太多,最多打开%d个 !"}) {}

bool CLoad3DClothDialog::ReadInto(const std::string& path, int slot) { return open_garment_file(path, slot); }
