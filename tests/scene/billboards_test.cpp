/*
 * Checks the per-frame object updates that turn billboards to the eye and step animated textures,
 * and then the editing operations that mirror texture coordinates and reverse face winding. The
 * billboard and animation tests place objects in the global scene table, set a camera or a clock
 * time, call the update and look at the object afterwards. Their fixtures allocate the table
 * before a test and free it after, because the updates find their objects through globals. The
 * flips take an object pointer directly, so their tests build objects outside the table.
 * Parameterised cases cover which objects an update picks, and a repeated call shows whether an
 * operation settles, advances or undoes itself.
 */
#include "scene/billboards.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "fileio/view_state.h"
#include "render/texture_manager.h"
#include "scene/scene_object.h"
#include "scene/view_settings.h"
#include "support/scene_builders.h"

namespace {

// A thin plate around `centre` whose first vertex normal (its front) points along +x.
SceneObject* add_plate(const char* name, Point5 centre) {
    // The sizes are half extents: 2.0 in y around a centre at y = 4 reaches from 2 to 6, which the
    // eye test checks. The front has to start along +x, since front_is_plus_x takes that as the
    // unturned state.
    return add_box_object(name, centre, Point5{0.1, 2.0, 1.0, 0, 0}, Point5{1, 1, 1, 0, 0});
}

// Unit XZ direction of a vector.
void xz_unit(double x, double z, double& ux, double& uz) {
    // The length is a divisor, so x and z must not both be zero; the tests keep the eye off the
    // vertical line through the plate's centre.
    const double len = std::hypot(x, z);
    ux = x / len;
    uz = z / len;
}

class BillboardTest : public ::testing::Test {
protected:
    // The global camera pointer refers to a member of this fixture, so TearDown must clear it
    // before the member goes away. Only the formats of the two textures are set, because the
    // choice of billboards looks at the format and these tests draw nothing.
    void SetUp() override {
        ASSERT_TRUE(allocate_object_table());
        camera_ = Camera{};
        g_perspective_camera = &camera_;
        rgba_.format = kTextureFormatRgba;
        rgb_.format = kTextureFormatRgb;
    }
    void TearDown() override {
        g_perspective_camera = nullptr;
        free_object_table();
    }
    // The eye given in scene coordinates; the camera holds it in drawing coordinates (z negated).
    void set_eye(double x, double y, double z) {
        camera_.eye[0] = static_cast<float>(x);
        camera_.eye[1] = static_cast<float>(y);
        camera_.eye[2] = static_cast<float>(-z);
    }
    // Compares directions in the XZ plane only. The eye may be far above or below the plate, and a
    // turn about the vertical axis cannot follow that height.
    static void expect_front_towards(const SceneObject& o, double x, double z) {
        double ex, ez, nx, nz;
        xz_unit(x - o.centre.x, z - o.centre.z, ex, ez);
        xz_unit(o.vertex_normals[0].x, o.vertex_normals[0].z, nx, nz);
        EXPECT_NEAR(nx, ex, 1e-6);
        EXPECT_NEAR(nz, ez, 1e-6);
    }
    // The tolerance is tight because an object that was passed over should not have been turned at
    // all, not even by a small angle.
    static bool front_is_plus_x(const SceneObject& o) {
        return std::fabs(o.vertex_normals[0].x - 1.0) < 1e-9 && std::fabs(o.vertex_normals[0].z) < 1e-9;
    }

