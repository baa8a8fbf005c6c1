// The painted texture preview of a material page: the current item's picture stretched over the
// control, a light grey square when the item has no texture. The picture lives in an image window
// (CkvImage) that a click on the preview shows.
#pragma once

#include <functional>
#include <string>

#include <wx/bitmap.h>
#include <wx/panel.h>

class CkvImage;
class wxDC;

class CTexturePreview : public wxPanel {
public:
    // `textureFile` gives the texture file of the current item, "" when it has none; it is asked
    // at every paint and click, so a deleted item simply shows grey.
    CTexturePreview(wxWindow* parent, int id, std::function<std::string()> textureFile);

    // The preview image, which is also the image window.
    CkvImage& Image() const { return *m_image; }
    // Empties the preview image so that the next paint loads the item's file again.
    void Empty();
    // Loads `file` into the preview image, drawing held off while it reads; false when it does not read.
    bool Load(const std::string& file);
    // Paints the preview into `dc` over `size`, as the control shows it.
    void PaintTo(wxDC& dc, const wxSize& size);
    // A click: the item's picture in the image window, fitted, restored, shown and raised. False
    // (no window) when the item has no texture or its file does not read.
    bool ShowImageWindow();

private:
    std::function<std::string()> m_textureFile;
    CkvImage* m_image = nullptr;
    // The file last tried: one that failed is not read again at every paint (each try would bring
    // its message again), only when the item names another file or the preview is emptied.
    std::string m_tried;
    // The picture as last painted, scaled to the control: a large texture is not converted again
    // at every paint.
    wxBitmap m_painted;
    const void* m_paintedFrom = nullptr;
};
