#include "fileio/export_scene.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <system_error>
#include <thread>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>

#include "fileio/export_text.h"
#include "fileio/view_state.h"
#include "fileio/cloth_file.h"
#include "scene/cloth_store.h"
#include "fileio/garment_export.h"
#include "platform/part_files.h"
#include "platform/paths.h"
#include "platform/ui_services.h"
#include "records/texture_image.h"
#include "scene/lights_winds.h"
#include "scene/scene_object.h"
#include "scene/view_settings.h"

namespace {

std::string_view field(const char* text, size_t size) { return std::string_view(text, strnlen(text, size)); }
std::string_view name_of(const SceneObject& o) { return field(o.name, kObjectNameSize); }

int32_t object_count() { return g_scene_objects ? std::clamp(g_scene_object_count, 0, kMaxSceneObjects) : 0; }

template <class Fn>
void for_each_light_on(Fn fn) {
    const int32_t count = std::clamp(g_light_count, 0, kMaxLights);
    for (int32_t n = 1; n <= count; ++n)
        if (g_lights[n - 1].on) fn(n, g_lights[n - 1]);
}

// The perspective view's world eye point and background; the origin and black while no view exists.
void camera_eye(double (&eye)[3]) {
    for (int i = 0; i < 3; ++i) eye[i] = g_perspective_camera ? g_perspective_camera->eye[i] : 0.0;
}
// The camera's target and up vector, in the same (OpenGL) space as its eye; the origin and +y
// while no view exists.
void camera_frame(double (&target)[3], double (&up)[3]) {
    for (int i = 0; i < 3; ++i) {
        target[i] = g_perspective_camera ? g_perspective_camera->target[i] : 0.0;
        up[i] = g_perspective_camera ? g_perspective_camera->up[i] : 0.0;
    }
    if (up[0] == 0 && up[1] == 0 && up[2] == 0) up[1] = 1;  // no up vector yet: +y
}
void background(double (&rgb)[3]) {
    for (int i = 0; i < 3; ++i) rgb[i] = g_perspective_background ? g_perspective_background[i] : 0.0;
}

// Three numbers in "%f" form with `separator` between them.
void put3(ExportText& out, double a, double b, double c, std::string_view separator = " ") {
    out.fixed(a).text(separator).fixed(b).text(separator).fixed(c);
}

// " %f %f %f\n" straight into a reserved buffer.
char* put3(char* p, double a, double b, double c) {
    *p++ = ' ';
    p = format_fixed(p, a, 6);
    *p++ = ' ';
    p = format_fixed(p, b, 6);
    *p++ = ' ';
    p = format_fixed(p, c, 6);
    *p++ = '\n';
    return p;
}

Point5 normal_of(const SceneObject& o, int32_t vertex) {
    return o.vertex_normals ? o.vertex_normals[vertex] : Point5{};
}

bool textured_for_obj(const SceneObject& o) { return o.texture1 && o.uv1_faces && o.uv1; }

// POV-Ray refuses a mesh without any proper triangle; such objects get no mesh block.
bool pov_has_triangle(const SceneObject& o) {
    for (int32_t f = 0; f < o.face_count; ++f) {
        const Point5& a = o.vertices[o.faces[f].c0];
        const Point5& b = o.vertices[o.faces[f].c1];
        const Point5& c = o.vertices[o.faces[f].c2];
        const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
        const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
        const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        if (nx * nx + ny * ny + nz * nz > 1e-20) return true;
    }
    return false;
}

void write_ray_scene(ExportText& out) {
    double rgb[3], eye[3];
    background(rgb);
    camera_eye(eye);
    out.text("screen 600 400\n");
    out.text("background ");
    put3(out, rgb[0], rgb[1], rgb[2]);
    // The geometry goes out with z negated, into the camera's (OpenGL) space: the lights follow
    // it; the camera looks at its target with the view's vertical angle over the 3:2 screen.
    double target[3], up[3];
    camera_frame(target, up);
    const double pi = 3.14159265358979323846;
    const double vertical = g_view_angle;
    const double horizontal = 2 * std::atan(std::tan(vertical * pi / 360) * 600 / 400) * 180 / pi;
    out.text("\neyep  ");
    put3(out, eye[0], eye[1], eye[2]);
    out.text("\nlookp ");
    put3(out, target[0], target[1], target[2]);
    out.text("\nfov ").fixed(horizontal).ch(' ').fixed(vertical).text("\nup ");
    put3(out, up[0], up[1], up[2]);
    out.ch('\n');
    for_each_light_on([&](int32_t n, const SceneLight& light) {
        out.text("light ").integer(n).text(light.type == 1 ? " directional " : " point ");
        put3(out, light.position.x, light.position.y, -light.position.z);
        out.text(" color ");
        put3(out, light.diffuse.x, light.diffuse.y, light.diffuse.z);
        out.ch('\n');
    });
    out.text("sample 8\nreport verbose\n");
    write_ray_objects(out);
    write_garments_raytracer_text(out);
}

// The pictures of the POV-Ray export being written (per object and texture layer; "" for none),
// set by the file command that knows the folder; without it the objects keep their colours only.
struct PovPictures {
    std::vector<std::string> layer1, layer2;
};
const PovPictures* s_pov_pictures = nullptr;

// The identifiers of the objects' textures in the POV-Ray export being written: a name that an
// earlier object already took gets "_2", "_3", ... so that every mesh keeps its own texture.
const std::vector<std::string>* s_pov_ids = nullptr;

std::vector<std::string> pov_object_ids() {
    std::vector<std::string> ids(static_cast<size_t>(object_count()));
    std::set<std::string> used;
    for (size_t i = 0; i < ids.size(); ++i) {
        const std::string base = export_pov_name(name_of(g_scene_objects[i]));
        ids[i] = base;
        for (int k = 2; !used.insert(ids[i]).second; ++k) ids[i] = base + "_" + std::to_string(k);
    }
    return ids;
}

std::string pov_id(const SceneObject& o, size_t index) {
    if (s_pov_ids && index < s_pov_ids->size()) return (*s_pov_ids)[index];
    return export_pov_name(name_of(o));
}

std::string pov_picture(size_t index, int layer) {
    if (!s_pov_pictures) return {};
    const std::vector<std::string>& names = layer == 2 ? s_pov_pictures->layer2 : s_pov_pictures->layer1;
    return index < names.size() ? names[index] : std::string();
}

// The second layer goes out as the views draw it: its texture, UV faces, a filled UV set and its
// switch, and a picture POV-Ray reads.
bool pov_second_layer(const SceneObject& o, size_t index) {
    return o.texture2 && o.uv2_faces && o.uv2 && o.uv2_count > 0 && o.texture2_shown == 1 &&
           !pov_picture(index, 2).empty();
}

// POV-Ray's meshes carry one set of texture coordinates, the first layer's (the second's when the
// first is not written). Each face's second-layer coordinates are reached from them through an
// affine map, given to the layer's pigment as a transform; faces sharing a map share a texture.
// Returns the distinct maps as POV-Ray matrix texts, and each face's place among them.
std::vector<std::string> pov_second_layer_maps(const SceneObject& o, bool firstLayer, std::vector<size_t>& faceMap) {
    // The views shift a mirror's second layer along the camera's viewing direction.
    double du = 0, dv = 0;
    std::string lower(name_of(o));
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("mirror") != std::string::npos && g_perspective_camera) {
        const Camera& c = *g_perspective_camera;
        double dx = static_cast<double>(c.target[0]) - c.eye[0];
        double dy = static_cast<double>(c.target[1]) - c.eye[1];
        const double dz = -(static_cast<double>(c.target[2]) - c.eye[2]);
        const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (len > 0) dx /= len, dy /= len;
        du = dx, dv = dy;
    }
    // The map from the corner triangle (0,0), (1,0), (0,1) to a face's coordinates: linear part
    // and origin. A collapsed triangle is opened a little so that the maps stay invertible.
    struct Affine {
        double a, b, c, d, e, f;  // u' = a s + b t + c, v' = d s + e t + f
    };
    const auto corner_map = [](const UvPair* uv, int32_t count, const ObjectFace& t) {
        const auto at = [&](int32_t i) { return i >= 0 && i < count ? uv[i] : UvPair{0, 0}; };
        const UvPair p0 = at(t.c0), p1 = at(t.c1), p2 = at(t.c2);
        Affine m{p1.u - p0.u, p2.u - p0.u, p0.u, p1.v - p0.v, p2.v - p0.v, p0.v};
        if (std::abs(m.a * m.e - m.b * m.d) < 1e-12) m.a += 1e-6, m.e += 1e-6;
        if (std::abs(m.a * m.e - m.b * m.d) < 1e-18) m.a = m.e = 1e-6, m.b = m.d = 0;
        return m;
    };
    std::vector<std::string> maps;
    std::map<std::string, size_t> known;
    faceMap.assign(static_cast<size_t>(std::max(0, o.face_count)), 0);
    for (int32_t f = 0; f < o.face_count; ++f) {
        Affine m{1, 0, 0, 0, 1, 0};  // second layer's coordinates are the mesh's own
        if (firstLayer) {
            // second ∘ first⁻¹
            const Affine p = corner_map(o.uv1, o.uv1_count, o.uv1_faces[f]);
            const Affine q = corner_map(o.uv2, o.uv2_count, o.uv2_faces[f]);
            const double det = p.a * p.e - p.b * p.d;
            const double ia = p.e / det, ib = -p.b / det, id = -p.d / det, ie = p.a / det;
            m.a = q.a * ia + q.b * id, m.b = q.a * ib + q.b * ie;
            m.d = q.d * ia + q.e * id, m.e = q.d * ib + q.e * ie;
            m.c = q.c - (m.a * p.c + m.b * p.f), m.f = q.f - (m.d * p.c + m.e * p.f);
        }
        m.c += du, m.f += dv;
        // POV-Ray's matrix: x' = m00 x + m10 y + m20 z + tx, y' = m01 x + m11 y + m21 z + ty.
        char buffer[256];
        char* q = buffer;
        for (const double v : {m.a, m.d, 0.0, m.b, m.e, 0.0, 0.0, 0.0, 1.0, m.c, m.f, 0.0}) {
            if (q != buffer) *q++ = ',';
            q = format_fixed(q, v, 6);
        }
        const std::string text(buffer, q);
        auto [at, fresh] = known.emplace(text, maps.size());
        if (fresh) maps.push_back(text);
        faceMap[static_cast<size_t>(f)] = at->second;
    }
    return maps;
}

