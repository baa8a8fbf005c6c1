// The scene's other content in a photo: the simulated panels of the shown cloth set (not a
// wireframe panel, not a set number beyond the table), the walls and the characters.
#include "garment/draped_panel_scene.h"
#include "photo_scene.h"
#include "render/render_globals.h"
#include "scene/character.h"
#include "scene/wall.h"

namespace {

class ClothPhotoTest : public PhotoTest {
protected:
    void SetUp() override {
        PhotoTest::SetUp();
        draped_panel::build(false);
        ClothPanel& p = draped_panel::panel();
        p.emission = {1, 0, 0, 0, 0};
        // Above the middle of the 40 x 40 panel (scene z 0..40 is view z -40..0), seeing x and
        // z from -30 to 70.
        camera_.eye[0] = camera_.target[0] = 20;
        camera_.eye[1] = 50;
        camera_.eye[2] = camera_.target[2] = -20;
    }
    void TearDown() override {
        free_all_cloth_sets();
        PhotoTest::TearDown();
    }

    std::array<int, 3> middle_after_photo(int clothSet) {
        *raytracer_width_value() = 20;
        *raytracer_height_value() = 20;
        PhotoCamera& c = camera_;
        start_photo_render(&clothSet, &c.background[0], &c.background[1], &c.background[2], &c.eye[0], &c.eye[1],
                           &c.eye[2], &c.target[0], &c.target[1], &c.target[2], &c.up[0], &c.up[1], &c.up[2], &c.fov);
        const std::string picture = (folder_ / ("cloth" + std::to_string(clothSet) + ".jpg")).string();
        render_photo_thread(picture.c_str());
        EXPECT_TRUE(load(photo_temporary_name(picture)));
        EXPECT_EQ(pixel(1, 1), (std::array<int, 3>{0, 0, 0}));  // beside the panel
        return pixel(10, 10);
    }
};

TEST_F(ClothPhotoTest, SimulatedPanelOfTheShownSetIsInThePhoto) {
    ASSERT_EQ(draped_panel::panel().simulate, 1);
    EXPECT_EQ(middle_after_photo(1), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(middle_after_photo(2), (std::array<int, 3>{0, 0, 0}));
    draped_panel::panel().simulate = 0;  // drawn as a wireframe: not in a photo
    EXPECT_EQ(middle_after_photo(1), (std::array<int, 3>{0, 0, 0}));
}

}  // namespace

namespace {

// Walls reach the photo through the wall set's own hand-over.
TEST_F(PhotoTest, WallStandsInThePhoto) {
    CWall wall;
    wall.appendPoint({-1000, 0});
    wall.appendPoint({1000, 0});
    wall.setHeight(200);
    wall.rebuildMesh();
    wall.object.emission = {0, 1, 0, 0, 0};
    wall.object.visible = wall.object.solid = 1;
    ASSERT_GT(wall.object.face_count, 0);
    g_walls.addWall(wall);
    // Looking along the floor at the wall's middle.
    camera_ = PhotoCamera{{0, 0, 0}, {0, 100, 600}, {0, 100, 0}, {0, 1, 0}, 60};
    const std::string shown = render(16, 16, 0, "wall.jpg");
    g_walls.clear();
    ASSERT_TRUE(load(shown));
    EXPECT_EQ(pixel(8, 8), (std::array<int, 3>{0, 255, 0}));
    ASSERT_TRUE(load(render(16, 16, 0, "none.jpg")));
    EXPECT_EQ(pixel(8, 8), (std::array<int, 3>{0, 0, 0}));
}

}  // namespace

namespace {

// A character's limbs are in the photo while the character is visible.
TEST_F(PhotoTest, LimbsOfAVisibleCharacterAreInThePhoto) {
    ASSERT_TRUE(allocate_character_table());
    Character& c = g_characters[0];
    g_character_count = 1;
    ASSERT_TRUE(allocate_limb_block(&c));
    c.limb_count = 1;
    SceneObject& limb = c.limbs[0];
    limb.visible = limb.solid = 1;
    limb.vertex_count = 3;
    limb.vertices = new Point5[3]{{-400, 0, -400, 0, 0}, {400, 0, -400, 0, 0}, {0, 0, 400, 0, 0}};
    limb.face_count = 1;
    limb.faces = new ObjectFace[1]{{0, 1, 2, {0, 1, 0, 0, 0}}};
    limb.emission = {0, 0, 1, 0, 0};
    for (const auto& [visible, blue] : {std::pair{1, 255}, std::pair{0, 0}}) {
        c.visible = visible;
        ASSERT_TRUE(load(render(16, 16, 0, "body" + std::to_string(visible) + ".jpg")));
        EXPECT_EQ(pixel(8, 8), (std::array<int, 3>{0, 0, blue})) << visible;
    }
    free_all_characters();
    g_drawing_enabled = true;  // the freeing turns drawing off
}

}  // namespace