    Camera camera_{};
    TextureImage rgba_, rgb_;
};

// The label doubles as the object's name, so it is test input as well as text for the report.
struct BillboardCase {
    const char* name;
    bool rgba;          // else RGB
    bool textured;
    double transparency;
    int visible;
    bool turns;
};
// Cases print by their label, so gtest never reads their padding.
void PrintTo(const BillboardCase& c, std::ostream* os) { *os << c.name; }

class BillboardChoice : public BillboardTest, public ::testing::WithParamInterface<BillboardCase> {};

// The eye lies a quarter turn away from the plate's starting front. A plate that turned and one
// that was left alone therefore differ clearly, and neither check can pass for the other.
TEST_P(BillboardChoice, TurnsOnlySeeThroughVisibleTexturedObjectsNamedB) {
    const BillboardCase& c = GetParam();
    SceneObject* o = add_plate(c.name, Point5{5, 0, 0, 0, 0});
    ASSERT_NE(o, nullptr);
    if (c.textured) o->texture1 = c.rgba ? &rgba_ : &rgb_;
    o->transparency.x = c.transparency;
    o->visible = c.visible;
    set_eye(5, 3, 10);  // straight along +z from the plate

    update_billboards();

    if (c.turns) {
        expect_front_towards(*o, 5, 10);
    } else {
        EXPECT_TRUE(front_is_plus_x(*o));
    }
}

// An RGBA texture is enough by itself, even at transparency 0. An RGB texture needs a transparency
// of at least the single-precision 0.2: 0.1 fails, 0.25 passes, and the two cases around the
// threshold fix the comparison as inclusive. The first letter of the name may be B or b.
INSTANTIATE_TEST_SUITE_P(
    Billboards, BillboardChoice,
    ::testing::Values(BillboardCase{"Bush", true, true, 0.0, 1, true},
                      BillboardCase{"bush", false, true, 0.1, 1, false},
                      BillboardCase{"bush", false, true, 0.25, 1, true},
                      // The double 0.2 lies below the single-precision 0.2 of the threshold.
                      BillboardCase{"bush", false, true, 0.2, 1, false},
                      BillboardCase{"bush", false, true, static_cast<double>(0.2f), 1, true},
                      BillboardCase{"Bush", true, true, 0.0, 0, false},        // hidden
                      BillboardCase{"tree", true, true, 0.5, 1, false},        // not a billboard name
                      BillboardCase{"aBush", true, true, 0.5, 1, false},       // B not first
                      BillboardCase{"Bush", false, false, 0.5, 1, false}));    // no texture

// The turn brings the front onto the direction to the eye wherever the eye is, about the
// vertical axis through the centre: height, size and centre stay.
class BillboardEyes : public BillboardTest, public ::testing::WithParamInterface<Point5> {};

// Centre and height are compared as well as the front, because a turn about any point other than
// the centre would carry the plate away, and a tilt would change its lowest and highest points.
TEST_P(BillboardEyes, FrontFollowsTheEyeAboutTheVerticalAxis) {
    const Point5 eye = GetParam();
    SceneObject* o = add_plate("Bush", Point5{1, 4, -2, 0, 0});
    ASSERT_NE(o, nullptr);
    o->texture1 = &rgba_;
    set_eye(eye.x, eye.y, eye.z);

    update_billboards();

    expect_front_towards(*o, eye.x, eye.z);
    EXPECT_NEAR(o->vertex_normals[0].y, 0.0, 1e-9);
    EXPECT_NEAR(o->centre.x, 1, 1e-9);
    EXPECT_NEAR(o->centre.y, 4, 1e-9);
    EXPECT_NEAR(o->centre.z, -2, 1e-9);
    EXPECT_NEAR(o->extremes[kMinY].y, 2, 1e-9);
    EXPECT_NEAR(o->extremes[kMaxY].y, 6, 1e-9);
    // Turning again toward the same eye changes nothing.
    const Point5 before = o->vertices[5];
    // The turn has to be measured from the present front. A fixed angle added on every call would
    // keep the plate spinning while the eye stands still.
    update_billboards();
    EXPECT_NEAR(o->vertices[5].x, before.x, 1e-6);
    EXPECT_NEAR(o->vertices[5].z, before.z, 1e-6);
}

// The offsets are taken from the plate's centre (1, 4, -2). The eye at (-30, 0, -2) lies exactly
// opposite the front, where a cross product of the two directions is zero and gives no side to
// turn to. The eye at (11, 0, 8) is off by (10, 10), a direction between the axes, and the last
// one by (-10, -10).
INSTANTIATE_TEST_SUITE_P(Billboards, BillboardEyes,
                         ::testing::Values(Point5{1, 10, 20, 0, 0},      // +z
                                           Point5{-30, 0, -2, 0, 0},     // -x: a half turn
                                           Point5{1, -5, -40, 0, 0},     // -z
                                           Point5{11, 0, 8, 0, 0},       // diagonal
                                           Point5{-9, 100, -12, 0, 0}));

// The plate would qualify as a billboard by name, texture and visibility, so whatever stops the
// turn is the absent camera in the first part and the absent normals in the second. An orientation
// w of 1 is the unturned state.
TEST_F(BillboardTest, NothingWithoutPerspectiveViewOrFront) {
    SceneObject* o = add_plate("Bush", Point5{5, 0, 0, 0, 0});
    ASSERT_NE(o, nullptr);
    o->texture1 = &rgba_;
    set_eye(5, 0, 10);

    g_perspective_camera = nullptr;
    update_billboards();
    EXPECT_TRUE(front_is_plus_x(*o));
    EXPECT_DOUBLE_EQ(o->orientation.w, 1.0);

    g_perspective_camera = &camera_;
    const Point5 first = o->vertices[0];
    // The object owns this array, so the pointer is cleared right after the delete; otherwise the
    // update and the table's cleanup would meet freed memory.
    delete[] o->vertex_normals;
    o->vertex_normals = nullptr;
    update_billboards();
    EXPECT_DOUBLE_EQ(o->vertices[0].x, first.x);
    EXPECT_DOUBLE_EQ(o->vertices[0].z, first.z);
    EXPECT_DOUBLE_EQ(o->orientation.w, 1.0);

    // A record without vertices: no recentring, no turn, no read of absent arrays.
    SceneObject empty{};
    std::strcpy(empty.name, "Bush");
    empty.centre = {7, 7, 7, 0, 0};
    // Called directly, since update_billboards walks the table and this record is not in it. The
    // camera is set again at this point, so the missing vertices are what holds the turn back. The
    // centre (7, 7, 7) would show a recentring on no points.
    face_camera(&empty);
    face_camera(nullptr);
    EXPECT_DOUBLE_EQ(empty.centre.x, 7);
    EXPECT_DOUBLE_EQ(empty.orientation.w, 0.0);
}

// The count claims two objects while no table is allocated, so both updates must look at the table
// itself before using the count. The count is global and goes back to 0 for the tests that follow.
TEST(Billboards, NothingWithoutTable) {
    g_scene_object_count = 2;
    update_billboards();
    update_animated_textures(1.0);
    g_scene_object_count = 0;
}

// ---- Animated textures

class AnimatedTextureTest : public ::testing::Test {
protected:
    // Links frame 1 to 2 and 2 to 3; the loop stops there, because a third step would take the
    // address of a frame outside the chain.
    void SetUp() override {
        ASSERT_TRUE(allocate_object_table());
        for (int i = 0; i < 2; ++i) frames_[i].nextFrame = &frames_[i + 1];
        for (auto& f : frames_) f.format = kTextureFormatRgb;
    }
    void TearDown() override { free_object_table(); }
    // Takes the next free table slot and raises the count, which is what makes the updates see the
    // object. Visibility is not set here: the stepping tests rely on a fresh record being visible.
    // The object starts on the first frame with its last switch at 0 and a new frame due every
    // 0.5.
    SceneObject& add_animated(const char* name, int32_t frames1, int32_t frames2) {
        SceneObject& o = g_scene_objects[g_scene_object_count++];
        std::strcpy(o.name, name);
        o.texture1_frames = &frames_[0];
        o.texture1 = &frames_[0];
        o.texture1_frame_count = frames1;
        o.texture2_frame_count = frames2;
        o.texture_animation_on = 1;
        o.frame_interval = 0.5;
        o.frame_switch_time = 0.0;
        return o;
    }
    // Identifies the frame by address and returns its 1-based number, or 0 when the texture is
    // none of the three.
    int shown(const SceneObject& o) const {
        for (int i = 0; i < 3; ++i)
            if (o.texture1 == &frames_[i]) return i + 1;
        return 0;
    }

