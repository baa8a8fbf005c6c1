// Every reader of outside files given what is no ordinary file: a named pipe (whose open would
// block for good), a folder, a link to /dev/zero (endless) and a 3 GB sparse file. Each is
// refused at once: the reader returns, the scene is as it was, and the user is told.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fileio/body_files.h"
#include "fileio/import_3ds.h"
#include "fileio/import_dxf.h"
#include "fileio/import_m2s.h"
#include "fileio/import_obj.h"
#include "fileio/import_stl.h"
#include "fileio/light_map_files.h"
#include "fileio/motion_files.h"
#include "fileio/object_files.h"
#include "fileio/scene_description.h"
#include "fileio/scene_files.h"
#include "fileio/view_state.h"
#include "fileio/cloth_file.h"
#include "scene/cloth_store.h"
#include "fileio/pattern_file.h"
#include "platform/profile.h"
#include "platform/regular_file.h"
#include "platform/sound.h"
#include "platform/tip_file.h"
#include "imaging/dib.h"
#include "imaging/dib_image.h"
#include "render/texture_manager.h"
#include "imaging/tga_reader.h"
#include "scene/environment_edits.h"
#include "scene/character.h"
#include "scene/scene_object.h"
#include "support/scene_file_fixture.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

struct Reader {
    const char* name;
    const char* extension;
    // Reads the file as the program does; false when the reader refused it.
    std::function<bool(const std::string&)> read;
    // The reader tells the user (a message or an information line) when it refuses.
    bool tells = true;
    // What the scene must hold before the reader can take its file.
    std::function<void()> prepare = [] {};
    // A large file is refused too (the tips are read a line at a time).
    bool refuses_huge = true;
};

bool texture(const std::string& p) { return g_texture_manager->loadTexture(p) != nullptr; }
SceneObject* first_object() { return &g_scene_objects[0]; }

const Reader kReaders[] = {
    {"scene", ".scn", [](const std::string& p) { return open_scene_file(p); }},
    {"object", ".ojt", [](const std::string& p) { return open_object_file(p); }},
    {"body", ".bdy", [](const std::string& p) { return open_body_file(p); }},
    {"camera", ".cam", [](const std::string& p) { open_camera_file(p); return false; }},
    {"light_map", ".lmp", [](const std::string& p) { open_lightmap_file(p); return false; }},
    {"description", ".dsc", [](const std::string& p) { return open_scene_description(p); }},
    {"cloth_3d", ".3d", [](const std::string& p) { return open_garment_file(p, 1); }, true, [] { create_cloth_set(); }},
    {"pattern_2d", ".2d", [](const std::string& p) { return open_2d_garment_file(p, 1); }, true,
     [] { create_cloth_set(); }},
    {"object_motion", ".ofm", [](const std::string& p) { return load_object_motion_file(first_object(), p); }, true,
     [] { add_test_object("o", 0); }},
    {"character_motion", ".kfm", [](const std::string& p) { return load_character_motion_file(&g_characters[0], p); },
     true, [] { add_test_character("c", 0); }},
    {"centre", ".cnt", [](const std::string& p) { return read_centre_file(p); }, true,
     [] { add_test_character("c", 0); }},
    {"obj", ".obj", [](const std::string& p) { import_obj_file(p); return g_scene_object_count > 0; }},
    {"stl", ".stl", [](const std::string& p) { import_stl_file(p); return g_scene_object_count > 0; }},
    {"3ds", ".3ds", [](const std::string& p) { import_3ds_file(p); return g_scene_object_count > 0; }},
    {"dxf", ".dxf", [](const std::string& p) { import_dxf_file(p); return g_scene_object_count > 0; }},
    {"m2s", ".m2s", [](const std::string& p) { import_m2s_file(p); return g_scene_object_count > 0; }},
    {"texture_bmp", ".bmp", texture},
    {"texture_jpg", ".jpg", texture},
    {"texture_gif", ".gif", texture},
    {"texture_png", ".png", texture},
    {"texture_tga", ".tga", texture},
    {"texture_raw", ".tmp", texture},
    {"texture_dds", ".dds", texture, true, [] { g_texture_compression_supported = 1; }},
    {"background_wav", ".wav", [](const std::string& p) { return check_background_music(p).has_value(); }},
    {"background_mp3", ".mp3", [](const std::string& p) { return check_background_music(p).has_value(); }},
    {"sound_wav", ".wav", [](const std::string& p) { return decode_sound_file(p, SoundFileKind::Wav).has_value(); }, false},
    {"sound_mp3", ".mp3", [](const std::string& p) { return decode_sound_file(p, SoundFileKind::Mp3).has_value(); }, false},
    {"dib_image", ".bmp", [](const std::string& p) { return CDibImage().loadFile(p); }, false},
    {"bmp_file", ".bmp", [](const std::string& p) { return !CBmpFile(p).empty(); }, false},
    {"tga_reader", ".tga", [](const std::string& p) { return CTgaReader().load(p) == CTgaReader::Loaded; }, false},
    {"tips", ".tip", [](const std::string& p) { return TipFile().open(p); }, false, [] {}, false},
    {"profile", ".ini", [](const std::string& p) { return read_profile_string(p, "OPTION", "TITLE", "none") != "none"; }, false},
};

