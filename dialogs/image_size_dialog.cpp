/*
 * Asks for the size, quality and output path of a picture. The size comes from a preset or, with
 * the custom box ticked, from two edges that can follow each other through m_ratio. Quality,
 * progress and cancel state are reached through three file-wide pointers shared by all instances,
 * so a renderer's own variables can stand behind them. OnOK first refuses while a render is
 * running or being cancelled, then settles the size, asks for a file name and stores it in
 * m_outputPath. A refusal or a cancelled file choice leaves the dialog open.
 */
#include "dialogs/image_size_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <string>

#include "widgets/dialog_helpers.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"

namespace {

int g_own_quality = 3;
float g_own_progress = 0.0f;
int g_own_cancel = 0;
// These point at the local defaults until SetRaytracerValues replaces them, and a null argument
// there brings the default back. They are therefore never null, and the code below uses them
// unchecked.
int* g_quality_value = &g_own_quality;
float* g_progress_value = &g_own_progress;
int* g_cancel_value = &g_own_cancel;

struct PresetSize {
    const char* label;
    int width;
    int height;
};
// The label of the third entry says 600; the size it gives is 640 high.
constexpr PresetSize kPresets[] = {
    {"320   x   240", 320, 240},   {"640   x   480", 640, 480},   {"800   x   600", 800, 640},
    {"1024  x   768", 1024, 768},  {"1152  x   864", 1152, 864},  {"1280  x   768", 1280, 768},
    {"1280  x   1024", 1280, 1024},
};

constexpr const char* kPictureFilter =
    "JPG File (*.JPG)|*.JPG|BMP (*.BMP)|*.BMP|GIF (*.GIF)|*.GIF|TGA (*.TGA)|*.TGA|All files (*.*)|*.*||";

std::string extension_of(const std::string& path) {
    // The folder is cut off first, so a dot in a folder name does not count. "a.b.JPG" gives
    // "JPG"; a name without a dot gives an empty string.
    const std::string name = file_name_of(path);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

}  // namespace

void CImageSizeDialog::SetRaytracerValues(int* quality, float* progress, int* cancel) {
    // The addresses are kept, not the values: variables passed in must outlive their use here.
    g_quality_value = quality ? quality : &g_own_quality;
    g_progress_value = progress ? progress : &g_own_progress;
    g_cancel_value = cancel ? cancel : &g_own_cancel;
}
int* CImageSizeDialog::Quality() { return g_quality_value; }
float* CImageSizeDialog::Progress() { return g_progress_value; }
int* CImageSizeDialog::Cancel() { return g_cancel_value; }

CImageSizeDialog::CImageSizeDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, wxString::FromUTF8("图像尺寸")) {
    *g_quality_value = 3;

    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* presetRow = new wxBoxSizer(wxHORIZONTAL);
    presetRow->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("常用尺寸")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    m_preset = new wxChoice(this, IDC_PRESET);
    for (const PresetSize& p : kPresets) m_preset->Append(p.label);
    presetRow->Add(m_preset, 1);
    m_customBox = new wxCheckBox(this, IDC_CUSTOM, wxString::FromUTF8("自定义"));
    m_customBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnCustom(); });
    presetRow->Add(m_customBox, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    column->Add(presetRow, 0, wxEXPAND | wxALL, 8);

    auto* sizes = new wxFlexGridSizer(3, 6, 6);
    // Builds label, field and spin of one edge and hands the field back through the reference. The
    // handlers outlive this lambda, so they capture width by value and not by reference.
    auto addEdge = [&](int labelId, const char* label, int editId, int spinId, wxTextCtrl*& edit, bool width) {
        sizes->Add(new wxStaticText(this, labelId, wxString::FromUTF8(label)), 0, wxALIGN_CENTER_VERTICAL);
        edit = new wxTextCtrl(this, editId, wxEmptyString, wxDefaultPosition, wxSize(80, -1));
        edit->Bind(wxEVT_TEXT, [this, width](wxCommandEvent&) { width ? OnWidthChange() : OnHeightChange(); });
        sizes->Add(edit);
        auto* spin = new wxSpinButton(this, spinId, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
        spin->SetRange(-1000000, 1000000);
        spin->Bind(wxEVT_SPIN_UP, [this, width](wxSpinEvent&) { width ? OnWidthSpin(1) : OnHeightSpin(1); });
        spin->Bind(wxEVT_SPIN_DOWN, [this, width](wxSpinEvent&) { width ? OnWidthSpin(-1) : OnHeightSpin(-1); });
        sizes->Add(spin);
    };
    addEdge(IDC_WIDTH_LABEL, "宽度", IDC_WIDTH, IDC_WIDTH_SPIN, m_widthEdit, true);
    addEdge(IDC_HEIGHT_LABEL, "高度", IDC_HEIGHT, IDC_HEIGHT_SPIN, m_heightEdit, false);
    column->Add(sizes, 0, wxLEFT | wxRIGHT, 8);
    m_keepRatioBox = new wxCheckBox(this, IDC_KEEP_RATIO, wxString::FromUTF8("保持比例"));
    m_keepRatioBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnKeepRatio(); });
    column->Add(m_keepRatioBox, 0, wxALL, 8);

    auto* group = new wxStaticBoxSizer(wxHORIZONTAL, this, wxString::FromUTF8("图像质量"));
    m_qualityGroup = group->GetStaticBox();
    m_qualityGroup->SetId(IDC_QUALITY_GROUP);
    const int ids[4] = {IDC_QUALITY_LOW, IDC_QUALITY_MEDIUM, IDC_QUALITY_GOOD, IDC_QUALITY_BEST};
    const char* labels[4] = {"低", "中", "良", "优"};
    for (int q = 0; q < 4; ++q) {
        m_quality[q] = new wxRadioButton(m_qualityGroup, ids[q], wxString::FromUTF8(labels[q]), wxDefaultPosition,
                                         wxDefaultSize, q == 0 ? wxRB_GROUP : 0);
        // The pointer is looked up at the click, so a choice goes to whichever variable is set at
        // that time.
        m_quality[q]->Bind(wxEVT_RADIOBUTTON, [q](wxCommandEvent&) { *g_quality_value = q; });
        group->Add(m_quality[q], 0, wxALL, 4);
    }
    column->Add(group, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

    wxButton* ok = nullptr;
    column->Add(make_ok_cancel_buttons(this, "取消", &ok), 0, wxALIGN_RIGHT | wxALL, 8);
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); });
    SetSizerAndFit(column);
    // Comes last because it touches the controls made above.
    OnInitDialog();
}

