#include "scene/scene_object.h"

#include "scene/selection_transforms.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "animation/keyframes.h"
#include "platform/text_codec.h"
#include "scene/object_group.h"
#include "scene/selection_transforms.h"

SceneObject* g_scene_objects = nullptr;
int32_t g_scene_object_count = 0;
SceneObject* g_current_object = nullptr;
double g_scene_bounds[6] = {-10.0, 10.0, -10.0, 10.0, -10.0, 10.0};
double g_scene_centre[3] = {0.0, 0.0, 0.0};

bool allocate_object_table() {
    if (g_scene_objects) return true;
    // calloc: the records are trivial, and untouched pages of the 10,000 stay unmapped.
    auto* table = static_cast<SceneObject*>(std::calloc(kMaxSceneObjects, sizeof(SceneObject)));
    if (!table) return false;
    for (int i = 0; i < kMaxSceneObjects; ++i) {
        table[i].solid = 1;
        table[i].visible = 1;
    }
    g_scene_objects = table;
    g_scene_object_count = 0;
    return true;
}

void store_initial_shape(SceneObject* object) {
    if (!object) return;
    Matrix4 m;
    matrix_identity(m);
    m.m[12] = -object->centre.x;
    m.m[13] = -object->centre.y;
    m.m[14] = -object->centre.z;

    quat_identity(object->orientation);
    object->scale.x = object->scale.y = object->scale.z = 1.0;

    transform_point(object->centre, m, object->initial_centre);
    for (int a = 0; a < 3; ++a) transform_point(object->axis_points[a], m, object->initial_axis_points[a]);
    if (object->vertices && object->initial_vertices) {
        for (int i = 0; i < object->vertex_count; ++i)
            transform_point(object->vertices[i], m, object->initial_vertices[i]);
    }
    for (int s = 0; s < kMaxChildLimbs; ++s) {
        if (object->children[s] != 0)
            transform_point(object->child_attach[s], m, object->initial_child_attach[s]);
    }
}

void restore_initial_shape(SceneObject* object) {
    if (!object) return;
    quat_identity(object->orientation);
    object->centre = object->initial_centre;
    object->scale.x = object->scale.y = object->scale.z = 1.0;
    for (int a = 0; a < 3; ++a) object->axis_points[a] = object->initial_axis_points[a];
    if (object->vertices && object->initial_vertices) {
        for (int i = 0; i < object->vertex_count; ++i) object->vertices[i] = object->initial_vertices[i];
    }
    for (int s = 0; s < kMaxChildLimbs; ++s) {
        if (object->children[s] != 0) object->child_attach[s] = object->initial_child_attach[s];
    }
}

static bool has_vertices(const SceneObject* object) {
    return object && object->vertices && object->vertex_count > 0;
}

void compute_object_bounds(SceneObject* object) {
    if (!has_vertices(object)) return;
    Point5* e = object->extremes;
    for (int k = 0; k < 6; ++k) e[k] = object->vertices[0];
    for (int i = 1; i < object->vertex_count; ++i) {
        const Point5& p = object->vertices[i];
        if (p.x < e[kMinX].x) e[kMinX] = p;
        else if (p.x > e[kMaxX].x) e[kMaxX] = p;
        if (p.y < e[kMinY].y) e[kMinY] = p;
        else if (p.y > e[kMaxY].y) e[kMaxY] = p;
        if (p.z < e[kMinZ].z) e[kMinZ] = p;
        else if (p.z > e[kMaxZ].z) e[kMaxZ] = p;
    }
}

void recentre_object(SceneObject* object) {
    if (!has_vertices(object)) return;
    compute_object_bounds(object);
    const Point5* e = object->extremes;
    object->centre.x = (e[kMaxX].x + e[kMinX].x) / 2;
    object->centre.y = (e[kMaxY].y + e[kMinY].y) / 2;
    object->centre.z = (e[kMaxZ].z + e[kMinZ].z) / 2;
}

void move_object_to_origin(SceneObject* object) {
    if (!has_vertices(object)) return;
    translate_object(object, Point5{-object->centre.x, -object->centre.y, -object->centre.z, 0, 0});
}

