// The shipped characters carry their waist rings at their waists, and the shipped garment scene
// drapes as the simulation window drapes it: the skirt hangs at the character's waist ring,
// outside every limb, and comes to rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "fileio/body_files.h"

#include "fileio/scene_files.h"
#include "garment/cloth_records.h"
#include "garment/simulation_driver.h"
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

// 动画模拟 > 动力学仿真 > Start on the garment scene, here from its run: three simulated seconds
// with object collision on leave every waist-line particle within 3 units of the ring's height,
// no particle inside a limb, the hem well below the waist and the cloth at rest (no particle
// faster than 10 units a second, where the shipped body before made 56).
TEST_F(SampleGarmentDrape, SampleSceneDrapesTheSkirtToRestAtTheWaist) {
    ASSERT_TRUE(open_scene_file((shipped_data_dir() / "场景" / "示例服装.scn").string()));
    ASSERT_EQ(g_character_count, 1);
    ASSERT_EQ(g_cloth_set_count, 1);
    ASSERT_EQ(g_cloth_sets[0].garment_count, 1);
    const Garment& skirt = g_cloth_sets[0].garments[0];
    EXPECT_EQ(skirt.panel_count, 2);
    EXPECT_EQ(skirt.seam_count, 2);
    EXPECT_EQ(skirt.attachment_count, 2);
    g_current_character = &g_characters[0];
    const Character& body = g_characters[0];
    const double ring = waist_ring_height(body);
    // It starts round the character, outside it, at its waist.
    const DrapeMeasure start = measure_drape(body);
    EXPECT_EQ(start.insideLimbs, 0);
    EXPECT_NEAR(start.waistLow, ring, 1.0);
    EXPECT_NEAR(start.waistHigh, ring, 1.0);
    EXPECT_GT(start.lowest, 0.0);

    CSimulationRun run;
    run.objectCollision = 1;
    run.applyCollisionSwitches();
    run.timeLength = 3.0f;
    ASSERT_TRUE(run.start());
    int inside = 0;
    for (long ticks = 0; run.running && ticks < 1000000; ++ticks) {
        run.tick();
        if (ticks % 200 == 0) inside = std::max(inside, measure_drape(body).insideLimbs);
    }
    EXPECT_FALSE(run.running);
    EXPECT_GE(run.finishedTime, 3.0f);
    const DrapeMeasure end = measure_drape(body);
    EXPECT_EQ(inside, 0) << "during the run";
    EXPECT_EQ(end.insideLimbs, 0);
    EXPECT_GT(end.waistParticles, 20);
    EXPECT_NEAR(end.waistLow, ring, 3.0);
    EXPECT_NEAR(end.waistHigh, ring, 3.0);
    EXPECT_LT(end.lowest, ring - 40.0);
    EXPECT_LT(end.fastest, 10.0);
    const std::vector<std::string> said = scripted_.ui.texts("message");
    EXPECT_EQ(std::count(said.begin(), said.end(), "仿真完成."), 1);
}