void CImageSizeDialog::SetSaveImageMode(int on) {
    m_saveImage = on;
    EnableSizeControls();
}

void CImageSizeDialog::UpdateAspectRatio() {
    if (m_height != 0) m_ratio = static_cast<float>(m_width) / static_cast<float>(m_height);
}

int CImageSizeDialog::ShowModal() {
    // Repeated at each opening, as the dialog may be shown more than once: the preset list returns
    // to its first entry, while edges, ratio box and custom box are refilled from the members.
    OnInitDialog();
    return wxDialog::ShowModal();
}

void CImageSizeDialog::OnInitDialog() {
    m_quality[3]->SetValue(true);
    m_preset->SetSelection(0);
    TransferDataToWindow();
    EnableSizeControls();
}

void CImageSizeDialog::EnableSizeControls() {
    // Preset list and edge controls exclude each other. The quality group depends on the save
    // image mode instead and is off while that is nonzero.
    const bool custom = m_customSize != 0;
    m_preset->Enable(!custom);
    for (int id : {static_cast<int>(IDC_WIDTH), static_cast<int>(IDC_HEIGHT), static_cast<int>(IDC_WIDTH_LABEL),
                   static_cast<int>(IDC_HEIGHT_LABEL), static_cast<int>(IDC_KEEP_RATIO),
                   static_cast<int>(IDC_WIDTH_SPIN), static_cast<int>(IDC_HEIGHT_SPIN)})
        if (wxWindow* w = FindWindow(id)) w->Enable(custom);
    const bool quality = m_saveImage == 0;
    m_qualityGroup->Enable(quality);
    for (wxRadioButton* r : m_quality) r->Enable(quality);
}

bool CImageSizeDialog::TransferDataToWindow() {
    // ChangeValue sends no text event; SetValue would run the change handlers and could recompute
    // the edges while they are being shown.
    m_widthEdit->ChangeValue(wxString::Format("%d", m_width));
    m_heightEdit->ChangeValue(wxString::Format("%d", m_height));
    m_keepRatioBox->SetValue(m_keepRatio != 0);
    m_customBox->SetValue(m_customSize != 0);
    return true;
}

bool CImageSizeDialog::TransferDataFromWindow() {
    // Both edges are read into locals first, so a bad height does not leave a new width behind.
    int width = m_width, height = m_height;
    if (!read_int_field(m_widthEdit, width) || !read_int_field(m_heightEdit, height)) {
        message_box_ok("请输入一个整数.");
        return false;
    }
    m_width = width;
    m_height = height;
    m_keepRatio = m_keepRatioBox->GetValue() ? 1 : 0;
    m_customSize = m_customBox->GetValue() ? 1 : 0;
    return true;
}

void CImageSizeDialog::OnCustom() {
    // The flag is flipped and the box set from it, so a call without a click also leaves the two
    // in step.
    m_customSize = m_customSize ? 0 : 1;
    m_customBox->SetValue(m_customSize != 0);
    EnableSizeControls();
}

// The other edge follows through the single-precision ratio, the quotient taken in double and
// truncated (2048 / 1.3333334 gives 1535, where a float quotient would round up to 1536).
void CImageSizeDialog::FollowWidth() {
    // A ratio of 0 would divide by zero, so the height then stays as it is. The multiplication in
    // FollowHeight needs no such test.
    if (m_keepRatio && m_ratio != 0.0f) m_height = static_cast<int>(m_width / static_cast<double>(m_ratio));
}
void CImageSizeDialog::FollowHeight() {
    if (m_keepRatio) m_width = static_cast<int>(m_height * static_cast<double>(m_ratio));
}