class SpecialInputs : public SceneFileFixture, public ::testing::WithParamInterface<Reader> {
protected:
    SpecialInputs() : SceneFileFixture("special_inputs") {}
    void TearDown() override {
        free_all_cloth_sets();
        SceneFileFixture::TearDown();
    }
    // Each kind of input under the reader's extension.
    std::vector<std::pair<std::string, std::string>> inputs() const {
        const std::string ext = GetParam().extension;
        const fs::path fifo = dir / ("pipe" + ext), folder = dir / ("folder" + ext);
        const fs::path zero = dir / ("zero" + ext), huge = dir / ("huge" + ext);
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        fs::create_directory(folder);
        fs::create_symlink("/dev/zero", zero);
        write_file(huge, {});
        fs::resize_file(huge, uint64_t(3) << 30);  // sparse: no disk
        return {{"named pipe", fifo.string()}, {"folder", folder.string()}, {"/dev/zero", zero.string()},
                {"3 GB sparse file", huge.string()}};
    }
    int told() const {
        return static_cast<int>(scripted.ui.texts("message").size() + scripted.ui.texts("info").size());
    }
};

TEST_P(SpecialInputs, AreRefusedAtOnceWithAMessage) {
    const Reader& reader = GetParam();
    reader.prepare();
    const int objects = g_scene_object_count;
    for (const auto& [kind, path] : inputs()) {
        const bool huge = kind == std::string("3 GB sparse file");
        if (huge && !reader.refuses_huge) continue;
        scripted.ui.reset();
        EXPECT_FALSE(reader.read(path)) << kind;
        if (reader.tells) {
            EXPECT_GE(told(), 1) << kind;
        }
        // A file that is none is called so, never missing.
        for (const std::string& text : scripted.ui.texts("message")) {
            EXPECT_EQ(text.find("不存在"), std::string::npos) << kind << ": " << text;
        }
        EXPECT_EQ(g_scene_object_count, objects) << kind;
    }
    g_texture_compression_supported = 0;
}

INSTANTIATE_TEST_SUITE_P(EveryReader, SpecialInputs, ::testing::ValuesIn(kReaders),
                         [](const auto& info) { return std::string(info.param.name); });

// What a large mesh file is refused as, before it is read: past the largest file of a binary
// format (a binary STL of zeros holds at most its most triangles), or with a head that is no text.
struct HugeMeshFiles : SceneFileFixture {
    HugeMeshFiles() : SceneFileFixture("huge_mesh_files") {}
};

TEST_F(HugeMeshFiles, SayWhyTheyAreRefused) {
    const struct {
        const char* extension;
        void (*import)(const std::string&);
        uint64_t size;
        const char* said;
    } cases[] = {
        {".stl", import_stl_file, uint64_t(900) << 20, "太大"},
        {".3ds", import_3ds_file, uint64_t(3) << 30, "太大"},
        {".obj", import_obj_file, uint64_t(3) << 30, "中没有面片"},
        {".dxf", import_dxf_file, uint64_t(3) << 30, "中没有面片"},
        {".m2s", import_m2s_file, uint64_t(3) << 30, "已损坏"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        const fs::path path = dir / (std::string("huge") + c.extension);
        write_file(path, {});
        fs::resize_file(path, c.size);
        scripted.ui.reset();
        c.import(path.string());
        const std::vector<std::string> said = scripted.ui.texts("message");
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find(path.string()), std::string::npos) << said[0];
        EXPECT_NE(said[0].find(c.said), std::string::npos) << said[0];
        EXPECT_EQ(g_scene_object_count, 0);
        fs::remove(path);
    }
}

// The shared open itself: what each kind is refused as, and a file larger than asked for.
TEST(RegularFile, RefusesWhatIsNoFileAndWhatIsTooLarge) {
    const fs::path dir = fresh_test_folder("regular_file");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "zero");
    write_file(dir / "small", {1, 2, 3});
    std::vector<uint8_t> bytes;
    EXPECT_EQ(read_regular_file((dir / "pipe").string(), bytes).kind, FileRefusal::NotAFile);
    EXPECT_EQ(read_regular_file((dir / "zero").string(), bytes).kind, FileRefusal::NotAFile);
    EXPECT_EQ(read_regular_file(dir.string(), bytes).kind, FileRefusal::NotAFile);
    EXPECT_EQ(read_regular_file((dir / "none").string(), bytes).kind, FileRefusal::Missing);
    EXPECT_EQ(read_regular_file((dir / "small").string(), bytes, 2).kind, FileRefusal::TooLarge);
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(read_regular_file((dir / "small").string(), bytes, 3));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
    // Missing files keep the caller's own words; the others say why.
    EXPECT_EQ(refused_file_text("a", {FileRefusal::Missing, 0}, "a该文件不存在."), "a该文件不存在.");
    EXPECT_EQ(refused_file_text("a", {FileRefusal::NotAFile, 0}, "x").rfind("a 不是一个文件", 0), 0u);
}

}  // namespace
