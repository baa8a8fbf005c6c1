/*
 * Writes the panels of the garments in a cloth set as text for seven scene formats, and saves
 * selected panels as records of an object file. A mesh writer makes its panel current through the
 * shared cloth cursors, builds a PanelMesh from the grid and prints from that, so counts and lists
 * come from one source. The garment-wide writers loop over the panels of the current cloth set and
 * add what a format wants before or after them. DXF and VRML choose the first cloth set
 * themselves; the other text writers need one to be current already.
 */
#include "fileio/garment_export.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "cloth/tarnet/tarnet.h"
#include "fileio/archive.h"
#include "fileio/export_scene.h"
#include "fileio/object_records.h"
#include "scene/cloth_store.h"
#include "garment/simulation_setup.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "records/texture_image.h"
#include "scene/scene_object.h"
#include "scene/selection.h"

namespace {

// A missing array counts as zero garments, and a stored count outside 0 to kMaxGarments is pulled
// into that range, so loops bounded by this result need no null check of their own.
int garment_count(const ClothSet& set) { return set.garments ? std::clamp(set.garment_count, 0, kMaxGarments) : 0; }
int panel_count(const Garment& g) { return g.panels ? std::clamp(g.panel_count, 0, kMaxPanels) : 0; }

// Makes garment g, panel p of the current cloth set current; null when either is missing.
ClothPanel* make_panel_current(int g, int p) {
    ClothSet* set = g_current_cloth_set;
    if (!set || g < 1 || g > garment_count(*set)) return nullptr;
    Garment& garment = set->garments[g - 1];
    // The garment cursor moves before the panel number is tested: with a valid g and a p out of
    // range the call returns null but leaves this garment current, and the panel cursor stays
    // where it was.
    g_current_garment = &garment;
    if (p < 1 || p > panel_count(garment)) return nullptr;
    g_current_panel = &garment.panels[p - 1];
    return g_current_panel;
}

// The particles and faces of a panel as the writers list them. A grid node counts when its
// `node_index` numbers it; a face is kept when all three corners are numbered particles, so the
// counts in every header agree with the lists that follow.
struct PanelMesh {
    struct Particle {
        int row, column;
    };
    // One triangle in two forms: a, b, c are particle numbers for formats with a shared vertex
    // list, and the row and column pairs are the same corners on the grid for formats that spell
    // out coordinates.
    struct Face {
        int a, b, c;  // particle numbers of the corners first, third, second
        int ra, ca, rb, cb, rc, cc;
    };
    // Filled row by row, column by column. Faces carry `node_index` values while the writers
    // number this list by place, so the two agree only as long as `node_index` counts the numbered
    // nodes from 0 in that same order.
    std::vector<Particle> particles;
    std::vector<Face> faces;
    const ClothPanel* panel = nullptr;

