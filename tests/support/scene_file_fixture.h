// What the scene file tests share: small meshes, objects, characters and walls, and a fixture
// that gives each test its own work directory, a texture manager, a camera and an empty scene.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fileio/view_state.h"
#include "scene/character.h"
#include "scene/scene_object.h"
#include "support/scripted_ui.h"

// A quad of two triangles at x offset `x`, centre, scale and pose set, diffuse colour and frame
// interval not the defaults (so that a reader that drops them is caught).
void make_test_mesh(SceneObject& o, const char* name, double x);
SceneObject& add_test_object(const char* name, double x);
// One limb, "hip", made by make_test_mesh.
Character& add_test_character(const char* name, double x);
// A 250 high wall along x, its mesh textured from `texture` (none when empty).
void add_test_wall(double length, const std::filesystem::path& texture = {});

struct SceneFileFixture : ::testing::Test {
    ScopedScriptedUi scripted;
    // ZELVIK_TEST_OUTPUT/<group>/<test name>: the work directory and current folder.
    std::filesystem::path dir;
    Camera camera{};
    float background[3] = {0.1f, 0.2f, 0.3f};

    explicit SceneFileFixture(std::string group) : group_(std::move(group)) {}
    void SetUp() override;
    void TearDown() override;
    std::vector<std::string> messages() const { return scripted.ui.texts("message"); }

private:
    std::string group_;
    std::string saved_app_path_;
    std::string saved_folder_;
};
