/*
 * Turns a numbered series of pictures into an AVI file, with or without a WAV sound. The members
 * hold the settings; text and spin handlers keep them in range, and m_showing stops the handlers
 * while the window is being filled. OnOK checks the settings, asks before replacing a video, and
 * then runs WriteDirect, or WriteWithSound when a sound file is named. Both load one picture at a
 * time, bring it to the size of the first and pass it on as 24-bit rows.
 */
#include "dialogs/create_video_dialog.h"

#include "animation/keyframe_capture.h"
#include "widgets/ui_host.h"
#include "widgets/dialog_helpers.h"
#include "platform/paths.h"
#include "platform/ui_services.h"
#include "imaging/avi_writer.h"
#include "imaging/image_file.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace {

// The order of the four types matters: OnBrowsePicture uses the chosen filter's number to pick the
// extension from its own list.
constexpr const char* kPictureFilter =
    "JPG File (*.JPG)|*.JPG|GIF (*.GIF)|*.GIF|TGA (*.TGA)|*.TGA|BMP (*.BMP)|*.BMP||";
constexpr const char* kSoundFilter = "AUDIO File (*.WAV)|*.WAV||";

bool folder_exists(const std::string& path) {
    // The error_code form makes an unreadable path count as missing instead of throwing.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

// A file to open (both browse buttons carry the same caption), from the folder of the file last
// named, else the animation folder; none when the chooser is cancelled or gives an empty path.
std::optional<FileChoice> choose_animation_file(const char* filter, const char* fileName,
                                                const std::string& lastFile) {
    FileChooserRequest request;
    request.caption = "Load Image File";
    request.filter = filter;
    const std::string lastFolder = lastFile.empty() ? std::string() : folder_of(lastFile);
    // The last folder may have been removed or never set; the chooser then opens in the animation
    // folder.
    request.folder = folder_exists(lastFolder) ? lastFolder : join_path(g_app_path, "动画");
    request.fileName = fileName;
    std::optional<FileChoice> choice = ui_services().chooseFileToOpen(request);
    if (choice && choice->path.empty()) choice.reset();
    return choice;
}

std::string text_of(const wxTextCtrl* edit) { return std::string(edit->GetValue().utf8_str()); }

std::string format_text(const char* format, const std::string& s) {
    // The format must hold one %s. The 256 extra bytes are for its fixed text and the closing
    // zero; anything longer is cut by snprintf.
    std::vector<char> buffer(s.size() + 256);
    std::snprintf(buffer.data(), buffer.size(), format, s.c_str());
    return buffer.data();
}

bool file_exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The picture as the writer takes it: blue, green, red, bottom row first. The image keeps that
// layout in its display copy; a picture with alpha (bottom row first RGBA) is converted.
bool bitmap_of(const CImageFile& image, std::vector<uint8_t>& scratch, AviBitmap& out) {
    if (image.width <= 0 || image.height <= 0) return false;
    // Rows may be padded: a picture 5 wide needs 15 bytes a row, and a row size of 16 passes. The
    // result points into the image, so it is good only until that image is freed or loaded again.
    if (image.displayCopy && image.rowSize >= image.width * 3) {
        out = {image.width, image.height, 24, image.rowSize, image.displayCopy};
        return true;
    }
    if (!image.pixels || image.format != 6408) return false;
    const int rowBytes = image.width * 3;
    // The caller owns scratch because the bitmap points into it after the return. The rows made
    // here have no padding, so 5 pixels take 15 bytes.
    scratch.resize(size_t(rowBytes) * size_t(image.height));
    for (size_t i = 0, n = size_t(image.width) * size_t(image.height); i < n; ++i) {
        // Red and blue change places and alpha is dropped: source bytes 10, 20, 30, 255 are
        // written as 30, 20, 10.
        scratch[i * 3] = image.pixels[i * 4 + 2];
        scratch[i * 3 + 1] = image.pixels[i * 4 + 1];
        scratch[i * 3 + 2] = image.pixels[i * 4];
    }
    out = {image.width, image.height, 24, rowBytes, scratch.data()};
    return true;
}

// A weaker test than bitmap_of, which can still refuse pixels whose format or row size it cannot
// use.
bool has_pixels(const CImageFile& image) { return image.pixels || image.displayCopy; }

// The sound file as the writer will take it; a message and false when it cannot, so that no
// video is made without the sound that was asked for.
bool check_sound_file(const std::string& path) {
    // The sound is read just for the check and dropped; the writer later gets the file's name.
    WavSound wav;
    const long result = read_wav_file(path, wav);
    if (result == AVIERR_FILEOPEN) {
        message_box_ok(format_text("不能打开声音文件%s.", path));
        return false;
    }
    if (result != AVIERR_OK) {
        // Failures other than opening carry their own text in wav.problem, which is joined to the
        // file name.
        message_box_ok(format_text("声音文件%s", path) + wav.problem);
        return false;
    }
    return true;
}

}  // namespace