void compute_scene_bounds() {
    double* b = g_scene_bounds;
    b[kMinX] = -10.0;
    b[kMaxX] = 10.0;
    b[kMinY] = -10.0;
    b[kMaxY] = 10.0;
    b[kMinZ] = -10.0;
    b[kMaxZ] = 10.0;
    if (g_scene_objects) {
        for (int i = 0; i < g_scene_object_count; ++i) {
            g_current_object = &g_scene_objects[i];
            compute_object_bounds(g_current_object);
            const Point5* e = g_current_object->extremes;
            const double v[6] = {e[kMinX].x, e[kMaxX].x, e[kMinY].y, e[kMaxY].y, e[kMinZ].z, e[kMaxZ].z};
            for (int k = 0; k < 6; ++k) {
                const bool smallest = k % 2 == 0;
                if (i == 0 || (smallest ? v[k] <= b[k] : v[k] >= b[k])) b[k] = v[k];
            }
        }
    }
    g_scene_centre[0] = (b[kMaxX] + b[kMinX]) * 0.5;
    g_scene_centre[1] = (b[kMaxY] + b[kMinY]) * 0.5;
    g_scene_centre[2] = (b[kMaxZ] + b[kMinZ]) * 0.5;
}

void unit_normal(Point5 a, Point5 b, Point5& out) {
    const double nx = a.y * b.z - a.z * b.y;
    const double ny = a.z * b.x - a.x * b.z;
    const double nz = a.x * b.y - a.y * b.x;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length > 0) {
        out.x = nx / length;
        out.y = ny / length;
        out.z = nz / length;
    } else {
        out = Point5{nx, ny, nz, 0.0, 0.0};
    }
}

int compute_face_normals(SceneObject* object) {
    if (!object || !object->faces || object->face_count <= 0 || !object->vertices) return 0;
    const Point5* v = object->vertices;
    for (int f = 0; f < object->face_count; ++f) {
        ObjectFace& face = object->faces[f];
        Point5 normal{0.0, 0.0, 0.0, 0.0, 0.0};
        if (face.c0 != face.c1 && face.c1 != face.c2 && face.c0 != face.c2) {
            const Point5 a{v[face.c2].x - v[face.c1].x, v[face.c2].y - v[face.c1].y, v[face.c2].z - v[face.c1].z,
                           0.0, 0.0};
            const Point5 b{v[face.c1].x - v[face.c0].x, v[face.c1].y - v[face.c0].y, v[face.c1].z - v[face.c0].z,
                           0.0, 0.0};
            unit_normal(a, b, normal);
        }
        if (object->vertex_normals) {
            object->vertex_normals[face.c0] = normal;
            object->vertex_normals[face.c1] = normal;
            object->vertex_normals[face.c2] = normal;
        }
        face.normal = normal;
    }
    return object->face_count;
}

void compute_all_face_normals() {
    if (!g_scene_objects) return;
    for (int i = 0; i < g_scene_object_count; ++i) {
        g_current_object = &g_scene_objects[i];
        compute_face_normals(g_current_object);
    }
}

template <typename T>
static void release(T*& array) {
    delete[] array;
    array = nullptr;
}

void free_object_arrays(SceneObject* object) {
    if (!object) return;
    release(object->vertex_order);
    release(object->face_order);
    release(object->faces);
    release(object->uv1_faces);
    release(object->uv2_faces);
    release(object->vertices);
    release(object->initial_vertices);
    release(object->uv1);
    release(object->uv2);
    release(object->vertex_work[0]);
    release(object->vertex_work[1]);
    release(object->vertex_normals);
    object->link_path[0] = '\0';

    object->texture1 = nullptr;
    object->texture2 = nullptr;
    object->face_count = 0;
    object->vertex_count = 0;
    object->uv1_count = 0;
    object->uv2_count = 0;

    for (CObjectGroup& group : g_object_groups.groups) {
        for (auto it = group.members.begin(); it != group.members.end(); ++it) {
            if (*it == object->name) {
                group.members.erase(it);
                break;
            }
        }
    }
}