    TextureImage frames_[3];
};

struct Step {
    double time;
    int frame;  // 1-based frame shown after the call
};

struct FrameCase {
    const char* what;
    double interval;
    double start_switch_time;
    int start_frame;
    std::vector<Step> steps;
};
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.what; }

class FrameStepping : public AnimatedTextureTest, public ::testing::WithParamInterface<FrameCase> {};

// The steps run in order on one object, so each result depends on the switch time left by the call
// before. That time must not lie ahead of the clock, or the next switch would come too late.
TEST_P(FrameStepping, ShowsFramesInTurnByAnimationTime) {
    const FrameCase& c = GetParam();
    SceneObject& o = add_animated("xAnim", 3, 0);
    o.frame_interval = c.interval;
    o.frame_switch_time = c.start_switch_time;
    o.texture1 = &frames_[c.start_frame - 1];
    for (const Step& s : c.steps) {
        update_animated_textures(s.time);
        EXPECT_EQ(shown(o), s.frame) << c.what << " at t = " << s.time;
        EXPECT_LE(o.frame_switch_time, s.time) << c.what;
    }
}

// A switch is due once the elapsed time reaches the interval: with 0.5, time 0.4 keeps frame 1 and
// 0.5 shows frame 2. After the third frame comes the first again. An interval of 0 steps on every
// call, even when the time has not moved, as the three calls at 0.0 show.
INSTANTIATE_TEST_SUITE_P(
    AnimatedTextures, FrameStepping,
    ::testing::Values(FrameCase{"every half second", 0.5, 0.0, 1, {{0.0, 1}, {0.4, 1}, {0.5, 2}, {1.0, 3}, {1.5, 1}}},
                      // The clock goes back from 5.0 to 0.0: the next switch comes one interval later.
                      FrameCase{"clock back", 0.5, 5.0, 2, {{0.0, 2}, {0.4, 2}, {0.5, 3}, {0.9, 3}, {1.0, 1}}},
                      FrameCase{"interval 0", 0.0, 0.0, 1, {{0.0, 2}, {0.0, 3}, {0.0, 1}, {0.1, 2}}}));