CCreateVideoDialog::CCreateVideoDialog(wxWindow* parent)
    : wxDialog(parent, IDD, wxString::FromUTF8("生成视频文件"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE) {
    // This path stands for no series chosen yet. OnBrowsePicture builds the same path to compare
    // with, so the two must stay alike.
    m_pictureFileName = join_path(join_path(g_app_path, "动画"), "NON");
    SplitPictureName();

    // The grid has four columns, and both helpers below add exactly four cells a row, with a
    // spacer for the one not used. One cell more or less would shift every later row.
    auto* grid = new wxFlexGridSizer(4, 6, 6);
    grid->AddGrowableCol(1);
    auto addNumber = [&](const char* label, int editId, int spinId, int labelId) {
        grid->Add(new wxStaticText(this, labelId, wxString::FromUTF8(label)), 0, wxALIGN_CENTER_VERTICAL);
        auto* edit = new wxTextCtrl(this, editId, wxEmptyString, wxDefaultPosition, wxSize(90, -1));
        grid->Add(edit, 1, wxEXPAND);
        auto* spin = new wxSpinButton(this, spinId, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
        // The button's own position is never read, only the direction of the arrow. The wide range
        // around zero keeps the arrows from stopping at an end.
        spin->SetRange(-1000000, 1000000);
        spin->Bind(wxEVT_SPIN_UP, [this, spinId](wxSpinEvent&) { OnSpin(spinId, 1); });
        spin->Bind(wxEVT_SPIN_DOWN, [this, spinId](wxSpinEvent&) { OnSpin(spinId, -1); });
        grid->Add(spin);
        grid->AddSpacer(0);
    };
    auto addName = [&](const char* label, int labelId, int editId, int browseId) {
        grid->Add(new wxStaticText(this, labelId, wxString::FromUTF8(label)), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(this, editId, wxEmptyString, wxDefaultPosition, wxSize(260, -1)), 1, wxEXPAND);
        grid->AddSpacer(0);
        grid->Add(new wxButton(this, browseId, wxString::FromUTF8("浏览")));
    };
    addNumber("第一帧编号", IDC_FIRST_FRAME, IDC_FIRST_FRAME_SPIN, wxID_ANY);
    addNumber("最后帧编号", IDC_LAST_FRAME, IDC_LAST_FRAME_SPIN, wxID_ANY);
    addNumber("帧步长", IDC_FRAME_STEP, IDC_FRAME_STEP_SPIN, wxID_ANY);
    addNumber("时间跨度", IDC_TIME_INTERVAL, IDC_TIME_INTERVAL_SPIN, IDC_INTERVAL_LABEL);
    addNumber("压缩比率", IDC_RATIO, IDC_RATIO_SPIN, wxID_ANY);
    addName("图象文件名", IDC_PICTURE_LABEL, IDC_PICTURE_NAME, IDC_PICTURE_BROWSE);
    addName("音乐文件名", wxID_ANY, IDC_SOUND_NAME, IDC_SOUND_BROWSE);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 1, wxEXPAND | wxALL, 8);
    m_status = new wxStaticText(this, IDC_STATUS, wxEmptyString);
    column->Add(m_status, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    m_progress = new wxGauge(this, IDC_PROGRESS, 100);
    column->Add(m_progress, 0, wxEXPAND | wxALL, 8);
    // Hidden before the window is fitted, so they take no room until OnOK shows them.
    m_status->Hide();
    m_progress->Hide();
    wxButton* ok = nullptr;
    column->Add(make_ok_cancel_buttons(this, "关闭", &ok), 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(column);

    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); });
    // Both ways of closing only hide the window, so its settings are still there when it is shown
    // again.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Hide(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Hide(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowsePicture(); }, IDC_PICTURE_BROWSE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowseSound(); }, IDC_SOUND_BROWSE);
    // The time interval and the sound name get no change handler; they are read when another
    // handler or OnOK reads the whole window.
    auto onText = [this](int id, void (CCreateVideoDialog::*handler)()) {
        Edit(id)->Bind(wxEVT_TEXT, [this, handler](wxCommandEvent&) {
            if (!m_showing) (this->*handler)();
        });
    };
    onText(IDC_FIRST_FRAME, &CCreateVideoDialog::OnChangeFirstFrame);
    onText(IDC_LAST_FRAME, &CCreateVideoDialog::OnChangeLastFrame);
    onText(IDC_FRAME_STEP, &CCreateVideoDialog::OnChangeFrameStep);
    onText(IDC_RATIO, &CCreateVideoDialog::OnChangeRatio);
    onText(IDC_PICTURE_NAME, &CCreateVideoDialog::OnChangePictureName);
    TransferDataToWindow();
}