// The light colours' ambient parts, summed: POV-Ray has one ambient light for the scene.
Point5 ambient_of_lights() {
    Point5 sum{0, 0, 0, 0, 0};
    for_each_light_on([&](int32_t, const SceneLight& light) {
        sum.x += light.ambient.x;
        sum.y += light.ambient.y;
        sum.z += light.ambient.z;
    });
    return sum;
}

void write_pov_scene(ExportText& out) {
    double rgb[3], eye[3];
    background(rgb);
    camera_eye(eye);
    out.text("#version 3.7;\n");
    out.text("// Persistence Of Vision raytracer version 3.0 file.\n");
    out.text("// Written by Velmor Studio 2000, Tessaly, Inc.\n");
    // The light's ambient parts are in each finish: the scene's ambient light is white.
    out.text("global_settings { assumed_gamma 2.2 ambient_light rgb <1,1,1> }\n");
    // The meshes and lights go out as stored, left-handed as POV-Ray is; the camera is kept in
    // OpenGL's right-handed space, so its z turns over to meet them. Its horizontal angle spans
    // what the view's vertical angle spans at 4:3.
    double target[3], up[3];
    camera_frame(target, up);
    const double pi = 3.14159265358979323846;
    const double angle = 2 * std::atan(std::tan(g_view_angle * pi / 360) * 4 / 3) * 180 / pi;
    out.text("camera {\n  location <");
    put3(out, eye[0], eye[1], -eye[2], ",");
    out.text(">\n  right 4/3*x\n  up y\n  sky <");
    put3(out, up[0], up[1], -up[2], ",");
    out.text(">\n  angle ").fixed(angle).text("\n  look_at <");
    put3(out, target[0], target[1], -target[2], ",");
    out.text(">\n}\n");
    for_each_light_on([&](int32_t, const SceneLight& light) {
        // A directional light's position is its direction: far along it, pointing at the origin.
        const double far = light.type == 1 ? 1e6 : 1;
        out.text("light_source { <");
        put3(out, light.position.x * far, light.position.y * far, light.position.z * far, ",");
        out.text("> color rgb<");
        put3(out, light.diffuse.x, light.diffuse.y, light.diffuse.z, ",");
        out.ch('>');
        if (light.type == 1) out.text(" parallel point_at <0,0,0>");
        if (!light.casts_shadows) out.text(" shadowless");
        out.text(" }\n");
    });
    out.text("background { color rgb<").fixed(rgb[0]).ch(',').fixed(rgb[1]).text(", ").fixed(rgb[2]).text("> }\n");
    const std::vector<std::string> ids = pov_object_ids();
    s_pov_ids = &ids;
    const int32_t n = object_count();
    for (int32_t i = 0; i < n; ++i) {
        g_current_object = &g_scene_objects[i];
        write_pov_texture(out);
    }
    write_garments_pov_textures(out);
    for (int32_t i = 0; i < n; ++i) {
        g_current_object = &g_scene_objects[i];
        write_pov_mesh(out);
    }
    s_pov_ids = nullptr;
    write_garments_pov_meshes(out);
}

