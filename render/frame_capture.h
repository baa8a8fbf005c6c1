// Pictures of what OpenGL has drawn: the current read buffer of the current context written as
// a 24-bit BMP file (the replay's picture of every shown frame).
#pragma once

#include <string>

// The width x height pixels from the lower left corner of the read buffer; false (reported by
// the writer) when the file cannot be written, or when there is nothing to read.
bool save_read_buffer_as_bmp(const std::string& path, int width, int height);