// The cast is unchecked, so the id must be that of one of the text fields.
wxTextCtrl* CCreateVideoDialog::Edit(int id) const { return static_cast<wxTextCtrl*>(FindWindow(id)); }

bool CCreateVideoDialog::TransferDataToWindow() {
    m_showing = true;
    auto show = [this](int id, const wxString& value) {
        wxTextCtrl* edit = Edit(id);
        // A field that already shows the value is left alone, which keeps the caret in place for
        // someone typing in it.
        if (edit->GetValue() != value) edit->ChangeValue(value);
    };
    show(IDC_FIRST_FRAME, wxString::Format("%d", m_firstFrame));
    show(IDC_LAST_FRAME, wxString::Format("%d", m_lastFrame));
    show(IDC_TIME_INTERVAL, wxString::Format("%d", m_timeInterval));
    show(IDC_FRAME_STEP, wxString::Format("%d", m_frameStep));
    show(IDC_RATIO, wxString::Format("%d", m_compressionRatio));
    show(IDC_PICTURE_NAME, wxString::FromUTF8(m_pictureFileName));
    show(IDC_SOUND_NAME, wxString::FromUTF8(m_soundFileName));
    m_showing = false;
    return true;
}

bool CCreateVideoDialog::TransferDataFromWindow() {
    // A field that does not hold a whole number keeps its value until it does.
    read_int_field(Edit(IDC_FIRST_FRAME), m_firstFrame);
    read_int_field(Edit(IDC_LAST_FRAME), m_lastFrame);
    read_int_field(Edit(IDC_FRAME_STEP), m_frameStep);
    // These two are read into locals and stored together at the end: with a ratio of 40, a good
    // interval typed beside it is not stored either. The frame numbers and names have already been
    // taken over by then.
    int interval = m_timeInterval, ratio = m_compressionRatio;
    const bool intervalRead = read_int_field(Edit(IDC_TIME_INTERVAL), interval);
    const bool ratioRead = read_int_field(Edit(IDC_RATIO), ratio);
    m_pictureFileName = text_of(Edit(IDC_PICTURE_NAME));
    m_soundFileName = text_of(Edit(IDC_SOUND_NAME));
    if (!intervalRead || interval < 0 || interval > 100000) {
        message_box_ok("请输入 0 到 100000 之间的整数.");
        return false;
    }
    if (!ratioRead || ratio < 50 || ratio > 100) {
        message_box_ok("请输入 50 到 100 之间的整数.");
        return false;
    }
    m_timeInterval = interval;
    m_compressionRatio = ratio;
    return true;
}