void CImageSizeDialog::OnWidthChange() {
    int width = 0;
    if (!read_int_field(m_widthEdit, width)) return;  // half typed: nothing follows yet
    m_width = width;
    FollowWidth();
    // Only the other field is rewritten, which leaves the caret of the typed one alone. Since
    // ChangeValue is silent, the height handler does not run in turn and change the width under
    // the user.
    m_heightEdit->ChangeValue(wxString::Format("%d", m_height));
}

void CImageSizeDialog::OnHeightChange() {
    int height = 0;
    if (!read_int_field(m_heightEdit, height)) return;
    m_height = height;
    FollowHeight();
    m_widthEdit->ChangeValue(wxString::Format("%d", m_width));
}

void CImageSizeDialog::OnWidthSpin(int delta) {
    // Ten pixels a click with a floor of 1: a width of 5 stepped down gives -5 and then 1. The
    // range of a finished picture is checked in OnOK, not here.
    m_width += 10 * delta;
    if (m_width < 1) m_width = 1;
    FollowWidth();
    TransferDataToWindow();
}

void CImageSizeDialog::OnHeightSpin(int delta) {
    m_height += 10 * delta;
    if (m_height < 1) m_height = 1;
    FollowHeight();
    TransferDataToWindow();
}

void CImageSizeDialog::OnKeepRatio() {
    if (m_keepRatio) UpdateAspectRatio();
    m_keepRatio = m_keepRatioBox->GetValue() ? 1 : 0;
}

bool CImageSizeDialog::OnOK() {
    if (*g_cancel_value == 1) {
        message_box_ok("正在撤消上一次渲染, 请稍后再试.\n");
        return false;
    }
    const float progress = *g_progress_value;
    // Only values strictly between 0 and 1 count as a running render: 0.25 is refused and reported
    // as 25.000000, while 0 and 1 pass.
    if (progress > 0.0f && progress < 1.0f) {
        char text[96];
        std::snprintf(text, sizeof text, "%f", static_cast<double>(progress) * 100.0);
        message_box_ok(std::string("正在进行渲染.\n  已完成百分之") + text + ".");
        return false;
    }
    if (!TransferDataFromWindow()) return false;
    if (m_customSize) {
        if (m_width < kMinEdge || m_width > kMaxEdge) {
            // The edge is pulled to the nearer limit, the other follows if the ratio is kept, and
            // the result is shown for another OK. A width of 3000 becomes 2048, with height 1535
            // at ratio 1.3333334. Since following can move the other edge out of range, that next
            // OK checks both again.
            m_width = m_width < kMinEdge ? kMinEdge : kMaxEdge;
            FollowWidth();
            TransferDataToWindow();
            message_box_ok("图片的宽度只能在10和2048象素之间.");
            return false;
        }
        if (m_height < kMinEdge || m_height > kMaxEdge) {
            m_height = m_height < kMinEdge ? kMinEdge : kMaxEdge;
            FollowHeight();
            TransferDataToWindow();
            message_box_ok("图片的高度只能在10和2048象素之间.");
            return false;
        }
    } else {
        const int index = m_preset->GetSelection();
        // GetSelection gives -1 when nothing is selected, which falls back to the first preset.
        // The 7 is the length of kPresets and has to change with it.
        const PresetSize& p = kPresets[index >= 0 && index < 7 ? index : 0];
        m_width = p.width;
        m_height = p.height;
    }
    // The size is already settled in the members here, so cancelling the file choice keeps it.
    const auto choice = ui_services().chooseFileToSave(
        {"", kPictureFilter, join_path(g_app_path, m_animationOutput == 1 ? "动画" : "图片"), "image.jpg"});
    if (!choice) return false;  // the dialog stays open
    std::string path = choice->path;
    static const char* const kTypes[4] = {"jpg", "bmp", "gif", "tga"};
    if (choice->filterIndex >= 1 && choice->filterIndex <= 4) {
        const std::string type = kTypes[choice->filterIndex - 1];
        const std::string upper = upper_ascii(type);
        const std::string ext = extension_of(path);
        // The extension must match the chosen filter in all lower or all upper case, otherwise it
        // is appended: under BMP, "photo.BMP" stays, "photo" becomes "photo.bmp" and "shot.v2"
        // becomes "shot.v2.bmp". The fifth filter, all files, skips this and leaves the name as
        // given.
        if (ext != type && ext != upper) path += "." + type;
    }
    m_outputPath = wxString::FromUTF8(path);
    // EndModal is valid only inside ShowModal; otherwise the return code alone is set and the
    // window is not closed here.
    if (IsModal()) EndModal(wxID_OK);
    else SetReturnCode(wxID_OK);
    return true;
}