// POV-Ray reads these picture formats by these keywords; others leave the object its colour.
std::string_view pov_picture_keyword(std::string_view name) {
    const std::string ext = extension_of(name);
    if (ext == ".jpg" || ext == ".jpeg") return "jpeg";
    if (ext == ".png") return "png";
    if (ext == ".bmp") return "bmp";
    if (ext == ".tga") return "tga";
    if (ext == ".gif") return "gif";
    if (ext == ".ppm") return "ppm";
    if (ext == ".tif" || ext == ".tiff") return "tiff";
    return {};
}

void write_asc_scene(ExportText& out) {
    double eye[3];
    camera_eye(eye);
    out.text("Ambient light color: Red=0.039216 Green=0.039216 Blue=0.039216\n");
    write_asc_objects(out);
    write_garments_3ds_ascii(out);
    // The camera is kept in OpenGL's space, the scene's with z negated: back in the scene's, then
    // y and z exchanged as for the geometry.
    double target[3], up[3];
    camera_frame(target, up);
    out.text("\nNamed object:\" Camera01\"\nCamera(35mm)\nPosition: X:");
    out.fixed(eye[0]).text(" Y:").fixed(-eye[2]).text(" Z:").fixed(eye[1]);
    out.text("\nTarget: X:").fixed(target[0]).text(" Y:").fixed(-target[2]).text(" Z:").fixed(target[1]);
    out.text("\nBank angle:0 degrees\nNear 0 Far 1000\n");
    for_each_light_on([&](int32_t n, const SceneLight& light) {
        out.text("Named object: \"Light").integer(n).text("\"\nDirect light\nPosition: X:");
        out.fixed(light.position.x).text(" Y:").fixed(light.position.z).text(" Z:").fixed(light.position.y);
        out.text("\nLight color: Red=").fixed(light.diffuse.x).text(" Green=").fixed(light.diffuse.y);
        out.text(" Blue=").fixed(light.diffuse.z).text("\n\n");
    });
}