void CCreateVideoDialog::OnChangeFirstFrame() {
    TransferDataFromWindow();
    // The first frame may not pass the last: with last at 10, a typed 12 becomes 10.
    // OnChangeLastFrame does the reverse, raising a last frame of 3 to a first of 5.
    if (m_firstFrame > m_lastFrame) m_firstFrame = m_lastFrame;
    TransferDataToWindow();
}

void CCreateVideoDialog::OnChangeLastFrame() {
    TransferDataFromWindow();
    if (m_lastFrame < m_firstFrame) m_lastFrame = m_firstFrame;
    TransferDataToWindow();
}

void CCreateVideoDialog::OnChangeFrameStep() {
    TransferDataFromWindow();
    // A step of zero or less would keep the loops over the frames from ever reaching the last one.
    if (m_frameStep <= 0) m_frameStep = 1;
    TransferDataToWindow();
}

void CCreateVideoDialog::OnChangeRatio() {
    // Typing passes through values out of range (5 on the way to 50): the ratio is read alone.
    int ratio = m_compressionRatio;
    // The field is not rewritten: while it shows 5 the member holds 50, and the typing can go on
    // to 50 undisturbed.
    if (read_int_field(Edit(IDC_RATIO), ratio)) m_compressionRatio = std::clamp(ratio, 50, 100);
}

void CCreateVideoDialog::OnChangePictureName() {
    m_pictureFileName = text_of(Edit(IDC_PICTURE_NAME));
    // The two parts must follow each change of the name, because they are stored apart from it.
    SplitPictureName();
}

void CCreateVideoDialog::SplitPictureName() {
    // The last four bytes count as the extension, whatever they are: "run.jpg" splits into "run"
    // and ".jpg". A name shorter than four bytes goes wholly into the extension and leaves the
    // prefix empty.
    const size_t cut = m_pictureFileName.size() >= 4 ? m_pictureFileName.size() - 4 : 0;
    m_namePrefix = m_pictureFileName.substr(0, cut);
    m_nameExtension = m_pictureFileName.substr(cut);
}

void CCreateVideoDialog::OnSpin(int spinId, int delta) {
    // Reads the window first so that an arrow steps the number on screen. Each case then applies
    // the limits of its field: with first and last both at 5, the up arrow on the first frame
    // leaves it at 5.
    TransferDataFromWindow();
    switch (spinId) {
        case IDC_FIRST_FRAME_SPIN:
            m_firstFrame = std::min(m_firstFrame + delta, m_lastFrame);
            break;
        case IDC_LAST_FRAME_SPIN:
            m_lastFrame = std::max(m_lastFrame + delta, m_firstFrame);
            break;
        case IDC_FRAME_STEP_SPIN:
            m_frameStep = std::max(m_frameStep + delta, 1);
            break;
        case IDC_RATIO_SPIN:
            m_compressionRatio = std::clamp(m_compressionRatio + delta, 50, 100);
            break;
        case IDC_TIME_INTERVAL_SPIN:
            m_timeInterval = std::clamp(m_timeInterval + delta, 0, 100000);
            break;
        default:
            break;
    }
    TransferDataToWindow();
}

void CCreateVideoDialog::OnBrowsePicture() {
    // Before a series is named here, the chooser starts where the last capture run wrote its pictures.
    const bool named = m_pictureFileName != join_path(join_path(g_app_path, "动画"), "NON");
    const std::optional<FileChoice> choice = choose_animation_file(
        kPictureFilter, "*.jpg", named || g_photo_frame_base.empty() ? m_pictureFileName : g_photo_frame_base);
    if (!choice) return;
    static const char* const kExtensions[] = {".jpg", ".gif", ".tga", ".bmp"};
    // Filter numbers start at 1, hence the range here and the minus one at the lookup below.
    if (choice->filterIndex < 1 || choice->filterIndex > 4) {
        message_box_ok("请选择图形类型 !");
        return;
    }
    m_pictureFileName = choice->path;
    SplitPictureName();
    // A picture of the series was chosen ("run1.jpg"): its number is not part of the series' name.
    const size_t nameStart = m_namePrefix.size() - file_name_of(m_namePrefix).size();
    // Walks back over trailing digits but not into the folder: a prefix ending in "run12" is cut
    // to "run", and a file named only "007" leaves just the folder.
    size_t end = m_namePrefix.size();
    while (end > nameStart && m_namePrefix[end - 1] >= '0' && m_namePrefix[end - 1] <= '9') --end;
    m_namePrefix.resize(end);
    // The extension comes from the filter picked, not from the chosen file, so "run12.JPG" under
    // the first filter names the series "run.jpg".
    m_nameExtension = kExtensions[choice->filterIndex - 1];
    m_pictureFileName = m_namePrefix + m_nameExtension;
    TransferDataToWindow();
}

