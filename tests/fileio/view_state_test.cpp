// The camera record and camera files, the view-state, lights and wind sections: round trips,
// hand-made bytes, the version gates and damaged input.
#include "platform/part_files.h"
#include "fileio/view_state.h"

#include <cerrno>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scene/lights_winds.h"
#include "scene/view_settings.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

// Little-endian bytes built by hand, independent of the archive's writer.
struct CameraBytes {
    std::vector<uint8_t> data;
    template <class T>
    CameraBytes& put(T v) {
        uint8_t b[sizeof v];
        std::memcpy(b, &v, sizeof v);
        data.insert(data.end(), b, b + sizeof v);
        return *this;
    }
    CameraBytes& i32(int32_t v) { return put(v); }
    CameraBytes& f32(float v) { return put(v); }
    CameraBytes& f64(double v) { return put(v); }
    CameraBytes& text(const char* s) {
        data.insert(data.end(), s, s + std::strlen(s));
        return *this;
    }
    // The nine pose fields: floats 1..9, doubles 10..19, floats 20..28.
    CameraBytes& pose() {
        for (int i = 1; i <= 9; ++i) f32(static_cast<float>(i));
        for (int i = 10; i <= 19; ++i) f64(i);
        for (int i = 20; i <= 28; ++i) f32(static_cast<float>(i));
        return *this;
    }
    // One keyframe of 20 doubles base, base + 1, ...
    CameraBytes& keyframe(double base) {
        for (int i = 0; i < 20; ++i) f64(base + i);
        return *this;
    }
};

int keyframe_count(const Camera& camera) {
    int n = 0;
    for (const CameraKeyframe* k = camera.keyframes; k; k = k->next) ++n;
    return n;
}

// Appends a key whose fields are all distinct numbers from `base`.
void add_keyframe(Camera& camera, double base) {
    auto* k = new CameraKeyframe{};
    k->time = base;
    Point5* points[] = {&k->local_target, &k->local_eye, &k->local_up, &k->spare, &k->pivot};
    double v = base;
    for (Point5* p : points) *p = {v + 1, v + 2, v + 3, 0, 0}, v += 3;
    k->orientation = {v + 1, v + 2, v + 3, v + 4};
    CameraKeyframe** tail = &camera.keyframes;
    CameraKeyframe* previous = nullptr;
    while (*tail) previous = *tail, tail = &(*tail)->next;
    k->previous = previous;
    *tail = k;
}

void fill_camera(Camera& c) {
    for (int i = 0; i < 3; ++i) {
        c.eye[i] = 1.5f + i;
        c.up[i] = -0.25f * i;
        c.target[i] = 100.0f + i;
        c.angles[i] = -45.0 + i;
        c.local_eye[i] = 1000.0f + i;
        c.local_up[i] = 0.125f * i;
        c.local_target[i] = -3.0f - i;
    }
    c.pivot = {7.0, 8.0, 9.0, 0, 0};
    c.orientation = {0.1, 0.2, 0.3, 0.9};
}

void expect_same_pose(const Camera& a, const Camera& b) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.eye[i], b.eye[i]);
        EXPECT_EQ(a.up[i], b.up[i]);
        EXPECT_EQ(a.target[i], b.target[i]);
        EXPECT_EQ(a.angles[i], b.angles[i]);
        EXPECT_EQ(a.local_eye[i], b.local_eye[i]);
        EXPECT_EQ(a.local_up[i], b.local_up[i]);
        EXPECT_EQ(a.local_target[i], b.local_target[i]);
    }
    EXPECT_EQ(a.pivot.x, b.pivot.x);
    EXPECT_EQ(a.pivot.y, b.pivot.y);
    EXPECT_EQ(a.pivot.z, b.pivot.z);
    EXPECT_EQ(a.orientation.x, b.orientation.x);
    EXPECT_EQ(a.orientation.y, b.orientation.y);
    EXPECT_EQ(a.orientation.z, b.orientation.z);
    EXPECT_EQ(a.orientation.w, b.orientation.w);
}

