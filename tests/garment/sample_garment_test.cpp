// The shipped characters carry their waist rings at their waists, and the shipped garment scene
// holds the sample skirt ready to drape on its character.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "fileio/body_files.h"

#include "fileio/scene_files.h"
#include "scene/cloth_store.h"
#include "garment/simulation_setup.h"
#include "platform/paths.h"
#include "render/texture_manager.h"
#include "scene/character.h"
#include "support/dressed_character.h"
#include "support/scripted_ui.h"

namespace {

class SampleGarmentDrape : public testing::Test {
protected:
    void SetUp() override {
        saved_app_path_ = g_app_path;
        g_app_path = shipped_data_dir().string();
        if (!g_texture_manager) {
            own_textures_ = true;
            g_texture_manager = new CTextureManager;
        }
    }
    void TearDown() override {
        free_scene_contents();
        if (own_textures_) {
            delete g_texture_manager;
            g_texture_manager = nullptr;
        }
        g_app_path = saved_app_path_;
        g_sim_current_time = 0.0;
        g_cloth_collision_on = g_object_collision_on = 0;
    }
    ScopedScriptedUi scripted_;
    std::string saved_app_path_;
    bool own_textures_ = false;
};

}  // namespace

// Every body in 角色/ and every character of the shipped scenes: the ring lies between 45 % and
// 70 % of the body's height, round the trunk there (every vertex within 15 of the ring's height
// of a limb that crosses the ring is inside its ellipse), and no wider than twice the trunk.
TEST_F(SampleGarmentDrape, EveryShippedCharacterHasItsWaistRingAtItsWaist) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const char* folder : {"角色", "场景", "展厅"})
        for (const auto& e : fs::recursive_directory_iterator(shipped_data_dir() / folder))
            if (e.path().extension() == ".bdy" || e.path().extension() == ".scn") files.push_back(e.path());
    int characters = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        free_scene_contents();
        ASSERT_TRUE(file.extension() == ".bdy" ? open_body_file(file.string()) : open_scene_file(file.string()));
        for (int n = 0; n < g_character_count; ++n) {
            Character& c = g_characters[n];
            if (c.limb_count == 0) continue;
            ++characters;
            compute_character_bounds(&c);
            const double floor = c.extremes[kMinY].y, height = c.extremes[kMaxY].y - floor;
            const double ring = waist_ring_height(c);
            EXPECT_GT(ring, floor + 0.45 * height);
            EXPECT_LT(ring, floor + 0.7 * height);
            EXPECT_GT(c.waist_axis_x, 0.0);
            EXPECT_GT(c.waist_axis_z, 0.0);
            int trunk = 0;
            double widest = 0.0;
            for (int l = 0; l < c.limb_count; ++l) {
                const SceneObject& limb = c.limbs[l];
                const Point5* e = limb.extremes;
                const double cx = (e[kMinX].x + e[kMaxX].x) / 2 - c.centre.x, cz = (e[kMinZ].z + e[kMaxZ].z) / 2 - c.centre.z;
                if (e[kMinY].y > ring || e[kMaxY].y < ring || std::hypot(cx / c.waist_axis_x, cz / c.waist_axis_z) > 1) continue;
                ++trunk;
                for (int v = 0; v < limb.vertex_count; ++v) {
                    const Point5& p = limb.vertices[v];
                    if (std::fabs(p.y - ring) > 15.0) continue;
                    const double u = (p.x - c.centre.x) / c.waist_axis_x, w = (p.z - c.centre.z) / c.waist_axis_z;
                    EXPECT_LT(u * u + w * w, 1.0) << limb.name;
                    widest = std::max(widest, std::fabs(p.x - c.centre.x));
                }
            }
            EXPECT_GE(trunk, 1);
            EXPECT_LT(c.waist_axis_x, 2 * widest);
        }
    }
    EXPECT_GE(characters, 2) << "the sample body and the garment scene's character";
}

// The garment scene opens with the character and the skirt sewn and attached, standing round the
// waist ring outside every limb; the window test drapes it (tests/app/garment_road_test.cpp).
TEST_F(SampleGarmentDrape, SampleSceneHoldsTheSkirtSewnAndHungRoundTheWaist) {
    ASSERT_TRUE(open_scene_file((shipped_data_dir() / "场景" / "示例服装.scn").string()));
    ASSERT_EQ(g_character_count, 1);
    ASSERT_EQ(g_cloth_set_count, 1);
    ASSERT_EQ(g_cloth_sets[0].garment_count, 1);
    const Garment& skirt = g_cloth_sets[0].garments[0];
    EXPECT_EQ(skirt.panel_count, 2);
    EXPECT_EQ(skirt.seam_count, 2);
    EXPECT_EQ(skirt.attachment_count, 2);
    for (int k = 0; k < skirt.seam_count; ++k) {
        EXPECT_EQ(skirt.seams[k].active, 1);
        EXPECT_GT(skirt.seams[k].particles1.particle_count, 5);
        EXPECT_EQ(skirt.seams[k].particles1.particle_count, skirt.seams[k].particles2.particle_count);
    }
    EXPECT_EQ(skirt.attachments[0].start_angle, 180.0);
    EXPECT_EQ(skirt.attachments[0].end_angle, 360.0);
    EXPECT_EQ(skirt.attachments[1].start_angle, 0.0);
    EXPECT_EQ(skirt.attachments[1].end_angle, 180.0);
    EXPECT_EQ(g_gravity, 980.0);
    g_current_character = &g_characters[0];
    expect_round_the_waist(g_characters[0]);
}
