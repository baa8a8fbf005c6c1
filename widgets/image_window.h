// CkvImage: a picture with every operation of CImageFile, inside a modeless window that can show
// it. Created hidden; the callers that show the picture show the window and raise it.
#pragma once

#include <wx/dialog.h>

#include <memory>
#include <string>

#include "imaging/dib.h"
#include "imaging/image_file.h"

class CDibImage;

class CkvImage : public wxDialog, public CImageFile {
public:
    explicit CkvImage(wxWindow* parent = nullptr);
    ~CkvImage() override;

    // As CImageFile's, but the name is lower-cased first (any mixture of cases is recognised),
    // and a picture read from JPEG, GIF, BMP or a raw file titles the window with the file name
    // and fits the window around it.
    bool loadFile(const std::string& fileName);
    // As CImageFile's, and ".bmp" names are written as 24-bit BMP.
    bool saveFile(const std::string& fileName);

    // As CImageFile's, then the window is fitted to the new size.
    void resize(int newWidth, int newHeight);
    // The exact-match colour key: RGB becomes RGBA with alpha 0 where red, green and blue equal
    // the key and 255 elsewhere; the rows stay in their order.
    bool loadColourKeyed(const std::string& fileName, int red, int green, int blue);
    void addColourKeyAlpha(int red, int green, int blue);
    // A new picture (owned by the caller) of this one x alpha + other x (1 - alpha); null, after
    // a message, when the sizes or formats differ or alpha lies outside 0..1.
    CkvImage* AlphaBlend(const CkvImage& other, float alpha) const;

    // The picture of a 24-bit bitmap (rows and colours as it holds them), titled "New Scanned
    // Image" and fitted; false for another depth, or after a message when memory runs out.
    bool createFromDibImage(const CDibImage& dib);
    // A new 40-byte header (owned by the caller) of a 24-bit bitmap of this picture's size.
    std::unique_ptr<BitmapInfoHeader> newBitmapInfoHeader() const;
    // Sizes the window around the picture and centres it over its owner.
    void fitWindowToImage();
    // Reverses the row order of `pixels`.
    void flipVertical();

    bool Destroy() override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnClose(wxCloseEvent& event);
    void titleAndFit(const std::string& fileName);
};