void expect_same_keyframes(const Camera& a, const Camera& b) {
    const CameraKeyframe* p = a.keyframes;
    const CameraKeyframe* q = b.keyframes;
    const CameraKeyframe* previous = nullptr;
    for (; p && q; p = p->next, q = q->next) {
        EXPECT_EQ(q->previous, previous);
        previous = q;
        EXPECT_EQ(p->time, q->time);
        const Point5* ps[] = {&p->local_target, &p->local_eye, &p->local_up, &p->spare, &p->pivot};
        const Point5* qs[] = {&q->local_target, &q->local_eye, &q->local_up, &q->spare, &q->pivot};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(ps[i]->x, qs[i]->x);
            EXPECT_EQ(ps[i]->y, qs[i]->y);
            EXPECT_EQ(ps[i]->z, qs[i]->z);
        }
        EXPECT_EQ(p->orientation.x, q->orientation.x);
        EXPECT_EQ(p->orientation.w, q->orientation.w);
    }
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(q, nullptr);
}

std::vector<uint8_t> written(void (*writer)(Archive&)) {
    Archive ar = Archive::toMemory();
    writer(ar);
    return ar.bytes();
}

class ViewStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_lights_ = g_light_table;
        saved_winds_ = g_wind_table;
        g_perspective_camera = &camera_;
        g_perspective_background = background_;
        dir_ = fresh_test_folder("view_state");
    }
    void TearDown() override {
        free_camera_keyframes(camera_);
        free_camera_keyframes(other_);
        g_perspective_camera = nullptr;
        g_perspective_background = nullptr;
        g_light_table = saved_lights_;
        g_wind_table = saved_winds_;
        g_file_version = 0;
    }

    ScopedScriptedUi ui_;
    Camera camera_{};
    Camera other_{};
    float background_[3] = {0.6f, 0.6f, 0.6f};
    fs::path dir_;
    LightTable saved_lights_;
    WindTable saved_winds_;
};

TEST_F(ViewStateTest, CameraFileRoundTripsFieldByFieldAndByteForByte) {
    fill_camera(camera_);
    for (double base : {0.0, 2.5, 10.0}) add_keyframe(camera_, base);
    const fs::path path = dir_ / "a.cam";
    save_camera_file(path.string());
    const std::vector<uint8_t> first = read_file(path);
    ASSERT_EQ(first.size(), 7u + 152 + 4 + 4 + 3 * 160);
    EXPECT_EQ(std::string(first.begin(), first.begin() + 3), "ver");
    int32_t version;
    std::memcpy(&version, &first[3], 4);
    EXPECT_EQ(version, 20091112);

    std::swap(camera_, other_);  // read into an empty camera; keep the original to compare
    open_camera_file(path.string());
    EXPECT_TRUE(ui_.ui.calls.empty());
    expect_same_pose(other_, camera_);
    expect_same_keyframes(other_, camera_);

    save_camera_file((dir_ / "b.cam").string());
    EXPECT_EQ(read_file(dir_ / "b.cam"), first);
}

TEST_F(ViewStateTest, HandMadeCameraFileReadsIntoTheFields) {
    // Stamped exactly at the keyframe gate, which is inclusive.
    CameraBytes b;
    b.text("ver").i32(20030507).pose().i32(1).i32(2).keyframe(100).keyframe(200);
    write_file(dir_ / "h.cam", b.data);
    open_camera_file((dir_ / "h.cam").string());
    EXPECT_EQ(g_file_version, 20030507);
    EXPECT_EQ(camera_.eye[0], 1.0f);
    EXPECT_EQ(camera_.up[1], 5.0f);
    EXPECT_EQ(camera_.target[2], 9.0f);
    EXPECT_EQ(camera_.angles[0], 10.0);
    EXPECT_EQ(camera_.pivot.z, 15.0);
    EXPECT_EQ(camera_.orientation.x, 16.0);
    EXPECT_EQ(camera_.orientation.w, 19.0);
    EXPECT_EQ(camera_.local_eye[0], 20.0f);
    EXPECT_EQ(camera_.local_up[0], 23.0f);
    EXPECT_EQ(camera_.local_target[2], 28.0f);
    ASSERT_EQ(keyframe_count(camera_), 2);
    const CameraKeyframe* k = camera_.keyframes->next;
    EXPECT_EQ(k->previous, camera_.keyframes);
    EXPECT_EQ(k->time, 200.0);
    EXPECT_EQ(k->local_target.x, 201.0);
    EXPECT_EQ(k->local_eye.x, 204.0);
    EXPECT_EQ(k->local_up.z, 209.0);
    EXPECT_EQ(k->spare.x, 210.0);
    EXPECT_EQ(k->pivot.y, 214.0);
    EXPECT_EQ(k->orientation.x, 216.0);
    EXPECT_EQ(k->orientation.w, 219.0);
}

