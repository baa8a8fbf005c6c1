/*
 * Puts an image file on scene objects, walls, a limb or cloth panels and derives the texture
 * coordinates to go with it. Object coordinates come from projecting vertices onto an axis plane
 * of the bounding box, so the extremes must be current beforehand; cloth coordinates come from a
 * vertex's row and column in the panel grid. The selection routine at the end drives the
 * first-layer and cloth work, reading the tile counts of the old image before it is replaced and
 * passing them on to the new one. Tile counts live in the image record and are also multiplied
 * into the coordinates.
 */
#include "scene/texture_apply.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <utility>
#include <cstdio>
#include <string>

#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "scene/drawing_switch.h"
#include "imaging/texture_store.h"
#include "scene/cloth_store.h"
#include "scene/scene_object.h"
#include "scene/selection_walk.h"

namespace {

// An edge-on object has no extent on one axis of its plane: that coordinate stays 0.
double fraction(double value, double low, double extent) { return extent > 0 ? (value - low) / extent : 0.0; }

}  // namespace

// The object's name picks the transparent colour, ignoring ASCII case. Red is tested before green,
// and any other name containing color_key falls through to blue: "Fence_Color_Key_Green" keys on
// 0, 255, 0, while plain "color_key" keys on 0, 0, 255.
TextureImage* fetch_layer1_texture(const char* object_name, const std::string& file) {
    if (!g_texture_manager) return nullptr;
    const std::string name = lower_ascii(object_name);
    if (name.find("color_key") == std::string::npos) return g_texture_manager->getTexture(file);
    if (name.find("color_key_red") != std::string::npos)
        return g_texture_manager->getColourKeyedTexture(file, 255, 0, 0);
    if (name.find("color_key_green") != std::string::npos)
        return g_texture_manager->getColourKeyedTexture(file, 0, 255, 0);
    return g_texture_manager->getColourKeyedTexture(file, 0, 0, 255);
}

void show_loading_texture(const std::string& file) {
    ui_services().waitSetText("载入贴图'" + file_name_of(file) + "'...");
}

// Null passes straight through, so a fetch can be wrapped without a test. The link and tile counts
// are written into the image itself, so whoever holds the same pointer sees the change, and a
// frame chain that ran on from this image is cut here.
TextureImage* single_texture(TextureImage* texture, int32_t tiles_across, int32_t tiles_down) {
    if (texture) {
        texture->nextFrame = nullptr;
        texture->tilesAcross = tiles_across;
        texture->tilesDown = tiles_down;
    }
    return texture;
}

// Loads a numbered sequence and links it through nextFrame. The number in the given name is
// dropped and counting starts at 0: "flag_07.bmp" splits into "flag" and ".bmp", then fetches
// flag_00.bmp, flag_01.bmp and so on. The first failed fetch ends the sequence, so a gap hides
// later frames, and a missing frame 0 returns null with frames at 0.
TextureImage* load_texture_frames(const std::string& file, const std::function<TextureImage*(const std::string&)>& fetch,
                                  int32_t tiles_across, int32_t tiles_down, int32_t& frames) {
    const std::string extension = file.substr(file.size() >= 4 ? file.size() - 4 : 0);
    const std::string base = file.substr(0, file.rfind('_'));
    TextureImage* first = nullptr;
    TextureImage* previous = nullptr;
    frames = 0;
    for (int n = 0; n < INT_MAX; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "_%.2d", n);
        TextureImage* texture = single_texture(fetch(base + number + extension), tiles_across, tiles_down);
        if (!texture) break;
        // The new image arrives with its own link cleared, so the chain ends in null after the
        // last frame.
        if (previous) {
            previous->nextFrame = texture;
        } else {
            first = texture;
        }
        previous = texture;
        ++frames;
    }
    return first;
}

