// M2S import: names, materials, textures with colour keys, y and z exchanged, the texture-set
// choice with its layer moves, the replace question, and files whose counts lie.
#include "fileio/import_m2s.h"

#include <gtest/gtest.h>

#include <string>

#include "fileio/import_test_fixture.h"
#include "render/texture_manager.h"

namespace {

// Builds M2S texts from M2sObject descriptions, runs them through import_m2s_file and compares the
// object table, the groups and the recorded messages with the description. m2s_file writes the
// object count and then m2s_object's text for each entry, so a test can vary one field and still
// get a well-formed file around it. The fixture answers the texture-set question from `answer` and
// counts the calls in `asked`. Scene and question are global state, so loops that expect a fresh
// scene free the object table before importing.
struct M2sObject {
    std::string name;
    bool material = false;
    std::vector<std::string> textures;
    int uv_sets = 1;  // 0, 1 or 2
};

// One triangle (file vertices (1, 2, 3), (4, 5, 6), (7, 8, 9)) per object, with its sets.
std::string m2s_object(const M2sObject& o, const char* eol = "\n") {
    // A string is preceded by its length in bytes, line break not counted: "wall" is written as 4
    // and then wall. The count has to match the text exactly, or the fields after it are read out
    // of step.
    std::string s = std::to_string(o.name.size()) + eol + o.name + eol;
    if (o.material) {
        // Order matters, as the fields carry no labels. The values differ so that a mix-up shows:
        // 0.5 in the second colour must arrive as diffuse.y and the closing 0.3 as transparency.z.
        s += std::string("1") + eol + "0.1 0.1 0.1" + eol + "0.25 0.5 0.75" + eol + "0.9 0.9 0.9" + eol + "12" + eol + "0.3" + eol;
    } else {
        s += std::string("0") + eol;
    }
    s += std::to_string(o.textures.size()) + eol;
    for (const std::string& t : o.textures) {
        s += std::to_string(t.size()) + eol;
        if (t.size() > 1) s += t + eol;
    }
    s += std::string("3") + eol + "0 1.0 2.0 3.0" + eol + "1 4 5 6" + eol + "2 7 8 9" + eol;
    s += std::string("1") + eol + "0 0 1 2" + eol;
    if (o.uv_sets >= 1) {
        s += std::string("3") + eol + "0 0 0 0" + eol + "1 1 0 0" + eol + "2 0 1 0" + eol + "1" + eol + "0 0 1 2" + eol;
    } else {
        // An absent set is a single 0; no face count follows it, unlike a set that has
        // coordinates.
        s += std::string("0") + eol;
    }
    if (o.uv_sets == 2) {
        // Made unlike the first set on purpose: four coordinates instead of three, and corners 3 2
        // 1 instead of 0 1 2. A uv count of 4 or a first corner of 3 therefore proves which set
        // reached a layer.
        s += std::string("1") + eol + "4" + eol + "0 0.5 0.5 0" + eol + "1 1 1 0" + eol + "2 0 0.5 0" + eol + "3 1 0 0" + eol +
             "1" + eol + "0 3 2 1" + eol;
    } else {
        s += std::string("0") + eol;
    }
    return s;
}

std::string m2s_file(const std::vector<M2sObject>& objects, const char* eol = "\n") {
    std::string s = std::to_string(objects.size()) + eol;
    for (const M2sObject& o : objects) s += m2s_object(o, eol);
    return s;
}

struct M2sImportTest : ImportTest {
    int asked = 0;
    int32_t answer = 1;
    void SetUp() override {
        ImportTest::SetUp();
        // The callback holds `this`, so it must not outlive the fixture; TearDown takes it away
        // before the base class cleans up.
        set_texture_set_question([this] {
            ++asked;
            return answer;
        });
    }
    void TearDown() override {
        set_texture_set_question(nullptr);
        ImportTest::TearDown();
    }
};

TEST_F(M2sImportTest, ObjectsMaterialsAndTextures) {
    write_bmp(dir / "wall.bmp");
    write_bmp(dir / "light.bmp");
    // CR LF line ends, a path from another machine whose letter case differs from wall.bmp, and a
    // third texture that is not on disk all go through this one import, which must end without a
    // message.
    const std::string path = write_text("room.m2s", m2s_file({{"wall", true, {"x:\\maps\\WALL.bmp", "light.bmp", "third.bmp"}, 1},
                                                           {"floor", false, {"", "a"}, 0}}, "\r\n"));
    import_m2s_file(path);
    ASSERT_EQ(count(), 2);
    SceneObject& wall = object(0);
    SceneObject& floor = object(1);
    EXPECT_STREQ(wall.name, "wall");
    ASSERT_EQ(wall.vertex_count, 3);
    EXPECT_EQ(wall.vertices[0].x - wall.centre.x + wall.centre.x, 1.0);
    EXPECT_EQ(wall.vertices[0].y, 3.0);  // (x, z, y)
    EXPECT_EQ(wall.vertices[0].z, 2.0);
    // The file's z values 3, 6 and 9 become y, and the middle of their extremes is (3 + 9) / 2 =
    // 6.
    EXPECT_EQ(wall.centre.y, 6.0);
    EXPECT_EQ(wall.diffuse.y, 0.5);
    EXPECT_EQ(wall.transparency.z, 0.3);
    // The file's ambient of 0.1 does not reach the object; TextureSetChoices shows 1.0 when a
    // second layer is in use.
    EXPECT_EQ(wall.ambient.x, 0.0);
    ASSERT_EQ(wall.uv1_count, 3);
    EXPECT_EQ(wall.uv1[1].u, 1.0);
    EXPECT_EQ(wall.uv1_faces[0].c2, 2);
    EXPECT_EQ(wall.uv2_count, 0);
    EXPECT_NE(wall.texture1, nullptr);  // found beside the file by its name
    EXPECT_NE(wall.texture2, nullptr);
    EXPECT_STREQ(wall.texture2_file, "light.bmp");
    EXPECT_EQ(floor.diffuse.x, 0.5);
    EXPECT_EQ(floor.texture1_file[0], '\0');  // entries of length 0 or 1 name no file
    EXPECT_EQ(floor.texture2_file[0], '\0');
    EXPECT_EQ(floor.uv1, nullptr);
    EXPECT_EQ(asked, 0);  // no second sets: no question
    EXPECT_EQ(groups(), std::vector<std::string>{"room"});
    EXPECT_TRUE(messages().empty());
}

// A 2 x 2 24-bit picture whose rows are a green and a blue pixel.
Bytes green_blue_bmp() {
    ByteWriter w;
    w.b = {'B', 'M'};
    // With the two signature bytes these six values fill 26 bytes, the planes and bit depth below
    // make 30, and six more values end the header at 54, the pixel offset given here. The file
    // size is 54 + 16.
    for (int32_t v : {54 + 16, 0, 54, 40, 2, 2}) w.i32(v);
    w.b.push_back(1), w.b.push_back(0), w.b.push_back(24), w.b.push_back(0);
    for (int32_t v : {0, 16, 2835, 2835, 0, 0}) w.i32(v);
    // Pixels are stored blue, green, red. Two of them take 6 bytes, and BMP rows are padded to a
    // multiple of 4, hence the two zeros: 8 bytes a row, 16 in all.
    for (int row = 0; row < 2; ++row) w.b.insert(w.b.end(), {0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0, 0});
    return w.b;
}

// The key colour comes from the object's name: red, green or else blue.
TEST_F(M2sImportTest, ColourKeyedTextures) {
    int n = 0;
    const struct {
        const char* name;
        uint32_t format;
        int transparent;
    } cases[] = {{"lamp_color_key_green", kTextureFormatRgba, 2},
                 {"x_COLOR_KEY_RED", kTextureFormatRgba, 0},  // no pixel of it
                 {"Color_Key", kTextureFormatRgba, 2},        // blue
                 {"plain", kTextureFormatRgb, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        free_object_table();
        const std::string picture = "p" + std::to_string(n++) + ".bmp";  // a name of its own: entries are shared by name
        write_file(dir / picture, green_blue_bmp());
        import_m2s_file(write_text("k.m2s", m2s_file({{k.name, false, {picture}, 1}})));
        ASSERT_EQ(count(), 1);
        const TextureImage* t = object(0).texture1;
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->format, k.format);
        int transparent = 0;
        // Only an RGBA picture has a fourth byte per pixel to look at; for "plain" the loop must
        // not run, since 4 * p + 3 would pass the end of three-byte pixels.
        for (int p = 0; k.format == kTextureFormatRgba && p < t->width * t->height; ++p)
            transparent += t->pixels[4 * p + 3] == 0;
        EXPECT_EQ(transparent, k.transparent);
    }
}

TEST_F(M2sImportTest, TextureSetChoices) {
    write_bmp(dir / "colour.bmp");
    write_bmp(dir / "second.bmp");
    write_bmp(dir / "roomLightingMap.bmp");
    const std::vector<M2sObject> objects = {{"a", false, {"colour.bmp", "second.bmp"}, 2},
                                            {"b", false, {"roomLightingMap.bmp"}, 2}};
    for (int32_t choice : {1, 2, 3}) {
        SCOPED_TRACE(choice);
        free_object_table();
        asked = 0;
        answer = choice;
        import_m2s_file(write_text("sets.m2s", m2s_file(objects)));
        ASSERT_EQ(count(), 2);
        // Both objects carry a second set, yet one answer serves the whole file.
        EXPECT_EQ(asked, 1);  // once per import
        EXPECT_EQ(g_import_texture_sets, choice);
        SceneObject& a = object(0);
        SceneObject& b = object(1);
        for (SceneObject* o : {&a, &b}) expect_indices_in_range(*o);
        if (choice == 1) {
            EXPECT_EQ(a.uv1_count, 3);
            EXPECT_EQ(a.uv2_count, 0);
            EXPECT_EQ(a.uv2, nullptr);
            EXPECT_EQ(a.texture2, nullptr);
            EXPECT_EQ(a.texture2_file[0], '\0');
        } else if (choice == 2) {
            EXPECT_EQ(a.uv1_count, 4);
            // The second set has taken the place of the first: its face begins with corner 3, and
            // the second texture has moved to layer 1 along with it.
            EXPECT_EQ(a.uv1_faces[0].c0, 3);
            EXPECT_EQ(a.uv2, nullptr);
            EXPECT_STREQ(a.texture1_file, "second.bmp");
            EXPECT_EQ(a.texture2, nullptr);
        } else {
            EXPECT_EQ(a.uv1_count, 3);
            EXPECT_EQ(a.uv2_count, 4);
            EXPECT_NE(a.texture2, nullptr);
            // Using both layers raises the ambient to white, where the same object would otherwise
            // keep 0.
            EXPECT_EQ(a.ambient.x, 1.0);
            // The light map alone moves to layer 2 and lights the object white.
            EXPECT_EQ(b.texture1, nullptr);
            EXPECT_NE(b.texture2, nullptr);
            EXPECT_NE(std::string(b.texture2_file).find("roomLightingMap"), std::string::npos);
            EXPECT_EQ(b.ambient.y, 1.0);
            EXPECT_EQ(b.uv2_count, 4);
        }
    }
}

TEST_F(M2sImportTest, ReplaceQuestion) {
    add_test_object("old", 0);
    const std::string path = write_text("r.m2s", m2s_file({{"new", false, {}, 1}}));
    scripted.ui.answers = {MessageAnswer::Cancel};
    import_m2s_file(path);
    ASSERT_EQ(count(), 1);
    EXPECT_STREQ(object(0).name, "old");
    // No appends, as the other importers do.
    scripted.ui.answers = {MessageAnswer::No};
    import_m2s_file(path);
    ASSERT_EQ(count(), 2);
    EXPECT_STREQ(object(0).name, "old");
    EXPECT_STREQ(object(1).name, "new");
    scripted.ui.answers = {MessageAnswer::Yes};
    import_m2s_file(path);
    ASSERT_EQ(count(), 1);
    EXPECT_STREQ(object(0).name, "new");
    // The earlier "No" import had made a group from the same file; after the replacement a single
    // "r" is left.
    EXPECT_EQ(groups(), std::vector<std::string>{"r"});
}

TEST_F(M2sImportTest, LyingFilesLeaveTheScene) {
    const std::string good = m2s_file({{"a", true, {"x.bmp"}, 2}});
    std::vector<std::string> damaged = {
        "-1\n",
        "1\n99 short\n",
        "1\n1\na\n0\n0\n999999999\n0 1 2 3\n",           // more vertices than the text holds
        "1\n1\na\n0\n0\n3\n0 1 2 3\n1 1 2 3\n2 1 2 3\n1\n0 0 1 7\n0\n0\n",  // corner past the vertices
        "1\n1\na\n0\n0\n3\n0 1 2 3\n1 1 2 3\n2 1 2 3\n1\n0 0 1 2\n2\n0 0 0 0\n1 0 0 0\n1\n0 0 1 2\n0\n",  // uv corner past the set
        "1\n1\na\n0\n0\n3\n0 x 2 3\n",
    };
    // `good` is 193 bytes long, so the cuts run 1, 8, ... 190, and the longest text ends in "0 3
    // 2", one corner short. A cut of 192 would lose just the last line break, so check the cuts
    // again if the object or the step changes.
    for (size_t cut = 1; cut < good.size(); cut += 7) damaged.push_back(good.substr(0, cut));
    add_test_object("old", 0);
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        scripted.ui.reset();
        // With consent to replace already given, "old" survives only if the file is refused before
        // the scene is cleared.
        scripted.ui.answers = {MessageAnswer::Yes};
        import_m2s_file(write_text("bad.m2s", text));
        ASSERT_EQ(count(), 1);
        ASSERT_STREQ(object(0).name, "old");
        ASSERT_FALSE(messages().empty());
        EXPECT_NE(messages().back().find("已损坏"), std::string::npos);
        EXPECT_TRUE(g_object_groups.groups.empty());
    }
    scripted.ui.reset();
    const std::string absent = (dir / "absent.m2s").string();
    import_m2s_file(absent);
    // The whole list is compared, so a file that cannot be opened must give this one message and
    // no other.
    EXPECT_EQ(messages(), std::vector<std::string>{"文件 " + absent + " 不能打开."});
}

}  // namespace
