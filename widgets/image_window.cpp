/*
 * Loads a picture by its file extension, changes its pixels and paints it in a dialog window. Two
 * buffers are in play: the loading, keying and flipping code works on `pixels`, while painting
 * reads only `displayCopy`. Loading first drops the old picture, then looks for the file, decodes
 * it and, for some formats, titles and fits the window. Closing or destroying the window frees the
 * picture, so a closed window must be loaded again before it has something to show.
 */
#include "widgets/image_window.h"

#include <wx/dcclient.h>
#include <wx/image.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "render/render_globals.h"

namespace {

bool ends_with(const std::string& name, const char* tail) {
    const size_t n = std::strlen(tail);
    return name.size() >= n && name.compare(name.size() - n, n, tail) == 0;
}

// The first of the two places a picture is looked for that exists: as named, then under the
// folder of the last opened file with the part from "贴图" on, then with the bare file name.
bool find_picture(const std::string& name, std::string& path) {
    if (auto found = find_local_path(name)) {
        path = *found;
        return true;
    }
    const auto texFolder = name.find("贴图");
    // With the folder "d:/work", a name like "c:/old/贴图/wood.jpg" is tried here as "贴图/wood.jpg"
    // under "d:/work", so a scene moved along with its texture folder still finds its pictures.
    if (texFolder != std::string::npos)
        if (auto found = find_local_path(join_path(g_current_folder, name.substr(texFolder)))) {
            path = *found;
            return true;
        }
    const std::string bare = join_path(g_current_folder, file_name_of(name));
    if (auto found = find_local_path(bare)) {
        path = *found;
        return true;
    }
    // Filled in on failure too: the caller tests this path's ending and names it in its message.
    path = to_local_path(bare);
    return false;
}

}  // namespace

CkvImage::CkvImage(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Image", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CkvImage::OnPaint, this);
    Bind(wxEVT_CLOSE_WINDOW, &CkvImage::OnClose, this);
}

CkvImage::~CkvImage() { freeImage(); }

// wxWidgets may delete a top-level window only later, when events are idle, so the picture's
// memory is released at once. The destructor then calls freeImage a second time, which must
// therefore cope with a picture already freed.
bool CkvImage::Destroy() {
    freeImage();
    return wxDialog::Destroy();
}

bool CkvImage::loadFile(const std::string& fileName) {
    const std::string name = lower_ascii(fileName);
    // Freed before the search, so after a missing file or an unknown extension the previous
    // picture is gone as well.
    freeImage();
    format = 6407;
    std::string path;
    if (!find_picture(name, path)) {
        // A missing "_sm.jpg" picture fails without a message; the caller learns of it only from
        // the result.
        if (!ends_with(path, "_sm.jpg")) message_box_ok(path + "文件不存在");
        return false;
    }
    bool ok = false;
    bool titled = true;
    if (ends_with(name, ".jpg")) ok = loadJpeg(path);
    else if (ends_with(name, ".gif")) ok = loadGif(path);
    else if (ends_with(name, ".bmp")) ok = loadBmp(path);
    else if (ends_with(name, ".tmp")) ok = loadImg(path);
    else if (ends_with(name, ".tga")) ok = loadTga(path), titled = false;
    else if (ends_with(name, ".png")) ok = loadPng(path), titled = false;
    else {
        message_box_ok("错误：不支持的图像格式! " + name);
        return false;
    }
    if (ok && titled) titleAndFit(name);
    return ok;
}

bool CkvImage::saveFile(const std::string& fileName) {
    // The name isn't lower-cased here as it is in loadFile: just these two spellings are caught,
    // and ".Bmp" goes on to CImageFile.
    if (ends_with(fileName, ".bmp") || ends_with(fileName, ".BMP")) {
        if (!displayCopy) {
            message_box_ok("没有图像要保存 !");
            return false;
        }
        return saveBmp(fileName);
    }
    return CImageFile::saveFile(fileName);
}

void CkvImage::resize(int newWidth, int newHeight) {
    CImageFile::resize(newWidth, newHeight);
    fitWindowToImage();
}

bool CkvImage::loadColourKeyed(const std::string& fileName, int red, int green, int blue) {
    if (!loadFile(fileName)) return false;
    addColourKeyAlpha(red, green, blue);
    return true;
}

