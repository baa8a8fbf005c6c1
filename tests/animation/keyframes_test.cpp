#include "animation/keyframes.h"
#include "animation/keyframe_editing.h"

#include "animation_fixture.h"

#include <vector>

namespace {

using Keyframes = AnimationScene;

struct PoseCase {
    double t;
    double x;      // the posed centre's x
    double angle;  // degrees about y
};

// Keys at 1 s (x = 10, 0 degrees) and 3 s (x = 30, 90 degrees).
TEST_F(Keyframes, ObjectPoseIsClampedAtBothEndsAndInterpolatedBetween) {
    SceneObject* o = keyed_box({1.0, 3.0}, {xyz(10, 0, 0), xyz(30, 0, 0)}, {0.0, 90.0});
    const PoseCase cases[] = {
        {-2.0, 10, 0}, {0.0, 10, 0}, {1.0, 10, 0}, {1.5, 15, 22.5}, {2.0, 20, 45}, {3.0, 30, 90}, {5.0, 30, 90},
    };
    for (const PoseCase& c : cases) {
        set_animation_time(c.t);
        EXPECT_NEAR(o->centre.x, c.x, 1e-9) << "t = " << c.t;
        EXPECT_NEAR(y_angle(o->orientation), c.angle, 1e-9) << "t = " << c.t;
        // The mesh follows the pose: the +x face's first corner (1, -1, -1) turned about y (row
        // vectors: x' = x cos a - z sin a) and moved.
        const double a = c.angle * 3.14159265358979323846 / 180.0;
        EXPECT_NEAR(o->vertices[0].x, c.x + std::cos(a) + std::sin(a), 1e-9) << "t = " << c.t;
    }
}

TEST_F(Keyframes, RotationTakesTheShorterArcAcrossHalfATurn) {
    // 170 and -170 degrees: 20 degrees apart through 180, not 340 through 0.
    SceneObject* o = keyed_box({0.0, 2.0}, {xyz(0, 0, 0), xyz(0, 0, 0)}, {170.0, -170.0});
    const PoseCase cases[] = {{0.5, 0, 175.0}, {1.0, 0, 180.0}, {1.5, 0, -175.0}};
    for (const PoseCase& c : cases) {
        set_animation_time(c.t);
        double angle = y_angle(o->orientation);
        double diff = std::remainder(angle - c.angle, 360.0);
        EXPECT_NEAR(diff, 0.0, 1e-9) << "t = " << c.t << " angle " << angle;
    }
}

TEST_F(Keyframes, PosingAgainDoesNotAccumulate) {
    SceneObject* o = keyed_box({0.0, 1.0}, {xyz(0, 0, 0), xyz(5, 2, 1)}, {0.0, 33.0});
    set_animation_time(0.37);
    const std::vector<Point5> first(o->vertices, o->vertices + o->vertex_count);
    for (int i = 0; i < 50; ++i) set_animation_time(0.37);
    for (int i = 0; i < o->vertex_count; ++i) {
        EXPECT_DOUBLE_EQ(o->vertices[i].x, first[static_cast<size_t>(i)].x);
        EXPECT_DOUBLE_EQ(o->vertices[i].z, first[static_cast<size_t>(i)].z);
    }
}

TEST_F(Keyframes, SingleKeyAndEqualTimesAreSound) {
    SceneObject* single = keyed_box({2.0}, {xyz(7, 0, 0)}, {10.0});
    for (double t : {0.0, 2.0, 9.0}) {
        set_animation_time(t);
        EXPECT_NEAR(single->centre.x, 7.0, 1e-12);
    }
    // Two keys sharing a time (as a file may hold them): the first of them is used at that time,
    // and no division by their zero span happens around it.
    SceneObject* twins = keyed_box({1.0, 2.0, 3.0}, {xyz(1, 0, 0), xyz(2, 0, 0), xyz(3, 0, 0)}, {0, 0, 0});
    twins->keyframes->next->time = 1.0;
    const PoseCase cases[] = {{0.5, 1, 0}, {1.0, 1, 0}, {2.0, 2.5, 0}, {3.5, 3, 0}};
    for (const PoseCase& c : cases) {
        set_animation_time(c.t);
        EXPECT_TRUE(std::isfinite(twins->centre.x));
        EXPECT_NEAR(twins->centre.x, c.x, 1e-12) << "t = " << c.t;
    }
}

TEST_F(Keyframes, CyclicObjectsWrapTowardZero) {
    SceneObject* o = keyed_box({1.0, 3.0}, {xyz(10, 0, 0), xyz(30, 0, 0)}, {0, 0});
    o->cyclic = 1;
    o->cycle_length = 4.0;
    const PoseCase cases[] = {{9.0, 10, 0}, {6.0, 20, 0}, {-1.0, 10, 0}, {-2.0, 10, 0}};
    for (const PoseCase& c : cases) {
        set_animation_time(c.t);
        EXPECT_NEAR(o->centre.x, c.x, 1e-9) << "t = " << c.t;
    }
    // A cycle length of 0 leaves the time as it is.
    o->cycle_length = 0.0;
    set_animation_time(2.0);
    EXPECT_NEAR(o->centre.x, 20.0, 1e-9);
    EXPECT_EQ(wrap_cycle_time(-5.0, 4.0), -1.0);
}

// Two characters and the camera, each keyed 0 -> 40 along x over 0 to 4 s, each repeating by
// the cycle length its own record holds; the length get_animation_length gives each is its
// own last key's time.
TEST_F(Keyframes, CharactersAndTheCameraRepeatByTheirOwnCycleLengths) {
    Character* a = chain_character("a", 2);
    Character* b = chain_character("b", 2);
    for (Character* c : {a, b}) {
        insert_character_limb_keyframes(c, 0.0);
        insert_character_limb_keyframes(c, 4.0);
        c->limbs[0].keyframes->next->position.x -= 40.0;
        c->cyclic = 1;
    }
    g_current_camera = &camera;
    insert_camera_keyframe(0.0);
    camera.pivot = xyz(40, 0, 0);
    insert_camera_keyframe(4.0);
    camera.cyclic = 1;
    g_camera_animation_on = 1;

    struct CycleCase {
        double a_length, b_length, camera_length;
        double t;
        double a_x, b_x, camera_x;
    };
    const CycleCase cases[] = {
        {2.0, 3.0, 2.5, 5.0, 10.0, 20.0, 0.0},
        {2.0, 3.0, 2.5, 1.0, 10.0, 10.0, 10.0},
        {0.0, 3.0, 4.0, 6.5, 40.0, 5.0, 25.0},  // a length of 0 does not repeat
    };
    for (const CycleCase& c : cases) {
        a->cycle_length = c.a_length;
        b->cycle_length = c.b_length;
        camera.cycle_length = c.camera_length;
        set_animation_time(c.t);
        EXPECT_NEAR(a->limbs[0].centre.x, c.a_x, 1e-9) << "t = " << c.t;
        EXPECT_NEAR(b->limbs[0].centre.x, c.b_x, 1e-9) << "t = " << c.t;
        EXPECT_NEAR(camera.pivot.x, c.camera_x, 1e-9) << "t = " << c.t;
    }

    b->limbs[0].keyframes->next->time = 3.0;
    get_animation_length();
    EXPECT_EQ(a->cycle_length, 4.0);
    EXPECT_EQ(b->cycle_length, 3.0);
    EXPECT_EQ(camera.cycle_length, 4.0);
}

TEST_F(Keyframes, LoopsWithoutKeysChangeNothing) {
    SceneObject* o = add_box_object("still", xyz(3, 4, 5), xyz(1, 1, 1), xyz(1, 1, 1));
    o->cyclic = 1;
    o->cycle_length = 0.0;
    Character* c = chain_character("nobody", 3);
    c->cyclic = 1;
    camera.eye[0] = 42.0f;
    camera.cyclic = 1;
    g_camera_animation_on = 1;
    const Point5 before = o->vertices[0];
    const Point5 limb_before = c->limbs[2].vertices[1];
    for (double t : {0.0, 1.0, -3.0, 1e9}) set_animation_time(t);
    EXPECT_EQ(o->vertices[0].x, before.x);
    EXPECT_EQ(o->centre.y, 4.0);
    EXPECT_EQ(c->limbs[2].vertices[1].y, limb_before.y);
    EXPECT_EQ(camera.eye[0], 42.0f);
}

TEST_F(Keyframes, VisibilitySwitchesAtTheLaterKey) {
    SceneObject* o = keyed_box({2.0, 4.0}, {xyz(0, 0, 0), xyz(0, 0, 0)}, {0, 0});
    o->keyframes->visible = 0;
    o->keyframes->next->visible = 1;
    const std::pair<double, int> cases[] = {{1.0, 0}, {2.0, 0}, {3.999, 0}, {4.0, 1}, {6.0, 1}};
    for (auto [t, visible] : cases) {
        set_animation_time(t);
        EXPECT_EQ(o->visible, visible) << "t = " << t;
    }
}

TEST_F(Keyframes, CurvePathsFollowTheCatmullRomCurveThroughTheKeys) {
    SceneObject* o = keyed_box({0.0, 1.0, 2.0}, {xyz(0, 0, 0), xyz(10, 10, 0), xyz(20, 0, 0)}, {0, 0, 0});
    g_curve_path_on = 1;
    set_animation_time(0.5);
    // Control points (K0, K0, K1, K2, K2); the segment from K0 to K1 at u = 0.5 weights
    // K0, K0, K1, K2 by -1/16, 9/16, 9/16, -1/16 (offsets are minus the centres).
    const double y = -(0.5625 * 10.0 - 0.0625 * 0.0);
    EXPECT_NEAR(o->position.y, y, 1e-6);
    EXPECT_NEAR(o->centre.y, -y, 1e-6);
    g_curve_path_on = 0;
    set_animation_time(0.5);
    EXPECT_NEAR(o->centre.y, 5.0, 1e-12);
}

TEST_F(Keyframes, CameraIsFreeOutsideItsKeysAndInterpolatedBetween) {
    g_current_camera = &camera;
    camera.local_eye[2] = 100.0f;
    camera.pivot = xyz(0, 0, 0);
    insert_camera_keyframe(1.0);
    camera.local_eye[2] = 300.0f;
    camera.pivot = xyz(50, 0, 0);
    insert_camera_keyframe(3.0);
    g_camera_animation_on = 1;

    camera.local_eye[2] = 7.0f;
    camera.eye[0] = -1.0f;
    for (double t : {0.0, 5.0}) {
        set_animation_time(t);
        EXPECT_EQ(camera.local_eye[2], 7.0f) << "t = " << t;
        EXPECT_EQ(camera.eye[0], -1.0f) << "t = " << t;
    }
    set_animation_time(2.0);
    EXPECT_FLOAT_EQ(camera.local_eye[2], 200.0f);
    EXPECT_FLOAT_EQ(camera.eye[0], 25.0f);   // world eye = local eye turned + pivot
    EXPECT_FLOAT_EQ(camera.eye[2], 200.0f);
    set_animation_time(3.0);
    EXPECT_FLOAT_EQ(camera.local_eye[2], 300.0f);

    // While the real-time loop runs camera keys are not applied.
    g_realtime_running = 1;
    set_animation_time(1.0);
    EXPECT_FLOAT_EQ(camera.local_eye[2], 300.0f);
}

TEST_F(Keyframes, RecordingKeepsTheListSortedAndOverwritesExactTimes) {
    SceneObject* o = add_box_object("rec", xyz(1, 2, 3), xyz(1, 1, 1), xyz(1, 1, 1));
    for (double t : {2.0, 1.0, 4.0, 3.0, 2.0000001}) insert_object_keyframe(t, o, 0);
    std::vector<double> forward, backward;
    const ObjectKeyframe* tail = nullptr;
    for (const ObjectKeyframe* k = o->keyframes; k; k = k->next) {
        forward.push_back(k->time);
        tail = k;
    }
    for (const ObjectKeyframe* k = tail; k; k = k->previous) backward.insert(backward.begin(), k->time);
    EXPECT_EQ(forward, (std::vector<double>{1.0, 2.0, 2.0000001, 3.0, 4.0}));
    EXPECT_EQ(backward, forward);
    EXPECT_EQ(o->keyframes->previous, nullptr);
    // The first key fixed the initial shape; the offset is minus the centre.
    EXPECT_DOUBLE_EQ(o->keyframes->position.x, -1.0);

    // Overwriting at 2.0 keeps the key's attachment table and its time.
    ObjectKeyframe* at2 = o->keyframes->next;
    std::strcpy(at2->attached_names[0], "tied");
    o->centre = xyz(9, 9, 9);
    insert_object_keyframe(2.0, o, 0);
    EXPECT_EQ(o->keyframes->next, at2);
    EXPECT_STREQ(at2->attached_names[0], "tied");
    EXPECT_DOUBLE_EQ(at2->position.x, -9.0);
    EXPECT_EQ(at2->time, 2.0);
}

TEST_F(Keyframes, SetFrameRefusesNegativeTimesAndRecordsTheSelection) {
    SceneObject* a = add_box_object("a", xyz(4, 0, 0), xyz(1, 1, 1), xyz(1, 1, 1));
    add_box_object("b", xyz(8, 0, 0), xyz(1, 1, 1), xyz(1, 1, 1));
    append_selected_object(1);
    append_selected_object(2);
    g_object_selection->reference_point = xyz(6, 0, 0);
    g_camera_animation_on = 1;

    insert_keyframes_at_time(-0.5);
    EXPECT_EQ(scripted.ui.texts("message"), std::vector<std::string>{"零(time = 0.0)时间前不能插入关键帧 !"});
    EXPECT_EQ(a->keyframes, nullptr);
    EXPECT_EQ(camera.keyframes, nullptr);

    insert_keyframes_at_time(0.0);
    ASSERT_NE(a->keyframes, nullptr);
    ASSERT_NE(g_scene_objects[1].keyframes, nullptr);
    // The recorded offset is the negated selection centre.
    EXPECT_DOUBLE_EQ(a->keyframes->position.x, -6.0);
    EXPECT_DOUBLE_EQ(g_scene_objects[1].keyframes->position.x, -6.0);
    ASSERT_NE(camera.keyframes, nullptr);
    EXPECT_EQ(camera.keyframes->time, 0.0);
}

TEST_F(Keyframes, WallsAreRecordedAndPosedLikeObjects) {
    CWall wall;
    wall.appendPoint(Point2{0, 0});
    wall.appendPoint(Point2{100, 0});
    wall.rebuildMesh();
    g_walls.walls.push_back(wall);
    g_walls.selectedWalls = {0};
    SceneObject& o = g_walls.walls[0].object;
    g_walls.selectionCentre = o.centre;
    insert_keyframes_at_time(1.0);
    ASSERT_NE(o.keyframes, nullptr);
    o.keyframes->position.x -= 50.0;  // the key's centre 50 further along x
    const double centre_x = o.centre.x;
    set_animation_time(1.0);
    EXPECT_NEAR(o.centre.x, centre_x + 50.0, 1e-9);
}

TEST_F(Keyframes, LimbsHangAtTheirParentsAttachPoints) {
    Character* c = chain_character("walker", 3);
    insert_character_limb_keyframes(c, 0.0);
    insert_character_limb_keyframes(c, 2.0);
    // The root moves 20 along x at 2 s, the middle limb turns 90 degrees about z at 2 s; the last
    // limb loses its keys and keeps its pose values.
    SceneObject& root = c->limbs[0];
    SceneObject& middle = c->limbs[1];
    SceneObject& last = c->limbs[2];
    root.keyframes->next->position.x -= 20.0;
    const double h = 3.14159265358979323846 / 4.0;
    middle.keyframes->next->orientation = Quaternion{0, 0, std::sin(h), std::cos(h)};
    free_object_keyframes(&last);

    set_animation_time(2.0);
    EXPECT_NEAR(root.centre.x, 20.0, 1e-9);
    // The middle limb starts at the root's attach point (20, -10) and points along +x or -x.
    EXPECT_NEAR(middle.centre.x, 20.0, 1e-9);
    EXPECT_NEAR(middle.centre.y, -10.0, 1e-9);
    EXPECT_NEAR(std::fabs(middle.vertices[1].x - 20.0), 10.0, 1e-9);
    EXPECT_NEAR(middle.vertices[1].y, -10.0, 1e-9);
    // The unkeyed last limb hangs at the turned middle limb's attach point.
    EXPECT_NEAR(last.centre.x, middle.child_attach[0].x, 1e-9);
    EXPECT_NEAR(last.centre.y, middle.child_attach[0].y, 1e-9);

    set_animation_time(1.0);
    EXPECT_NEAR(root.centre.x, 10.0, 1e-9);
}

TEST_F(Keyframes, RecordingThePathLeavesTheSelectedCharacterInPlace) {
    Character* a = chain_character("a", 2);
    Character* b = chain_character("b", 2);
    for (Character* c : {a, b}) {
        insert_character_limb_keyframes(c, 0.0);
        insert_character_limb_keyframes(c, 1.0);
        c->limbs[0].keyframes->next->position.x -= 10.0;
    }
    set_character_selection(1, 0, xyz(0, 0, 0));
    g_setting_path = 1;
    set_animation_time(1.0);
    EXPECT_NEAR(a->limbs[0].centre.x, 0.0, 1e-9);
    EXPECT_NEAR(b->limbs[0].centre.x, 10.0, 1e-9);
}

TEST_F(Keyframes, ClearingFreesTheChosenLists) {
    SceneObject* a = keyed_box({1.0}, {xyz(0, 0, 0)}, {0});
    SceneObject* b = keyed_box({1.0}, {xyz(0, 0, 0)}, {0});
    Character* c = chain_character("c", 2);
    insert_character_limb_keyframes(c, 1.0);
    g_current_camera = &camera;
    insert_camera_keyframe(1.0);
    append_selected_object(2);
    set_character_selection(0, 0, xyz(0, 0, 0));
    clear_selected_keyframes();  // camera animation off: the camera keeps its keys
    EXPECT_NE(a->keyframes, nullptr);
    EXPECT_EQ(b->keyframes, nullptr);
    EXPECT_EQ(c->limbs[0].keyframes, nullptr);
    EXPECT_NE(camera.keyframes, nullptr);
    clear_all_keyframes();
    EXPECT_EQ(a->keyframes, nullptr);
    EXPECT_EQ(camera.keyframes, nullptr);
}

TEST_F(Keyframes, KeyFreePosingFollowsOrientationAndOffset) {
    Character* c = chain_character("p", 2);
    c->limbs[0].position = xyz(-5, 0, 0);
    const double h = 3.14159265358979323846 / 4.0;
    c->limbs[1].orientation = Quaternion{0, 0, std::sin(h), std::cos(h)};
    pose_character(c);
    EXPECT_NEAR(c->limbs[0].centre.x, 5.0, 1e-12);
    EXPECT_NEAR(c->limbs[1].centre.x, 5.0, 1e-12);
    EXPECT_NEAR(c->limbs[1].centre.y, -10.0, 1e-12);
    EXPECT_NEAR(std::fabs(c->limbs[1].vertices[1].x - 5.0), 10.0, 1e-9);
}

}  // namespace
