// The content shipped in data/ opens with the engine's readers and holds what a newcomer is
// promised: the two basic shapes that dropped pictures use, and the sample scene.
#include "app_fixture.h"

#include "animation/sound_keyframes.h"
#include "fileio/export_readers.h"
#include "fileio/export_scene.h"
#include "fileio/object_files.h"
#include "fileio/scene_files.h"
#include "fileio/view_state.h"
#include "platform/image_codecs.h"
#include "platform/paths.h"
#include "platform/ui_services.h"
#include "imaging/image_file.h"
#include "render/raytracer_binding.h"
#include "render/texture_manager.h"
#include "render/view_camera.h"
#include "scene/areas.h"
#include "scene/lights_winds.h"
#include "scene/scene_object.h"
#include "scene/view_settings.h"
#include "scene/wall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path& data_dir() {
    static const fs::path data = fs::path(ZELVIK_FIXTURES).parent_path().parent_path() / "data";
    return data;
}

// What a scene read changes besides the scene tables: the program's view state, put back after
// each test for the window tests that share the process.
struct KeptViewState {
    KeptViewState() {
        if (g_perspective_camera) camera = *g_perspective_camera;
        camera.keyframes = nullptr;
        if (g_perspective_background) std::copy_n(g_perspective_background, 3, background.begin());
    }
    ~KeptViewState() {
        clear_camera_keyframes();
        if (g_perspective_camera) *g_perspective_camera = camera;
        if (g_perspective_background) std::copy_n(background.begin(), 3, g_perspective_background);
        g_light_table = lights;
        for (size_t i = 0; i < switches.size(); ++i) *kSwitches[i] = switches[i];
        g_transform_speed = speed;
    }
    static inline int32_t* const kSwitches[] = {&g_show_wireframe, &g_smooth_shading, &g_show_textures, &g_show_axes,
                                                 &g_show_seams,     &g_show_selected,  &g_mouse_mode};
    Camera camera{};
    std::array<float, 3> background{};
    LightTable lights = g_light_table;
    std::array<int32_t, 7> switches = {g_show_wireframe, g_smooth_shading, g_show_textures, g_show_axes,
                                       g_show_seams,     g_show_selected,  g_mouse_mode};
    double speed = g_transform_speed;
};

// The shipped data folder as the work directory, the scene empty, and every message recorded
// instead of shown.
struct SampleData : ::testing::Test {
    void SetUp() override {
        kept_ = std::make_unique<KeptViewState>();
        previous_ = &ui_services();
        set_ui_services(&ui);
        saved_app_path_ = g_app_path;
        saved_folder_ = g_current_folder;
        g_app_path = data_dir().string();
        g_current_folder = data_dir().string();
        if (!g_texture_manager) {
            own_textures_ = true;
            g_texture_manager = new CTextureManager;
        }
        clear_scene();
    }
    void TearDown() override {
        clear_scene();
        if (own_textures_) {
            delete g_texture_manager;
            g_texture_manager = nullptr;
        }
        g_app_path = saved_app_path_;
        g_current_folder = saved_folder_;
        set_ui_services(previous_);
        kept_.reset();
    }
    // Everything the readers said: boxes and information lines.
    std::vector<std::string> said() const {
        std::vector<std::string> all = ui.texts("message");
        for (const std::string& line : ui.texts("info")) all.push_back(line);
        return all;
    }

    ScriptedUiServices ui;

private:
    std::unique_ptr<KeptViewState> kept_;
    UiServices* previous_ = nullptr;
    std::string saved_app_path_, saved_folder_;
    bool own_textures_ = false;
};

bool stored_under(const char* field, const std::string& folder) {
    const std::string stored = field;
    return stored.rfind("\\" + folder + "\\", 0) == 0 && find_local_path(stored).has_value();
}

}  // namespace