TEST_F(ViewStateTest, KeyframePartOnlyFromItsVersionOn) {
    // Older records end after the pose: what follows is not theirs and the keys stay.
    struct Case {
        int32_t version;
        bool reads_keys;
    } cases[] = {{0, false}, {20030506, false}, {20030507, true}, {20091112, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        free_camera_keyframes(camera_);
        add_keyframe(camera_, 1.0);
        CameraBytes b;
        b.pose().i32(1).i32(2).keyframe(0).keyframe(1);
        g_file_version = c.version;
        Archive ar = Archive::fromBytes(b.data);
        ASSERT_TRUE(read_camera(ar));
        EXPECT_EQ(camera_.local_target[2], 28.0f);
        EXPECT_EQ(ar.position(), c.reads_keys ? b.data.size() : 152u);
        EXPECT_EQ(keyframe_count(camera_), c.reads_keys ? 2 : 1);
    }
}

TEST_F(ViewStateTest, HeaderlessCameraFileHoldsThePoseFromByteZero) {
    add_keyframe(camera_, 1.0);
    CameraBytes b;
    b.pose();
    write_file(dir_ / "old.cam", b.data);
    open_camera_file((dir_ / "old.cam").string());
    EXPECT_EQ(g_file_version, 0);
    EXPECT_EQ(camera_.eye[0], 1.0f);
    EXPECT_EQ(camera_.local_target[2], 28.0f);
    EXPECT_EQ(camera_.keyframes, nullptr);  // the file opened, so the old keys went
}

TEST_F(ViewStateTest, NoKeyframesInTheRecordKeepOrClearTheListByRoad) {
    // Flag 0, a flag other than 1, a count of 0 or less: the record brings no list.
    const std::vector<std::vector<int32_t>> tails = {{0}, {2}, {1, 0}, {1, -3}};
    for (const auto& tail : tails) {
        free_camera_keyframes(camera_);
        add_keyframe(camera_, 1.0);
        CameraBytes b;
        b.pose();
        for (int32_t v : tail) b.i32(v);
        g_file_version = 20091112;
        Archive ar = Archive::fromBytes(b.data);
        EXPECT_TRUE(read_camera(ar));
        EXPECT_EQ(keyframe_count(camera_), 1) << "merge keeps the camera's keys";
    }
    // A camera without keys is written with flag 0 and no count.
    Archive out = Archive::toMemory();
    write_camera(other_, out);
    EXPECT_EQ(out.bytes().size(), 156u);

    CameraBytes file;
    file.text("ver").i32(20091112).pose().i32(0);
    write_file(dir_ / "none.cam", file.data);
    open_camera_file((dir_ / "none.cam").string());
    EXPECT_EQ(camera_.keyframes, nullptr);
}

TEST_F(ViewStateTest, ViewStateRoundTripsAndTheSecondSpeedStays) {
    background_[0] = 0.1f, background_[1] = 0.2f, background_[2] = 0.3f;
    g_measure_point_count = 2;
    g_measured_distance = 12.5;
    g_measured_axis_distances[0] = 1, g_measured_axis_distances[1] = 2, g_measured_axis_distances[2] = 3;
    g_transform_speed = 0.4;
    g_show_wireframe = 1, g_smooth_shading = 0, g_show_textures = 0, g_mouse_mode = 23;
    g_show_axes = 0, g_show_seams = 0, g_show_selected = 0;
    fill_camera(camera_);
    add_keyframe(camera_, 3.0);
    std::vector<uint8_t> bytes = written(write_view_state);
    ASSERT_EQ(bytes.size(), 12u + 4 + 4 * 8 + 8 + 8 + 7 * 4 + 152 + 8 + 160);

    // Different copies of the speed: the second is the one that stays.
    const double first_speed = 9.0;
    std::memcpy(&bytes[48], &first_speed, 8);
    std::swap(camera_, other_);
    float bg[3] = {0.6f, 0.6f, 0.6f};
    g_perspective_background = bg;
    g_measure_point_count = 0, g_measured_distance = -10.0, g_transform_speed = 1.0;
    g_show_wireframe = 0, g_smooth_shading = 1, g_show_textures = 1, g_mouse_mode = 0;
    g_show_axes = 1, g_show_seams = 1, g_show_selected = 1;
    g_measured_axis_distances[0] = g_measured_axis_distances[1] = g_measured_axis_distances[2] = 0;

    g_file_version = 20211025;
    Archive ar = Archive::fromBytes(bytes);
    ASSERT_TRUE(read_view_state(ar));
    EXPECT_EQ(ar.remaining(), 0u);
    EXPECT_EQ(bg[0], 0.1f);
    EXPECT_EQ(bg[2], 0.3f);
    EXPECT_EQ(g_measure_point_count, 2);
    EXPECT_EQ(g_measured_distance, 12.5);
    EXPECT_EQ(g_measured_axis_distances[2], 3.0);
    EXPECT_EQ(g_transform_speed, 0.4);
    EXPECT_EQ(g_show_wireframe, 1);
    EXPECT_EQ(g_smooth_shading, 0);
    EXPECT_EQ(g_show_textures, 0);
    EXPECT_EQ(g_mouse_mode, 23);
    EXPECT_EQ(g_show_axes, 0);
    EXPECT_EQ(g_show_seams, 0);
    EXPECT_EQ(g_show_selected, 0);
    expect_same_pose(other_, camera_);
    expect_same_keyframes(other_, camera_);
}

TEST_F(ViewStateTest, OldViewStateHasNoTextureSwitch) {
    // 20050827 and earlier: 13 values before the camera.
    CameraBytes b;
    b.f32(0.5f).f32(0.5f).f32(0.5f).i32(1).f64(-10).f64(0).f64(0).f64(0).f64(2).f64(3);
    b.i32(0).i32(1).i32(22).i32(1).i32(0).i32(1);
    b.pose().i32(0);
    g_show_textures = 1;
    g_file_version = 20050827;
    Archive ar = Archive::fromBytes(b.data);
    ASSERT_TRUE(read_view_state(ar));
    EXPECT_EQ(ar.remaining(), 0u);
    EXPECT_EQ(g_show_textures, 1);
    EXPECT_EQ(g_transform_speed, 3.0);
    EXPECT_EQ(g_mouse_mode, 22);
    EXPECT_EQ(g_show_axes, 1);
    EXPECT_EQ(g_show_seams, 0);
    EXPECT_EQ(g_show_selected, 1);
    EXPECT_EQ(camera_.eye[0], 1.0f);
}

TEST_F(ViewStateTest, LightsSectionStoresOnlyItsFields) {
    g_light_count = 2;
    for (int i = 0; i < 2; ++i) {
        SceneLight& l = g_lights[i];
        l.on = i;
        l.position = {1.0 + i, 2.0, 3.0, 0, 0};
        l.diffuse = {0.1, 0.2, 0.3 + i, 0, 0};
        l.ambient = {0.4, 0.5, 0.6, 0, 0};
        l.specular = {0.7, 0.8, 0.9, 0, 0};
    }
    const std::vector<uint8_t> bytes = written(write_lights_section);
    ASSERT_EQ(bytes.size(), 4u + 2 * 100);
    double first_diffuse_r;
    std::memcpy(&first_diffuse_r, &bytes[4 + 4 + 24], 8);
    EXPECT_EQ(first_diffuse_r, 0.1) << "diffuse precedes ambient";

    const LightTable before = g_light_table;
    for (int i = 0; i < kMaxLights; ++i) {
        std::memset(&g_lights[i], 0, sizeof(SceneLight));
        std::strcpy(g_lights[i].name, "kept");
        g_lights[i].type = 1;
        g_lights[i].casts_shadows = 1;
    }
    g_light_count = 5;
    Archive ar = Archive::fromBytes(bytes);
    ASSERT_TRUE(read_lights_section(ar));
    EXPECT_EQ(g_light_count, 2);
    EXPECT_EQ(g_current_light, &g_lights[1]);
    for (int i = 0; i < 2; ++i) {
        const SceneLight& l = g_lights[i];
        EXPECT_STREQ(l.name, "kept");
        EXPECT_EQ(l.type, 1);
        EXPECT_EQ(l.casts_shadows, 1);
        EXPECT_EQ(l.on, before.records[i].on);
        EXPECT_EQ(l.position.x, before.records[i].position.x);
        EXPECT_EQ(l.diffuse.z, before.records[i].diffuse.z);
        EXPECT_EQ(l.ambient.y, 0.5);
        EXPECT_EQ(l.specular.x, 0.7);
    }

    // A count of 0: only the count; lights beyond it keep their fields.
    g_light_count = 0;
    const std::vector<uint8_t> empty = written(write_lights_section);
    EXPECT_EQ(empty.size(), 4u);
    g_light_count = 3;
    Archive ar0 = Archive::fromBytes(empty);
    ASSERT_TRUE(read_lights_section(ar0));
    EXPECT_EQ(g_light_count, 0);
    EXPECT_EQ(g_lights[1].specular.x, 0.7);
    EXPECT_STREQ(g_lights[1].name, "kept");
}

TEST_F(ViewStateTest, WindSectionStoresTypeTimesSpeedAndPlace) {
    g_wind_count = 3;
    const int32_t types[] = {1, 0, 2};  // any type other than 1 is a point source: kept as stored
    for (int i = 0; i < 3; ++i) {
        WindSource& w = g_winds[i];
        w.type = types[i];
        w.start_time = i;
        w.end_time = 10.0 + i;
        w.speed = 0.5 * i;
        w.position = {1.0, 2.0 + i, 3.0, 0, 0};
    }
    const std::vector<uint8_t> bytes = written(write_winds_section);
    ASSERT_EQ(bytes.size(), 4u + 3 * 52);
    for (int i = 0; i < kMaxWinds; ++i) {
        std::memset(&g_winds[i], 0, sizeof(WindSource));
        std::strcpy(g_winds[i].name, "风1");
        g_winds[i].highlight = 1;
    }
    g_wind_count = 0;
    Archive ar = Archive::fromBytes(bytes);
    ASSERT_TRUE(read_winds_section(ar));
    EXPECT_EQ(g_wind_count, 3);
    EXPECT_EQ(g_current_wind, &g_winds[2]);
    for (int i = 0; i < 3; ++i) {
        const WindSource& w = g_winds[i];
        EXPECT_EQ(w.type, types[i]);
        EXPECT_EQ(w.start_time, i);
        EXPECT_EQ(w.end_time, 10.0 + i);
        EXPECT_EQ(w.speed, 0.5 * i);
        EXPECT_EQ(w.position.y, 2.0 + i);
        EXPECT_STREQ(w.name, "风1");
        EXPECT_EQ(w.highlight, 1);
    }
}

TEST_F(ViewStateTest, DamagedSectionsLeaveEverythingAsItWas) {
    fill_camera(camera_);
    add_keyframe(camera_, 1.0);
    add_keyframe(camera_, 2.0);
    g_light_count = 2;
    g_wind_count = 2;
    g_file_version = 20211025;
    g_mouse_mode = 23;  // the written values differ from those in place at reading
    background_[0] = 0.2f;
    struct Input {
        const char* name;
        std::vector<uint8_t> bytes;
        bool (*reader)(Archive&);
    };
    // Whole sections: every prefix of them is cut short.
    const std::vector<Input> whole = {
        {"view state", written(write_view_state), read_view_state},
        {"lights", written(write_lights_section), read_lights_section},
        {"winds", written(write_winds_section), read_winds_section},
    };
    // Counts beyond the tables or the data.
    CameraBytes huge;
    huge.pose().i32(1).i32(0x7fffffff).keyframe(0);
    const std::vector<Input> hostile = {
        {"9 lights", CameraBytes().i32(9).data, read_lights_section},
        {"negative lights", CameraBytes().i32(-1).data, read_lights_section},
        {"21 winds", CameraBytes().i32(21).data, read_winds_section},
        {"keyframe count", huge.data, read_camera},
    };

    g_lights[0].position.x = -1.0;
    g_light_count = 1;
    g_winds[0].speed = -1.0;
    g_wind_count = 1;
    const LightTable lights = g_light_table;
    const WindTable winds = g_wind_table;
    const Camera pose = camera_;
    background_[0] = 0.6f;
    g_mouse_mode = 0;
    auto fails_and_changes_nothing = [&](const Input& input, size_t n) {
        Archive ar = Archive::fromBytes(std::vector<uint8_t>(input.bytes.begin(), input.bytes.begin() + static_cast<long>(n)));
        EXPECT_FALSE(input.reader(ar)) << input.name << " " << n;
        EXPECT_EQ(std::memcmp(&g_light_table, &lights, sizeof lights), 0) << input.name << " " << n;
        EXPECT_EQ(std::memcmp(&g_wind_table, &winds, sizeof winds), 0) << input.name << " " << n;
        expect_same_pose(pose, camera_);
        EXPECT_EQ(camera_.keyframes, pose.keyframes);
        EXPECT_EQ(keyframe_count(camera_), 2);
        EXPECT_EQ(background_[0], 0.6f);
        EXPECT_EQ(g_mouse_mode, 0);
    };
    for (const Input& input : whole)
        for (size_t n = 0; n < input.bytes.size() && !HasFailure(); ++n) fails_and_changes_nothing(input, n);
    for (const Input& input : hostile) fails_and_changes_nothing(input, input.bytes.size());
}

TEST_F(ViewStateTest, CameraFileFailuresChangeNothing) {
    fill_camera(camera_);
    add_keyframe(camera_, 1.0);
    const Camera pose = camera_;

    const std::string missing = (dir_ / "missing.cam").string();
    open_camera_file(missing);
    EXPECT_EQ(ui_.ui.texts("message"), std::vector<std::string>{missing + "该文件不存在."});

    CameraBytes cut;
    cut.text("ver").i32(20091112).pose().i32(1).i32(2).keyframe(0);  // second key missing
    CameraBytes longer;
    longer.text("ver").i32(20091112).pose().i32(1).i32(1).keyframe(0).i32(0);  // a word after the record
    for (const CameraBytes* bytes : {&cut, &longer}) {
        const std::string damaged = (dir_ / "damaged.cam").string();
        write_file(damaged, bytes->data);
        ui_.ui.reset();
        open_camera_file(damaged);
        EXPECT_EQ(ui_.ui.texts("message"), std::vector<std::string>{damaged + "该文件已损坏，不能载入."});
        expect_same_pose(pose, camera_);
        EXPECT_EQ(camera_.keyframes, pose.keyframes);
        EXPECT_EQ(keyframe_count(camera_), 1);
    }

    const std::string unwritable = (dir_ / "no-such-folder" / "a.cam").string();
    ui_.ui.reset();
    save_camera_file(unwritable);
    EXPECT_EQ(ui_.ui.texts("message"), std::vector<std::string>{"文件'" + unwritable + "'不能写." + system_reason(ENOENT)});
    EXPECT_FALSE(fs::exists(unwritable));
}

}  // namespace
