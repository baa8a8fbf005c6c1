// The light and wind tables: layouts shared by address, default lights, the GL light set-up.
#include <gtest/gtest.h>

#include <cstring>

#include "scene/lights_winds.h"
#include "support/gl_fixture.h"

// The distances are written as literal bytes, so a change to a record's size or a table's length
// fails here: the light count sits 8 * 1424 = 11392 bytes past the first light, the wind count 20
// * 1328 = 26560 bytes past the first wind.
TEST(LightWindTables, CountsLieDirectlyAfterTheLastRecord) {
    EXPECT_EQ(reinterpret_cast<char*>(&g_light_count),
              reinterpret_cast<char*>(&g_lights[0]) + 8 * 1424);
    EXPECT_EQ(reinterpret_cast<char*>(&g_wind_count),
              reinterpret_cast<char*>(&g_winds[0]) + 20 * 1328);
    g_wind_count = 4;
    int32_t read;
    // Reads the count through the table's own address, as code that knows only the layout would,
    // and must see the 4 just stored by name.
    std::memcpy(&read, reinterpret_cast<char*>(g_winds) + 20 * sizeof(WindSource), sizeof read);
    EXPECT_EQ(read, 4);
}

TEST(LightWindTables, DefaultLights) {
    g_lights[0].casts_shadows = 1;
    g_lights[0].position.u = 7.0;
    g_lights[3].on = 1;
    std::strcpy(g_lights[3].name, "keep");
    // Starting from 6 shows that the count is set to 3, not raised by 3.
    g_light_count = 6;
    set_default_lights();
    EXPECT_EQ(g_light_count, 3);
    const double positions[3][3] = {{600000, 400000, -600000}, {-600000, 400000, -500000}, {0, 400000, 700000}};
    const char* names[3] = {"光源 1", "光源 2", "光源 3"};
    for (int i = 0; i < 3; ++i) {
        const SceneLight& l = g_lights[i];
        EXPECT_STREQ(l.name, names[i]);
        EXPECT_EQ(l.on, 1);
        EXPECT_EQ(l.type, 0);
        EXPECT_EQ(l.position.x, positions[i][0]);
        EXPECT_EQ(l.position.y, positions[i][1]);
        EXPECT_EQ(l.position.z, positions[i][2]);
        EXPECT_EQ(l.ambient.x, 1.0);
        EXPECT_EQ(l.specular.z, 1.0);
        // This is 0.8 rounded to float and widened to double, so an exact comparison with plain
        // 0.8 would fail.
        EXPECT_EQ(l.diffuse.x, 0.800000011920929);
        EXPECT_EQ(l.diffuse.z, 0.800000011920929);
    }
    // Nothing else is touched.
    EXPECT_EQ(g_lights[0].casts_shadows, 1);
    EXPECT_EQ(g_lights[0].position.u, 7.0);
    EXPECT_EQ(g_lights[3].on, 1);
    EXPECT_STREQ(g_lights[3].name, "keep");
}

TEST(LightWindTables, ClearingWindsKeepsTheRecords) {
    g_wind_count = 2;
    g_winds[1].speed = 3.5;
    clear_wind_sources();
    EXPECT_EQ(g_wind_count, 0);
    EXPECT_EQ(g_winds[1].speed, 3.5);
}

class SceneLightsGL : public GLTest {};

TEST_F(SceneLightsGL, LightsGoToTheirGLLights) {
    // GL transforms a light's position by the modelview matrix current when it is sent, so only an
    // identity matrix lets the values read back equal those sent.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (int i = 0; i < kMaxLights; ++i) {
        SceneLight& l = g_lights[i];
        l.on = 1;
        l.type = 0;
        // The x value differs per light, 1 for the first up to 8 for the last, so a value sent to
        // the wrong GL light shows.
        l.position = Point5{1.0 + i, 2.0, 3.0, 0, 0};
        l.specular = Point5{0.25, 0.5, 0.75, 0, 0};
    }
    g_lights[1].on = 0;
    g_lights[2].type = 1;
    g_lights[3].type = 2;
    g_light_count = 8;
    apply_scene_lights();

    GLfloat v[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, v);
    EXPECT_FLOAT_EQ(v[0], 1.0f);
    EXPECT_FLOAT_EQ(v[2], -3.0f);  // scene z is negated
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    // Off: sent, but left disabled.
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
    glGetLightfv(GL_LIGHT1, GL_POSITION, v);
    EXPECT_FLOAT_EQ(v[0], 2.0f);
    // Directional: only the spot direction.
    glGetLightfv(GL_LIGHT2, GL_SPOT_DIRECTION, v);
    EXPECT_FLOAT_EQ(v[0], 3.0f);
    EXPECT_FLOAT_EQ(v[2], -3.0f);
    glGetLightfv(GL_LIGHT2, GL_POSITION, v);
    EXPECT_FLOAT_EQ(v[0], 0.0f);
    // Type 2: no position and no direction.
    glGetLightfv(GL_LIGHT3, GL_POSITION, v);
    EXPECT_FLOAT_EQ(v[0], 0.0f);
    glGetLightfv(GL_LIGHT3, GL_SPOT_DIRECTION, v);
    EXPECT_FLOAT_EQ(v[2], -1.0f);  // GL's default
    // The eighth light's specular colour.
    glGetLightfv(GL_LIGHT7, GL_SPECULAR, v);
    // GL's default specular for this light is black, so 0.5 can only have come from the scene.
    EXPECT_FLOAT_EQ(v[1], 0.5f);
    EXPECT_FLOAT_EQ(v[3], 1.0f);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT7));

    // With no lights left, the ones enabled by the call above must be switched off too, not merely
    // skipped.
    g_light_count = 0;
    apply_scene_lights();
    for (int i = 0; i < kMaxLights; ++i) EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + i)) << i;
}