// The file's extension (after the last dot of its name) is exactly `lower` or its upper-case form.
bool has_extension(const std::string& path, std::string_view lower) {
    const std::string name = file_name_of(path);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string_view ext = std::string_view(name).substr(dot + 1);
    std::string upper(lower);
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return ext == lower || ext == upper;
}

std::string with_extension(const std::string& path, std::string_view lower) {
    return has_extension(path, lower) ? path : path + "." + std::string(lower);
}

// Opens a text file for writing; " 不能打开文件 !" when it cannot be created.
std::FILE* open_export_file(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) message_box_ok(" 不能打开文件 !");
    return f;
}

// Closes the file; a failed write is reported, not passed off as a saved file.
bool close_export_file(std::FILE* f, bool written, const std::string& path) {
    const int error = close_export_text_file(f);
    if (written && !error) return true;
    message_box_ok(path + "该文件不能写." + system_reason(error));
    return false;
}

bool export_single_file(const std::string& path, int type) {
    std::FILE* f = open_export_file(path);
    if (!f) return false;
    // POV-Ray finds the pictures beside the file, under names it can open (plain ASCII).
    PovPictures pictures;
    if (type == kExportPovRay) {
        pictures.layer1 = copy_object_pictures(folder_of(path), "pov_texture_", pov_picture_keyword, 1, true);
        pictures.layer2 = copy_object_pictures(folder_of(path), "pov_texture2_", pov_picture_keyword, 2, true);
        s_pov_pictures = &pictures;
    }
    const bool written = export_scene_as(type, f);
    s_pov_pictures = nullptr;
    return close_export_file(f, written, path);
}

bool export_obj_and_mtl(const std::string& chosen) {
    const std::string obj_path = with_extension(chosen, "obj");
    // room.obj names room.mtl: the library takes the place of the OBJ's own extension.
    const std::string library = obj_path.substr(0, obj_path.size() - 4) + ".mtl";
    std::error_code ec;
    if (std::filesystem::exists(obj_path, ec)) {
        if (message_box_yes_no(obj_path + "文件已存在. 替换它吗 ?") != MessageAnswer::Yes) return false;
        std::filesystem::remove(obj_path, ec);
    }
    std::FILE* f = open_export_file(obj_path);
    if (!f) return false;
    bool written;
    {
        ExportText out(f);
        out.text("# Ombra OBJ File:\n# ").text(kObjHeaderWebAddress).ch('\n');
        out.text("mtllib ").text(file_name_of(library)).ch('\n');
        written = out.flush();
    }
    written = export_scene_as(kExportObjBody, f) && written;
    if (!close_export_file(f, written, obj_path)) return false;

    std::filesystem::remove(library, ec);
    std::FILE* m = open_export_file(library);
    if (!m) return false;
    if (!close_export_file(m, export_3d_file(m), library)) return false;
    // The library names the pictures by file name: they go beside it.
    copy_object_pictures(folder_of(obj_path));
    return true;
}

bool has_cloth_set() { return g_cloth_sets && g_cloth_set_count > 0; }

// The garment-only types with no garment to write: no file is made.
bool report_no_garments() {
    message_box_ok("没有物体要保存.");
    return false;
}

// The scene's lights, then the garments.
bool export_vrml_file(const std::string& path) {
    std::FILE* f = open_export_file(path);
    if (!f) return false;
    bool written = write_vrml_lights(f);
    written = export_scene_as(kExportGarmentsVrml, f) && written;
    return close_export_file(f, written, path);
}

bool export_cloth_files(const std::string& chosen) {
    ClothSet* set = g_current_cloth_set;
    if (!set || !set->garments) return false;
    const int count = std::clamp(set->garment_count, 0, kMaxGarments);
    const bool named_3d = has_extension(chosen, "3d");
    // With the .3d extension already chosen, several garments would overwrite one another in the
    // one name: each then gets its number before the extension.
    const std::string stem = named_3d ? chosen.substr(0, chosen.size() - 3) : chosen;
    bool all = true;
    for (int i = 1; i <= count; ++i) {
        const std::string path =
            named_3d && count == 1 ? chosen : stem + "_" + std::to_string(i) + ".3d";
        all = save_garment_file(path, i) && all;
    }
    return all;
}

}  // namespace

