// A fresh scene for each animation test: empty tables, default switches, scripted messages, a
// perspective camera; and builders of keyed objects and limb chains.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "animation/keyframes.h"
#include "animation/motion_path.h"
#include "animation/motions.h"
#include "fileio/scene_files.h"
#include "fileio/view_state.h"
#include "platform/text_codec.h"
#include "scene/character.h"
#include "scene/selection.h"
#include "scene/view_settings.h"
#include "scene/wall.h"
#include "support/scene_builders.h"
#include "support/scripted_ui.h"

inline Quaternion y_turn(double degrees) {
    const double h = degrees * 3.14159265358979323846 / 360.0;
    return Quaternion{0.0, std::sin(h), 0.0, std::cos(h)};
}

// Degrees about y of a rotation about y (either sign of the quaternion).
inline double y_angle(const Quaternion& q) {
    return 2.0 * std::atan2(q.y, q.w) * 180.0 / 3.14159265358979323846;
}

inline Point5 xyz(double x, double y, double z) { return Point5{x, y, z, 0.0, 0.0}; }

class AnimationScene : public ::testing::Test {
protected:
    void SetUp() override {
        reset();
        std::memset(&camera, 0, sizeof camera);
        camera.orientation = Quaternion{0, 0, 0, 1};
        g_perspective_camera = &camera;
    }
    void TearDown() override {
        reset();
        free_camera_keyframes(camera);
        g_perspective_camera = nullptr;
    }
    void reset() {
        clear_all_keyframes();
        free_scene_contents();
        clear_object_selection();
        clear_character_selection();
        g_walls.clear();
        g_motion_path.clear();
        g_object_motion.clear();
        g_character_motion.clear();
        g_animation_time = 0.0;
        g_current_camera = nullptr;
        g_animated_texture_on = 1;
        g_curve_path_on = 0;
        g_setting_path = 0;
        g_camera_animation_on = 0;
        g_realtime_running = 0;
        g_path_backwards = 0;
    }

    // A unit box at the origin, its initial shape stored, with keys at the given times whose
    // centres are `centres` and orientations `turns` (degrees about y).
    SceneObject* keyed_box(std::initializer_list<double> times, std::initializer_list<Point5> centres,
                           std::initializer_list<double> turns) {
        SceneObject* o = add_box_object("box", xyz(0, 0, 0), xyz(1, 1, 1), xyz(1, 1, 1));
        EXPECT_NE(o, nullptr);
        auto c = centres.begin();
        auto q = turns.begin();
        for (double t : times) {
            insert_object_keyframe(t, o, 0);
            ObjectKeyframe* k = o->keyframes;
            while (k->time != t) k = k->next;
            k->position = xyz(-c->x, -c->y, -c->z);
            k->orientation = y_turn(*q);
            ++c;
            ++q;
        }
        return o;
    }

    // Character 1 (appended) with `count` limbs in a chain: limb n + 1 hangs in slot 1 of limb
    // n at the point (0, -10, 0) from limb n's centre. Limb n is a two-vertex stick from its
    // centre (0, -10n, 0) down 10 units; its initial shape is relative to its joint.
    Character* chain_character(const char* name, int count) {
        EXPECT_TRUE(allocate_character_table());
        Character* c = &g_characters[g_character_count++];
        EXPECT_TRUE(allocate_limb_block(c));
        copy_to_field(c->name, name);
        c->limb_count = count;
        for (int n = 1; n <= count; ++n) {
            SceneObject& limb = c->limbs[n - 1];
            std::string limb_name = std::string(name) + "_limb" + std::to_string(n);
            copy_to_field(limb.name, limb_name);
            limb.vertex_count = 2;
            limb.vertices = new Point5[2]{};
            limb.initial_vertices = new Point5[2]{xyz(0, 0, 0), xyz(0, -10, 0)};
            limb.vertices[0] = xyz(0, -10.0 * (n - 1), 0);
            limb.vertices[1] = xyz(0, -10.0 * n, 0);
            limb.centre = xyz(0, -10.0 * (n - 1), 0);
            limb.initial_centre = xyz(0, 0, 0);
            limb.scale = xyz(1, 1, 1);
            limb.orientation = Quaternion{0, 0, 0, 1};
            limb.position = xyz(-limb.centre.x, -limb.centre.y, -limb.centre.z);
            limb.parent = n == 1 ? 0 : n - 1;
            if (n < count) {
                limb.children[0] = n + 1;
                limb.initial_child_attach[0] = xyz(0, -10, 0);
                limb.child_attach[0] = xyz(0, -10.0 * n, 0);
            }
        }
        return c;
    }

    Camera camera{};
    ScopedScriptedUi scripted;
};
