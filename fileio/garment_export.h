// The garments' parts of the text exports (ray-tracer text, POV-Ray 3.0, 3D Studio ASCII, DXF R12,
// VRML 2.0, Wavefront OBJ, a plain listing) and the panels saved as object-file records.
//
// Every writer takes the meshes as the cloth records hold them now (the last simulation step or
// the initial shape) and moves the cloth cursors as it goes, leaving them on the last garment and
// panel written. Garment and panel numbers are 1-based in the current cloth set. A per-panel
// writer writes nothing without a current cloth set; a panel without its grid yet writes its
// headers with empty lists. Particles are numbered by `node_index` (row by row, column by
// column); faces name their corners first, third, second (the stored winding reversed).
#pragma once

#include <string>

#include "fileio/export_scene.h"
#include "fileio/export_text.h"

// Ray-tracer scene text: each panel's surface, triangle list and instance, a list per garment,
// then the list "CLOTH" of all garments.
void write_panel_raytracer_text(ExportText& out, int g, int p);
void write_garments_raytracer_text(ExportText& out);

// POV-Ray 3.0: all the panels' texture declarations come before all their meshes.
void write_panel_pov_texture(ExportText& out, int g, int p);
void write_garments_pov_textures(ExportText& out);
void write_panel_pov_mesh(ExportText& out, int g, int p);
void write_garments_pov_meshes(ExportText& out);

// 3D Studio ASCII: one mapped tri-mesh per panel.
void write_panel_3ds_ascii(ExportText& out, int g, int p);
void write_garments_3ds_ascii(ExportText& out);

// The whole DXF R12 file of the first cloth set (which becomes current): header with its bounds,
// one layer per panel and one polyface mesh per panel on it. Nothing without a cloth set.
void write_garments_dxf(ExportText& out);

// The garment part of a VRML 2.0 file from the first cloth set (which becomes current): one
// Transform per panel and a turntable routed to every panel. Only the two header lines without a
// cloth set.
void write_garments_vrml(ExportText& out);

// Wavefront OBJ: one group per panel, continuing the running numbers of the scene objects written
// before (group counter, vertex, normal and texture-vertex offsets, face total).
void write_panel_obj(ExportText& out, int g, int p, ObjCounters& counters);
void write_garments_obj(ExportText& out, ObjCounters& counters);

// Plain listing: the total panel count, then every panel with its colours, particles and faces.
void write_panel_text(ExportText& out, int g, int p);
void write_garments_text(ExportText& out);

// File > Save Selected Panels: the picked panels of the cloth selection as the records of a new
// object file, each named "GT<g>-PL<p>". Nothing without a cloth selection, cloth set or picked
// panel; a file that cannot be written is reported ("%s该文件不能写.") and the result is false.
bool save_selected_panels(const std::string& path);
