#include "widgets/texture_preview.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>

#include <algorithm>

#include "widgets/image_window.h"
#include "platform/paths.h"
#include "render/render_globals.h"

namespace {

// The grey of an item without texture: a 3 x 3 picture whose every byte is 200.
constexpr unsigned char kNoTextureGrey = 200;

// The preview image's display copy (blue, green, red, bottom row first, rows padded) as a
// top-first RGB image.
wxImage display_image(const CkvImage& picture) {
    wxImage image(picture.width, picture.height, false);
    unsigned char* out = image.GetData();
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* in = picture.displayCopy + size_t(picture.height - 1 - y) * size_t(picture.rowSize);
        for (int x = 0; x < picture.width; ++x, out += 3) {
            out[0] = in[3 * x + 2];
            out[1] = in[3 * x + 1];
            out[2] = in[3 * x];
        }
    }
    return image;
}

// The formats the image window reads (the texture manager reads a few more).
bool shows_format_of(const std::string& file) {
    const std::string ext = extension_of(file);
    for (const char* known : {".jpg", ".gif", ".bmp", ".tmp", ".tga", ".png"})
        if (ext == known) return true;
    return false;
}

}  // namespace

CTexturePreview::CTexturePreview(wxWindow* parent, int id, std::function<std::string()> textureFile)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(96, 96), wxBORDER_SUNKEN), m_textureFile(std::move(textureFile)) {
    m_image = new CkvImage(this);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(this);
        dc.SetBackground(GetParent()->GetBackgroundColour());
        dc.Clear();
        PaintTo(dc, GetClientSize());
    });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        ShowImageWindow();
        e.Skip();
    });
}

void CTexturePreview::Empty() {
    m_image->freeImage();
    m_painted = wxBitmap();
    m_tried.clear();
    Refresh();
}

bool CTexturePreview::Load(const std::string& file) {
    m_tried = file;
    const bool drawing = g_drawing_enabled;
    g_drawing_enabled = false;
    const bool loaded = m_image->loadFile(file) && m_image->displayCopy;
    g_drawing_enabled = drawing;
    if (!loaded) m_image->freeImage();
    // A new picture may land at the address of the old one.
    m_painted = wxBitmap();
    Refresh();
    return loaded;
}

void CTexturePreview::PaintTo(wxDC& dc, const wxSize& client) {
    // Shrunk by 2 at the left and top and 1 at the right and bottom, drawn from the corner.
    const wxSize size(client.x - 3, client.y - 3);
    if (size.x <= 0 || size.y <= 0) return;
    const std::string file = m_textureFile ? m_textureFile() : std::string();
    if (!file.empty() && file != m_tried) {
        // Painting never brings a message: a picture the image window cannot read stays grey.
        if (shows_format_of(file)) Load(file);
        else m_tried = file;
    }
    const bool picture = !file.empty() && m_image->displayCopy && m_image->width > 0 && m_image->height > 0;
    const void* from = picture ? static_cast<const void*>(m_image->displayCopy) : nullptr;
    if (!m_painted.IsOk() || m_painted.GetSize() != size || m_paintedFrom != from) {
        wxImage image;
        if (picture) {
            image = display_image(*m_image);
        } else {
            image.Create(3, 3, false);
            std::fill_n(image.GetData(), 3 * 3 * 3, kNoTextureGrey);
        }
        m_painted = wxBitmap(image.Scale(size.x, size.y, wxIMAGE_QUALITY_NORMAL));
        m_paintedFrom = from;
    }
    dc.DrawBitmap(m_painted, 0, 0);
}

bool CTexturePreview::ShowImageWindow() {
    const std::string file = m_textureFile ? m_textureFile() : std::string();
    if (file.empty() || !Load(file)) return false;
    m_image->fitWindowToImage();
    m_image->Iconize(false);
    m_image->Show();
    m_image->Raise();
    m_image->Refresh();
    return true;
}