void write_ray_objects(ExportText& out) {
    const int32_t n = object_count();
    for (int32_t i = 0; i < n; ++i) {
        g_current_object = &g_scene_objects[i];
        const SceneObject& o = *g_current_object;
        const std::string name = export_token_name(name_of(o));
        out.text("\n\nsurface M").text(name).ch('\n');
        out.text("\tambient 0.08 0.05 0.02\n\tdiffuse 0.30 0.2 0.08\n\tspecular 0.60 0.5 0.25\n");
        out.text("\tspecpow 20\n\treflect 0.85\n");
        out.text("name ").text(name).text("\nlist\n");
        for (int32_t f = 0; f < o.face_count; ++f) {
            out.text("\ttriangle\n");
            for (int32_t c : {o.faces[f].c0, o.faces[f].c1, o.faces[f].c2}) {
                const Point5& v = o.vertices[c];
                const Point5 nrm = normal_of(o, c);
                out.ch('\t');
                put3(out, v.x, v.y, -v.z);
                out.ch(' ');
                put3(out, nrm.x, nrm.y, -nrm.z);
                out.ch('\n');
            }
        }
        out.text("end\n\n");
        out.text("object M").text(name).ch(' ').text(name).text("\n\n");
    }
}

void write_pov_finish(ExportText& out, const Point5& ambient, const Point5& diffuse, const Point5& specular,
                      const Point5& emission, double shininess, bool picture, bool mirror) {
    // What the photo and the views compute: emission and the lights' ambient times the ambient
    // colour, then the lights' diffuse times the surface colour, then highlights of the
    // specular colour with the shininess as exponent. POV-Ray multiplies the ambient by the
    // pigment: the ambient colour is given over the surface colour (a picture counts as white).
    const Point5 light = ambient_of_lights();
    const auto over = [&](double a, double l, double e, double d) {
        const double base = picture ? 1.0 : d;
        return base > 1e-6 ? std::clamp((a * l + e) / base, 0.0, 1.0) : 0.0;
    };
    out.text("\tfinish { ambient rgb <").fixed(over(ambient.x, light.x, emission.x, diffuse.x)).ch(',');
    out.fixed(over(ambient.y, light.y, emission.y, diffuse.y)).ch(',').fixed(over(ambient.z, light.z, emission.z, diffuse.z));
    out.text("> diffuse 1 specular ").fixed((specular.x + specular.y + specular.z) / 3);
    out.text(" roughness ").fixed(1.0 / std::clamp(shininess, 1.0, 128.0));
    if (mirror) out.text(" reflection rgb <").fixed(specular.x).ch(',').fixed(specular.y).ch(',').fixed(specular.z).ch('>');
    out.text(" }\n");
}

void write_pov_texture(ExportText& out) {
    if (!g_current_object) return;
    const SceneObject& o = *g_current_object;
    const size_t index = static_cast<size_t>(g_current_object - g_scene_objects);
    const std::string picture = textured_for_obj(o) ? pov_picture(index, 1) : std::string();
    const bool layered = pov_second_layer(o, index);
    const std::string id = pov_id(o, index);
    out.text("\n\n#declare M").text(id).text(" = texture {\n");
    if (!picture.empty()) {
        // A texture mapped as a whole cannot be layered over: a layered one maps its pigment.
        out.text(layered ? "\tpigment { uv_mapping image_map { " : "\tuv_mapping pigment { image_map { ");
        out.text(pov_picture_keyword(picture)).text(" \"").text(picture);
        out.text("\" } }\n");  // texel for texel, as the photo samples it
    } else {
        out.text("\tpigment { color rgbt <");
        put3(out, o.diffuse.x, o.diffuse.y, o.diffuse.z, ",");
        out.ch(',').fixed(std::clamp(o.transparency.x, 0.0, 1.0)).text(">}\n");
    }
    const std::string lower = [&] {
        std::string n(name_of(o));
        for (char& c : n) c = char(std::tolower(static_cast<unsigned char>(c)));
        return n;
    }();
    write_pov_finish(out, o.ambient, o.diffuse, o.specular, o.emission, o.shininess, !picture.empty(),
                     lower.find("mirror") != std::string::npos);
    out.text("}\n");
    if (!layered) return;
    // The second layer multiplies what lies under it, as the views modulate the first: a layer
    // that only filters, through its own map of the mesh's coordinates.
    const std::string second = pov_picture(index, 2);
    out.text("#declare M").text(id).text("_2P = pigment { image_map { ").text(pov_picture_keyword(second));
    out.text(" \"").text(second).text("\" filter all 1 transmit all 0 } }\n");
    std::vector<size_t> faceMap;
    const std::vector<std::string> maps = pov_second_layer_maps(o, !picture.empty(), faceMap);
    for (size_t k = 0; k < maps.size(); ++k) {
        out.text("#declare M").text(id).text("_2L").integer(static_cast<int64_t>(k)).text(" = texture { M").text(id);
        out.text(" } texture { pigment { uv_mapping M").text(id).text("_2P transform { matrix <").text(maps[k]);
        out.text("> inverse } } finish { ambient 0 diffuse 0 } }\n");
    }
}