void CCreateVideoDialog::OnBrowseSound() {
    // With no sound chosen yet, the chooser opens in the folder of the pictures.
    const std::optional<FileChoice> choice =
        choose_animation_file(kSoundFilter, "*.wav", m_soundFileName.empty() ? m_pictureFileName : m_soundFileName);
    if (!choice) return;
    m_soundFileName = choice->path;
    TransferDataToWindow();
}

void CCreateVideoDialog::ShowProgress(int n) {
    const int span = m_lastFrame - m_firstFrame;
    // One picture: the run is whole at once.
    m_progress->SetValue(span > 0 ? std::clamp((n - m_firstFrame) * 100 / span, 0, 100) : 100);
    m_status->SetLabel(wxString::FromUTF8("正在处理第" + std::to_string(n) + "帧图片"));
    // The writing loop runs inside a button handler, so without this the window would not be
    // repainted until the end.
    ui_services().pumpMessages();
}

// Says yes or no instead of deciding alone, since resizing alters the picture. On yes the image is
// resized in place, so the next comparison is again with the size of the first frame; the last
// line catches a resize that did not work. After false the callers give up the video.
bool CCreateVideoDialog::MatchPreviousSize(CImageFile& image, int previousWidth, int previousHeight) {
    if (image.width == previousWidth && image.height == previousHeight) return true;
    char text[256];
    std::snprintf(text, sizeof text, "前一帧图像大小为%d*%d，当前帧图像大小为%d*%d\n两帧图像大小不符，是否继续？",
                  previousWidth, previousHeight, image.width, image.height);
    if (message_box_yes_no(text) != MessageAnswer::Yes) return false;
    image.resize(previousWidth, previousHeight);
    return image.width == previousWidth && image.height == previousHeight;
}

void CCreateVideoDialog::OnOK() {
    if (!TransferDataFromWindow()) return;
    SplitPictureName();
    // TransferDataFromWindow stores any whole number as the step, so the lower limit is applied
    // again before the loops rely on it.
    if (m_frameStep <= 0) m_frameStep = 1;
    const std::string video = VideoPath();
    // The old video is replaced only once the new one is whole.
    if (file_exists(video) &&
        message_box_yes_no(format_text("%s该文件已存在. 替换它吗 ?", video)) != MessageAnswer::Yes)
        return;
    m_status->SetLabel(wxEmptyString);
    m_status->Show();
    m_progress->SetValue(1);
    m_progress->Show();
    // The picture and interval rows give way to the progress display, and Layout then places what
    // is left.
    for (int id : {IDC_PICTURE_LABEL, IDC_PICTURE_NAME, IDC_PICTURE_BROWSE, IDC_INTERVAL_LABEL, IDC_TIME_INTERVAL,
                   IDC_TIME_INTERVAL_SPIN})
        if (wxWindow* w = FindWindow(id)) w->Hide();
    Layout();
    // The path is remembered only after a successful run; the window hides either way.
    if (m_soundFileName.empty() ? WriteDirect() : WriteWithSound()) g_last_video_path = video;
    Hide();
}

