// Panel grids and simulation set-up: lays every panel of a garment out as a particle grid, builds
// its particle mesh (flat or rolled on a cone) through Tarnet, prepares the garment's seams and
// attachments through Sutrel, and rebuilds edited panels when the 3D view takes over.
// Garment and panel numbers are 1-based in the current cloth set; the addressed records become
// current.
#pragma once

#include <functional>

struct ClothPanel;

// Grid frame, row and column counts and line grid points of every panel of garment n; allocates
// the matrices and row arrays of each panel that has none.
void build_garment_grids(int n);
// Default fabric and material of panel p of garment n, its fabric constants, then its mesh.
void init_panel_physics(int n, int p);
// Rasterises panel p and places its particles in 3D by its shape; nothing unless the current
// panel's rebuild flag is set (callers make the panel current first).
void build_panel_mesh(int n, int p);
// Numbers the particles of the current panel and builds its triangle list.
void build_panel_triangles();
// The rebuild of garment n after 2D edits: grids, flagged panels, seam and attachment particles.
void setup_garment_simulation(int n);
// When a 3D view takes the input focus: every garment of the first cloth set frees its flagged
// panels and is set up again, with drawing off meanwhile.
void rebuild_edited_garments();

// The answer of the Initial Shape dialog.
struct InitialShape {
    int shape = 0;              // 0 flat, 1 cone
    double round_angle = 30.0;  // degrees, 30 to 720
    double upright_angle = 0.0; // degrees
};
// Asks for one panel's initial shape; false on Cancel.
using InitialShapeQuestion = std::function<bool(InitialShape&)>;
// Edit > Initial Shape of Selected Panel: asks for each picked panel (every panel of each picked
// garment, else each picked panel) and rebuilds it in place with the answer; Cancel ends it.
void edit_initial_panel_shape(const InitialShapeQuestion& ask);

// 1 when (x, y) lies inside or on the panel's layout_outline (grid_outline), -1 outside.
int point_in_panel_outline(const ClothPanel& panel, double x, double y);
int point_in_panel_grid_outline(const ClothPanel& panel, double x, double y);
