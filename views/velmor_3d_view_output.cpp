// What a 3D view turns into output: a JPEG of the view, a print or print preview of its picture,
// and the playing of a video.
#include "views/velmor_3d_view.h"
#include "views/view_output.h"

#include "animation/keyframe_capture.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "imaging/image_file.h"
#include "render/render_globals.h"
#include "render/view_camera.h"
#include "scene/lights_winds.h"
#include "widgets/ui_host.h"

#include <wx/dcmemory.h>
#include <wx/print.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <GL/gl.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// One page: the captured picture, its shape kept, as large as the page's margins allow and
// centred (the 3D views), or across the printable page's width from its top left corner (the 2D
// view; a picture taller than the page's shape is held to the page's height).
class CViewPrintout : public wxPrintout {
public:
    CViewPrintout(const wxImage& picture, ViewPageLayout layout)
        : wxPrintout(wxString::FromUTF8("视窗")), m_picture(picture), m_layout(layout) {}

    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override {
        *minPage = *maxPage = *pageFrom = *pageTo = 1;
    }
    bool OnPrintPage(int page) override {
        wxDC* dc = GetDC();
        if (page != 1 || !dc || !m_picture.IsOk()) return false;
        if (m_layout == ViewPageLayout::PageWidthFromTopLeft) {
            FitThisSizeToPage(m_picture.GetSize());
            const wxRect page = GetLogicalPageRect();
            dc->DrawBitmap(wxBitmap(m_picture), page.x, page.y);
            return true;
        }
        FitThisSizeToPageMargins(m_picture.GetSize(), wxPageSetupDialogData());
        const wxRect fit = GetLogicalPageMarginsRect(wxPageSetupDialogData());
        const wxCoord x = fit.x + (fit.width - m_picture.GetWidth()) / 2;
        const wxCoord y = fit.y + (fit.height - m_picture.GetHeight()) / 2;
        dc->DrawBitmap(wxBitmap(m_picture), x, y);
        return true;
    }

private:
    wxImage m_picture;
    ViewPageLayout m_layout;
};

// The chosen name, its file part in lower case when asked (the 3D views' rule: Windows names
// ignore case; the folders on disk keep theirs), and ".jpg" appended when the name holds none.
std::string jpeg_name(const std::string& chosen, bool lowerCaseName) {
    const std::string folder = folder_of(chosen);
    std::string name = file_name_of(chosen);
    if (lowerCaseName) name = lower_ascii(name);
    if (name.find(".jpg") == std::string::npos) name += ".jpg";
    return folder.empty() ? name : join_path(folder, name);
}

}  // namespace

wxImage read_back_buffer_image(int width, int height) {
    if (width <= 0 || height <= 0) return wxImage();
    std::vector<unsigned char> rows(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    glPopClientAttrib();
    // OpenGL's rows run bottom-up; an image's top-down.
    wxImage image(width, height, false);
    unsigned char* data = image.GetData();
    const size_t stride = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        std::copy_n(&rows[stride * static_cast<size_t>(height - 1 - y)], stride, data + stride * static_cast<size_t>(y));
    return image;
}

void save_view_as_jpeg(const std::function<bool(const std::string&)>& saveBmp, bool lowerCaseName) {
    g_status_prompt = " 保存当前视窗";
    FileChooserRequest request;
    request.filter = "jpg file (*.jpg)|*.jpg||";
    request.folder = join_path(g_app_path, "图片");
    request.fileName = "*.jpg";
    const std::optional<FileChoice> choice = ui_services().chooseFileToSave(request);
    if (!choice || choice->path.empty()) return;
    const std::string path = jpeg_name(choice->path, lowerCaseName);
    // Written as BMP first, then read back and written over as JPEG: the file that stays is a JPEG.
    if (!saveBmp(path)) return;
    CImageFile image;
    rewrite_bmp_as_jpeg(image, path);
}

void print_view_picture(wxWindow* owner, const wxImage& picture, ViewPageLayout layout) {
    if (!picture.IsOk()) return;
    wxPrinter printer;
    CViewPrintout printout(picture, layout);
    printer.Print(owner, &printout, true);
}

void preview_view_picture(wxWindow* owner, const wxImage& picture, ViewPageLayout layout) {
    if (!picture.IsOk()) return;
    auto* preview = new wxPrintPreview(new CViewPrintout(picture, layout), new CViewPrintout(picture, layout));
    if (!preview->IsOk()) {
        delete preview;
        message_box_ok("没有可用的打印机, 不能预览.");
        return;
    }
    // Owned by the main frame: it ends with the program.
    auto* frame = new wxPreviewFrame(preview, wxGetTopLevelParent(owner), wxString::FromUTF8("打印预览"),
                                     wxDefaultPosition, wxSize(800, 700));
    frame->Initialize();
    frame->Show();
}

wxSize CVelmor3DView::DrawIntoBackBuffer() {
    if (!g_drawing_enabled || !MakeCurrent()) return wxSize();
    InitContext();
    const wxSize size = GetClientSize() * GetContentScaleFactor();
    if (size.x <= 0 || size.y <= 0) return wxSize();
    glViewport(0, 0, size.x, size.y);
    apply_scene_lights();
    DrawScene();
    glFinish();
    glReadBuffer(GL_BACK);
    return size;
}

wxImage CVelmor3DView::CaptureViewImage() {
    const wxSize size = DrawIntoBackBuffer();
    return size.x > 0 ? read_back_buffer_image(size.x, size.y) : wxImage();
}

void CVelmor3DView::OnSaveViewAsJpg() {
    save_view_as_jpeg([this](const std::string& path) { return SaveViewAsBmp(path); }, true);
}

void CVelmor3DView::OnFilePrint() {
    g_status_prompt = " 打印当前视窗";
    m_printPicture = CaptureViewImage();
    print_view_picture(this, m_printPicture, ViewPageLayout::CentredInMargins);
}

void CVelmor3DView::OnFilePrintPreview() {
    m_printPicture = CaptureViewImage();
    preview_view_picture(this, m_printPicture, ViewPageLayout::CentredInMargins);
}

void CVelmor3DView::OnPlayVideo() {
    g_status_prompt = " 显示影音文件. ";
    FileChooserRequest request;
    request.caption = "Load Video File";
    request.filter = "AVI File (*.AVI)|*.AVI|All files (*.*)|*.*||";
    request.folder = join_path(g_app_path, "动画");
    std::error_code ec;
    if (!g_last_video_path.empty() && std::filesystem::is_directory(folder_of(g_last_video_path), ec))
        request.folder = folder_of(g_last_video_path);
    request.fileName = "*.avi";
    const std::optional<FileChoice> choice = ui_services().chooseFileToOpen(request);
    if (!choice || choice->path.empty()) return;
    if (g_view_host) g_view_host->PlayVideoFile(choice->path);
}
