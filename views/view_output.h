// What the views' output commands share: a view's picture read from its back buffer, Save View's
// name rule and writing, and the print and print preview of one captured picture.
#pragma once

#include <wx/image.h>

#include <functional>
#include <string>

class wxWindow;

// The back buffer of the current context, width x height pixels, as a top-down picture.
wxImage read_back_buffer_image(int width, int height);

// Save View: the prompt, the save dialog in 图片 and the name rule (".jpg" appended when the name
// holds none; the file part in lower case when asked, as the 3D views do); `saveBmp` writes the
// view as BMP to that path, which is then written over as JPEG. Nothing happens on Cancel.
void save_view_as_jpeg(const std::function<bool(const std::string&)>& saveBmp, bool lowerCaseName);

// Where the picture goes on its one page: as large as the margins allow and centred, or across
// the printable page's width from its top left corner.
enum class ViewPageLayout { CentredInMargins, PageWidthFromTopLeft };

// The picture on one page through the printer dialog.
void print_view_picture(wxWindow* owner, const wxImage& picture, ViewPageLayout layout);
// The print preview of the picture in a frame owned by owner's top-level window.
void preview_view_picture(wxWindow* owner, const wxImage& picture, ViewPageLayout layout);
