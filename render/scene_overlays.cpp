/*
 * Draws the marks, labels and guides that lie over a 3D frame, and cuts, places and draws the
 * narration subtitle. draw_frame_overlays sets the shared OpenGL state once and calls the drawing
 * functions; the name labels rely on its switching blending and the depth test off, which lets
 * LabelBatch merge them into one bitmap. The selection functions turn 1-based record numbers into
 * checked pointers, and the cloth ones hand the garment or panel to draw on through the g_current_
 * globals. The subtitle functions share one line length, so that the cut lines and their heights
 * agree.
 */
#include "render/scene_overlays.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "animation/motion_path.h"
#include "scene/cursor_guard.h"
#include "scene/cloth_store.h"
#include "render/gl_text.h"
#include "render/motion_path_drawing.h"
#include "platform/text_codec.h"
#include "render/cloth_drawing.h"
#include "render/object_drawing.h"
#include "render/picking.h"
#include "scene/drawing_switch.h"
#include "render/scene_glyphs.h"
#include "scene/areas.h"
#include "scene/character.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/triangle_selection.h"
#include "scene/view_settings.h"
#include "scene/wall.h"

namespace {

constexpr const char* kLabelFace = "宋体";
constexpr int kLabelHeight = 14;
// Used only where labels are drawn one by one with blending on; a batched label shows the second
// colour alone.
constexpr double kLabelFirstColour[3] = {0.6, 0.3, 0.3};
constexpr double kLabelSecondColour[3] = {1.0, 1.0, 1.0};

void highlight_colour() { glColor3d(g_highlight_color[0], g_highlight_color[1], g_highlight_color[2]); }

void vertex(const Point5& p) { glVertex3d(p.x, p.y, -p.z); }

// Opens its own glBegin, so it must not be called between another glBegin and glEnd; point size
// and colour are the caller's.
void point_mark(const Point5& p) {
    glBegin(GL_POINTS);
    vertex(p);
    glEnd();
}

// A vertex lifted 0.1 along its normal, as every vertex mark is drawn.
void lifted_vertex(const SceneObject& o, int i) {
    const Point5& p = o.vertices[i];
    const Point5& n = o.vertex_normals[i];
    glVertex3d(p.x + 0.1 * n.x, p.y + 0.1 * n.y, -(p.z + 0.1 * n.z));
}

// The vertices of a limb, every fifth above `sparse_above`.
void limb_vertex_points(const SceneObject& limb, int sparse_above) {
    if (!limb.vertices || !limb.vertex_normals) return;
    // The threshold itself still counts as dense: with sparse_above 20, a limb of 20 vertices gets
    // 20 marks, one of 21 gets 5 (vertices 0, 5, 10, 15 and 20).
    const int step = limb.vertex_count > sparse_above ? 5 : 1;
    glBegin(GL_POINTS);
    for (int i = 0; i < limb.vertex_count; i += step) lifted_vertex(limb, i);
    glEnd();
}

// Limb numbers start at 1 and 0 stands for no limb, so limb 1 is limbs[0]. Anything out of range
// gives null, which callers test instead of checking the number themselves.
const SceneObject* limb_of(const Character* c, int limb) {
    if (!c || !c->limbs || limb < 1 || limb > c->limb_count || limb > kMaxLimbs) return nullptr;
    return &c->limbs[limb - 1];
}

// The child links are a tree; the depth bound keeps damaged links from looping for ever.
void limb_vertices_recursive(const Character* c, int limb, int depth) {
    const SceneObject* o = limb_of(c, limb);
    if (!o || depth > kMaxLimbs) return;
    limb_vertex_points(*o, 20);
    // A child entry of 0 is an empty slot, not limb 0.
    for (int child : o->children)
        if (child != 0) limb_vertices_recursive(c, child, depth + 1);
}

// Two rectangles at the depths z1 and z2, then the four edges that join them. Either value of a
// pair may be the larger, since only lines are drawn.
void box(double x1, double x2, double y1, double y2, double z1, double z2) {
    for (double z : {z1, z2}) {
        glBegin(GL_LINE_LOOP);
        glVertex3d(x1, y1, -z);
        glVertex3d(x2, y1, -z);
        glVertex3d(x2, y2, -z);
        glVertex3d(x1, y2, -z);
        glEnd();
    }
    glBegin(GL_LINES);
    // The first element names std::pair so that the type of the braced ones after it can be
    // deduced.
    for (auto [x, y] : {std::pair{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}) {
        glVertex3d(x, y, -z1);
        glVertex3d(x, y, -z2);
    }
    glEnd();
}

// The labels of one drawing pass laid into one bitmap. glBitmap is a dear call (on Mesa each is
// a texture upload and a draw of its own), and with blending off and the depth test off, as the
// frame overlays draw labels, each label only lays its white bits over what is there, so the
// union of the labels' bits at their raster positions gives the very pixels of drawing them one
// by one. With blending on they are drawn one by one in their two colours.
class LabelBatch {
public:
    // The choice between batching and drawing one by one is made once, here. Blending, the depth
    // test, the matrices and the viewport must therefore stay as they are until the batch is
    // destroyed.
    LabelBatch() : batched_(!glIsEnabled(GL_BLEND) && !glIsEnabled(GL_DEPTH_TEST) && g_gl_text && g_gl_text->ok()) {
        if (!batched_) return;
        GLint mode = GL_RENDER;
        glGetIntegerv(GL_RENDER_MODE, &mode);
        if (mode == GL_SELECT) batched_ = false;  // names are pushed per label there
        // Read once for the whole batch, so that add can project each label on the CPU without
        // asking OpenGL again.
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview_);
        glGetDoublev(GL_PROJECTION_MATRIX, projection_);
        glGetIntegerv(GL_VIEWPORT, viewport_);
    }
    // A copy would hold the same labels and draw them a second time from its own destructor.
    LabelBatch(const LabelBatch&) = delete;
    LabelBatch& operator=(const LabelBatch&) = delete;
    // Batched labels appear only here, when the batch goes out of scope, so the context must still
    // be current then.
    ~LabelBatch() { flush(); }

    // Either draws the label at once or projects its anchor to a window pixel and stores its
    // bitmap for flush. The anchor alone decides visibility: a label whose anchor is outside the
    // view volume is dropped whole, even if its text would reach into view.
    void add(const char* name, const Point5& at) {
        if (!batched_) {
            draw_label_3d(kLabelFace, kLabelHeight, at, kLabelFirstColour, kLabelSecondColour, name);
            return;
        }
        // The raster position glRasterPos3f would take; a point outside the view volume draws
        // nothing.
        const float p[3] = {static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(-at.z)};
        // OpenGL matrices are stored by columns, so row r of column c is element 4 * c + r.
        double eye[4], clip[4];
        for (int r = 0; r < 4; ++r)
            eye[r] = modelview_[r] * p[0] + modelview_[4 + r] * p[1] + modelview_[8 + r] * p[2] + modelview_[12 + r];
        for (int r = 0; r < 4; ++r)
            clip[r] = projection_[r] * eye[0] + projection_[4 + r] * eye[1] + projection_[8 + r] * eye[2] +
                      projection_[12 + r] * eye[3];
        const double w = clip[3];
        // Written as a negated condition so that a NaN coordinate, for which both comparisons are
        // false, is rejected as well.
        for (int k = 0; k < 3; ++k)
            if (!(clip[k] >= -w && clip[k] <= w)) return;
        // The test above already rules out a negative w; this one catches w = 0 with x, y and z
        // all 0, which would divide by zero below.
        if (w <= 0) return;
        // From -1..1 to window pixels: with a viewport at 0 that is 800 wide, x / w = 0.5 gives
        // (0.5 + 1) * 0.5 * 800 = 600.
        const double xw = viewport_[0] + (clip[0] / w + 1) * 0.5 * viewport_[2];
        const double yw = viewport_[1] + (clip[1] / w + 1) * 0.5 * viewport_[3];
        g_gl_text->createFont(kLabelFace, kLabelHeight, 1, 0, 0, 0);
        const TextBitmap& bits = g_gl_text->render(name);
        if (bits.bits.empty()) return;
        // Where glBitmap puts the lower-left corner: the raster position less the origin (0, 2).
        constexpr double kEpsilon = 1e-4;
        // The epsilon keeps a value that rounding left just under a whole pixel from dropping to
        // the one before: 299.99999 becomes 300, not 299. The bits are copied, so the entry does
        // not depend on the bitmap that render returned.
        Placed placed{static_cast<int>(std::floor(xw + kEpsilon)), static_cast<int>(std::floor(yw + kEpsilon - 2)),
                      bits.rounded_width, bits.height, bits.bits};
        placed_.push_back(std::move(placed));
    }

private:
    struct Placed {
        // x and y are the lower-left corner in window pixels. They may lie outside the viewport;
        // flush clips them.
        int x, y, width, height;  // width a multiple of 32
        std::vector<uint8_t> bits;  // rows from the bottom, the leftmost pixel in the top bit
    };

    // Finds the rectangle the labels cover, cut to the viewport, merges their bits into a canvas
    // of that size and draws it with a single glBitmap.
    void flush() {
        if (placed_.empty()) return;
        // Only the viewport shows; the bitmap starts at its lower-left corner at the lowest.
        int left = viewport_[0] + viewport_[2], bottom = viewport_[1] + viewport_[3], right = viewport_[0], top = viewport_[1];
        for (const Placed& l : placed_) {
            left = std::min(left, l.x);
            bottom = std::min(bottom, l.y);
            right = std::max(right, l.x + l.width);
            top = std::max(top, l.y + l.height);
        }
        left = std::max(left, viewport_[0]);
        bottom = std::max(bottom, viewport_[1]);
        right = std::min(right, viewport_[0] + viewport_[2]);
        top = std::min(top, viewport_[1] + viewport_[3]);
        if (right <= left || top <= bottom) return;
        // Rounded up to whole 32-bit words: a span of 70 pixels gives (70 + 31) / 32 * 32 = 96,
        // hence a stride of 12 bytes. This is what makes the rows fit the unpack alignment of 4
        // set below.
        const int width = (right - left + 31) / 32 * 32, height = top - bottom;
        const size_t stride = static_cast<size_t>(width) / 8;
        std::vector<uint8_t> canvas(stride * static_cast<size_t>(height), 0);
        for (const Placed& l : placed_) {
            const size_t from_stride = static_cast<size_t>(l.width) / 8;
            for (int row = 0; row < l.height; ++row) {
                // Both the label's rows and the canvas's count from the bottom, so no flip is
                // needed; rows below or above the canvas are skipped.
                const int y = l.y + row - bottom;
                if (y < 0 || y >= height) continue;
                uint8_t* to = canvas.data() + static_cast<size_t>(y) * stride;
                const uint8_t* from = l.bits.data() + static_cast<size_t>(row) * from_stride;
                for (size_t b = 0; b < from_stride; ++b) {
                    // Label bitmaps are mostly background, so empty bytes are passed over without
                    // testing their eight bits.
                    if (!from[b]) continue;
                    for (int bit = 0; bit < 8; ++bit) {
                        if (!(from[b] & (0x80 >> bit))) continue;
                        // With l.x = 10, left = 0, b = 1 and bit = 3, x is 21: byte 2 of the row,
                        // mask 0x80 >> 5 = 0x04.
                        const int x = l.x + static_cast<int>(8 * b) + bit - left;
                        // OR keeps the pixels of labels laid earlier where two overlap. The range
                        // test comes first because a label may begin left of the canvas, where x
                        // is negative.
                        if (x >= 0 && x < width) to[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                    }
                }
            }
        }
        // The raster position at the canvas's corner, through matrices that map window pixels,
        // half a pixel in so that it lies inside the view volume even on the viewport's edge.
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(viewport_[0], viewport_[0] + viewport_[2], viewport_[1], viewport_[1] + viewport_[3], -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        // glRasterPos stores the current colour along with the position, so the colour has to be
        // set before it; a later change would not reach the bitmap.
        glColor3dv(kLabelSecondColour);
        glRasterPos2d(left + 0.5, bottom + 0.5);
        // glBitmap reads its data by the client's unpack settings, and whatever other drawing left
        // there would shear or shift the canvas. They are set to match its layout and put back
        // afterwards.
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
        glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // The origin of 0.5 takes back the half pixel added to the raster position, so the
        // canvas's corner lands exactly on (left, bottom).
        glBitmap(width, height, 0.5f, 0.5f, 0, 0, canvas.data());
        glPopClientAttrib();
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        // The matrices are restored but the matrix mode is not looked up: it is GL_MODELVIEW after
        // a flush, whatever it was before.
        glMatrixMode(GL_MODELVIEW);
        placed_.clear();
    }

    bool batched_;
    double modelview_[16] = {}, projection_[16] = {};
    GLint viewport_[4] = {};
    std::vector<Placed> placed_;
};

bool has_cloth_sets() { return g_cloth_sets && g_cloth_set_count > 0; }

// The three lookups from here pass null along, so panel_of(garment_of(cloth_set(a), b), c) needs
// one test at the end. Numbers start at 1, and 0 or one past the count gives null.
ClothSet* cloth_set(int n) { return has_cloth_sets() && n >= 1 && n <= g_cloth_set_count ? &g_cloth_sets[n - 1] : nullptr; }

Garment* garment_of(ClothSet* set, int n) {
    return set && set->garments && n >= 1 && n <= set->garment_count && n <= kMaxGarments ? &set->garments[n - 1] : nullptr;
}

ClothPanel* panel_of(Garment* g, int n) {
    return g && g->panels && n >= 1 && n <= g->panel_count && n <= kMaxPanels ? &g->panels[n - 1] : nullptr;
}

// The vertex marks of every selected object, as draw_object_vertices marks g_current_object
// (every second vertex, every fifth above 50, lifted 0.1 along its normal), gathered into one
// array and drawn at once: a selection of a thousand objects is a hundred thousand points, and
// one draw of them costs a fraction of a glVertex call each. g_current_object is left at the
// last selected object, as the walk over them leaves it.
void selected_object_vertex_marks(const ObjectSelection& sel) {
    // Static so that the capacity is kept from frame to frame; the function is therefore for one
    // drawing thread at a time.
    static std::vector<float> points;
    points.clear();
    for (int k = 0; k < sel.object_count; ++k) {
        const int n = sel.objects[k];
        if (n < 1 || n > g_scene_object_count) continue;
        g_current_object = &g_scene_objects[n - 1];
        const SceneObject& o = *g_current_object;
        if (!o.vertices || !o.vertex_normals) continue;
        // An object of 50 vertices gets 25 marks (0, 2 ... 48), one of 51 gets 11 (0, 5 ... 50).
        const int step = o.vertex_count > 50 ? 5 : 2;
        for (int i = 0; i < o.vertex_count; i += step) {
            const Point5& p = o.vertices[i];
            const Point5& m = o.vertex_normals[i];
            points.push_back(static_cast<float>(p.x + 0.1 * m.x));
            points.push_back(static_cast<float>(p.y + 0.1 * m.y));
            points.push_back(static_cast<float>(-(p.z + 0.1 * m.z)));
        }
    }
    if (points.empty()) return;
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    // An array left enabled by earlier drawing would be read for as many vertices as are drawn
    // here, perhaps past its end. The attribute push above brings the caller's arrays and pointers
    // back.
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    // Stride 0 means tightly packed triples. OpenGL reads them from this memory during
    // glDrawArrays, so the vector may be refilled afterwards.
    glVertexPointer(3, GL_FLOAT, 0, points.data());
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(points.size() / 3));
    glPopClientAttrib();
}

}  // namespace

float smallest_point_size() {
    // Preset to 1 because a failed glGet leaves its output untouched; the result is then still a
    // usable size.
    GLfloat range[2] = {1.0f, 1.0f};
    glGetFloatv(GL_POINT_SIZE_RANGE, range);
    return range[0];
}

float smallest_line_width() {
    GLfloat range[2] = {1, 1};
    glGetFloatv(GL_LINE_WIDTH_RANGE, range);
    return range[0];
}

// --- Axes, grid, normals, boxes ---------------------------------------------------------------

void draw_axes() {
    // One arrow: the strokes run from the tip to four points 6 units back and 4 to each side, and
    // the letter stands 3 units beyond the tip. These are OpenGL coordinates, so the Z arrow
    // points towards negative scene z.
    struct Axis {
        double tip[3];
        double strokes[4][3];
        double label[3];
        const char* letter;
    };
    static const Axis axes[3] = {
        {{100, 0, 0}, {{94, 4, 0}, {94, -4, 0}, {94, 0, 4}, {94, 0, -4}}, {103, 0, 0}, "X"},
        {{0, 100, 0}, {{4, 94, 0}, {-4, 94, 0}, {0, 94, 4}, {0, 94, -4}}, {0, 103, 0}, "Y"},
        {{0, 0, 100}, {{4, 0, 94}, {-4, 0, 94}, {0, 4, 94}, {0, -4, 94}}, {0, 0, 103}, "Z"},
    };
    for (int k = 0; k < 3; ++k) {
        if (k == 0) highlight_colour();
        else if (k == 1) glColor3d(0, 0.62, 0.16);
        else glColor3d(0, 0, 1);
        const Axis& a = axes[k];
        glBegin(GL_LINES);
        glVertex3d(0, 0, 0);
        glVertex3dv(a.tip);
        // GL_LINES takes vertices in pairs, so the tip is sent again for each stroke: 2 + 4 * 2 =
        // 10 vertices an axis.
        for (const auto& s : a.strokes) {
            glVertex3dv(a.tip);
            glVertex3dv(s);
        }
        glEnd();
        glRasterPos3dv(a.label);
        draw_bitmap_text(a.letter);
    }
}

void draw_floor_grid(float spacing, float width, float depth) {
    const float s = std::max(spacing, 60.0f);
    const float w = std::max(width, 2600.0f);
    const float d = std::max(depth, 2600.0f);
    // With the smallest values, 2600 / 60 gives 43 lines; x0 is 60 * trunc(-21.5) = -1260 and the
    // last line is at 1260. An even count reaches one cell further on the negative side: 10 lines
    // run from -5 to 4 spacings.
    const int nx = std::max(static_cast<int>(w / s), 10);
    const int nz = std::max(static_cast<int>(d / s), 10);
    // Truncating to a whole number of spacings makes one line pass exactly through the origin,
    // whatever the count.
    const double x0 = s * std::trunc(-0.5 * nx);
    const double z0 = s * std::trunc(-0.5 * nz);
    glColor3d(0.8, 0.8, 0.8);
    glBegin(GL_LINES);
    for (int i = 0; i < nx; ++i) {
        glVertex3d(x0 + i * s, 0, z0);
        // Ends at the last crossing line, (nz - 1) spacings along, so that no line sticks out of
        // the grid.
        glVertex3d(x0 + i * s, 0, z0 + (nz - 1) * s);
    }
    for (int j = 0; j < nz; ++j) {
        glVertex3d(x0, 0, z0 + j * s);
        glVertex3d(x0 + (nx - 1) * s, 0, z0 + j * s);
    }
    glEnd();
}

void draw_object_normals(const SceneObject* o) {
    if (!o || o->solid == 0 || !o->vertices || !o->vertex_normals) return;
    highlight_colour();
    glBegin(GL_LINES);
    for (int i = 0; i < o->vertex_count; ++i) {
        const Point5& p = o->vertices[i];
        const Point5& n = o->vertex_normals[i];
        glVertex3d(p.x, p.y, -p.z);
        glVertex3d(p.x + 30.5 * n.x, p.y + 30.5 * n.y, -(p.z + 30.5 * n.z));
    }
    glEnd();
}

void draw_object_box(const SceneObject* o) {
    if (!o) return;
    // Six extreme vertices in pairs: 0 and 1 bound x, 2 and 3 bound y, 4 and 5 bound z. Only the
    // coordinate a vertex is extreme in is read. The values are the stored ones, so they must be
    // up to date before the call.
    const Point5* e = o->extremes;
    box(e[0].x, e[1].x, e[2].y, e[3].y, e[4].z, e[5].z);
}

void draw_character_box(const Character* c) {
    if (!c) return;
    const Point5* e = c->extremes;
    box(e[0].x, e[1].x, e[2].y, e[3].y, e[4].z, e[5].z);
}

// --- Labels -----------------------------------------------------------------------------------

void draw_label_3d(const char* face, int height, Point5 p, const double first[3], const double second[3],
                   const char* text) {
    if (!g_gl_text) return;
    const float x = static_cast<float>(p.x), y = static_cast<float>(p.y), z = static_cast<float>(-p.z);
    // The font is chosen again for each label because g_gl_text is shared with other text, such as
    // the subtitle in its larger size.
    g_gl_text->createFont(face, height, 1, 0, 0, 0);
    // Drawn in both colours where blending could let the first show through the second; in the
    // opaque frame overlays the second covers exactly the first's pixels, so one glBitmap, the
    // dearest call of a label, does.
    if (glIsEnabled(GL_BLEND)) {
        glColor3dv(first);
        g_gl_text->drawText3d(x, y, z, text);
    }
    glColor3dv(second);
    g_gl_text->drawText3d(x, y, z, text);
}

void draw_object_labels() {
    if (!g_scene_objects) return;
    // Made after the null check, since its constructor queries OpenGL; the labels are drawn when
    // it is destroyed at the end of the function.
    LabelBatch labels;
    for (int n = 0; n < g_scene_object_count; ++n) {
        g_current_object = &g_scene_objects[n];
        if (g_current_object->visible != 0 && g_current_object->name_visible == 1)
            labels.add(g_current_object->name, g_current_object->centre);
    }
}

void draw_wall_labels() {
    LabelBatch labels;
    for (CWall& wall : g_walls.walls) {
        g_current_object = &wall.object;
        if (wall.object.visible != 0 && wall.object.name_visible == 1) labels.add(wall.object.name, wall.object.centre);
    }
}

void draw_character_labels() {
    if (!g_characters) return;
    LabelBatch labels;
    for (int n = 0; n < g_character_count && n < kMaxCharacters; ++n) {
        const Character& c = g_characters[n];
        // An emptied slot keeps its name; it is no longer in the scene.
        if (c.limb_count > 0 && c.visible == 1 && c.name_visible == 1) labels.add(c.name, c.centre);
    }
}

// --- Selection marks --------------------------------------------------------------------------

void draw_selected_objects() {
    // The triangle selection is drawn first and on its own account, even when there is no object
    // selection to show.
    if (g_object_triangle_selection) g_object_triangle_selection->draw();
    const ObjectSelection* sel = g_object_selection;
    if (!sel || !g_scene_objects || sel->active == 0) return;
    glPointSize(smallest_point_size() + 2);
    glColor3d(0, 1, 0);
    point_mark(sel->reference_point);
    highlight_colour();
    // An active value other than 0 or 1 shows the reference point alone.
    if (sel->active != 1) return;
    // Picked vertices take precedence: whole objects are marked only when no single vertices are
    // selected.
    if (sel->object_vertices && sel->vertex_count > 0) {
        glBegin(GL_POINTS);
        for (int k = 0; k < sel->vertex_count; ++k) {
            const ObjectVertexRef& ref = sel->object_vertices[k];
            // The object number starts at 1 but the vertex index at 0: object 3, vertex 0 is
            // g_scene_objects[2].vertices[0]. References outside the present counts are skipped.
            if (ref.object < 1 || ref.object > g_scene_object_count) continue;
            const SceneObject& o = g_scene_objects[ref.object - 1];
            if (o.vertices && ref.vertex >= 0 && ref.vertex < o.vertex_count) vertex(o.vertices[ref.vertex]);
        }
        glEnd();
    } else if (sel->objects) {
        selected_object_vertex_marks(*sel);
    }
}

void draw_limb_vertices_recursive(const Character* character, int limb) {
    limb_vertices_recursive(character, limb, 0);
}

// Three cases by the selection's numbers: a character and a limb mark that limb and its
// descendants, a character alone marks all its limbs, and no character marks the whole cast with
// boxes.
void draw_selected_characters() {
    if (g_character_triangle_selection) g_character_triangle_selection->draw();
    const CharacterSelection* sel = g_character_selection;
    if (!sel || !g_characters) return;
    glPointSize(smallest_point_size() + 2);
    glColor3d(1, 0, 1);
    const int c = sel->character, l = sel->limb;
    auto all_limbs = [](Character* ch) {
        if (!ch->limbs) return;
        for (int k = 0; k < ch->limb_count && k < kMaxLimbs; ++k) limb_vertex_points(ch->limbs[k], 50);
    };
    if (c > 0) {
        if (c > g_character_count || c > kMaxCharacters) return;
        Character* ch = &g_characters[c - 1];
        if (l > 0) {
            const SceneObject* o = limb_of(ch, l);
            if (!o) return;
            limb_vertex_points(*o, 50);
            // The chosen limb stays magenta; its descendants follow in cyan, thinned out above 20
            // vertices rather than above 50.
            glColor3d(0, 1, 1);
            for (int child : o->children)
                if (child != 0) draw_limb_vertices_recursive(ch, child);
        } else {
            all_limbs(ch);
            compute_character_bounds(ch);
        }
        return;
    }
    for (int n = 0; n < g_character_count && n < kMaxCharacters; ++n) {
        Character* ch = &g_characters[n];
        if (ch->limb_count <= 0 || !ch->limbs) continue;
        // The box is drawn from the stored extremes, so they are recomputed first; otherwise it
        // could trail behind a character that has moved.
        compute_character_bounds(ch);
        glColor3d(1, 0, 1);
        draw_character_box(ch);
        all_limbs(ch);
    }
}

void draw_panel_particles() {
    const ClothPanel* p = g_current_panel;
    if (!p || !p->positions || !p->node_states) return;
    for (int r = 0; r < p->rows; ++r) {
        if (!p->positions[r] || !p->node_states[r]) continue;
        // A node with a negative state is left out. Rows are separate arrays, hence the null test
        // for each of them above.
        for (int c = 0; c < p->columns; ++c)
            if (p->node_states[r][c] >= 0) vertex(p->positions[r][c]);
    }
}

void draw_garment_particles() {
    Garment* g = g_current_garment;
    if (!g || !g->panels) return;
    for (int k = 0; k < g->panel_count && k < kMaxPanels; ++k) {
        // draw_panel_particles takes its panel from this global, which is left on the garment's
        // last panel.
        g_current_panel = &g->panels[k];
        draw_panel_particles();
    }
}

void draw_selected_cloth_vertices() {
    const ClothSelection* sel = g_cloth_selection;
    if (!g_current_cloth_set || !sel || sel->active != 0) return;
    glPointSize(smallest_point_size() + 2);
    glColor3d(0, 1, 0);
    // Has to come before the glBegin below, because point_mark opens and closes its own.
    point_mark(sel->reference_point);
    highlight_colour();
    glBegin(GL_POINTS);
    // The first list with entries wins: garments, then panels, then single vertices; with none of
    // them the whole current cloth set is marked. All branches run inside one glBegin, so they may
    // send vertices but change no point size.
    if (sel->garments && sel->garment_count > 0 && has_cloth_sets()) {
        for (int k = 0; k < sel->garment_count; ++k) {
            ClothSet* set = cloth_set(sel->garments[k].cloth_set);
            Garment* g = garment_of(set, sel->garments[k].garment);
            if (!g) continue;
            // The set and garment are made current because draw_garment_particles takes no
            // arguments; they stay on the last garment drawn.
            g_current_cloth_set = set;
            g_current_garment = g;
            draw_garment_particles();
        }
    } else if (sel->panels && sel->panel_count > 0) {
        for (int k = 0; k < sel->panel_count; ++k) {
            const ClothPanelRef& ref = sel->panels[k];
            ClothSet* set = cloth_set(ref.cloth_set);
            Garment* g = garment_of(set, ref.garment);
            ClothPanel* p = panel_of(g, ref.panel);
            if (!p) continue;
            g_current_cloth_set = set;
            g_current_garment = g;
            g_current_panel = p;
            draw_panel_particles();
        }
    } else if (sel->cloth_vertices && sel->vertex_count > 0) {
        for (int k = 0; k < sel->vertex_count; ++k) {
            const ClothVertexRef& ref = sel->cloth_vertices[k];
            const ClothPanel* p = panel_of(garment_of(cloth_set(ref.cloth_set), ref.garment), ref.panel);
            // Rows and columns start at 1 here, unlike the 0-based vertex index of an object
            // reference.
            if (!p || !p->positions || ref.row < 1 || ref.row > p->rows || ref.column < 1 || ref.column > p->columns)
                continue;
            if (p->positions[ref.row - 1]) vertex(p->positions[ref.row - 1][ref.column - 1]);
        }
    } else if (g_current_cloth_set->garments) {
        for (int k = 0; k < g_current_cloth_set->garment_count && k < kMaxGarments; ++k) {
            g_current_garment = &g_current_cloth_set->garments[k];
            draw_garment_particles();
        }
    }
    glEnd();
}

void draw_object_selection_point() {
    const ObjectSelection* sel = g_object_selection;
    if (!sel || sel->active == 0 || !g_scene_objects) return;
    glPointSize(smallest_point_size() + 5);
    glColor3d(0, 1, 0);
    point_mark(sel->reference_point);
}

void draw_limb_selection_point() {
    if (!g_character_selection) return;
    glPointSize(smallest_point_size() + 5);
    glColor3d(0, 1, 0);
    point_mark(g_character_selection->pivot);
}

void draw_cloth_selection_point() {
    const ClothSelection* sel = g_cloth_selection;
    if (!sel || sel->active == 0 || !has_cloth_sets()) return;
    glPointSize(smallest_point_size() + 5);
    glColor3d(0, 1, 0);
    point_mark(sel->reference_point);
}

// --- Marker and waist rings -------------------------------------------------------------------

void draw_marker(Point5 a, Point5 b, int kind) {
    if (kind != 1 && kind != 2) return;
    glPointSize(smallest_point_size());
    glColor3d(0, 1, 0);
    glBegin(GL_POINTS);
    vertex(a);
    if (kind == 2) vertex(b);
    glEnd();
    // The line needs a glBegin of its own, as one block draws a single kind of primitive.
    if (kind == 2) {
        glBegin(GL_LINES);
        vertex(a);
        vertex(b);
        glEnd();
    }
}

void draw_orientation_circle(const Character* c) {
    if (!c) return;
    glColor3d(0, 1, 0);
    glBegin(GL_LINE_LOOP);
    // 0.31415927 is a twentieth of a full turn. Points 0 to 19 are sent and the line loop closes
    // the gap from 19 back to 0.
    for (int i = 0; i < 20; ++i) {
        const float t = static_cast<float>(i) * 0.31415927f;
        // An ellipse around the waist before it is turned: i = 0 gives (waist_axis_x,
        // waist_height, 0), and i = 5, a quarter turn, gives x of about 0 and z = waist_axis_z.
        const Point5 p = turn_by_waist_angles(*c, c->waist_axis_x * std::cos(t), c->waist_height,
                                              c->waist_axis_z * std::sin(t));
        glVertex3d(p.x, p.y, -p.z);
    }
    glEnd();
}

void draw_character_orientation_circles() {
    if (!g_characters) return;
    for (int n = 0; n < g_character_count && n < kMaxCharacters; ++n)
        if (g_characters[n].limb_count > 0) draw_orientation_circle(&g_characters[n]);
}

// --- The frame's overlay pass ----------------------------------------------------------------

void draw_frame_overlays(const FrameOverlays& f) {
    // Declared first, so it is destroyed last, after the drawing below has moved the g_current_
    // globals and the attributes are popped.
    const CCursorGuard keep;
    if (!g_drawing_enabled) return;
    // Has to be matched by the glPopAttrib at the end; a return added in between would leave the
    // attribute stack one deeper with each frame.
    glPushAttrib(GL_ENABLE_BIT | GL_POINT_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    if (f.drag_pivot) {
        glPointSize(smallest_point_size() + 5);
        glColor3d(1, 1, 1);
        glBegin(GL_POINTS);
        // Already in OpenGL coordinates, so z is not negated here as it is for scene points.
        glVertex3fv(f.drag_pivot);
        glEnd();
    }
    if (g_show_axes) {
        draw_axes();
        draw_floor_grid(g_grid_size, 2 * g_grid_width, 2 * g_grid_height);
    }
    if (f.show_lights) draw_lights();
    if (f.show_winds) draw_winds();
    if (g_show_seams) draw_seam_lines_3d();
    // The probe frame leaves the selection out, so that the depth under the cursor is the scene's.
    if (g_show_selected && g_view_changed != 1) {
        draw_selected_objects();
        draw_selected_characters();
        draw_selected_cloth_vertices();
        g_walls.drawSelection3D();
        // Reference points must show through whatever is in front of them, so the depth test is
        // off for them and on again for the drawing that follows.
        glDisable(GL_DEPTH_TEST);
        if (!g_object_selection) draw_cloth_selection_point();
        draw_object_selection_point();
        draw_limb_selection_point();
        g_walls.drawSelectionCentre();
        glEnable(GL_DEPTH_TEST);
    }
    glDisable(GL_DEPTH_TEST);
    // With the depth test off here and blending off since the start, each of the three label
    // passes can go out as one bitmap.
    draw_wall_labels();
    draw_object_labels();
    draw_character_labels();
    glEnable(GL_DEPTH_TEST);
    g_motion_path.draw();
    if (f.extra_drawing == 2) draw_character_orientation_circles();
    draw_fixed_cloth_vertices();
    if (g_pick_state == 1) draw_marker(g_measure_point_a, g_measure_point_b, g_measure_point_count);
    if (f.show_areas) {
        g_roaming_areas.draw3D();
        g_jump_areas.draw3D();
    }
    glPopAttrib();
}

void draw_subtitle_line(const char* font, int size, int x, int y, const float outline[3], const float text[3],
                        const char* line) {
    if (!g_gl_text) return;
    g_gl_text->createFont(font, size, 200, 0, 0, 0);
    glColor3fv(outline);
    // The outline is made of four copies shifted sideways only; for x = 80 they start at 78, 82,
    // 79 and 81. The text goes last so that it covers their middle.
    for (int dx : {-2, 2, -1, 1}) g_gl_text->drawText2d(x + dx, y, line);
    glColor3fv(text);
    g_gl_text->drawText2d(x, y, line);
}

void draw_subtitle(std::string_view utf8, int view_width) {
    static constexpr float kOutline[3] = {0.38f, 0.38f, 0.5f};
    static constexpr float kText[3] = {1.0f, 1.0f, 1.0f};
    if (utf8.empty()) return;
    // The lines are cut in GBK bytes, as they have always been measured.
    const std::string gbk = utf8_to_gbk(utf8);
    const std::vector<std::string> lines = split_subtitle_lines(gbk, view_width);
    // The same division as in split_subtitle_lines, so there are last + 1 lines and the final one
    // gets the lowest position.
    const int last = static_cast<int>(gbk.size()) / subtitle_line_bytes(view_width);
    // Each line is turned back to UTF-8 by itself, which works only if no cut falls inside a
    // double-byte character.
    for (int j = 0; j < static_cast<int>(lines.size()); ++j)
        draw_subtitle_line(kLabelFace, 38, 80, subtitle_line_y(j, last), kOutline, kText, gbk_to_utf8(lines[j]).c_str());
}

// --- Subtitles and frame rate -----------------------------------------------------------------

int subtitle_line_bytes(int view_width) {
    // A view 1024 wide gives 1728 / 38 = 45 cells, made even as 44 bytes. The floor of 8 also
    // covers narrow views where the difference is negative, so callers can divide by the result.
    const int cells = (2 * view_width - 320) / 38;
    return std::max(2 * (cells / 2), 8);
}

std::vector<std::string> split_subtitle_lines(std::string_view text, int view_width) {
    const size_t n = static_cast<size_t>(subtitle_line_bytes(view_width));
    // The line count is fixed from the length before cutting. As lines may take an extra byte, the
    // text can run out early and the remaining lines are then empty.
    const size_t last = text.size() / n;
    std::vector<std::string> lines;
    lines.reserve(last + 1);
    size_t pos = 0;
    // Past the end it gives 0, which counts as a single-byte character. The cast matters because a
    // plain char may be signed, and bytes from 128 up would then compare as negative.
    auto byte = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    for (size_t j = 0; j < last; ++j) {
        size_t take = n;
        if (pos < text.size()) {
            int k = 0;
            // n is even, so an odd number of single bytes leaves an odd number of wide ones, a
            // character cut in half. With n = 8, one letter and four double-byte characters give k
            // = 1 and a wide next byte, so the line takes all 9 bytes.
            for (size_t i = pos; i < pos + n && i < text.size(); ++i) k += byte(i) < 128 ? 1 : 0;
            const bool next_wide = byte(pos + n) >= 128;
            const bool odd = k % 2 == 1;
            if (byte(pos) >= 128 ? (!odd && !next_wide) || (odd && next_wide) : odd && next_wide) ++take;
        }
        // substr throws when the start lies beyond the end, and pos can get there because it
        // advances by whole lines even after the text is used up.
        lines.emplace_back(pos < text.size() ? text.substr(pos, take) : std::string_view());
        pos += take;
    }
    lines.emplace_back(pos < text.size() ? text.substr(pos) : std::string_view());
    return lines;
}

// Window y grows upwards, so earlier lines get larger values: with last = 2 the lines sit at 134,
// 85 and 36, the fractions cut off.
int subtitle_line_y(int j, int last) { return static_cast<int>((last - j) * 49.4 + 36); }

int FrameRateCounter::tick(uint32_t now) {
    ++frame_count;
    // Unsigned subtraction stays right when the millisecond counter wraps: from 500 before the
    // wrap to 500 after it is 1000.
    const uint32_t elapsed = now - sample_time;
    if (elapsed >= 1000) {
        // The true elapsed time is used, as a sample usually overruns the second: 90 frames in
        // 2000 ms give 45. Between samples the previous rate is returned. Without a restart the
        // first sample counts from time 0 and may give 0.
        frames_per_second = static_cast<int>(1000.0 / elapsed * frame_count);
        sample_time = now;
        frame_count = 0;
    }
    return frames_per_second;
}
