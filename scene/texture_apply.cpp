#include "scene/texture_apply.h"

#include <climits>
#include <cstdio>
#include <string>

#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "render/render_globals.h"
#include "render/texture_manager.h"
#include "scene/scene_object.h"

namespace {

// An edge-on object has no extent on one axis of its plane: that coordinate stays 0.
double fraction(double value, double low, double extent) { return extent > 0 ? (value - low) / extent : 0.0; }

// Switches the drawing on again on every way out.
struct DrawingOff {
    DrawingOff() { g_drawing_enabled = false; }
    ~DrawingOff() { g_drawing_enabled = true; }
};

}  // namespace

TextureImage* fetch_layer1_texture(const char* object_name, const std::string& file) {
    if (!g_texture_manager) return nullptr;
    std::string name = object_name;
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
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

TextureImage* single_texture(TextureImage* texture, int32_t tiles_across, int32_t tiles_down) {
    if (texture) {
        texture->nextFrame = nullptr;
        texture->tilesAcross = tiles_across;
        texture->tilesDown = tiles_down;
    }
    return texture;
}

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
    o.uv1_faces = new ObjectFace[static_cast<size_t>(faces)]();
    o.uv1_count = vertices;
    delete[] o.uv1;
    o.uv1 = new UvPair[static_cast<size_t>(vertices)]();

    const Point5* e = o.extremes;
    const double min_x = e[kMinX].x, min_y = e[kMinY].y, min_z = e[kMinZ].z;
    const double dx = e[kMaxX].x - min_x, dy = e[kMaxY].y - min_y, dz = e[kMaxZ].z - min_z;
    int mode = 1;  // plane x-y, also on ties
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
            o.uv1[corner] = UvPair{u * tiles_across, v * tiles_down};
        }
    }
}
