// The cloth data of the scene: cloth sets of garments, garments of panels, seams and waist
// attachments. The main program allocates, fills and frees these records; the cloth libraries
// (Tarnet, Sutrel, the collision library) read and write them by address and never allocate or
// free them, so the records are plain and their layouts are fixed (checked at the end).
#pragma once

#include <cstddef>
#include <cstdint>

#include "records/geometry.h"

struct TextureImage;

inline constexpr int kMaxGarments = 10;
inline constexpr int kMaxPanels = 200;
inline constexpr int kMaxSeams = 30;
inline constexpr int kMaxAttachments = 30;
inline constexpr int kMaxOutlinePoints = 200;
inline constexpr int kMaxLinePoints = 500;
inline constexpr int kMaxLineParticles = 1000;
inline constexpr int kClothTextSize = 256;

// x of min_x_point holding this value marks a record without any particle.
inline constexpr double kEmptyBoundsMark = -99999999.999999;
inline constexpr double kDefaultGridSize = 4.0;

// Particle kinds of ClothPanel::node_states. Any negative value is a node outside the panel;
// every value 0..10 counts as a particle.
inline constexpr int kNodeOutside = -1;
inline constexpr int kNodeKey = 0;
inline constexpr int kNodeParticle = 1;
inline constexpr int kNodeContactA = 2;
inline constexpr int kNodeContactB = 3;
inline constexpr int kNodeFixed = 5;
inline constexpr int kNodeHighestParticle = 10;

// A grid node as (row, column).
struct GridNode {
    int32_t row;
    int32_t column;
};

struct GridTriangle {
    int32_t row0, column0;
    int32_t row1, column1;
    int32_t row2, column2;
};

// One drawn seam or attachment line.
struct PatternLine {
    int32_t panel_number;                  // 1-based, in the garment
    int32_t point_count;                   // at most kMaxLinePoints
    Point2 grid_points[kMaxLinePoints];    // grid-frame coordinates (what Sutrel reads)
    Point2 layout_points[kMaxLinePoints];  // as drawn in the 2D pattern view
};

// The grid nodes of one PatternLine, filled by Sutrel.
struct LineParticles {
    GridNode nodes[kMaxLineParticles];
    int32_t panel_number;
    int32_t particle_count;
};

struct Seam {
    PatternLine line1;
    PatternLine line2;
    LineParticles particles1;
    LineParticles particles2;
    int32_t tag;     // carried unchanged through the pattern and cloth files
    int32_t active;  // 1 = the seam pulls its two lines together
};

struct Attachment {
    PatternLine line;
    LineParticles particles;
    double start_angle;  // degrees on the body ring
    double end_angle;
    double height;       // from the waist belt dialog
    int32_t active;      // 1 = pulls its line onto the ring around the current character
};

// A row array: `rows` pointers, each to `columns` elements; the first index runs along x.
struct ClothPanel {
    char texture_path[kClothTextSize];
    char name[kClothTextSize];
    TextureImage* texture;          // owned by the texture manager; null = untextured
    TextureImage* texture_copy1;    // the cloth reader stores the same reference here too
    TextureImage* texture_copy2;
    Point5 centre;
    Point5 frame_points[3];
    Point5 min_x_point, max_x_point;
    Point5 min_y_point, max_y_point;
    Point5 min_z_point, max_z_point;
    Point5 ambient;
    Point5 diffuse;
    Point5 specular;
    Point5 emission;
    Point5 transparency;
    double grid_size;        // spacing a of the particle grid
    double width, height;    // extent of the grid frame along x and y
    double thickness;        // fabric t
    double round_angle;      // degrees, cone initial shape
    double upright_angle;    // degrees, cone initial shape
    double density;          // fabric rho
    double elasticity;       // fabric E
    double stretch_divisor;  // fabric s
    double particle_mass;
    double stretch_uu, stretch_uv, stretch_vu, stretch_vv;
    double damping_uu, damping_uv, damping_vu, damping_vv;
    double bending_uu, bending_uv, bending_vu, bending_vv;
    double twist_damping_uu, twist_damping_uv, twist_damping_vu, twist_damping_vv;
    Point2 layout_outline[kMaxOutlinePoints];
    Point2 grid_outline[kMaxOutlinePoints];
    GridNode outline_nodes[kMaxOutlinePoints];
    int32_t outline_count;
    double shininess;
    double material_factor;
    double fuzziness;
    int32_t fabric_kind;     // 0 cotton, 1 silk, 2 rubber, 3 wool, 4 polyester
    int32_t rows, columns;
    int32_t** node_states;   // particle kinds (above)
    int32_t** node_index;    // running particle number, -1 for nodes outside
    int32_t simulate;        // 1 = active: moves and is drawn filled
    int32_t rebuild;         // 1 = rebuild the grid from the outline before the next 3D use
    char shape;              // 'p' flat, 'c' cone
    Point5** initial_positions;
    Point5** previous_positions;
    Point5** positions;      // x, y, z and the texture coordinates in u, v
    Point5** previous_velocities;
    Point5** velocities;
    Point5** initial_normals;
    Point5** normals;
    Point5** normal_derivatives;
    Point5** internal_forces;
    Point5** external_forces;
    Point5** cloth_collision_forces;
    Point5** object_collision_forces;
    GridTriangle* triangles;
    int32_t triangle_count;
    int32_t particle_count;  // nodes of kind >= 0
};

