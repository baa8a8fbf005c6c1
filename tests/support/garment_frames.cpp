/*
 * Builds square cloth panels in the global cloth store and writes them out as numbered frame
 * files. A builder sets a panel's outline, shape and rebuild flag, then rebuild_edited_garments
 * turns that into a particle grid whose positions may be overwritten. The frame writer starts from
 * a freed store, builds one garment and alternates saving with shifting it. Garment numbers count
 * from 1, so garment g sits at index g - 1.
 */
#include "support/garment_frames.h"

#include <algorithm>
#include <cstdio>

#include "fileio/cloth_file.h"
#include "scene/cloth_store.h"
#include "garment/panel_grids.h"
#include "render/render_globals.h"
#include "support/test_files.h"

void set_layout_rectangle(ClothPanel& p, double x0, double y0, double x1, double y1) {
    const Point2 corners[] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int k = 0; k < 4; ++k) p.layout_outline[k] = corners[k];
    p.outline_count = 4;
}

bool build_square_garment(int garment, int n, Point5 corner, Point5 diffuse) {
    if (!g_cloth_sets) create_cloth_set();
    g_current_cloth_set = &g_cloth_sets[0];
    ClothSet& set = g_cloth_sets[0];
    set.garment_count = std::max(set.garment_count, garment);
    Garment& g = set.garments[garment - 1];
    std::snprintf(g.name, sizeof g.name, "面片群-%d", garment);
    ClothPanel& p = g.panels[g.panel_count++];
    // n particles 4 apart span n - 1 gaps: n = 5 gives a side of 16. n must be at least 2, as the
    // texture coordinates below divide by n - 1.
    const double w = 4.0 * (n - 1);
    set_layout_rectangle(p, 0, 0, w, w);
    p.shape = 'p';
    p.rebuild = 1;
    std::snprintf(p.name, sizeof p.name, "面片-%d", g.panel_count);
    rebuild_edited_garments();
    g_current_cloth_set = &g_cloth_sets[0];
    if (p.triangle_count <= 0) return false;
    // Nodes with a negative state are passed over; the smallest row and column found among the
    // rest become the origin that is placed at `corner`.
    int first_row = -1, first_column = p.columns;
    for (int i = 0; i < p.rows; ++i)
        for (int j = 0; j < p.columns; ++j)
            if (p.node_states[i][j] >= 0) {
                if (first_row < 0) first_row = i;
                first_column = std::min(first_column, j);
            }
    for (int i = 0; i < p.rows; ++i)
        for (int j = 0; j < p.columns; ++j) {
            // Nodes before the origin continue the grid beyond the corner. With n = 5 the node two
            // rows on lies 8 along x, its texture coordinate 2 / 4 = 0.5.
            p.positions[i][j] = {corner.x + 4.0 * (i - first_row), corner.y + 4.0 * (j - first_column), corner.z,
                                 (i - first_row) / double(n - 1), (j - first_column) / double(n - 1)};
            p.normals[i][j] = {0, 0, -1, 0, 0};
        }
    p.diffuse = diffuse;
    p.ambient = diffuse;
    p.specular = p.emission = p.transparency = Point5{};
    p.shininess = 0;
    p.simulate = 1;
    return true;
}

ClothPanel& build_flat_square_panel(double side) {
    create_cloth_set();
    g_cloth_set_count = 1;
    g_current_cloth_set = &g_cloth_sets[0];
    g_current_cloth_set->garment_count = 1;
    Garment& g = g_cloth_sets[0].garments[0];
    g.panel_count = 1;
    ClothPanel& p = g.panels[0];
    set_layout_rectangle(p, 0, 0, side, side);
    p.shape = 'p';
    p.rebuild = 1;
    rebuild_edited_garments();
    g_drawing_enabled = true;
    return p;
}

void move_square_garment(int garment, double dx, double dy, double dz) {
    ClothPanel& p = g_cloth_sets[0].garments[garment - 1].panels[0];
    for (int i = 0; i < p.rows; ++i)
        for (int j = 0; j < p.columns; ++j) {
            p.positions[i][j].x += dx;
            p.positions[i][j].y += dy;
            p.positions[i][j].z += dz;
        }
}

bool write_square_frames(const std::string& prefix, int first, int last, double shift, int n, Point5 corner,
                         Point5 diffuse) {
    free_all_cloth_sets();
    bool ok = build_square_garment(1, n, corner, diffuse);
    // Starts at shift x first and moves once after each save, so with first = 2 and shift = 3 the
    // frames lie at 6, 9, 12.
    move_square_garment(1, shift * first, 0, 0);
    for (int k = first; ok && k <= last; ++k) {
        ok = save_garment_file(frame_file_name(prefix, 1, k), 1);
        move_square_garment(1, shift, 0, 0);
    }
    free_all_cloth_sets();
    g_drawing_enabled = true;
    return ok;
}

void cut_file_in_half(const std::filesystem::path& path) {
    Bytes bytes = read_file(path);
    // Rounds down: 101 bytes leave 50.
    bytes.resize(bytes.size() / 2);
    write_file(path, bytes);
}
