// The outside programs that read the exported files back in the export tests: the Open Asset
// Import Library's `assimp` tool (OBJ, DXF, 3DS and, through Castle's `tovrmlx3d` converter
// to X3D, VRML) and `povray`. Each runs on paths the test made, quoted for the shell.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/wait.h>
#include <sstream>
#include <string>
#include <vector>

#include "fileio/export_scene.h"
#include "platform/text_codec.h"
#include "scene/scene_object.h"
#include "support/test_files.h"

namespace export_readers {

// Appends a mesh object with the given vertices and faces; every vertex normal is (0, 0, 1).
inline SceneObject* add_mesh(const char* name, std::vector<Point5> vertices, std::vector<std::array<int, 3>> faces) {
    EXPECT_TRUE(allocate_object_table());
    SceneObject* o = &g_scene_objects[g_scene_object_count++];
    copy_to_field(o->name, name);
    o->vertex_count = static_cast<int32_t>(vertices.size());
    o->face_count = static_cast<int32_t>(faces.size());
    o->vertices = new Point5[vertices.size() + 1];
    o->vertex_normals = new Point5[vertices.size() + 1];
    for (size_t i = 0; i < vertices.size(); ++i) {
        o->vertices[i] = vertices[i];
        o->vertex_normals[i] = {0, 0, 1, 0, 0};
    }
    o->faces = new ObjectFace[faces.size() + 1]();
    for (size_t i = 0; i < faces.size(); ++i) o->faces[i] = {faces[i][0], faces[i][1], faces[i][2], {}};
    compute_object_bounds(o);
    return o;
}


struct RunResult {
    int status = -1;
    std::string output;  // stdout and stderr together
};

inline RunResult run(const std::string& command) {
    RunResult r;
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buffer;
    for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) r.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// What `assimp info` reports of a file after its default post-processing.
struct AssimpInfo {
    bool loaded = false;
    int meshes = -1, vertices = -1, faces = -1, materials = -1, lights = -1;
    std::vector<std::string> mesh_names;
    std::string output;
};

inline int field_after(const std::string& text, const std::string& label) {
    const size_t at = text.find("\n" + label);
    if (at == std::string::npos) return -1;
    return std::atoi(text.c_str() + at + 1 + label.size());
}

inline AssimpInfo assimp_info(const std::filesystem::path& file) {
    AssimpInfo info;
    const RunResult r = run("assimp info " + shell_quoted(file));
    info.output = r.output;
    info.loaded = r.status == 0 && r.output.find("Importing file ...                   OK") != std::string::npos;
    if (!info.loaded) return info;
    info.meshes = field_after(r.output, "Meshes:");
    info.vertices = field_after(r.output, "Vertices:");
    info.faces = field_after(r.output, "Faces:");
    info.materials = field_after(r.output, "Materials:");
    info.lights = field_after(r.output, "Lights:");
    // "    0 (name): [v / b / f | triangle]"
    std::istringstream lines(r.output.substr(r.output.find("Meshes:  (name)")));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && line.find(": [") != std::string::npos) {
        const size_t open = line.find('(');
        const size_t close = line.rfind("): [");
        if (open != std::string::npos && close != std::string::npos && close > open)
            info.mesh_names.push_back(line.substr(open + 1, close - open - 1));
    }
    return info;
}

// A VRML file read by Castle's converter (which reports every parse problem as a warning) and
// its X3D output counted by assimp. `problems` holds what the converter said.
struct VrmlInfo {
    std::string problems;
    AssimpInfo x3d;
};

inline VrmlInfo vrml_info(const std::filesystem::path& wrl) {
    VrmlInfo info;
    const std::filesystem::path x3d = std::filesystem::path(wrl).replace_extension(".x3d");
    const std::filesystem::path log = std::filesystem::path(wrl).replace_extension(".log");
    const RunResult r = run("tovrmlx3d " + shell_quoted(wrl) + " --encoding xml > " + shell_quoted(x3d) + " 2> " + shell_quoted(log));
    std::ifstream in(log);
    info.problems.assign(std::istreambuf_iterator<char>(in), {});
    if (r.status != 0) info.problems += "tovrmlx3d exit " + std::to_string(r.status);
    info.x3d = assimp_info(x3d);
    return info;
}

inline std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file as assimp reads it, written out again by assimp as OBJ and MTL and taken back from that
// text: per material its diffuse colour and map, per mesh its material, triangles and signed
// volume (positive when the triangles face outward, counter-clockwise seen from outside).
struct AssimpMaterial {
    std::array<double, 3> kd{-1, -1, -1};
    std::string map;
};
struct AssimpMesh {
    std::string material;
    int triangles = 0;
    double volume = 0;
};
struct AssimpScene {
    bool loaded = false;
    std::map<std::string, AssimpMaterial> materials;
    std::vector<AssimpMesh> meshes;
    std::string output;
    double volume() const {
        double v = 0;
        for (const AssimpMesh& m : meshes) v += m.volume;
        return v;
    }
};