// With the old switch time of 5.0 kept, the object would stand still until 5.5. The call takes
// over the new time without changing the frame.
TEST_F(AnimatedTextureTest, ClockBackMovesSwitchTime) {
    SceneObject& o = add_animated("xAnim", 3, 0);
    o.frame_switch_time = 5.0;
    advance_animated_texture(&o, 0.0);
    EXPECT_DOUBLE_EQ(o.frame_switch_time, 0.0);
    EXPECT_EQ(shown(o), 1);
}

// Switching animation off also moves the switch time to the present, here 7.0, so that turning it
// on again gives the first frame a full interval.
TEST_F(AnimatedTextureTest, AnimationOffOrHiddenShowsFirstFrame) {
    SceneObject& o = add_animated("xAnim", 3, 0);
    o.texture1 = &frames_[2];
    o.texture_animation_on = 0;
    update_animated_textures(7.0);
    EXPECT_EQ(shown(o), 1);
    EXPECT_DOUBLE_EQ(o.frame_switch_time, 7.0);

    // Called directly on a hidden object: back to the first frame as well.
    o.texture_animation_on = 1;
    o.texture1 = &frames_[1];
    // update_animated_textures passes over hidden objects, so the reset of a hidden one can be
    // seen only by calling advance_animated_texture itself.
    o.visible = 0;
    advance_animated_texture(&o, 8.0);
    EXPECT_EQ(shown(o), 1);
    EXPECT_DOUBLE_EQ(o.frame_switch_time, 8.0);
    advance_animated_texture(nullptr, 8.0);
}