void write_pov_triangle(ExportText& out, const Point5& a, const Point5& b, const Point5& c, const std::string& id) {
    out.text("\ttriangle {<");
    put3(out, a.x, a.y, a.z, ",");
    out.text(">,\n  \t          <");
    put3(out, b.x, b.y, b.z, ",");
    out.text(">,\n\t          <");
    put3(out, c.x, c.y, c.z, ",");
    out.text("> texture {M").text(id).text("}}\n");
}

void write_pov_mesh(ExportText& out) {
    if (!g_current_object) return;
    const SceneObject& o = *g_current_object;
    if (!pov_has_triangle(o)) return;
    const size_t index = static_cast<size_t>(g_current_object - g_scene_objects);
    const std::string id = pov_id(o, index);
    const bool picture = textured_for_obj(o) && !pov_picture(index, 1).empty();
    const bool layered = pov_second_layer(o, index);
    std::vector<size_t> faceMap;
    if (layered) pov_second_layer_maps(o, picture, faceMap);
    out.text("mesh { // name ").text(export_text_name(name_of(o))).ch('\n');
    for (int32_t f = 0; f < o.face_count; ++f) {
        if (!picture && !layered) {
            write_pov_triangle(out, o.vertices[o.faces[f].c0], o.vertices[o.faces[f].c1], o.vertices[o.faces[f].c2], id);
            continue;
        }
        // The picture's coordinates at the corners, as the views lay it.
        const UvPair* uvs = picture ? o.uv1 : o.uv2;
        const int32_t count = picture ? o.uv1_count : o.uv2_count;
        const ObjectFace& t = picture ? o.uv1_faces[f] : o.uv2_faces[f];
        const auto uv = [&](int32_t c) { return c >= 0 && c < count ? uvs[c] : UvPair{0, 0}; };
        out.text("\ttriangle {<");
        put3(out, o.vertices[o.faces[f].c0].x, o.vertices[o.faces[f].c0].y, o.vertices[o.faces[f].c0].z, ",");
        out.text(">, <");
        put3(out, o.vertices[o.faces[f].c1].x, o.vertices[o.faces[f].c1].y, o.vertices[o.faces[f].c1].z, ",");
        out.text(">, <");
        put3(out, o.vertices[o.faces[f].c2].x, o.vertices[o.faces[f].c2].y, o.vertices[o.faces[f].c2].z, ",");
        out.text(">\n\t  uv_vectors <").fixed(uv(t.c0).u).ch(',').fixed(uv(t.c0).v).text(">, <").fixed(uv(t.c1).u);
        out.ch(',').fixed(uv(t.c1).v).text(">, <").fixed(uv(t.c2).u).ch(',').fixed(uv(t.c2).v);
        out.text("> texture {M").text(id);
        if (layered) out.text("_2L").integer(static_cast<int64_t>(faceMap[static_cast<size_t>(f)]));
        out.text("}}\n");
    }
    out.text("}\n\n");
}

void write_asc_object(ExportText& out) {
    if (!g_current_object) return;
    const SceneObject& o = *g_current_object;
    out.text("Named object: \"").text(export_quoted_name(name_of(o))).text("\"\n");
    out.text("Tri-mesh, Vertices: ").integer(o.vertex_count).text("\tFaces: ").integer(o.face_count).ch('\n');
    out.text("Vertex list:\n");
    for (int32_t i = 0; i < o.vertex_count; ++i) {
        const Point5& v = o.vertices[i];
        out.text("Vertex ").integer(i).text(": X:").fixed(v.x).text("    Y:").fixed(v.z).text("    Z:").fixed(v.y).ch('\n');
    }
    out.text("Face list:\n");
    const std::string material = export_quoted_name(name_of(o));
    for (int32_t i = 0; i < o.face_count; ++i) {
        const ObjectFace& f = o.faces[i];
        out.text("Face ").integer(i).text(": A:").integer(f.c0).text(" B:").integer(f.c1).text(" C:").integer(f.c2);
        out.text(" AB:1 BC:1 CA:1\n");
        out.text("Material:\"M").text(material).text("\"\nSmoothing:  2\n");
    }
    out.ch('\n');
}

void write_asc_objects(ExportText& out) {
    const int32_t n = object_count();
    for (int32_t i = 0; i < n; ++i) {
        g_current_object = &g_scene_objects[i];
        write_asc_object(out);
    }
}