inline AssimpScene assimp_scene(const std::filesystem::path& file) {
    AssimpScene scene;
    const std::filesystem::path out = file.string() + ".assimp.obj";
    const std::filesystem::path mtl = file.string() + ".assimp.mtl";
    std::filesystem::remove(out);
    std::filesystem::remove(mtl);
    const RunResult r = run("assimp export " + shell_quoted(file) + " " + shell_quoted(out));
    scene.output = r.output;
    scene.loaded = r.status == 0 && std::filesystem::exists(out);
    if (!scene.loaded) return scene;
    std::istringstream m(read_text(mtl));
    std::string line, current;
    while (std::getline(m, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "newmtl") {
            current = line.substr(line.find("newmtl") + 7);
            scene.materials[current];
        } else if (key == "Kd") {
            auto& kd = scene.materials[current].kd;
            words >> kd[0] >> kd[1] >> kd[2];
        } else if (key == "map_Kd") {
            std::getline(words >> std::ws, scene.materials[current].map);
        }
    }
    std::vector<std::array<double, 3>> v;
    std::istringstream o(read_text(out));
    AssimpMesh* mesh = nullptr;
    while (std::getline(o, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "v") {
            std::array<double, 3> p{};
            words >> p[0] >> p[1] >> p[2];
            v.push_back(p);
        } else if (key == "usemtl") {
            scene.meshes.push_back({line.substr(line.find("usemtl") + 7), 0, 0});
            mesh = &scene.meshes.back();
        } else if (key == "f" && mesh) {
            std::vector<int> corners;
            for (std::string c; words >> c;) corners.push_back(std::atoi(c.c_str()));
            for (size_t k = 2; k < corners.size(); ++k) {
                const auto& a = v[size_t(corners[0] - 1)];
                const auto& b = v[size_t(corners[k - 1] - 1)];
                const auto& c = v[size_t(corners[k] - 1)];
                mesh->volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                                 a[2] * (b[0] * c[1] - b[1] * c[0])) / 6;
                ++mesh->triangles;
            }
        }
    }
    return scene;
}

// Two pictures of one size (RGB, rows in the same order) compared as a photo and its outside
// rendering are: the mean grey of each, and the grey of each cell of a grid over them.
struct PictureComparison {
    double mean_ours = 0, mean_theirs = 0;
    double worst = 0;  // the largest difference of one cell
    std::string grid;  // ours/theirs, cell by cell
};

inline std::vector<double> grey_cells(const uint8_t* rgb, int width, int height, int across, int down) {
    std::vector<double> out(size_t(across * down), 0.0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = rgb + (size_t(y) * width + x) * 3;
            out[size_t(y * down / height * across + x * across / width)] += (p[0] + p[1] + p[2]) / 3.0;
        }
    for (double& c : out) c /= double(width / across) * double(height / down);
    return out;
}

inline PictureComparison compare_pictures(const uint8_t* ours, const uint8_t* theirs, int width, int height,
                                          int across, int down) {
    PictureComparison r;
    const std::vector<double> a = grey_cells(ours, width, height, across, down);
    const std::vector<double> b = grey_cells(theirs, width, height, across, down);
    for (size_t i = 0; i < a.size(); ++i) {
        r.mean_ours += a[i] / double(a.size());
        r.mean_theirs += b[i] / double(a.size());
        r.worst = std::max(r.worst, std::fabs(a[i] - b[i]));
        r.grid += std::to_string(int(a[i])) + "/" + std::to_string(int(b[i])) + (i % size_t(across) == size_t(across) - 1 ? "\n" : " ");
    }
    return r;
}

// Renders the POV-Ray file at 64 x 48 (or the size given) without a display into a PNG beside it;
// true when povray ended well and wrote the picture. `log` receives its output.
inline bool povray_renders(const std::filesystem::path& pov, std::string& log, int width = 64, int height = 48) {
    const std::filesystem::path png = std::filesystem::path(pov).replace_extension(".png");
    std::filesystem::remove(png);
    // povray splits an option at blanks unless its value is in double quotes, and opens no path
    // with other than ASCII characters: it is given the names inside the file's folder.
    const RunResult r = run("cd " + shell_quoted(pov.parent_path()) + " && povray +W" + std::to_string(width) + " +H" +
                            std::to_string(height) + " -D -V " + shell_quoted("+O\"" + png.filename().string() + "\"") +
                            " " + shell_quoted("+I\"" + pov.filename().string() + "\""));
    log = r.output;
    return r.status == 0 && std::filesystem::exists(png) && std::filesystem::file_size(png) > 0;
}

// Writes one export type into a file and returns its text.
inline std::string export_type_text(int type, const std::filesystem::path& p) {
    std::FILE* f = std::fopen(p.c_str(), "w");
    EXPECT_NE(f, nullptr);
    if (!f) return {};
    EXPECT_TRUE(export_scene_as(type, f));
    std::fclose(f);
    return read_text(p);
}

}  // namespace export_readers
