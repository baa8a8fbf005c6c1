// Drawing of the garments of the current cloth set in the 3D views, from the particle grids the
// simulation moves: shaded and textured in the shaded passes, triangle wireframes, panel outlines
// while the view moves, the seam lines, the fixed particles, the triangles of the last collision
// detection and the particles' normals. Plain OpenGL 1.1; scene z is negated on the way to
// OpenGL. Every routine returns at once while g_drawing_enabled is off, and a missing cloth set,
// garment or panel ends its walk silently. The walks move g_current_garment and g_current_panel
// (the contacts also g_current_cloth_set); callers that rely on those cursors set them again.
// Triangles, lines and points go out as client vertex arrays; every client array is left off.
#pragma once

#include <cstdint>

struct CollisionContact;
struct ClothPanel;
struct LineParticles;

// The garment and seam (1-based) shown in the Seaming and Attachment dialog: that seam is drawn
// wider. 0 when none is shown. The dialog's shown attachment (1-based) is kept beside them.
extern int32_t g_seaming_garment_number;
extern int32_t g_seaming_seam_number;
extern int32_t g_seaming_attachment_number;

// Every panel of every garment in the current pass (g_draw_pass): pass 0 takes panels of
// transparency up to 0.2 without an RGBA texture, pass 1 the RGBA-textured ones, passes 3 and 2
// those of transparency above 0.01. With g_show_normals each panel's normals too, in every pass.
void draw_current_cloth_set_shaded();
void draw_cloth_panel_shaded(int garment, int panel);

// Every triangle as a loop lifted 0.1 along its normals, facing the eye unless g_draw_back_faces.
void draw_cloth_wireframes();
void draw_cloth_panel_wireframe(int garment, int panel);

// Each panel's outline particles as one loop in its diffuse colour (the moving view).
void draw_panel_outlines_3d();
void draw_panel_outline_3d(int garment, int panel);

// The seam lines of every garment in the seam colours, the seam of the dialog wider.
void draw_seam_lines_3d();
// Segments between consecutive particles of a line on `panel`.
void draw_particle_line(const ClothPanel& panel, const LineParticles& line, int count);

// The fixed particles (kind 5) of every panel as yellow points.
void draw_fixed_cloth_vertices();
// Adds the fixed particles of one panel to the point list being drawn.
void draw_panel_fixed_particles(int garment, int panel);

// The triangles named by the contacts of the last collision detection, `count` records of the
// collision library's table: in g_highlight_color where the first corner is an object contact,
// cyan where it is a cloth contact, nothing for any other kind. The scene's cursors stay where
// they were.
void draw_collision_contacts(const CollisionContact* contacts, int32_t count);

// A green line of 30.5 along the normal of every particle but the fixed ones.
void draw_panel_normals(int garment, int panel);