TEST_F(SampleData, BasicShapesOpenAsOneObjectStandingOnTheOrigin) {
    struct Case {
        const char* file;
        const char* name;
        int vertices;
        int faces;
    };
    for (const Case& c : {Case{"热点.ojt", "热点", 6, 8}, Case{"平面.ojt", "平面", 4, 2}}) {
        SCOPED_TRACE(c.file);
        clear_scene();
        const fs::path path = data_dir() / "物体" / "基本几何体" / c.file;
        g_current_folder = path.parent_path().string();
        ASSERT_TRUE(open_object_file(path.string()));
        EXPECT_TRUE(said().empty()) << said().front();
        ASSERT_EQ(g_scene_object_count, 1);
        const SceneObject& o = g_scene_objects[0];
        EXPECT_STREQ(o.name, c.name);
        EXPECT_EQ(o.vertex_count, c.vertices);
        EXPECT_EQ(o.face_count, c.faces);
        EXPECT_EQ(o.visible, 1);
        // A dropped shape is stood on the drop point: its foot is at y = 0, centred in x and z.
        EXPECT_DOUBLE_EQ(o.extremes[kMinY].y, 0.0);
        EXPECT_DOUBLE_EQ(o.extremes[kMinX].x + o.extremes[kMaxX].x, 0.0);
    }
    // The plane carries a dropped texture: upright in x-y (where the texture projects), seen
    // from both sides.
    const SceneObject& plane = g_scene_objects[0];
    EXPECT_DOUBLE_EQ(plane.extremes[kMaxZ].z - plane.extremes[kMinZ].z, 0.0);
    EXPECT_GT(plane.extremes[kMaxY].y, 0.0);
    EXPECT_EQ(plane.back_faces_visible, 1);
}

TEST_F(SampleData, SampleSceneOpensWithEverythingItPromises) {
    const fs::path path = data_dir() / "场景" / "示例场景.scn";
    ASSERT_TRUE(fs::exists(path));
    ASSERT_TRUE(open_scene_file(path.string()));
    EXPECT_TRUE(said().empty()) << said().front();

    // Floor, table top and four legs, ball, two crates, pillar, stool.
    ASSERT_EQ(g_scene_object_count, 11);
    int textured = 0;
    for (int i = 0; i < g_scene_object_count; ++i) {
        const SceneObject& o = g_scene_objects[i];
        if (!o.texture1_file[0]) continue;
        SCOPED_TRACE(o.name);
        ++textured;
        EXPECT_TRUE(stored_under(o.texture1_file, "贴图")) << o.texture1_file;
        EXPECT_NE(o.texture1, nullptr);
        EXPECT_NE(o.uv1_faces, nullptr);
    }
    EXPECT_EQ(textured, 10);
    EXPECT_STREQ(g_scene_objects[0].name, "地板");

    ASSERT_EQ(g_walls.walls.size(), 3u);
    for (const CWall& wall : g_walls.walls) {
        EXPECT_EQ(wall.outline.size(), 2u);
        EXPECT_FLOAT_EQ(wall.height, 250.0f);
        EXPECT_GT(wall.object.face_count, 0);
        EXPECT_TRUE(stored_under(wall.object.texture1_file, "贴图")) << wall.object.texture1_file;
        EXPECT_NE(wall.object.texture1, nullptr);
    }

    ASSERT_EQ(g_light_count, 4);
    EXPECT_DOUBLE_EQ(g_lights[3].position.y, 600.0);
    for (int i = 0; i < g_light_count; ++i) EXPECT_EQ(g_lights[i].on, 1);

    // The floor inside the walls is walkable, the table is not, nor is anything outside.
    ASSERT_EQ(g_roaming_areas.areas.size(), 2u);
    EXPECT_EQ(g_roaming_areas.areas[0].count, 4);
    EXPECT_TRUE(g_roaming_areas.isWalkable({300, 0, -300, 0, 0}));
    EXPECT_FALSE(g_roaming_areas.isWalkable({0, 0, 0, 0, 0}));
    EXPECT_FALSE(g_roaming_areas.isWalkable({600, 0, 0, 0, 0}));

    ASSERT_EQ(g_sound_keyframes.keys().size(), 1u);
    const SoundKeyframe& chime = g_sound_keyframes.keys()[0];
    EXPECT_DOUBLE_EQ(chime.time, 2.0);
    EXPECT_EQ(chime.loop, 0);
    EXPECT_TRUE(stored_under(chime.path, "音效")) << chime.path;
}