// Sets the first texture layer, choosing one projection plane for the whole object. The image is
// replaced before the question about coordinates, so answering no keeps the old coordinates under
// the new image.
void apply_texture_file(const std::string& file, int32_t tiles_across, int32_t tiles_down, SceneObject* object) {
    DrawingOff drawing_off;
    if (!object) return;
    SceneObject& o = *object;
    copy_to_field(o.texture1_file, file);
    o.texture1 = o.texture1_frames = single_texture(fetch_layer1_texture(o.name, o.texture1_file), tiles_across, tiles_down);
    if (o.texture1) o.texture1_frame_count = 1;
    if (o.uv1_faces) {
        if (message_box_yes_no("重新设置贴图UV坐标吗？? ") != MessageAnswer::Yes) return;
        delete[] o.uv1_faces;
        o.uv1_faces = nullptr;
    }
    const int32_t faces = o.faces && o.face_count > 0 ? o.face_count : 0;
    const int32_t vertices = o.vertices && o.vertex_count > 0 ? o.vertex_count : 0;
    // Zero-filled, so corners skipped below, or all of them when no image was loaded, have
    // coordinates 0, 0.
    o.uv1_faces = new ObjectFace[static_cast<size_t>(faces)]();
    o.uv1_count = vertices;
    delete[] o.uv1;
    o.uv1 = new UvPair[static_cast<size_t>(vertices)]();

    const Point5* e = o.extremes;
    const double min_x = e[kMinX].x, min_y = e[kMinY].y, min_z = e[kMinZ].z;
    const double dx = e[kMaxX].x - min_x, dy = e[kMaxY].y - min_y, dz = e[kMaxZ].z - min_z;
    int mode = 1;  // plane x-y, also on ties
    // The axis with the smallest extent is dropped, which projects onto the broadest side: extents
    // of 10, 4 and 1 in x, y and z give the x-y plane.
    if (dz < dx && dz < dy) mode = 1;
    else if (dx < dz && dx < dy) mode = 2;  // plane z-y
    else if (dy < dz && dy < dx) mode = 3;  // plane x-z

    for (int32_t f = 0; f < faces; ++f) {
        const ObjectFace& face = o.faces[f];
        ObjectFace& uv_face = o.uv1_faces[f];
        uv_face.c0 = face.c0;
        uv_face.c1 = face.c1;
        uv_face.c2 = face.c2;
        if (!o.texture1) continue;
        for (int32_t corner : {face.c0, face.c1, face.c2}) {
            if (corner < 0 || corner >= vertices) continue;
            const Point5& p = o.vertices[corner];
            double u = 0, v = 0;
            if (mode == 1) {
                u = fraction(p.x, min_x, dx);
                v = fraction(p.y, min_y, dy);
            } else if (mode == 2) {
                u = fraction(p.z, min_z, dz);
                v = fraction(p.y, min_y, dy);
            } else {
                u = fraction(p.x, min_x, dx);
                v = fraction(p.z, min_z, dz);
            }
            // Shared corners are written once per face, with the same result each time, as the
            // plane is the same for the whole object. With x running from 2 to 12 and 3 tiles
            // across, a vertex at x = 7 gets u = 0.5 * 3 = 1.5.
            o.uv1[corner] = UvPair{u * tiles_across, v * tiles_down};
        }
    }
}

