// What the importer tests share: a fixture with its own folder, texture manager and scripted
// answers, small file writers, and the outside reader `assimp` asked for its face count.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui_services.h"
#include "scene/object_group.h"
#include "scene/scene_object.h"
#include "support/scene_file_fixture.h"
#include "support/test_files.h"

struct ImportTest : SceneFileFixture {
    ImportTest() : SceneFileFixture("importers") {}

    std::string write_text(const std::string& name, const std::string& text) {
        const std::filesystem::path p = dir / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    std::string write_bytes(const std::string& name, const Bytes& bytes) {
        write_file(dir / name, bytes);
        return (dir / name).string();
    }
    int count() const { return g_scene_objects ? g_scene_object_count : 0; }
    SceneObject& object(int i) { return g_scene_objects[i]; }
    std::vector<std::string> groups() const {
        std::vector<std::string> names;
        for (const CObjectGroup& g : g_object_groups.groups) names.push_back(g.getName());
        return names;
    }
    std::vector<std::string> info() const { return scripted.ui.texts("info"); }
    // Every face corner and UV face corner within its array: the views would read past it otherwise.
    static void expect_indices_in_range(const SceneObject& o) {
        for (int f = 0; f < o.face_count; ++f) {
            for (int c : {o.faces[f].c0, o.faces[f].c1, o.faces[f].c2}) {
                ASSERT_GE(c, 0);
                ASSERT_LT(c, o.vertex_count);
            }
            if (o.uv1_faces) {
                for (int c : {o.uv1_faces[f].c0, o.uv1_faces[f].c1, o.uv1_faces[f].c2}) {
                    ASSERT_GE(c, 0);
                    ASSERT_LT(c, o.uv1_count);
                }
            }
            if (o.uv2_faces) {
                for (int c : {o.uv2_faces[f].c0, o.uv2_faces[f].c1, o.uv2_faces[f].c2}) {
                    ASSERT_GE(c, 0);
                    ASSERT_LT(c, o.uv2_count);
                }
            }
        }
    }
    int total_faces() const {
        int n = 0;
        for (int i = 0; i < count(); ++i) n += g_scene_objects[i].face_count;
        return n;
    }
};

// The "Faces:" total that the outside reader reports for a file; -1 when it refuses the file.
inline int assimp_face_count(const std::string& path) {
    const std::string command = "assimp info '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char line[512];
    int faces = -1;
    while (std::fgets(line, sizeof line, pipe)) {
        if (std::sscanf(line, "Faces: %d", &faces) == 1) break;
    }
    pclose(pipe);
    return faces;
}
