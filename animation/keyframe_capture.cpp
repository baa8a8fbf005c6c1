/*
 * Numbers the pictures of a playback run, builds their file names and turns a captured BMP into a
 * JPEG. The frame number goes between the stem and the extension.
 */
#include "animation/keyframe_capture.h"

#include "imaging/image_file.h"

#include <cmath>

std::string g_photo_frame_base;
std::string g_photo_frame_suffix;
std::string g_photo_file_path;

int frame_number(double t, double playStep) {
    // Also catches a NaN step.
    if (!(playStep > 0.0)) return 0;
    // In doubles 0.3 / 0.1 comes out slightly below 3; adding 0.5 before the floor still gives 3.
    const double n = std::floor(t / playStep + 0.5);
    // Out of int's range only through a hostile time; the name stays well formed.
    if (!(n > -2147483648.0 && n < 2147483647.0)) return 0;
    return static_cast<int>(n);
}

std::string frame_name_stem(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

std::string frame_capture_path(const std::string& base, int n) { return base + std::to_string(n) + ".jpg"; }

std::string frame_photo_path(const std::string& base, int n, const std::string& suffix) {
    return base + std::to_string(n) + suffix;
}

void split_photo_name(const std::string& path, std::string& base, std::string& suffix) {
    base = frame_name_stem(path);
    suffix = path.substr(base.size());
}

bool rewrite_bmp_as_jpeg(CImageFile& image, const std::string& path) {
    image.freeImage();
    // A failed load skips the save, so the file is not overwritten.
    return image.loadBmp(path) && image.saveJpeg(path);
}