// Sets the second texture layer and rebuilds its coordinates without asking. Unlike the first
// layer, the plane is chosen per triangle, while fractions are still measured over the whole
// object's box, so neighbouring triangles in one plane join up.
void compute_texture_uv(const std::string& file, int32_t tiles_across, int32_t tiles_down, SceneObject* object) {
    DrawingOff drawing_off;
    if (!object) return;
    SceneObject& o = *object;
    copy_to_field(o.texture2_file, file);
    o.texture2 = single_texture(g_texture_manager ? g_texture_manager->getTexture(o.texture2_file) : nullptr,
                                tiles_across, tiles_down);
    if (o.texture2) o.texture2_frame_count = 1;
    const int32_t faces = o.faces && o.face_count > 0 ? o.face_count : 0;
    const int32_t vertices = o.vertices && o.vertex_count > 0 ? o.vertex_count : 0;
    delete[] o.uv2_faces;
    o.uv2_faces = new ObjectFace[static_cast<size_t>(faces)]();
    o.uv2_count = vertices;
    delete[] o.uv2;
    o.uv2 = new UvPair[static_cast<size_t>(vertices)]();

    const Point5* e = o.extremes;
    const double min_x = e[kMinX].x, min_y = e[kMinY].y, min_z = e[kMinZ].z;
    const double dx = e[kMaxX].x - min_x, dy = e[kMaxY].y - min_y, dz = e[kMaxZ].z - min_z;
    for (int32_t f = 0; f < faces; ++f) {
        const ObjectFace& face = o.faces[f];
        ObjectFace& uv_face = o.uv2_faces[f];
        uv_face.c0 = face.c0;
        uv_face.c1 = face.c1;
        uv_face.c2 = face.c2;
        if (!o.texture2) continue;
        const int32_t corners[3] = {face.c0, face.c1, face.c2};
        // One corner out of range drops the whole triangle, since its extents need all three.
        if (std::any_of(std::begin(corners), std::end(corners), [&](int32_t c) { return c < 0 || c >= vertices; }))
            continue;
        double low[3] = {1e300, 1e300, 1e300}, high[3] = {-1e300, -1e300, -1e300};
        for (int32_t c : corners) {
            const Point5& p = o.vertices[c];
            const double xyz[3] = {p.x, p.y, p.z};
            for (int a = 0; a < 3; ++a) {
                low[a] = std::min(low[a], xyz[a]);
                high[a] = std::max(high[a], xyz[a]);
            }
        }
        const double tx = high[0] - low[0], ty = high[1] - low[1], tz = high[2] - low[2];
        const double m = std::min({tx, ty, tz});
        for (int32_t c : corners) {
            const Point5& p = o.vertices[c];
            double u = 0, v = 0;
            // Exact comparison works because m is a copy of one of the three extents. The tests
            // are not exclusive, so on a tie the later one wins: extents 4, 0, 3 give the x-z
            // plane, but 4, 0, 0 give x-y.
            if (tx == m) {
                u = fraction(p.z, min_z, dz);
                v = fraction(p.y, min_y, dy);
            }
            if (ty == m) {
                u = fraction(p.x, min_x, dx);
                v = fraction(p.z, min_z, dz);
            }
            if (tz == m) {
                u = fraction(p.x, min_x, dx);
                v = fraction(p.y, min_y, dy);
            }
            u *= tiles_across;
            v *= tiles_down;
            // Keeps the far edge just inside the last tile: with 2 tiles, a vertex at the maximum
            // gets 1.98 instead of 2.
            if (u >= tiles_across) u = tiles_across - 0.02;
            if (v >= tiles_down) v = tiles_down - 0.02;
            // Stored per vertex, so a corner shared by triangles of different planes keeps the
            // values of the last one in face order.
            o.uv2[c] = UvPair{u, v};
        }
    }
}

namespace {

// The 1 by 1 default holds until an item that already has a texture supplies its own counts.
struct Tiles {
    int32_t across = 1, down = 1;
};

// The panel's texture becomes `file`; true when it could be read.
bool set_panel_texture(ClothPanel& panel, const std::string& file, const Tiles& tiles) {
    copy_to_field(panel.texture_path, file);
    TextureImage* t = g_texture_manager ? g_texture_manager->getTexture(panel.texture_path) : nullptr;
    panel.texture = panel.texture_copy1 = single_texture(t, tiles.across, tiles.down);
    return panel.texture != nullptr;
}

}  // namespace

// Lays coordinates over the grid inside a margin. More than 6 rows and columns are required
// because rows - 6 and columns - 6 are divisors. With 16 rows, row 3 gives r = 0 and row 13 gives
// r = 1; rows beyond these run outside 0 to 1.
void lay_out_panel_texture(ClothPanel& panel, bool fisheye, int32_t tiles_across, int32_t tiles_down) {
    if (!panel.positions || !panel.triangles || panel.rows <= 6 || panel.columns <= 6) return;
    const double pi = 3.141596;
    for (int32_t t = 0; t < panel.triangle_count; ++t) {
        const GridTriangle& g = panel.triangles[t];
        for (auto [i, j] : {std::pair{g.row0, g.column0}, std::pair{g.row1, g.column1}, std::pair{g.row2, g.column2}}) {
            if (i < 0 || i >= panel.rows || j < 0 || j >= panel.columns || !panel.positions[i]) continue;
            const double r = (i - 3.0) / (panel.rows - 6), c = (j - 3.0) / (panel.columns - 6);
            Point5& p = panel.positions[i][j];
            if (fisheye) {
                // Sine and cosine are bounded, so even margin vertices stay between 0.01 and 0.99
                // before tiling. The grid's middle, r = c = 0.5, lands on the image's middle.
                p.u = (0.5 - 0.49 * std::cos(pi * r) * std::sin(pi * c)) * tiles_across;
                p.v = (0.5 - 0.49 * std::cos(pi * c)) * tiles_down;
            } else {
                p.u = r * tiles_across;
                p.v = c * tiles_down;
            }
        }
    }
}