TEST_F(SampleData, SampleSceneOpensFromAnotherWorkDirectoryWithItsFolders) {
    // A copy of the shipped folders elsewhere, as tools/run.sh makes the user's work directory:
    // the stored paths are relative to the work directory, so they follow it.
    const fs::path work = fs::path(test_work_dir()) / "copied-data";
    fs::remove_all(work);
    fs::create_directories(work);
    for (const char* folder : {"场景", "贴图", "音效"})
        fs::copy(data_dir() / folder, work / folder, fs::copy_options::recursive);
    g_app_path = work.string();
    g_current_folder = work.string();
    ASSERT_TRUE(open_scene_file((work / "场景" / "示例场景.scn").string()));
    EXPECT_TRUE(said().empty()) << said().front();
    ASSERT_EQ(g_scene_object_count, 11);
    const std::optional<std::string> texture = find_local_path(g_scene_objects[0].texture1_file);
    ASSERT_TRUE(texture.has_value());
    EXPECT_EQ(fs::path(*texture).parent_path().parent_path(), work);
    fs::remove_all(work);
}

namespace {

// The sample scene's objects (its walls are no part of the POV-Ray export) seen by our photo
// and by POV-Ray from the export: the same framing and a comparable brightness, with the
// pictures POV-Ray reads copied beside the file.
TEST_F(SampleData, SampleScenesPovRayExportShowsWhatItsPhotoShows) {
    if (std::system("command -v povray >/dev/null 2>&1") != 0) GTEST_SKIP() << "povray is not installed";
    ASSERT_TRUE(bind_raytracer());
    ASSERT_TRUE(open_scene_file((data_dir() / "场景" / "示例场景.scn").string()));
    std::vector<CWall> walls;
    walls.swap(g_walls.walls);
    Camera view{};
    const float eye[3] = {150, 420, 950}, target[3] = {0, 60, -100}, up[3] = {0, 1, 0};
    float background[3] = {0.3f, 0.35f, 0.45f};
    float angle = 50;
    std::copy_n(eye, 3, view.eye), std::copy_n(target, 3, view.target), std::copy_n(up, 3, view.up);
    Camera* const saved_camera = g_perspective_camera;
    float* const saved_background = g_perspective_background;
    const float saved_angle = g_view_angle;
    g_perspective_camera = &view;
    g_perspective_background = background;
    g_view_angle = angle;

    const fs::path folder = fs::path(test_work_dir()) / "sample pov";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const int width = 160, height = 120;
    *raytracer_width_value() = width;
    *raytracer_height_value() = height;
    *g_photo_quality = 1;
    int cloth = 1;
    float e[3] = {eye[0], eye[1], eye[2]}, t[3] = {target[0], target[1], target[2]}, u[3] = {up[0], up[1], up[2]};
    start_photo_render(&cloth, &background[0], &background[1], &background[2], &e[0], &e[1], &e[2], &t[0], &t[1],
                       &t[2], &u[0], &u[1], &u[2], &angle);
    const std::string photo = (folder / "photo.jpg").string();
    render_photo_thread(photo.c_str());
    free_photo_render_data();
    CImageFile ours;
    const bool loaded = ours.loadImg(photo_temporary_name(photo));

    const fs::path pov = folder / "sample.pov";  // POV-Ray opens plain ASCII names only
    const bool exported = export_3d_file_as(pov.string(), 4);
    g_perspective_camera = saved_camera;
    g_perspective_background = saved_background;
    g_view_angle = saved_angle;
    walls.swap(g_walls.walls);
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(exported);
    // The sample's JPEG and BMP pictures are all readable by POV-Ray: each goes beside the file.
    EXPECT_TRUE(fs::exists(folder / "pov_texture_1.jpg") || fs::exists(folder / "pov_texture_1.bmp"));
    std::string log;
    ASSERT_TRUE(export_readers::povray_renders(pov, log, width, height)) << log;
    DecodedPicture theirs;
    ASSERT_TRUE(decode_picture_file((folder / "sample.png").string(), theirs, 3));
    ASSERT_EQ(theirs.width, width);
    const export_readers::PictureComparison c = export_readers::compare_pictures(ours.pixels, theirs.pixels, width, height, 8, 6);
    EXPECT_NEAR(c.mean_theirs, c.mean_ours, 20.0) << c.grid;
    EXPECT_LT(c.worst, 45.0) << c.grid;
}

}  // namespace