struct Garment {
    char name[kClothTextSize];
    Seam* seams;               // kMaxSeams slots
    Attachment* attachments;   // kMaxAttachments slots
    ClothPanel* panels;        // kMaxPanels slots
    int32_t panel_count;
    int32_t seam_count;
    int32_t attachment_count;
    Point5 centre;
    Point5 min_x_point, max_x_point;
    Point5 min_y_point, max_y_point;
    Point5 min_z_point, max_z_point;
};

struct ClothSet {
    Point5 centre;
    Point5 min_x_point, max_x_point;
    Point5 min_y_point, max_y_point;
    Point5 min_z_point, max_z_point;
    Garment* garments;         // kMaxGarments slots
    int32_t garment_count;
};

// Every node kind from 0 to 10 is a particle.
inline bool is_particle_kind(int32_t kind) { return kind >= 0 && kind <= kNodeHighestParticle; }

// The layouts the three deliverables share (64-bit Linux: pointers are 8 bytes).
static_assert(sizeof(Point5) == 40 && sizeof(Point2) == 16);
static_assert(sizeof(GridTriangle) == 24);
static_assert(sizeof(PatternLine) == 8 + 2 * kMaxLinePoints * 16);
static_assert(sizeof(LineParticles) == kMaxLineParticles * 8 + 8);
static_assert(offsetof(Seam, particles1) == 2 * sizeof(PatternLine));
static_assert(offsetof(Seam, tag) == 2 * sizeof(PatternLine) + 2 * sizeof(LineParticles));
static_assert(offsetof(Attachment, start_angle) == sizeof(PatternLine) + sizeof(LineParticles));
static_assert(sizeof(Attachment) == sizeof(PatternLine) + sizeof(LineParticles) + 32);
static_assert(offsetof(ClothPanel, texture) == 512);
static_assert(offsetof(ClothPanel, centre) == 536);
static_assert(offsetof(ClothPanel, ambient) == 936);
static_assert(offsetof(ClothPanel, grid_size) == 1136);
static_assert(offsetof(ClothPanel, stretch_uu) == 1216);
static_assert(offsetof(ClothPanel, layout_outline) == 1344);
static_assert(offsetof(ClothPanel, outline_count) == 9344);
static_assert(offsetof(ClothPanel, shininess) == 9352);
static_assert(offsetof(ClothPanel, fabric_kind) == 9376);
static_assert(offsetof(ClothPanel, node_states) == 9392);
static_assert(offsetof(ClothPanel, simulate) == 9408);
static_assert(offsetof(ClothPanel, shape) == 9416);
static_assert(offsetof(ClothPanel, initial_positions) == 9424);
static_assert(offsetof(ClothPanel, triangles) == 9520);
static_assert(sizeof(ClothPanel) == 9536);
static_assert(offsetof(Garment, seams) == 256 && offsetof(Garment, panel_count) == 280);
static_assert(offsetof(Garment, centre) == 296 && sizeof(Garment) == 576);
static_assert(offsetof(ClothSet, garments) == 280 && sizeof(ClothSet) == 296);