    explicit PanelMesh(const ClothPanel& p) : panel(&p) {
        if (!p.node_index || !p.positions || p.rows <= 0 || p.columns <= 0) return;
        for (int i = 0; i < p.rows; ++i)
            for (int j = 0; j < p.columns; ++j)
                if (p.node_index[i][j] >= 0) particles.push_back({i, j});
        if (!p.triangles) return;
        const int n = static_cast<int>(particles.size());
        // Gives the particle number of a grid node, or -1 when the node lies outside the grid, has
        // no number, or has one past the end of the particle list. The last test keeps written
        // face indices inside the vertex list.
        auto number = [&](int r, int c) {
            if (r < 0 || r >= p.rows || c < 0 || c >= p.columns) return -1;
            const int k = p.node_index[r][c];
            return k >= 0 && k < n ? k : -1;
        };
        for (int t = 0; t < std::max(p.triangle_count, 0); ++t) {
            const GridTriangle& g = p.triangles[t];
            // The second and third corners change places: stored corners numbered 0, 1, 7 become a
            // = 0, b = 7, c = 1. Negating z or swapping y and z, as several writers here do,
            // mirrors the mesh and reverses each triangle's winding, and this order turns it back.
            const int a = number(g.row0, g.column0), b = number(g.row2, g.column2), c = number(g.row1, g.column1);
            // One bad corner drops the whole face, so faceCount() can be lower than
            // `triangle_count`; headers must use faceCount().
            if (a < 0 || b < 0 || c < 0) continue;
            faces.push_back({a, b, c, g.row0, g.column0, g.row2, g.column2, g.row1, g.column1});
        }
    }
    int particleCount() const { return static_cast<int>(particles.size()); }
    int faceCount() const { return static_cast<int>(faces.size()); }
    const Point5& position(int r, int c) const { return panel->positions[r][c]; }
    // A panel without normals gives zero vectors, so a list of normals keeps one entry per
    // particle and its indices still fit.
    Point5 normal(int r, int c) const { return panel->normals ? panel->normals[r][c] : Point5{}; }
};

double ratio(int value, int divisor) { return divisor > 0 ? static_cast<double>(value) / divisor : 0.0; }
// Row 3 maps to 0. With 26 rows and a shrink of 6, row 23 gives 20 / 20 = 1; with a shrink of 5 it
// gives 20 / 21, about 0.952. Nothing is clamped, so rows below 3 come out negative.
double grid_u(const ClothPanel& p, int row, int shrink) { return ratio(row - 3, p.rows - shrink); }
double grid_v(const ClothPanel& p, int column, int shrink) { return ratio(column - 3, p.columns - shrink); }

void put3(ExportText& out, double a, double b, double c, std::string_view separator, int decimals = 6) {
    out.number(a, decimals).text(separator).number(b, decimals).text(separator).number(c, decimals);
}

// "gt%dpl%d" and the other names of garment g, panel p.
std::string numbered(const char* garment, int g, const char* panel, int p) {
    // The pieces GT, 2, PL, 3 give GT2PL3. The writers use different prefixes and letter case for
    // groups, layers and materials, so the place that defines a name and the one that refers to it
    // must pass the same pieces.
    return std::string(garment) + std::to_string(g) + panel + std::to_string(p);
}

// Calls fn with the 1-based numbers of each panel in the current cloth set, garment by garment.
// Only the garment cursor is moved here; the panel cursor moves when fn calls make_panel_current,
// directly or through a per-panel writer.
template <class Fn>
void for_each_panel(Fn fn) {
    ClothSet* set = g_current_cloth_set;
    if (!set) return;
    for (int g = 1; g <= garment_count(*set); ++g) {
        g_current_garment = &set->garments[g - 1];
        for (int p = 1; p <= panel_count(set->garments[g - 1]); ++p) fn(g, p);
    }
}

std::string panel_name(const ClothPanel& p) { return std::string(p.name, strnlen(p.name, kClothTextSize)); }
std::string texture_path(const ClothPanel& p) {
    return std::string(p.texture_path, strnlen(p.texture_path, kClothTextSize));
}

// The body of a VRML string: a stored path's backslashes (and any quote) would otherwise escape
// the character after them.
std::string vrml_string(const std::string& text) {
    std::string out;
    // Escaping comes after export_text_name, so that call does not see the added backslashes. A
    // path tex\a.jpg gets its one backslash doubled.
    for (char c : export_text_name(text)) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

// The first cloth set becomes the current one; false when there is none.
bool make_first_cloth_set_current() {
    if (!g_cloth_sets || g_cloth_set_count < 1) return false;
    g_current_cloth_set = &g_cloth_sets[0];
    return true;
}

}  // namespace

// --- Ray-tracer scene text ---------------------------------------------------------------------

void write_panel_raytracer_text(ExportText& out, int g, int p) {
    if (!g_current_cloth_set) return;
    const ClothPanel* panel = make_panel_current(g, p);
    if (!panel) return;
    const PanelMesh mesh(*panel);
    const std::string id = numbered("gt", g, "pl", p);
    // The surface is called M plus the panel's id and the triangle list has the bare id; the
    // object line at the end joins the two.
    out.text("\n\n\nsurface M").text(id).ch('\n');
    out.text("\tambient 1.00 0.08 0.58\n\tdiffuse 0.5 0.5 0.5\n\tspecular 0.8 0.8 0.8\n\tspecpow 60.0\n\treflect 1.0\n");
    out.text("\nname ").text(id).text("\nlist\n");
    for (const PanelMesh::Face& f : mesh.faces) {
        out.text("\ttriangle\n");
        for (auto [r, c] : {std::pair{f.ra, f.ca}, std::pair{f.rb, f.cb}, std::pair{f.rc, f.cc}}) {
            const Point5& v = mesh.position(r, c);
            const Point5 n = mesh.normal(r, c);
            out.ch('\t');
            put3(out, v.x, v.y, -v.z, " ");
            out.ch(' ');
            // The normal is mirrored in z just like the position; flipping only one of them would
            // make the shading disagree with the surface.
            put3(out, n.x, n.y, -n.z, " ");
            out.ch('\n');
        }
    }
    out.text("\tend\n\n\n");
    out.text("object M").text(id).text("  ").text(id).ch('\n');
}

void write_garments_raytracer_text(ExportText& out) {
    ClothSet* set = g_current_cloth_set;
    if (!set) return;
    const int garments = garment_count(*set);
    for (int g = 1; g <= garments; ++g) {
        const int panels = panel_count(set->garments[g - 1]);
        for (int p = 1; p <= panels; ++p) write_panel_raytracer_text(out, g, p);
        // A garment without panels still gets its list, though empty, since the CLOTH list below
        // refers to every garment by name.
        out.text("\nname gt").integer(g).text("\nlist\n");
        for (int p = 1; p <= panels; ++p) out.text("object ").text(numbered("gt", g, "pl", p)).ch('\n');
        out.text("end\n");
    }
    out.text("\nname CLOTH\nlist\n");
    for (int g = 1; g <= garments; ++g) out.text("object gt").integer(g).ch('\n');
    out.text("end\n");
}

// --- POV-Ray 3.0 -------------------------------------------------------------------------------

void write_panel_pov_texture(ExportText& out, int g, int p) {
    if (!g_current_cloth_set) return;
    const ClothPanel* panel = make_panel_current(g, p);
    if (!panel) return;
    out.text("\n\n#declare M").text(numbered("gt", g, "pl", p)).text(" = texture {\n");
    out.text("\tpigment { color rgb <");
    put3(out, panel->diffuse.x, panel->diffuse.y, panel->diffuse.z, ",");
    out.text(">}\n");
    write_pov_finish(out, panel->ambient, panel->diffuse, panel->specular, panel->emission, panel->shininess, false, false);
    out.text("}\n");
}

void write_garments_pov_textures(ExportText& out) {
    // A separate pass from the one for the meshes: POV-Ray needs an identifier declared before it
    // is used.
    for_each_panel([&](int g, int p) { write_panel_pov_texture(out, g, p); });
}

void write_panel_pov_mesh(ExportText& out, int g, int p) {
    if (!g_current_cloth_set) return;
    const ClothPanel* panel = make_panel_current(g, p);
    if (!panel) return;
    const PanelMesh mesh(*panel);
    // POV-Ray refuses a mesh without a triangle: an empty panel gets no mesh block.
    if (mesh.faces.empty()) return;
    const std::string id = numbered("gt", g, "pl", p);
    out.text("mesh { // name  ").text(id).ch('\n');
    for (const PanelMesh::Face& f : mesh.faces)
        write_pov_triangle(out, mesh.position(f.ra, f.ca), mesh.position(f.rb, f.cb), mesh.position(f.rc, f.cc), id);
    out.text("}\n\n");
}

void write_garments_pov_meshes(ExportText& out) {
    for_each_panel([&](int g, int p) { write_panel_pov_mesh(out, g, p); });
}

// --- 3D Studio ASCII ---------------------------------------------------------------------------

void write_panel_3ds_ascii(ExportText& out, int g, int p) {
    if (!g_current_cloth_set) return;
    const ClothPanel* panel = make_panel_current(g, p);
    if (!panel) return;
    const PanelMesh mesh(*panel);
    out.text("Named object: \"").text(numbered("GT", g, "PL", p)).text("\"\n");
    out.text("Tri-mesh, Vertices: ").integer(mesh.particleCount()).text("\tFaces: ").integer(mesh.faceCount()).ch('\n');
    out.text("Mapped\nVertex list:\n");
    for (int k = 0; k < mesh.particleCount(); ++k) {
        const auto [r, c] = mesh.particles[static_cast<size_t>(k)];
        const Point5& v = mesh.position(r, c);
        // The scene's z is written as Y and its y as Z, the same exchange
        // C3dsImporter::readVertices makes when it reads vertices.
        out.text("Vertex ").integer(k).text(": X:").fixed(v.x).text(" Y:").fixed(v.z).text(" Z:").fixed(v.y);
        out.text(" U:").fixed(grid_u(*panel, r, 6)).text(" V:").fixed(grid_v(*panel, c, 6)).ch('\n');
    }
    out.text("Face list:\n");
    const std::string material = numbered("MGT", g, "PL", p);
    for (int k = 0; k < mesh.faceCount(); ++k) {
        const PanelMesh::Face& f = mesh.faces[static_cast<size_t>(k)];
        out.text("Face ").integer(k).text(": A:").integer(f.a).text(" B:").integer(f.b).text(" Z:").integer(f.c);
        out.text(" AB:1 BC:1 CA:1\n");
        out.text("Material:\"").text(material).text("\"\nSmoothing:  2\n");
    }
}

void write_garments_3ds_ascii(ExportText& out) {
    for_each_panel([&](int g, int p) { write_panel_3ds_ascii(out, g, p); });
}

// --- DXF R12 -----------------------------------------------------------------------------------

void write_garments_dxf(ExportText& out) {
    if (!make_first_cloth_set_current()) return;
    ClothSet& set = *g_current_cloth_set;
    bind_tarnet_data();
    get_cloth_center_minmax();
    // DXF text is pairs of lines, a group code and its value. Several pieces below end with a lone
    // code 0 and rely on the next piece to start with its value, such as ENDSEC, LAYER or
    // POLYLINE, so moving or dropping a piece means checking both neighbours.
    out.text("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1008\n9\n$UCSORG\n");
    out.text("10\n0.0\n20\n0.0\n30\n0.0\n9\n$UCSXDIR\n10\n1.0\n20\n0.0\n30\n");
    out.text("0.0\n9\n$TILEMODE\n70\n1\n9\n$UCSYDIR\n10\n0.0\n20\n1.0\n30\n");
    out.text("0.0\n9\n$EXTMIN\n");
    out.text("10\n").number(set.min_x_point.x, 6).text("\n20\n").number(set.min_y_point.y, 6);
    out.text("\n30\n").number(-set.min_z_point.z, 6).text("\n9\n");
    out.text("$EXTMAX\n");
    out.text("10\n").number(set.max_x_point.x, 6).text("\n20\n").number(set.max_y_point.y, 6);
    out.text("\n30\n").number(-set.max_z_point.z, 6).text("\n0\n");

    out.text("ENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n70\n1\n0\nLTYPE\n2\n");
    out.text("CONTINUOUS\n70\n64\n3\nSolid line\n72\n65\n73\n0\n40\n0.0\n0\nENDTAB\n");
    out.text("0\nTABLE\n2\nLAYER\n70\n4\n0\n");
    for_each_panel([&](int g, int p) {
        // The colour is the panel number plus one, leaving 1 to layer 0 below. Panel 1 gets 2, and
        // panels with the same number in different garments share a colour.
        out.text("LAYER\n2\n").text(numbered("GMT", g, "_PNL", p)).text("\n70\n0\n62\n").integer(p + 1);
        out.text("\n6\nCONTINUOUS\n0\n");
    });
    out.text("LAYER\n2\n0\n70\n0\n62\n1\n6\n");
    out.text("CONTINUOUS\n0\nENDTAB\n");
    out.text("0\nTABLE\n2\nSTYLE\n70\n1\n0\nSTYLE\n2\nSTANDARD\n70\n0\n40\n0.0\n41\n");
    out.text("1.0\n50\n0.0\n71\n0\n42\n0.2\n3\ntxt\n4\n\n0\nENDTAB\n0\nTABLE\n2\nUCS\n");
    out.text("70\n0\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\n");

    for_each_panel([&](int g, int p) {
        const ClothPanel* panel = make_panel_current(g, p);
        if (!panel) return;
        const PanelMesh mesh(*panel);
        const std::string layer = numbered("GMT", g, "_PNL", p);
        out.text("POLYLINE\n8\n").text(layer).ch('\n');
        out.text("66\n1\n70\n64\n71\n").integer(mesh.particleCount()).text("\n72\n").integer(mesh.faceCount()).text("\n0\n");
        for (const auto& [r, c] : mesh.particles) {
            const Point5& v = mesh.position(r, c);
            out.text("VERTEX\n8\n").text(layer).text("\n10\n").number(v.x, 6).text("\n20\n").number(v.y, 6);
            out.text("\n30\n").number(-v.z, 6).text("\n70\n192\n0\n");
        }
        for (const PanelMesh::Face& f : mesh.faces) {
            // A face is also written as a VERTEX record, with a zero position and its corners in
            // codes 71 to 73. Corner numbers count from 1 here, so particle 0 is written as 1.
            out.text("VERTEX\n8\n").text(layer).text("\n10\n0\n20\n0\n30\n0\n70\n128\n71\n").integer(f.a + 1);
            out.text("\n72\n").integer(f.b + 1).text("\n73\n").integer(f.c + 1).text("\n0\n");
        }
        out.text("SEQEND\n8\n").text(layer).text("\n0\n");
    });
    out.text("ENDSEC\n0\nEOF\n");
}

// --- VRML 2.0 ----------------------------------------------------------------------------------

void write_garments_vrml(ExportText& out) {
    out.text("#VRML V2.0 utf8\n\n");
    out.text("# Produced by Velmor Studio/Cravel exporter.\n\n");
    if (!make_first_cloth_set_current()) return;
    // Names are collected while the panels are written because the ROUTE lines come last and must
    // repeat the exact DEF names.
    std::vector<std::string> names;
    for_each_panel([&](int g, int p) {
        const ClothPanel* panel = make_panel_current(g, p);
        if (!panel) return;
        const PanelMesh mesh(*panel);
        const std::string name = export_vrml_name(panel_name(*panel));
        names.push_back(name);
        const bool textured = panel->texture != nullptr;
        out.text("DEF ").text(name).text(" Transform {\n  translation 0.0 0.0 0.0\n  children [\n    Shape {\n");
        out.text("      appearance Appearance {\n        material Material {\n");
        out.text("         diffuseColor ");
        put3(out, panel->diffuse.x, panel->diffuse.y, panel->diffuse.z, " ", 4);
        out.text("\n         specularColor ");
        put3(out, panel->specular.x, panel->specular.y, panel->specular.z, " ", 4);
        out.text("\n         emissiveColor ");
        put3(out, panel->emission.x, panel->emission.y, panel->emission.z, " ", 4);
        out.text("\n         shininess ").number(panel->shininess, 4);
        out.text("\n         transparency ").number(panel->transparency.x, 4).text("\n       }\n");
        if (textured) {
            out.text("        texture ImageTexture { \n");
            out.text("          url \"").text(vrml_string(texture_path(*panel))).text("\"\n");
            out.text("        }\n");
        }
        out.text("      }\n       geometry DEF ").text(name).text("-FACES IndexedFaceSet {\n");
        out.text("        ccw TRUE\n       solid TRUE\n");
        out.text("       coord DEF ").text(name).text("-COORD Coordinate { point [\n");
        for (const auto& [r, c] : mesh.particles) {
            const Point5& v = mesh.position(r, c);
            out.text("         ");
            put3(out, v.x, v.y, -v.z, ", ", 4);
            out.text(",\n");
        }
        out.text("\t\t\t]\n\t\t}\n        coordIndex [\n");
        // Writes one line per face, closed by -1, and then the closing bracket. It serves both
        // coordIndex and texCoordIndex: points and texture coordinates are listed once per
        // particle in the same order, so the same numbers fit both.
        const auto index_lines = [&] {
            for (const PanelMesh::Face& f : mesh.faces) {
                out.text("         ").integer(f.a).text(", ").integer(f.b).text(", ").integer(f.c).text(", -1,\n");
            }
            out.text("\t\t\t\t]\n");
        };
        index_lines();
        if (textured) {
            out.text("        texCoord TextureCoordinate { point [\n");
            for (const auto& [r, c] : mesh.particles) {
                out.text("\t\t\t").fixed(grid_u(*panel, r, 5)).text(",\t\t").fixed(grid_v(*panel, c, 5)).text(",\n");
            }
            out.text("\t\t\t\t]\n\t\t\t}\n        texCoordIndex [\n");
            index_lines();
        }
        out.text("\t }\n   }\n  ]\n}\n");
    });
    // The stop time lies before the start time and is therefore ignored, so the timer loops
    // without end, one turn every five seconds.
    out.text("DEF TIMER1 TimeSensor {\n \t\tcycleInterval 5\n \t\tenabled       TRUE\n \t\tloop          TRUE\n");
    out.text(" \t\tstartTime     1\n \t\tstopTime      0\n\t\t\t  }\n");
    // The halfway key is needed: the interpolator takes the shorter way between two orientations,
    // and going from 0 straight to 6.28 would be nearly no movement. Through 3.14 it makes the
    // full turn about y.
    out.text("DEF ROT1 OrientationInterpolator {\n    \t   key [0,0.5, 1]\n");
    out.text("    \t   keyValue [ 0 0 0 0, 0 1 0 3.14, 0 1 0 6.28]\n\t\t\t  }\n");
    for (const std::string& name : names) out.text("ROUTE ROT1.value_changed TO  ").text(name).text(".set_rotation\n");
    out.text("ROUTE TIMER1.fraction_changed TO ROT1.set_fraction\n");
}

// --- Wavefront OBJ -----------------------------------------------------------------------------

void write_panel_obj(ExportText& out, int g, int p, ObjCounters& k) {
    if (!g_current_cloth_set) return;
    const ClothPanel* panel = make_panel_current(g, p);
    if (!panel) return;
    const PanelMesh mesh(*panel);
    ++k.objects;
    const std::string id = numbered("GT", g, "PL", p);
    out.text("# ").text(id).text("\n# usemtl UNKNOWN\ng Obj_").text(id).ch('\n');
    for (const auto& [r, c] : mesh.particles) {
        const Point5& v = mesh.position(r, c);
        out.text("v ");
        put3(out, v.x, v.z, v.y, " ");
        out.ch('\n');
    }
    out.text("# ").integer(mesh.particleCount()).text(" vertices\ng\n");
    for (const auto& [r, c] : mesh.particles) {
        const Point5 n = mesh.normal(r, c);
        out.text("vn ");
        put3(out, n.x, n.z, n.y, " ");
        out.ch('\n');
    }
    out.text("# ").integer(mesh.particleCount()).text(" normals\n");
    for (const auto& [r, c] : mesh.particles) {
        out.text("vt ").fixed(grid_u(*panel, r, 6)).ch(' ').fixed(grid_v(*panel, c, 6)).ch('\n');
    }
    out.text("# ").integer(mesh.particleCount()).text(" texture vertices\n");
    out.text("s ").integer(k.objects).ch('\n');
    out.text("usemtl Mtl_").text(numbered("gt", g, "_pl", p)).ch('\n');
    out.text("g Obj_").text(id).ch('\n');
    for (const PanelMesh::Face& f : mesh.faces) {
        out.ch('f');
        for (int corner : {f.a, f.b, f.c}) {
            // OBJ numbers run from 1 through the whole file and are counted apart for positions,
            // texture points and normals. Corner 0 with offsets of 8, 4 and 6 for the three is
            // written as 9/5/7.
            out.ch(' ').integer(corner + 1 + k.vertex_offset);
            out.ch('/').integer(corner + 1 + k.texture_offset);
            out.ch('/').integer(corner + 1 + k.normal_offset);
        }
        out.ch('\n');
    }
    out.text("# ").integer(mesh.faceCount()).text(" faces\n");
    // Moved only after the faces are out, since the face lines still count from the old offsets.
    // All three grow by the particle count because each particle wrote one v, one vn and one vt.
    k.vertex_offset += mesh.particleCount();
    k.normal_offset += mesh.particleCount();
    k.texture_offset += mesh.particleCount();
    k.faces += mesh.faceCount();
    out.text("s off\n");
}

void write_garments_obj(ExportText& out, ObjCounters& counters) {
    for_each_panel([&](int g, int p) { write_panel_obj(out, g, p, counters); });
}

// --- Plain listing -----------------------------------------------------------------------------

void write_panel_text(ExportText& out, int g, int p) {
    if (!g_current_cloth_set) return;
    const ClothPanel* panel = make_panel_current(g, p);
    if (!panel) return;
    const PanelMesh mesh(*panel);
    out.text("\n").text(numbered("GT", g, "PL", p)).ch('\n');
    out.integer(mesh.particleCount()).text("   ").integer(mesh.faceCount()).text("\n\n");
    for (const Point5* c : {&panel->ambient, &panel->diffuse, &panel->specular, &panel->emission}) {
        put3(out, c->x, c->y, c->z, " ", 5);
        out.ch('\n');
    }
    out.number(panel->shininess, 5).text("\n\n");
    for (int k = 0; k < mesh.particleCount(); ++k) {
        const auto [r, c] = mesh.particles[static_cast<size_t>(k)];
        const Point5& v = mesh.position(r, c);
        out.integer(k).ch(' ');
        put3(out, v.x, v.y, v.z, " ");
        out.ch('\n');
    }
    out.ch('\n');
    for (int k = 0; k < mesh.faceCount(); ++k) {
        const PanelMesh::Face& f = mesh.faces[static_cast<size_t>(k)];
        out.integer(k).text("   ").integer(f.a).text("  ").integer(f.b).text("  ").integer(f.c).ch('\n');
    }
    out.ch('\n');
}

void write_garments_text(ExportText& out) {
    ClothSet* set = g_current_cloth_set;
    if (!set) return;
    int total = 0;
    // The total stands at the head of the listing, so it is summed before any panel is written.
    // Garments with 3 and 2 panels give 5, and the loop below visits those same panels.
    for (int g = 1; g <= garment_count(*set); ++g) total += panel_count(set->garments[g - 1]);
    out.integer(total).ch('\n');
    for_each_panel([&](int g, int p) { write_panel_text(out, g, p); });
}

// --- Save Selected Panels ----------------------------------------------------------------------

namespace {

// Panel p of garment g as an object record: its particles (position, twice: initial and current
// vertex arrays), its faces and, for a textured panel, the particles' own u, v with the faces as
// texture faces. The record is laid out by the object-file writer so that the object reader
// takes it back as it is.
void write_panel_object_record(Archive& ar, const ClothPanel& panel, int g, int p) {
    const PanelMesh mesh(panel);
    const int n = mesh.particleCount();
    const int f = mesh.faceCount();
    // One spare element keeps data() non-null for a panel without particles or faces; the counts
    // in the record leave it out.
    std::vector<Point5> vertices(static_cast<size_t>(n) + 1);
    std::vector<UvPair> uv(static_cast<size_t>(n) + 1);
    std::vector<ObjectFace> faces(static_cast<size_t>(f) + 1);
    for (int k = 0; k < n; ++k) {
        const auto [r, c] = mesh.particles[static_cast<size_t>(k)];
        const Point5& v = mesh.position(r, c);
        vertices[static_cast<size_t>(k)] = Point5{v.x, v.y, v.z, 0.0, 0.0};
        uv[static_cast<size_t>(k)] = UvPair{v.u, v.v};
    }
    for (int k = 0; k < f; ++k) {
        const PanelMesh::Face& face = mesh.faces[static_cast<size_t>(k)];
        faces[static_cast<size_t>(k)] = ObjectFace{face.a, face.b, face.c, {}};
    }
    // Starts value-initialized, so whatever is not set below stays empty. The array pointers refer
    // to the local vectors, so the record has to be written before this function returns and must
    // not be freed as an owner of its arrays.
    SceneObject o{};
    copy_to_field(o.name, "GT" + std::to_string(g) + "-PL" + std::to_string(p));
    o.solid = o.visible = o.back_faces_visible = 1;
    o.frame_interval = 0.04;
    o.ambient = panel.ambient;
    o.diffuse = panel.diffuse;
    o.specular = panel.specular;
    o.emission = panel.emission;
    o.transparency = panel.transparency;
    o.shininess = panel.shininess;
    o.fuzziness = panel.fuzziness;
    o.material_weight = panel.material_factor;
    o.scale = Point5{1.0, 1.0, 1.0, 0.0, 0.0};
    o.orientation = Quaternion{0.0, 0.0, 0.0, 1.0};
    o.vertex_count = n;
    o.face_count = f;
    o.vertices = vertices.data();
    o.initial_vertices = vertices.data();
    o.faces = faces.data();
    // Texture coordinates are attached only with an image present. The mesh faces double as
    // texture faces, since pair k belongs to particle k.
    if (panel.texture) {
        copy_to_field(o.texture1_file, texture_path(panel));
        o.texture1 = panel.texture;
        o.texture1_frame_count = 1;
        o.uv1 = uv.data();
        o.uv1_count = n;
        o.uv1_faces = faces.data();
    }
    write_object_record(o, ar);
}

}  // namespace

bool save_selected_panels(const std::string& path) {
    const ClothSelection* sel = g_cloth_selection;
    if (!sel || !g_cloth_sets || g_cloth_set_count < 1 || !sel->panels) return false;
    // Entries that name no existing panel are passed over; the count block counts what is written.
    std::vector<ClothPanel*> panels;
    // Runs parallel to `panels`, because the record's name needs the garment and panel numbers
    // that the pointer alone does not give.
    std::vector<std::pair<int, int>> numbers;
    // All picks are resolved before the file is opened, since the count block comes ahead of the
    // records. A panel picked twice is written twice.
    for (int i = 0; i < sel->panel_count; ++i) {
        const ClothPanelRef& pick = sel->panels[i];
        if (pick.cloth_set < 1 || pick.cloth_set > g_cloth_set_count) continue;
        // Cloth sets are numbered from 1 in the selection. The cursor has to point at the pick's
        // own set before make_panel_current, which searches the current one.
        g_current_cloth_set = &g_cloth_sets[pick.cloth_set - 1];
        ClothPanel* panel = make_panel_current(pick.garment, pick.panel);
        if (!panel) continue;
        panels.push_back(panel);
        numbers.emplace_back(pick.garment, pick.panel);
    }
    Archive ar = Archive::openWrite(path);
    if (!ar.ok()) {
        message_box_ok(path + "该文件不能写." + ar.failureReason());
        return false;
    }
    g_file_version = kObjectFileVersion;
    ar.writeHeader(kObjectFileVersion);
    write_object_count_header(ar, static_cast<int32_t>(panels.size()));
    for (size_t k = 0; k < panels.size(); ++k)
        write_panel_object_record(ar, *panels[k], numbers[k].first, numbers[k].second);
    // No write above is checked on its own; the result of close() decides whether the save is
    // reported as failed.
    if (!ar.close()) {
        message_box_ok(path + "该文件不能写." + ar.failureReason());
        return false;
    }
    return true;
}
