// The overlays that a 3D view's frame draws after the shaded passes, plain GL 1.1: the axis
// cross and floor grid, normals and bounding boxes, labels, the marks of the current selection
// with its reference points, the triangle tools' outlines, the wall selection, the measurement
// marker, the waist rings and the roaming and jump areas. The caller makes a context current and
// sets the matrices; scene z goes to OpenGL negated. Missing records skip their marks.
//
// Point sizes are relative to the smallest the driver supports (GL_POINT_SIZE_RANGE): + 2 for
// marks, + 5 for reference points.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/geometry.h"
#include "scene/grid_snap.h"

struct SceneObject;
struct Character;

// Smallest supported point size (first value of GL_POINT_SIZE_RANGE).
float smallest_point_size();
// Smallest supported line width (first value of GL_LINE_WIDTH_RANGE).
float smallest_line_width();

// X (g_highlight_color), Y (0, 0.62, 0.16) and Z (blue) arrows of length 100 with their letters,
// in OpenGL coordinates.
void draw_axes();
// Grey 0.8 lines in y = 0: spacing at least 60, extents at least 2600, at least 10 lines each way.
void draw_floor_grid(float spacing, float width, float depth);
// Every vertex's normal as a line of 30.5 in g_highlight_color; nothing for a non-solid object.
void draw_object_normals(const SceneObject* object);
// The box of the extreme vertices in the current colour.
void draw_object_box(const SceneObject* object);
void draw_character_box(const Character* character);

// The text at the point (z negated) with g_gl_text in the font `face` of `height` and weight 1:
// once in the first colour, then again in the second. The second covers exactly the pixels of
// the first, so without blending the first is left out.
void draw_label_3d(const char* face, int height, Point5 position, const double first[3],
                   const double second[3], const char* text);
// Names of labelled objects, walls and characters at their centres ("宋体", 14; (0.6, 0.3, 0.3)
// then white). g_current_object is left at the last object or wall looked at.
void draw_object_labels();
void draw_wall_labels();
void draw_character_labels();

// Selection marks.
void draw_selected_objects();
void draw_selected_characters();
// Every vertex of limb `limb` (1-based; every fifth above 20) lifted 0.1 along its normal, then
// its child limbs in turn.
void draw_limb_vertices_recursive(const Character* character, int limb);
void draw_selected_cloth_vertices();
// Inside the caller's GL_POINTS: the particles (state 0 or above) of g_current_panel, of every
// panel of g_current_garment.
void draw_panel_particles();
void draw_garment_particles();
// Reference points of the three selections (green, smallest + 5).
void draw_object_selection_point();
void draw_limb_selection_point();
void draw_cloth_selection_point();

// Measurement marker: kind 1 point a, kind 2 points a and b with the line between; else nothing.
void draw_marker(Point5 a, Point5 b, int kind);
// The waist ring of a character, a green loop of 20 points; for every character.
void draw_orientation_circle(const Character* character);
void draw_character_orientation_circles();

// What the frame's overlay pass draws besides the program-wide switches (g_show_axes,
// g_show_selected, g_view_changed, g_pick_state) that it reads itself.
struct FrameOverlays {
    const float* drag_pivot = nullptr;  // OpenGL point marked white while a view mode drags; null none
    int show_lights = 1;
    int show_winds = 1;
    int show_areas = 0;
    int extra_drawing = -1;  // 2: the waist rings
};
// The overlays after the shaded passes, in the projection the scene was drawn with: the drag
// pivot, axes and floor grid, light and wind glyphs, the seam lines (g_show_seams), the selection
// marks (not in a probe frame) with their reference points over everything, the labels over
// everything, the motion path, the waist rings, the fixed cloth particles, the measurement marker
// while measuring, and the areas. Nothing while drawing is off. Lighting, texturing and blending
// are off while it draws; the enables, point and line state and colour are given back.
void draw_frame_overlays(const FrameOverlays& overlays);

// The narration subtitle in window coordinates: its lines from the top, the last at y = 36, each
// outlined (CGLText, "宋体" 38, weight 200); nothing for an empty text.
void draw_subtitle(std::string_view utf8, int view_width);
// One outlined line: the text in the outline colour at x - 2, x + 2, x - 1 and x + 1, then in the
// text colour at x.
void draw_subtitle_line(const char* font, int size, int x, int y, const float outline[3], const float text[3],
                        const char* line);

// Subtitles: the bytes a line holds in a view `view_width` pixels wide (at least 8), and the GBK
// text cut into (length / n) + 1 lines of n bytes, a line taking one byte more where it would
// otherwise split a double-byte character; the last line takes what is left (maybe nothing).
int subtitle_line_bytes(int view_width);
std::vector<std::string> split_subtitle_lines(std::string_view gbk, int view_width);
// Window y of subtitle line j of a text of `last` + 1 lines: the last one sits at 36.
int subtitle_line_y(int j, int last);

// The frame rate of the real-time loop: frames counted between samples at least 1,000 ms apart.
struct FrameRateCounter {
    uint32_t sample_time = 0;
    int frame_count = 0;
    int frames_per_second = 0;
    // Counts one frame at `now` (ms) and gives the rate.
    int tick(uint32_t now);
    // Starts a new sample at `now`.
    void restart(uint32_t now) { sample_time = now, frame_count = 0; }
};
