// Per-frame pictures of a keyframe playback: the numbering and names of the pictures of a run, and
// the turn of a captured view picture (written as BMP) into the JPEG file that stays on disk.
#pragma once

#include <string>

class CImageFile;

// Folder and name stem of the view captures of a run, and (for the photo runs) the extension of
// the photo files with its leading dot and the path of the photo being rendered.
extern std::string g_photo_frame_base;
extern std::string g_photo_frame_suffix;
extern std::string g_photo_file_path;

// The number of the picture of time t: t on the play-step grid, floor(t / step + 0.5), so that
// pictures are numbered by their time, not by their place in the run.
int frame_number(double t, double playStep);

// A chosen capture name without its extension: cut at the last dot of its file part (a dot in a
// folder name is kept); a name without one is the stem whole.
std::string frame_name_stem(const std::string& path);

// base + n + ".jpg": the view capture of frame n.
std::string frame_capture_path(const std::string& base, int n);
// base + n + suffix: the photo of frame n.
std::string frame_photo_path(const std::string& base, int n, const std::string& suffix);
// A photo run's output name split into its stem (frame_name_stem) and the rest, the extension
// with its dot (empty when the file part has no dot).
void split_photo_name(const std::string& path, std::string& base, std::string& suffix);

// Reads the BMP at path into image (freeing what it held) and writes it back under the same name
// as JPEG. False, with the image class's message, when either step fails.
bool rewrite_bmp_as_jpeg(CImageFile& image, const std::string& path);
