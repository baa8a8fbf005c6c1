/*
 * Edits a texture name and two tile counts, and may end with the picture already loaded in
 * m_image. The public members are the working state: typing updates them, the spins change them
 * and rewrite the fields, and OK checks them once more. Browse and Clear end the dialog with
 * wxID_OK on their own, without that check, so a caller recognises Clear by the empty name.
 */
#include "dialogs/texture_dialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <charconv>
#include <string>

#include "widgets/menu_commands.h"
#include "platform/paths.h"
#include "platform/ui_services.h"

namespace {

// Pairs of label and pattern parted by bars, with a double bar at the end in the MFC manner.
constexpr const char* kTextureFilter =
    "All files (*.*)|*.*|JPG File (*.JPG)|*.JPG|BMP (*.BMP)|*.BMP|GIF (*.GIF)|*.GIF|TGA (*.TGA)|*.TGA||";

// A whole integer in 1..1000, or false.
bool read_tiles(wxTextCtrl* edit, int& out) {
    // Blanks around the number are dropped, but the rest must be digits throughout: " 12 " gives
    // 12, while "12a", "1.5", "0" and "1001" fail. `out` is written only on success, so a member
    // keeps its last good count.
    const std::string text(edit->GetValue().Strip(wxString::both).utf8_str());
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    if (value < CTextureDialog::kMinTiles || value > CTextureDialog::kMaxTiles) return false;
    out = value;
    return true;
}

}  // namespace

CTextureDialog::CTextureDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, wxString::FromUTF8("纹理贴图")) {
    auto* grid = new wxFlexGridSizer(3, 6, 6);
    auto addTiles = [&](const char* label, int editId, int spinId, wxTextCtrl*& edit, bool across) {
        grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(label)), 0, wxALIGN_CENTER_VERTICAL);
        edit = new wxTextCtrl(this, editId, "1", wxDefaultPosition, wxSize(80, -1));
        grid->Add(edit);
        auto* spin = new wxSpinButton(this, spinId, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
        // The spin serves only as a pair of arrows; the count lives in the members, and the wide
        // range keeps its own position from stopping the steps.
        spin->SetRange(-1000000, 1000000);
        // The spin reports a step up as +1; the tiles follow MFC's up-down sign (tiles - delta).
        spin->Bind(wxEVT_SPIN_UP, [this, across](wxSpinEvent&) { SpinTiles(across, -1); });
        spin->Bind(wxEVT_SPIN_DOWN, [this, across](wxSpinEvent&) { SpinTiles(across, 1); });
        grid->Add(spin);
        // Each change re-reads a whole number; the range message waits for OK.
        edit->Bind(wxEVT_TEXT, [this, across, edit](wxCommandEvent&) {
            int value = 0;
            if (read_tiles(edit, value)) (across ? m_tilesAcross : m_tilesDown) = value;
        });
    };
    addTiles("横(U)向贴图数目", IDC_TILES_ACROSS, IDC_TILES_ACROSS_SPIN, m_across, true);
    addTiles("竖(V)向贴图数目", IDC_TILES_DOWN, IDC_TILES_DOWN_SPIN, m_down, false);
    grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("图像文件名")), 0, wxALIGN_CENTER_VERTICAL);
    // 40039 lies above 32767, the top of the wxWidgets id range, so this id goes through wx_id.
    m_file = new wxTextCtrl(this, wx_id(IDC_FILE_NAME), wxEmptyString, wxDefaultPosition, wxSize(240, -1));
    m_file->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { m_fileName = m_file->GetValue(); });
    grid->Add(m_file, 1, wxEXPAND);
    auto* browse = new wxButton(this, IDC_BROWSE, wxString::FromUTF8("浏览"));
    browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });
    grid->Add(browse);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* clear = new wxButton(this, IDC_CLEAR, wxString::FromUTF8("清除"));
    clear->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnClear(); });
    buttons->Add(clear, 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_OK, wxString::FromUTF8("确定")), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消")));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxALL, 8);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(column);
}

int CTextureDialog::ShowModal() {
    TransferDataToWindow();
    return wxDialog::ShowModal();
}

bool CTextureDialog::TransferDataToWindow() {
    // ChangeValue raises no event, which keeps these writes from coming back through the text
    // handlers.
    m_across->ChangeValue(wxString::Format("%d", m_tilesAcross));
    m_down->ChangeValue(wxString::Format("%d", m_tilesDown));
    m_file->ChangeValue(m_fileName);
    return true;
}

bool CTextureDialog::TransferDataFromWindow() {
    // Checks across first and stops at the first bad field. A good across count is already stored
    // when down fails.
    for (auto [edit, member] : {std::pair{m_across, &m_tilesAcross}, std::pair{m_down, &m_tilesDown}}) {
        if (!read_tiles(edit, *member)) {
            message_box_ok("请输入一个在" + std::to_string(kMinTiles) + "和" + std::to_string(kMaxTiles) +
                           "之间的整数.");
            edit->SetFocus();
            edit->SelectAll();
            return false;
        }
    }
    m_fileName = m_file->GetValue();
    return true;
}

void CTextureDialog::SpinTiles(bool across, int delta) {
    int& tiles = across ? m_tilesAcross : m_tilesDown;
    // An up step arrives as -1, so 5 becomes 6; a down step at 1 gives 0 and is held at 1.
    tiles -= delta;
    if (tiles < kMinTiles) tiles = kMinTiles;
    if (tiles > kMaxTiles) tiles = kMaxTiles;
    // Rewriting the fields also replaces text that did not parse with the stepped count.
    TransferDataToWindow();
}

void CTextureDialog::OnBrowse() {
    const auto choice =
        ui_services().chooseFileToOpen({"Texture image file to load", kTextureFilter, join_path(g_app_path, "贴图"), "*.*"});
    if (!choice) return;
    m_fileName = wxString::FromUTF8(choice->path);
    m_file->ChangeValue(m_fileName);
    bool loaded = false;
    {
        // The inner block ends the busy cursor as soon as loading is over.
        wxBusyCursor wait;
        loaded = m_image.loadFile(choice->path);  // reports its own failures
    }
    // After a failed load the dialog stays open with the chosen name in its field.
    if (loaded) {
        TransferDataToWindow();
        // Set separately because EndDialog merely hides a dialog that is not modal and records no
        // code then.
        SetReturnCode(wxID_OK);
        EndDialog(wxID_OK);
    }
}

void CTextureDialog::OnClear() {
    if (m_image.pixels) m_image.freeImage();
    m_fileName.clear();
    m_file->ChangeValue(m_fileName);
    SetReturnCode(wxID_OK);
    EndDialog(wxID_OK);
}