bool CCreateVideoDialog::WriteDirect() {
    CImageFile image;
    const std::string first = PicturePath(m_firstFrame);
    // The first picture is loaded before the video is opened, so a series that cannot start leaves
    // no file begun. Its size becomes the size of the whole video.
    if (!file_exists(first) || !image.loadFile(first) || !has_pixels(image)) {
        message_box_ok("不能载入图形 !");
        return false;
    }
    wxBusyCursor wait;
    AviFile file;
    if (!file.open(VideoPath(), 1, 25)) {
        message_box_ok("发生错误AVI中断 !");
        return false;
    }
    int previousWidth = image.width, previousHeight = image.height;
    std::vector<uint8_t> scratch;
    for (int n = m_firstFrame; n <= m_lastFrame; n += m_frameStep) {
        // A picture missing from the series is skipped; the one before stays on screen for it.
        const std::string path = PicturePath(n);
        ShowProgress(n);
        // The first picture is still in memory from the check above, so only later ones are
        // loaded.
        if (n != m_firstFrame) {
            image.freeImage();
            if (!file_exists(path) || !image.loadFile(path)) continue;
        }
        AviBitmap bitmap;
        // A file that loaded without pixels ends the run, unlike one that is missing or does not
        // load, which is passed over.
        if (!has_pixels(image)) {
            file.abandon();
            message_box_ok("不能载入图形 !");
            return false;
        }
        if (!MatchPreviousSize(image, previousWidth, previousHeight)) {
            file.abandon();
            return false;
        }
        // The place in time comes from the frame number, not from a count of pictures written.
        // With first frame 10 and interval 40, frame 20 stands at 400 whether or not those between
        // were found.
        const long position = long(n - m_firstFrame) * m_timeInterval;
        if (!bitmap_of(image, scratch, bitmap) ||
            file.writeFrame(bitmap, position, m_compressionRatio * 100) != AVIERR_OK) {
            file.abandon();
            message_box_ok("发生错误AVI中断 !");
            return false;
        }
    }
    // Closing can fail too, so the run counts as done only after it.
    if (!file.close()) {
        message_box_ok("发生错误AVI中断 !");
        return false;
    }
    // The window shows the run whole before it says so.
    m_progress->SetValue(100);
    m_progress->Update();
    m_status->Update();
    message_box_ok("Done !");
    return true;
}

bool CCreateVideoDialog::WriteWithSound() {
    // Checked before the writer is opened, so a bad sound file costs no work on pictures.
    if (!check_sound_file(m_soundFileName)) return false;
    wxBusyCursor wait;
    AviWriter* writer = avi_open(VideoPath(), 1, nullptr);
    if (!writer) {
        message_box_ok("发生错误AVI中断 !");
        return false;
    }
    CImageFile image;
    std::vector<uint8_t> scratch;
    int previousWidth = 0, previousHeight = 0;
    for (int n = m_firstFrame; n <= m_lastFrame; n += m_frameStep) {
        image.freeImage();
        const std::string path = PicturePath(n);
        AviBitmap bitmap;
        // Stricter than WriteDirect: a missing picture ends the run here instead of being passed
        // over.
        if (!file_exists(path) || !image.loadFile(path) || !has_pixels(image)) {
            // The file is abandoned first and the writer closed after it, since avi_close is still
            // needed to end the writer and no partial video should remain.
            writer->file.abandon();
            avi_close(writer);
            message_box_ok("不能载入图形 !");
            return false;
        }
        // Zero marks that no picture has set the size yet; the first one loaded does so and is not
        // compared.
        if (previousWidth == 0) {
            previousWidth = image.width;
            previousHeight = image.height;
        } else if (!MatchPreviousSize(image, previousWidth, previousHeight)) {
            writer->file.abandon();
            avi_close(writer);
            return false;
        }
        ShowProgress(n);
        if (!bitmap_of(image, scratch, bitmap) ||
            avi_add_frame(writer, &bitmap, long(n - m_firstFrame) * m_timeInterval, m_compressionRatio) !=
                AVIERR_OK)
            break;  // the error flag is set: the close below leaves no video
    }
    // The sound goes in after all the pictures and before the close, which finishes the file.
    avi_add_wav(writer, m_soundFileName.c_str(), kAviWavFromFile, m_lastFrame - m_firstFrame);
    // This result decides the run, including one that left the loop early on a frame error.
    if (avi_close(writer) != AVIERR_OK) {
        message_box_ok("发生错误AVI中断 !");
        return false;
    }
    return true;
}