void CkvImage::addColourKeyAlpha(int red, int green, int blue) {
    // Format 6407 holds three bytes a pixel and 6408 four. A second call finds 6408 and does
    // nothing, so the first key stays.
    if (format != 6407) return;
    format = 6408;
    if (!pixels) return;
    const size_t count = size_t(width) * height;
    auto* rgba = new (std::nothrow) uint8_t[count * 4];
    if (!rgba) {
        message_box_ok("纹理内存分配失败");
        // The format already says four bytes a pixel while the buffer still holds three, so the
        // picture can't be kept.
        freeImage();
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = pixels + 3 * i;
        uint8_t* q = rgba + 4 * i;
        q[0] = p[0];
        q[1] = p[1];
        q[2] = p[2];
        // The match is exact: with the key 255, 0, 255 a pixel of 254, 0, 255 stays opaque, as
        // JPEG rounding can easily produce.
        q[3] = p[0] == red && p[1] == green && p[2] == blue ? 0 : 255;
    }
    delete[] pixels;
    pixels = rgba;
}

CkvImage* CkvImage::AlphaBlend(const CkvImage& other, float alpha) const {
    if (height != other.height || width != other.width) {
        message_box_ok("Error: CkvImage::AlphaBlend(): Images' sizes are not the same. ");
        return nullptr;
    }
    if (format != other.format) {
        message_box_ok("Error: CkvImage::AlphaBlend(): Images' formats are not the same. ");
        return nullptr;
    }
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (!(alpha >= 0.0f && alpha <= 1.0f)) {
        message_box_ok("Error: CkvImage::AlphaBlend(): alpha is not between 0.0 and 1.0. ");
        return nullptr;
    }
    if (!pixels || !other.pixels || format != 6407) return nullptr;
    auto* blended = new CkvImage(nullptr);
    blended->format = format;
    blended->width = width;
    blended->height = height;
    const size_t stride = size_t(width) * 3;
    blended->pixels = new uint8_t[stride * height];
    // Blue, green, red with the bottom row first, as buildDisplayBitmap takes them.
    for (int y = 0; y < height; ++y) {
        const uint8_t* a = pixels + stride * (height - 1 - y);
        const uint8_t* b = other.pixels + stride * (height - 1 - y);
        uint8_t* out = blended->pixels + stride * y;
        for (size_t x = 0; x < stride; x += 3)
            for (int c = 0; c < 3; ++c)
                out[x + 2 - c] = uint8_t(float(a[x + c]) * alpha + float(b[x + c]) * (1.0f - alpha));
    }
    blended->buildDisplayBitmap();
    blended->SetTitle("Alpha Blended Image");
    blended->fitWindowToImage();
    return blended;
}

void CkvImage::titleAndFit(const std::string& fileName) {
    SetTitle(wxString::FromUTF8(file_name_of(fileName)));
    fitWindowToImage();
}

void CkvImage::fitWindowToImage() {
    Move(0, 0);
    // At least one pixel each way, since an empty picture may have a size of 0.
    SetClientSize(std::max(width, 1), std::max(height, 1));
    Refresh();
    CentreOnParent();
}

void CkvImage::flipVertical() {
    if (!pixels || width <= 0 || height <= 0) return;
    // Counts three bytes a pixel, so it suits a picture that has no alpha added yet. With 5 rows
    // it swaps 0 with 4 and 1 with 3, and row 2 stays.
    const size_t row = size_t(width) * 3;
    std::vector<uint8_t> swap(row);
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = pixels + top * row;
        uint8_t* b = pixels + bottom * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
}

void CkvImage::OnPaint(wxPaintEvent&) {
    // Created before the early returns: a paint handler must make its wxPaintDC even when it draws
    // nothing, or Windows keeps asking for the repaint.
    wxPaintDC dc(this);
    if (!g_drawing_enabled || !displayCopy || width <= 0 || height <= 0) return;
    // The display copy: blue, green, red, bottom row first, rows padded to 4 bytes.
    wxImage image(width, height, false);
    unsigned char* out = image.GetData();
    for (int y = 0; y < height; ++y) {
        // Steps by rowSize, not width * 3, because of the padding: 5 pixels take 15 bytes in a row
        // of 16. wxImage wants the top row first, hence the reversed index.
        const uint8_t* in = displayCopy + size_t(height - 1 - y) * rowSize;
        for (int x = 0; x < width; ++x, out += 3) {
            out[0] = in[3 * x + 2];
            out[1] = in[3 * x + 1];
            out[2] = in[3 * x];
        }
    }
    const wxSize size = GetSize();
    if (size.x <= 0 || size.y <= 0) return;
    dc.DrawBitmap(wxBitmap(image.Scale(size.x, size.y, wxIMAGE_QUALITY_HIGH)), 0, 0);
}

void CkvImage::OnClose(wxCloseEvent& event) {
    freeImage();
    Refresh();
    event.Skip();  // the dialog's own close handling hides it
}