struct ChoiceCase {
    const char* name;
    int32_t frames1, frames2;
    int visible;
    bool textured;
    bool animated;
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class AnimatedChoice : public AnimatedTextureTest, public ::testing::WithParamInterface<ChoiceCase> {};

// An animated object seen at t = 1.0 has its switch time moved to 1.0; the others keep 0.
TEST_P(AnimatedChoice, AnimatesBySecondNameCharacterAndFrameCount) {
    const ChoiceCase& c = GetParam();
    SceneObject& o = add_animated(c.name, c.frames1, c.frames2);
    // The name ends at its first byte, so the A behind the terminator must not count as a second
    // character.
    if (c.name[0] == '\0') o.name[1] = 'A';  // a stale byte of an older name
    o.visible = c.visible;
    if (!c.textured) o.texture1 = nullptr;
    update_animated_textures(1.0);
    // The switch time is the sign of animation because it also works for the object with one frame
    // in layer 1 and two in layer 2, where the first texture has no other frame to show.
    EXPECT_DOUBLE_EQ(o.frame_switch_time, c.animated ? 1.0 : 0.0);
}

INSTANTIATE_TEST_SUITE_P(AnimatedTextures, AnimatedChoice,
                         ::testing::Values(ChoiceCase{"xAnim", 3, 0, 1, true, true},
                                           ChoiceCase{"xa", 1, 1, 1, true, false},  // single frame
                                           ChoiceCase{"xa", 1, 2, 1, true, true},   // layer 2 frames count
                                           ChoiceCase{"Ax", 3, 0, 1, true, false},  // A not second
                                           ChoiceCase{"", 3, 0, 1, true, false},
                                           ChoiceCase{"xA", 3, 0, 0, true, false},  // hidden
                                           ChoiceCase{"xA", 3, 0, 1, false, false}));

// ---- Texture-coordinate and winding flips

using FlipFn = void (*)(SceneObject*);

struct FlipCase {
    const char* what;
    FlipFn flip;
    int layer;  // 1 or 2
    bool u;     // else v
};
void PrintTo(const FlipCase& c, std::ostream* os) { *os << c.what; }

class TextureFlips : public ::testing::TestWithParam<FlipCase> {};

// The coordinate arrays live on the stack and are only lent to the object, so it must not be given
// to free_object_arrays. A flip replaces a coordinate t by 1 - t.
TEST_P(TextureFlips, MirrorsOneCoordinateOfOneLayer) {
    const FlipCase& c = GetParam();
    UvPair uv1[2] = {{0.25, 0.1}, {0.7, 1.0}};
    UvPair uv2[2] = {{0.6, 0.3}, {0.0, 0.85}};
    const UvPair orig1[2] = {uv1[0], uv1[1]};
    const UvPair orig2[2] = {uv2[0], uv2[1]};
    SceneObject o{};
    o.uv1 = uv1;
    o.uv2 = uv2;
    o.uv1_count = 2;
    o.uv2_count = 2;

    c.flip(&o);
    const UvPair* flipped = c.layer == 1 ? uv1 : uv2;
    const UvPair* flipped_orig = c.layer == 1 ? orig1 : orig2;
    const UvPair* other = c.layer == 1 ? uv2 : uv1;
    const UvPair* other_orig = c.layer == 1 ? orig2 : orig1;
    for (int i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(flipped[i].u, c.u ? 1.0 - flipped_orig[i].u : flipped_orig[i].u) << c.what;
        EXPECT_DOUBLE_EQ(flipped[i].v, c.u ? flipped_orig[i].v : 1.0 - flipped_orig[i].v) << c.what;
        // The other layer is compared exactly because it must not be written at all. The flipped
        // layer gets DOUBLE_EQ, since 1 - (1 - t) can round in the last digit.
        EXPECT_EQ(other[i].u, other_orig[i].u) << c.what;
        EXPECT_EQ(other[i].v, other_orig[i].v) << c.what;
    }
    if (c.layer == 1 && c.u) {
        EXPECT_DOUBLE_EQ(uv1[0].u, 0.75);
    }

    c.flip(&o);
    for (int i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(flipped[i].u, flipped_orig[i].u) << c.what;
        EXPECT_DOUBLE_EQ(flipped[i].v, flipped_orig[i].v) << c.what;
    }

    // A null object, and a count without coordinates, are left alone.
    c.flip(nullptr);
    SceneObject empty{};
    // The counts say 5 while both coordinate pointers are null, so a flip must check the pointer
    // and not only the count.
    empty.uv1_count = 5;
    empty.uv2_count = 5;
    c.flip(&empty);
}

INSTANTIATE_TEST_SUITE_P(TextureFlips, TextureFlips,
                         ::testing::Values(FlipCase{"uv1 u", flip_uv1_u, 1, true}, FlipCase{"uv1 v", flip_uv1_v, 1, false},
                                           FlipCase{"uv2 u", flip_uv2_u, 2, true},
                                           FlipCase{"uv2 v", flip_uv2_v, 2, false}));

// A tetrahedron with one corner at the origin and legs of 2, 3 and 4 along the axes. Corners are
// listed so that the right-hand rule points outward: {0, 2, 1} gives -z. The normals are computed
// last because they need both vertices and faces. The object is not in the table, so TearDown
// frees its arrays, which therefore have to come from new[].
class FaceWindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const Point5 v[4] = {{0, 0, 0, 0, 0}, {2, 0, 0, 0, 0}, {0, 3, 0, 0, 0}, {0, 0, 4, 0, 0}};
        static const int f[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
        o_.vertex_count = 4;
        o_.face_count = 4;
        o_.vertices = new Point5[4];
        o_.vertex_normals = new Point5[4]();
        for (int i = 0; i < 4; ++i) o_.vertices[i] = v[i];
        o_.faces = new ObjectFace[4]();
        for (int i = 0; i < 4; ++i) o_.faces[i] = {f[i][0], f[i][1], f[i][2], {}};
        compute_face_normals(&o_);
    }
    void TearDown() override { free_object_arrays(&o_); }
    // The caller attaches the new array to o_, and TearDown then frees it with the others.
    static ObjectFace* uv_faces(int c0, int c1, int c2) {
        auto* faces = new ObjectFace[4]();
        for (int i = 0; i < 4; ++i) faces[i] = {c0 + i, c1 + i, c2 + i, {}};
        return faces;
    }