namespace {

// The counters after writing `o`.
void advance_obj_counters(ObjCounters& k, const SceneObject& o) {
    ++k.objects;
    k.vertex_offset += o.vertex_count;
    k.normal_offset += o.vertex_count;
    k.texture_offset += o.uv1 ? std::max(o.uv1_count, 0) : 0;
    k.faces += o.face_count;
}

// One object's lines, numbered from the counters `k` (left unchanged).
void write_obj_record(ExportText& out, const ObjCounters& k, const SceneObject& o) {
    const std::string name = export_token_name(name_of(o));
    out.text("# ").text(name).text("\no o_").text(name).ch('\n');
    // Lines are written straight into the buffer: room for three numbers of any size.
    constexpr size_t kLineRoom = 3 * 360 + 8;
    for (int32_t i = 0; i < o.vertex_count; ++i) {
        const Point5& v = o.vertices[i];
        char* p = out.reserve(kLineRoom);
        *p++ = 'v';
        p = put3(p, v.x * 0.01, v.y * 0.01, v.z * -0.01);
        out.commit(p);
    }
    out.text("# ").integer(o.vertex_count).text(" vertices\n");
    const int32_t uv_count = o.uv1 ? std::max(o.uv1_count, 0) : 0;
    for (int32_t i = 0; i < uv_count; ++i) {
        char* p = out.reserve(kLineRoom);
        std::memcpy(p, "vt ", 3);
        p = format_fixed(p + 3, o.uv1[i].u, 6);
        *p++ = ' ';
        p = format_fixed(p, o.uv1[i].v, 6);
        *p++ = '\n';
        out.commit(p);
    }
    out.text("# ").integer(uv_count).text(" texture vertices\n");
    for (int32_t i = 0; i < o.vertex_count; ++i) {
        const Point5 nrm = normal_of(o, i);
        char* p = out.reserve(kLineRoom);
        *p++ = 'v';
        *p++ = 'n';
        p = put3(p, nrm.x, nrm.y, -nrm.z);
        out.commit(p);
    }
    out.text("# ").integer(o.vertex_count).text(" normals\n");
    out.text("g g_").text(name).text("\nusemtl Mtl_").text(name).text("\ns 1\n");
    const bool textured = textured_for_obj(o);
    // Face lines repeat the same few numbers: each is formatted once.
    const NumberTexts vertex_numbers(k.vertex_offset + 1, o.vertex_count);
    const NumberTexts normal_numbers(k.normal_offset + 1, k.normal_offset == k.vertex_offset ? 0 : o.vertex_count);
    const NumberTexts& normals = k.normal_offset == k.vertex_offset ? vertex_numbers : normal_numbers;
    const NumberTexts texture_numbers(k.texture_offset + 1, textured ? uv_count : 0);
    for (int32_t i = 0; i < o.face_count; ++i) {
        const ObjectFace& f = o.faces[i];
        const int32_t corners[3] = {f.c0, f.c1, f.c2};
        // A face line holds nine numbers of at most 20 characters each.
        char* p = out.reserve(256);
        *p++ = 'f';
        for (int c = 0; c < 3; ++c) {
            *p++ = ' ';
            p = vertex_numbers.put(p, corners[c]);
            if (textured) {
                const ObjectFace& t = o.uv1_faces[i];
                *p++ = '/';
                p = texture_numbers.put(p, c == 0 ? t.c0 : c == 1 ? t.c1 : t.c2);
                *p++ = '/';
            } else {
                *p++ = '/';
                *p++ = '/';
            }
            p = normals.put(p, corners[c]);
        }
        *p++ = '\n';
        out.commit(p);
    }
    out.text("# ").integer(o.face_count).text(" faces\n");
    out.text("s off\ng\n");
}

}  // namespace

void write_obj_object(ExportText& out, ObjCounters& k) {
    if (!g_current_object) return;
    write_obj_record(out, k, *g_current_object);
    advance_obj_counters(k, *g_current_object);
}

namespace {

// One object's text, formatted apart from the file: the numbering depends only on the counts of
// the objects before it, so objects can be formatted side by side and written in table order.
using ObjText = std::string;

ObjText format_obj_record(const ObjCounters& k, const SceneObject& o) {
    ObjText text;
    // About 40 characters per number line and 60 per face line.
    text.reserve(size_t(std::max(o.vertex_count, 0)) * 80 + size_t(std::max(o.face_count, 0)) * 64 + 256);
    ExportText out(&text);
    write_obj_record(out, k, o);
    out.flush();
    return text;
}

}  // namespace

