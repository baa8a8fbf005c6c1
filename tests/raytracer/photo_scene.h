// Small scenes for photos: flat meshes in the object table, lights, and one photo rendered
// through the program's binding of the tracer and read back as a picture.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "imaging/image_file.h"
#include "render/raytracer_binding.h"
#include "scene/lights_winds.h"
#include "scene/scene_object.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

// Camera of every photo here: 500 above the origin looking straight down with a 90-degree
// field of view, so a square picture shows x and z from -500 to 500; picture right is +x and
// picture up is +z of the scene.
struct PhotoCamera {
    float background[3] = {0, 0, 0};
    float eye[3] = {0, 500, 0};
    float target[3] = {0, 0, 0};
    float up[3] = {0, 0, -1};
    float fov = 90;
};

// A horizontal quad at height y over [x0, x1] x [z0, z1]; u runs with x and v with z (0..1).
SceneObject& add_quad(double y, double x0, double x1, double z0, double z1);
// A triangle on the floor.
SceneObject& add_floor_triangle(Point5 a, Point5 b, Point5 c);
// Light n (appended): directional towards `towards` (scene coordinates) or a point light at it.
SceneLight& add_light(Point5 towards, bool directional, Point5 diffuse);
// A texture entry of w x h RGB texels given bottom row first; owned by the fixture.
TextureImage* make_texture(int w, int h, std::initializer_list<std::array<uint8_t, 3>> texels);

class PhotoTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Hands the scene over and renders on this thread; the picture is read from the raw file.
    std::string render(int width, int height, int quality, const std::string& name = "photo.jpg");
    bool load(const std::string& tmpName);
    std::array<int, 3> pixel(int x, int y) const;

    ScopedScriptedUi ui_;
    std::filesystem::path folder_;
    PhotoCamera camera_;
    CImageFile picture_;
};