    SceneObject o_{};
};

TEST_F(FaceWindingTest, SwapsCornersAndTurnsEveryNormal) {
    std::vector<ObjectFace> before(o_.faces, o_.faces + 4);
    flip_face_winding(&o_);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(o_.faces[i].c0, before[i].c0);
        EXPECT_EQ(o_.faces[i].c1, before[i].c2);
        EXPECT_EQ(o_.faces[i].c2, before[i].c1);
        EXPECT_NEAR(o_.faces[i].normal.x, -before[i].normal.x, 1e-12);
        EXPECT_NEAR(o_.faces[i].normal.y, -before[i].normal.y, 1e-12);
        EXPECT_NEAR(o_.faces[i].normal.z, -before[i].normal.z, 1e-12);
        // A zero normal would pass the sign checks above unnoticed. The absolute components of a
        // unit vector add up to at least 1, so 0.5 rules that out with room to spare.
        EXPECT_GT(std::fabs(before[i].normal.x) + std::fabs(before[i].normal.y) + std::fabs(before[i].normal.z), 0.5);
    }
    EXPECT_EQ(o_.uv1_faces, nullptr);

    // Swapping the last two corners again restores the order, so two flips bring back faces and
    // normals.
    flip_face_winding(&o_);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(o_.faces[i].c1, before[i].c1);
        EXPECT_EQ(o_.faces[i].c2, before[i].c2);
        EXPECT_NEAR(o_.faces[i].normal.x, before[i].normal.x, 1e-12);
        EXPECT_NEAR(o_.faces[i].normal.y, before[i].normal.y, 1e-12);
        EXPECT_NEAR(o_.faces[i].normal.z, before[i].normal.z, 1e-12);
    }
    flip_face_winding(nullptr);
}

// The UV triangles of a layer follow only when that layer has coordinates.
TEST_F(FaceWindingTest, UvFacesFollowOnLayersWithCoordinates) {
    // The indices run from 0 to 5 and stay within the eight coordinates. If these triangles kept
    // their order while the faces changed theirs, the second and third corners would exchange
    // their texture points. Layer 2 has triangles but no coordinates, so its order stays.
    o_.uv1 = new UvPair[8]();
    o_.uv1_count = 8;
    o_.uv1_faces = uv_faces(0, 1, 2);
    o_.uv2_faces = uv_faces(10, 11, 12);  // left without coordinates: uv2_count 0
    flip_face_winding(&o_);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(o_.uv1_faces[i].c0, i);
        EXPECT_EQ(o_.uv1_faces[i].c1, 2 + i);
        EXPECT_EQ(o_.uv1_faces[i].c2, 1 + i);
        EXPECT_EQ(o_.uv2_faces[i].c1, 11 + i);
        EXPECT_EQ(o_.uv2_faces[i].c2, 12 + i);
    }
}

}  // namespace