namespace {

// Numbers are 1-based. The current set, garment and panel change only once all three numbers have
// passed, so a refused reference leaves them alone.
ClothPanel* panel_at(int32_t set, int32_t garment, int32_t panel) {
    if (!g_cloth_sets || set < 1 || set > g_cloth_set_count) return nullptr;
    ClothSet& s = g_cloth_sets[set - 1];
    if (!s.garments || garment < 1 || garment > std::min(s.garment_count, kMaxGarments)) return nullptr;
    Garment& g = s.garments[garment - 1];
    if (!g.panels || panel < 1 || panel > std::min(g.panel_count, kMaxPanels)) return nullptr;
    g_current_cloth_set = &s;
    g_current_garment = &g;
    g_current_panel = &g.panels[panel - 1];
    return g_current_panel;
}

// Null leaves the counts unchanged, so an untextured item inherits those of the last textured one.
void take_tiles(const TextureImage* t, Tiles& tiles) {
    if (t) tiles = {t->tilesAcross, t->tilesDown};
}

}  // namespace

void apply_texture_to_selection(const std::string& file) {
    Tiles tiles;
    const ClothSelection* cloth = g_cloth_selection;
    // A panel list takes precedence over a garment list; objects, walls and a limb are handled
    // afterwards in either case.
    if (cloth && cloth->panels && g_cloth_sets) {
        bool recompute = false;
        for (int32_t k = 0; k < cloth->panel_count; ++k) {
            const ClothPanelRef& ref = cloth->panels[k];
            ClothPanel* panel = panel_at(ref.cloth_set, ref.garment, ref.panel);
            if (!panel) continue;
            if (panel->texture) {
                // Must precede set_panel_texture, which overwrites the pointer the counts are read
                // from.
                take_tiles(panel->texture, tiles);
                recompute = message_box_yes_no("重新计算贴图UV ? ") == MessageAnswer::Yes;
            }
            g_drawing_enabled = false;
            set_panel_texture(*panel, file, tiles);
            if (recompute) {
                const bool fisheye = message_box_yes_no("鱼眼投影 ？") == MessageAnswer::Yes;
                if (panel->texture) lay_out_panel_texture(*panel, fisheye, tiles.across, tiles.down);
            }
        }
    } else if (cloth && cloth->garments && g_cloth_sets) {
        for (int32_t k = 0; k < cloth->garment_count; ++k) {
            const GarmentRef& ref = cloth->garments[k];
            // Panel numbers run up from 1 until panel_at returns null, which ends the garment.
            // Here the coordinates are laid out flat without asking, provided the image loaded.
            for (int32_t p = 1; ClothPanel* panel = panel_at(ref.cloth_set, ref.garment, p); ++p) {
                take_tiles(panel->texture, tiles);
                g_drawing_enabled = false;
                if (set_panel_texture(*panel, file, tiles)) lay_out_panel_texture(*panel, false, tiles.across, tiles.down);
            }
        }
    }
    for_each_selected_object([&](SceneObject* o) {
        take_tiles(o->texture1, tiles);
        apply_texture_file(file, tiles.across, tiles.down, o);
    });
    for_each_selected_wall([&](SceneObject* o) {
        take_tiles(o->texture1, tiles);
        apply_texture_file(file, tiles.across, tiles.down, o);
    });
    const CharacterSelection* body = g_character_selection;
    // Character 0, which elsewhere means every character, selects nothing here; one definite limb
    // is needed.
    if (body && g_characters && body->character >= 1 && body->character <= used_characters() && body->limb >= 1) {
        Character& c = g_characters[body->character - 1];
        if (c.limbs && body->limb <= std::clamp(c.limb_count, 0, static_cast<int32_t>(kMaxLimbs))) {
            g_current_character = &c;
            g_current_object = &c.limbs[body->limb - 1];
            apply_texture_file(file, 1, 1, g_current_object);
        }
    }
    // The cloth branches switch drawing off by plain assignment, so an early return added above
    // would skip this restore.
    g_drawing_enabled = true;
}
