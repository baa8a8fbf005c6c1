// What the photo command tests share: the ray tracer bound, the scene's lights cleared for the
// test's own, and after it the lights given back and the photo's state dropped.
#pragma once

#include "file_command_fixture.h"

#include "render/raytracer_binding.h"
#include "scene/lights_winds.h"

class PhotoFixture : public FileCommandTest {
protected:
    void SetUp() override {
        FileCommandTest::SetUp();
        ASSERT_TRUE(bind_raytracer());
        lights_ = g_light_table;
        g_light_count = 0;
    }
    // After the test's own windows are gone.
    void TearDown() override {
        g_light_table = lights_;  // the views light the later tests' scenes with them
        *g_photo_cancel = 0;
        free_photo_render_data();
        FileCommandTest::TearDown();
    }

private:
    LightTable lights_{};
};
