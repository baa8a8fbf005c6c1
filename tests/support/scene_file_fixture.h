// What the native file tests share: small meshes, objects, characters and walls, and a fixture
// that gives each test its own work directory, a texture manager, a camera and an empty scene.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fileio/archive.h"
#include "fileio/view_state.h"
#include "scene/character.h"
#include "scene/scene_object.h"
#include "support/scripted_ui.h"

// A quad of two triangles at x offset `x`, centre, scale and pose set, diffuse colour and frame
// interval not the defaults (so that a reader that drops them is caught).
void make_test_mesh(SceneObject& o, const char* name, double x);
SceneObject& add_test_object(const char* name, double x);
// The same quad in the form a read leaves it (centred on its extremes, initial shape about the
// centre, axis points 10 out, identity pose at (x, 1, 2)), so that writing it again gives the same
// bytes; shininess 40 besides.
void make_read_form_mesh(SceneObject& o, const char* name, double x);
// One limb, "hip", made by make_test_mesh.
Character& add_test_character(const char* name, double x);
// A 250 high wall along x, its mesh textured from `texture` (none when empty).
void add_test_wall(double length, const std::filesystem::path& texture = {});

// The head of a file as an older writer of `version` made it (none for version 0), then its view
// state: a mid-grey background, no measure points, the distance and the three axis distances
// `distance`, both copies of the speed `speed`, every switch off but the mouse mode (one switch
// fewer before the textures switch came), and a camera whose eye, up and target (and their local
// copies) are all ones, with no angles, pivot or turn, and no keys.
void write_older_view_state(Archive& ar, int32_t version, double distance, double speed, int32_t mouse_mode);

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