void write_obj_objects(ExportText& out, ObjCounters& counters) {
    const int32_t n = object_count();
    if (n <= 0) return;
    // Formatting costs about twice the file system's write: a few objects are formatted ahead on
    // their own threads while the earlier ones are handed to the file in order.
    const unsigned workers = std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
    std::deque<std::future<ObjText>> ahead;
    int32_t next = 0;
    ObjCounters k = counters;
    const auto start_next = [&] {
        const SceneObject& o = g_scene_objects[next++];
        try {
            ahead.push_back(std::async(std::launch::async, format_obj_record, k, std::cref(o)));
        } catch (const std::system_error&) {
            std::promise<ObjText> here;  // no thread to be had: format it on this one
            here.set_value(format_obj_record(k, o));
            ahead.push_back(here.get_future());
        }
        advance_obj_counters(k, o);
    };
    while (next < n && ahead.size() < 2 * workers) start_next();
    while (!ahead.empty()) {
        const ObjText text = ahead.front().get();
        ahead.pop_front();
        out.text(text);
        if (next < n) start_next();
    }
    counters = k;
    g_current_object = &g_scene_objects[n - 1];
}

void write_mtl_file(ExportText& out) {
    const int32_t n = object_count();
    out.text("# Material Count: ").integer(n).ch('\n');
    const auto colour = [&](const char* key, const Point5& c) {
        out.ch('\t').text(key).text("  ").number(c.x, 2).text("  ").number(c.y, 2).text("  ").number(c.z, 2).text(" \n");
    };
    for (int32_t i = 0; i < n; ++i) {
        g_current_object = &g_scene_objects[i];
        const SceneObject& o = *g_current_object;
        out.text("\n newmtl Mtl_").text(export_token_name(name_of(o))).ch('\n');
        colour("Ka", o.ambient);
        colour("Kd", o.diffuse);
        colour("Ks", o.specular);
        colour("Ke", o.emission);
        out.text("\tNs 155.0\n\tNi 1.000000\n");
        const bool alpha = o.texture1 && o.texture1->format == kTextureFormatRgba;
        if (alpha) {
            out.text("\td  0.5\n");
        } else {
            out.text("\td  ").number(1.0 - o.transparency.x, 2).ch('\n');
        }
        out.text("\tillum 2\n");
        const std::string_view texture = field(o.texture1_file, kObjectTextureFileSize);
        if (texture.size() > 1)
            out.text(alpha ? "\tmap_d " : "\tmap_Kd ").text(export_text_name(file_name_of(texture))).ch('\n');
    }
}

void write_vrml_lights(ExportText& out) {
    out.text("#VRML V2.0 utf8\n\n# Produced by Velmor Studio/Cravel exporter.\n\n");
    for_each_light_on([&](int32_t, const SceneLight& light) {
        out.text("\tPointLight {\n\t\t\tambientIntensity  0\n\t\t\tattenuation       1 0 0\n\t\t\tintensity 1\n");
        out.text("\t\t\tcolor  ");
        put3(out, light.diffuse.x, light.diffuse.y, light.diffuse.z);
        out.text("\n\t\t\tlocation  ");  // z negated, as the geometry's
        put3(out, light.position.x, light.position.y, -light.position.z);
        out.text("\n\t\t\ton TRUE\n\t}\n");
    });
}

bool export_scene_as(int type, std::FILE* file) {
    ExportText out(file);
    switch (type) {
        case kExportRayTracer:
            write_ray_scene(out);
            break;
        case kExportObjBody: {
            ObjCounters counters;
            write_obj_objects(out, counters);
            write_garments_obj(out, counters);
            break;
        }
        case kExportPovRay:
            write_pov_scene(out);
            break;
        case kExportStudioAscii:
            write_asc_scene(out);
            break;
        case kExportGarmentsDxf:
        case kExportGarmentsVrml:
            // The garment-only types have nothing to write without a cloth set.
            if (!has_cloth_set()) return false;
            if (type == kExportGarmentsDxf) write_garments_dxf(out);
            else write_garments_vrml(out);
            break;
        default:
            return false;
    }
    return out.flush();
}

bool export_3d_file(std::FILE* file) {
    ExportText out(file);
    write_mtl_file(out);
    walk_current_garments();
    return out.flush();
}

bool write_vrml_lights(std::FILE* file) {
    ExportText out(file);
    write_vrml_lights(out);
    return out.flush();
}

bool export_3d_file_has_content() {
    if ((g_cloth_sets && g_cloth_set_count > 0) || g_scene_objects) return true;
    message_box_ok("没有物体要保存.");
    return false;
}

bool export_3d_file_as(const std::string& chosen, int filter) {
    switch (filter) {
        case 1:
            return export_cloth_files(chosen);
        case 2:
            if (!has_cloth_set()) return report_no_garments();
            return export_single_file(with_extension(chosen, "dxf"), kExportGarmentsDxf);
        case 3:
            return export_single_file(with_extension(chosen, "asc"), kExportStudioAscii);
        case 4:
            return export_single_file(with_extension(chosen, "pov"), kExportPovRay);
        case 5:
            return export_obj_and_mtl(chosen);
        case 6:
            return export_single_file(with_extension(chosen, "ray"), kExportRayTracer);
        case 7:
            if (!has_cloth_set()) return report_no_garments();
            return export_vrml_file(with_extension(chosen, "wrl"));
        default:
            return false;
    }
}