void free_object_table() {
    g_object_groups.clear();
    if (g_scene_objects) {
        for (int i = 0; i < kMaxSceneObjects; ++i) {
            g_current_object = &g_scene_objects[i];
            free_object_arrays(g_current_object);
            // The records own their keys; the block must not take them with it.
            free_object_keyframes(g_current_object);
        }
    }
    g_scene_object_count = 0;
    std::free(g_scene_objects);
    g_scene_objects = nullptr;
    g_current_object = nullptr;
}

SceneObject* find_object_by_name(const char* name) {
    if (!g_scene_objects || !name) return nullptr;
    for (int i = 0; i < g_scene_object_count; ++i) {
        if (std::strcmp(g_scene_objects[i].name, name) == 0) return &g_scene_objects[i];
    }
    return nullptr;
}

static std::string_view trim_blanks(std::string_view s) {
    constexpr std::string_view kBlanks = " \t\n\v\f\r";
    const size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// The next name to try: the first try appends the digits, later ones replace the previous digits.
// A name too long for the field gives up its tail (on a character boundary) so the digits fit.
static void rename_with_counter(char (&name)[kObjectNameSize], int counter) {
    char digits[16];
    const int digit_count = std::snprintf(digits, sizeof digits, "%04d", counter);
    std::string_view base = name;
    if (counter > 2) {
        base = trim_blanks(base);
        base.remove_suffix(base.size() < 4 ? base.size() : 4);
    }
    const size_t room = kObjectNameSize - 1 - static_cast<size_t>(digit_count);
    std::string next(base.substr(0, utf8_prefix_length(base, room)));
    next.append(digits, static_cast<size_t>(digit_count));
    copy_to_field(name, next);
}

void make_object_names_unique(int number) {
    if (!g_scene_objects || number < 1 || number > g_scene_object_count) return;
    SceneObject& object = g_scene_objects[number - 1];
    int counter = 2;
    bool renamed = true;
    while (renamed) {
        renamed = false;
        for (int i = 1; i <= g_scene_object_count; ++i) {
            if (i == number) continue;
            const SceneObject& other = g_scene_objects[i - 1];
            if (object.face_count > 0 && other.face_count > 0 && std::strcmp(other.name, object.name) == 0) {
                rename_with_counter(object.name, counter);
                ++counter;
                renamed = true;
                break;
            }
        }
    }
}

// printf's %f follows LC_NUMERIC, which the toolkit sets from the environment.
static void put_fixed(std::FILE* file, double value, int precision) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (result.ec == std::errc()) std::fwrite(buffer, 1, static_cast<size_t>(result.ptr - buffer), file);
}

void dump_objects_text(const char* path) {
    std::FILE* file = std::fopen(path, "w");
    if (!file) return;
    const int count = g_scene_objects ? g_scene_object_count : 0;
    std::fprintf(file, "%d\n", count);
    for (int i = 0; i < count; ++i) {
        const SceneObject& o = g_scene_objects[i];
        std::fprintf(file, "\n%s\n%d   %d\n", o.name, o.vertex_count, o.face_count);
        for (const Point5* c : {&o.ambient, &o.diffuse, &o.specular, &o.emission, &o.transparency}) {
            put_fixed(file, c->x, 5);
            std::fputc(' ', file);
            put_fixed(file, c->y, 5);
            std::fputc(' ', file);
            put_fixed(file, c->z, 5);
            std::fputc('\n', file);
        }
        for (double d : {o.shininess, o.material_weight, o.fuzziness}) {
            put_fixed(file, d, 5);
            std::fputc('\n', file);
        }
        for (int v = 0; o.vertices && v < o.vertex_count; ++v) {
            std::fprintf(file, "%d    ", v);
            put_fixed(file, o.vertices[v].x, 6);
            std::fputs("   ", file);
            put_fixed(file, o.vertices[v].y, 6);
            std::fputs("   ", file);
            put_fixed(file, o.vertices[v].z, 6);
            std::fputc('\n', file);
        }
        std::fputs("\n\n", file);
        for (int f = 0; o.faces && f < o.face_count; ++f)
            std::fprintf(file, "%d    %d  %d  %d\n", f, o.faces[f].c0, o.faces[f].c1, o.faces[f].c2);
        std::fputs("\n\n", file);
    }
    std::fclose(file);
}
