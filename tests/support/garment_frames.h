// Garments and frame series made by the tests: square panels laid out as particle grids, and the
// frame files a simulation run leaves behind.
#pragma once

#include <filesystem>
#include <string>

#include "scene/cloth_store.h"
#include "records/geometry.h"

// Garment `garment` of the first cloth set (made when needed): one square panel of n x n
// particles 4 apart, its first particle at `corner` in the plane z = corner.z, facing -z, in
// `diffuse`, named "面片-1". Returns false when the grid did not build.
bool build_square_garment(int garment, int n, Point5 corner, Point5 diffuse);

// The panel's layout outline as the rectangle (x0, y0), (x1, y0), (x1, y1), (x0, y1).
void set_layout_rectangle(ClothPanel& p, double x0, double y0, double x1, double y1);

// A new cloth set, current, of one garment with one flat square panel `side` wide from the layout
// origin, rebuilt into its particles, drawing on again. Returns the panel.
ClothPanel& build_flat_square_panel(double side);

// Moves every particle of the garment's first panel by (dx, dy, dz).
void move_square_garment(int garment, double dx, double dy, double dz);

// Frames first..last of garment 1 as "<prefix>_1_<k>.3d", the panel moved by `shift` x k along x
// from frame to frame; false when a file could not be written. The cloth store is freed after.
bool write_square_frames(const std::string& prefix, int first, int last, double shift, int n = 5,
                         Point5 corner = {0, 0, 0, 0, 0}, Point5 diffuse = {0.9, 0.1, 0.1, 0, 0});

// Keeps the first half of a file, as a write cut short leaves it.
void cut_file_in_half(const std::filesystem::path& path);
