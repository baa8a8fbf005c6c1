#include "scene/text3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "fileio/archive.h"
#include "fileio/glyph_file.h"
#include "fileio/object_records.h"
#include "scene/object_group.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// The glyph width of a font made by write_box_font: 'A' (glyph 32) is 10 wide, 'B' 12, the rest
// narrow and distinct.
double box_width(int glyph) {
    if (glyph == 'A' - kFirstGlyphCode) return 10.0;
    if (glyph == 'B' - kFirstGlyphCode) return 12.0;
    return 3.0 + glyph % 5;
}

// One glyph record in the version-less layout of the glyph file: a box `width` x 20 x 5 whose
// smallest x is 7 (the builder must move it), named after its character.
void write_box_record(Archive& ar, const std::string& name, double width) {
    ar.writeText(name);
    ar.writeInt32(11);
    ar.writeInt32(22);
    ar.writeInt32(8 + g_object_file_count_offset);
    ar.writeInt32(33);
    ar.writeInt32(12 - g_object_file_count_offset);
    for (int k = 0; k < 15; ++k) ar.writeDouble(k < 6 ? 0.5 : 0.1);  // five colour sets
    ar.writeDouble(30);   // shininess
    ar.writeDouble(0);    // fuzziness
    ar.writeDouble(1);    // material weight
    ar.writeInt32(0);     // parent
    for (int k = 0; k < 5; ++k) ar.writeInt32(0);
    for (double c : {7 + width / 2, 10.0, 2.5}) ar.writeDouble(c);
    for (int i = 0; i < 8; ++i) {
        ar.writeDouble(i & 1 ? 7 + width : 7);
        ar.writeDouble(i & 2 ? 20 : 0);
        ar.writeDouble(i & 4 ? 5 : 0);
    }
    for (int k = 0; k < 3; ++k) ar.writeDouble(99);
    const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                              {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto& f : faces)
        for (int c : f) ar.writeInt32(c);
    for (int k = 0; k < 3 * g_object_file_pad_count; ++k) ar.writeInt32(k);
}

// A glyph file of `count` box glyphs, glyph g named after character g + 33.
fs::path write_box_font(const fs::path& folder, int count) {
    const fs::path path = folder / "boxes.ojt";
    Archive ar = Archive::openWrite(path.string());
    write_object_count_header(ar, count);
    for (int g = 0; g < count; ++g) write_box_record(ar, std::string(1, static_cast<char>(g + kFirstGlyphCode)), box_width(g));
    EXPECT_TRUE(ar.close());
    return path;
}

fs::path shipped_font() {
    return fs::path(ZELVIK_FIXTURES).parent_path().parent_path() / "data" / "物体" / "英文字体" / "QOT3DFont.ojt";
}

class Text3DTest : public ::testing::Test {
protected:
    void SetUp() override {
        free_glyph_table();
        free_object_table();
        dir = fresh_test_folder("text3d");
    }
    void TearDown() override {
        free_glyph_table();
        free_object_table();
        g_object_groups.groups.clear();
    }
    // The smallest x and the name of each scene object.
    static std::vector<std::pair<double, std::string>> row() {
        std::vector<std::pair<double, std::string>> out;
        for (int i = 0; i < g_scene_object_count; ++i)
            out.emplace_back(g_scene_objects[i].extremes[kMinX].x, g_scene_objects[i].name);
        return out;
    }

    ScopedScriptedUi scripted;
    ScriptedUiServices& ui = scripted.ui;
    fs::path dir;
};

TEST_F(Text3DTest, LettersAreLaidOutAlongXWithTheirGlyphWidthsAndBlanks) {
    load_glyph_file(write_box_font(dir, 94).string());
    ASSERT_EQ(g_font_glyph_count, 94);
    using Row = std::vector<std::pair<double, std::string>>;
    const struct {
        const char* text;
        Row expected;
    } cases[] = {
        {"AB", {{0, "A"}, {12, "B"}}},
        {"A B", {{0, "A"}, {44, "B"}}},
        {"AA", {{0, "A"}, {12, "A"}}},
        {"A!B", {{0, "A"}, {44, "B"}}},
        {"\tA", {{32, "A"}}},
        {"   ", {}},
        {"!", {}},
        {"", {}},
        // GBK 中: each byte advances a blank.
        {"\xD6\xD0" "A", {{64, "A"}}},
        // GBK 丂 has the second byte '@': it is no letter.
        {"\x81\x40" "A", {{64, "A"}}},
        // DEL would be glyph 94, past the 94 loaded.
        {"A\x7F" "B", {{0, "A"}, {44, "B"}}},
    };
    for (const auto& c : cases) {
        free_object_table();
        EXPECT_EQ(build_3d_text(c.text), static_cast<int>(c.expected.size())) << c.text;
        const Row got = row();
        ASSERT_EQ(got.size(), c.expected.size()) << c.text;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_DOUBLE_EQ(got[i].first, c.expected[i].first) << c.text << " #" << i;
            EXPECT_EQ(got[i].second, c.expected[i].second) << c.text << " #" << i;
        }
    }
    EXPECT_TRUE(ui.calls.empty());
}

TEST_F(Text3DTest, ALetterKeepsItsGlyphsMeshHeightAndDepthAndBecomesAWholeObject) {
    load_glyph_file(write_box_font(dir, 94).string());
    ASSERT_TRUE(allocate_object_table());
    ASSERT_EQ(build_3d_text("xB"), 2);
    ASSERT_EQ(g_scene_object_count, 2);
    const SceneObject& b = g_scene_objects[1];
    const SceneObject& glyph = g_font_glyph_objects['B' - kFirstGlyphCode];
    ASSERT_EQ(b.vertex_count, 8);
    ASSERT_EQ(b.face_count, 12);
    const double shift = b.extremes[kMinX].x - 7.0;
    for (int i = 0; i < 8; ++i) {
        EXPECT_DOUBLE_EQ(b.vertices[i].x, glyph.vertices[i].x + shift) << i;
        EXPECT_DOUBLE_EQ(b.vertices[i].y, glyph.vertices[i].y) << i;
        EXPECT_DOUBLE_EQ(b.vertices[i].z, glyph.vertices[i].z) << i;
        // The initial shape is the glyph's, about its centre, as copied before the move.
        EXPECT_DOUBLE_EQ(b.initial_vertices[i].x, glyph.vertices[i].x - glyph.centre.x) << i;
    }
    EXPECT_DOUBLE_EQ(b.centre.x, b.extremes[kMinX].x + 6.0);
    EXPECT_DOUBLE_EQ(b.centre.y, 10.0);
    EXPECT_DOUBLE_EQ(b.centre.z, 2.5);
    EXPECT_DOUBLE_EQ(b.diffuse.x, 0.5);
    EXPECT_DOUBLE_EQ(b.shininess, 30.0);
    EXPECT_NE(b.faces, glyph.faces);  // its own arrays
    EXPECT_EQ(b.faces[5].c0, glyph.faces[5].c0);
    EXPECT_EQ(b.texture1, nullptr);
    EXPECT_EQ(b.keyframes, nullptr);
}

TEST_F(Text3DTest, ThousandCharactersAndAFullTableAreHandled) {
    load_glyph_file(write_box_font(dir, 94).string());
    const std::string thousand(1000, 'A');
    EXPECT_EQ(build_3d_text(thousand), 1000);
    ASSERT_EQ(g_scene_object_count, 1000);
    EXPECT_DOUBLE_EQ(g_scene_objects[999].extremes[kMinX].x, 999 * 12.0);

    // Room for one more object: the second letter is refused with a message.
    g_scene_object_count = kMaxSceneObjects - 1;
    EXPECT_EQ(build_3d_text("AB"), 1);
    EXPECT_EQ(g_scene_object_count, kMaxSceneObjects);
    EXPECT_EQ(ui.texts("message").size(), 1u);
    EXPECT_EQ(build_3d_text("  "), 0);  // blanks need no room
    EXPECT_EQ(ui.texts("message").size(), 1u);
    g_scene_object_count = 1000;
}

TEST_F(Text3DTest, WithoutAFontNoLetterIsMade) {
    for (const char* path : {"", "/nonexistent/QOT3DFont.ojt"}) {
        load_glyph_file(path);
        EXPECT_EQ(g_font_glyph_objects, nullptr) << path;
        EXPECT_EQ(g_font_glyph_count, 0) << path;
        EXPECT_EQ(build_3d_text("AB"), 0);
        EXPECT_EQ(g_scene_object_count, 0);
    }
    EXPECT_TRUE(ui.calls.empty());  // no message for a missing font
}

TEST_F(Text3DTest, ADamagedFontLeavesTheTableEmptyAndSaysSo) {
    const fs::path good = write_box_font(dir, 94);
    const auto bytes = read_file(good);
    for (size_t cut : {size_t{3}, size_t{40}, bytes.size() / 2, bytes.size() - 1}) {
        const fs::path damaged = dir / "cut.ojt";
        write_file(damaged, Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
        load_glyph_file(good.string());
        ASSERT_EQ(g_font_glyph_count, 94);
        ui.reset();
        load_glyph_file(damaged.string());
        EXPECT_EQ(g_font_glyph_count, 0) << cut;
        EXPECT_EQ(g_font_glyph_objects, nullptr) << cut;
        EXPECT_EQ(ui.texts("message").size(), 1u) << cut;
    }
}

TEST_F(Text3DTest, OnlyTheBlocksRecordsAreLoadedFromALargerFile) {
    load_glyph_file(write_box_font(dir, kFontGlyphBlock + 10).string());
    EXPECT_EQ(g_font_glyph_count, kFontGlyphBlock);
    EXPECT_EQ(g_font_glyph_objects[kFontGlyphBlock - 1].vertex_count, 8);
}

TEST_F(Text3DTest, FreeingTheFontLeavesTheScenesGroupsAndIsDoneOnce) {
    load_glyph_file(write_box_font(dir, 94).string());
    CObjectGroup group;
    group.members = {"A", "chair"};
    g_object_groups.groups.push_back(group);
    g_current_object = &g_font_glyph_objects[3];
    free_glyph_table();
    EXPECT_EQ(g_font_glyph_objects, nullptr);
    EXPECT_EQ(g_font_glyph_count, 0);
    EXPECT_EQ(g_current_object, nullptr);
    EXPECT_EQ(g_object_groups.groups.back().members, (std::vector<std::string>{"A", "chair"}));
    SceneObject other{};
    g_current_object = &other;
    free_glyph_table();  // nothing to free: the cursor stays
    EXPECT_EQ(g_current_object, &other);
    g_current_object = nullptr;
}

TEST_F(Text3DTest, TheShippedFontHasASolidClosedGlyphForEveryCharacter) {
    ASSERT_TRUE(fs::exists(shipped_font()));
    load_glyph_file(shipped_font().string());
    EXPECT_TRUE(ui.calls.empty());
    // '!' to '~': every printing character the builder can ask for, and glyph 0.
    ASSERT_EQ(g_font_glyph_count, 126 - kFirstGlyphCode + 1);
    for (int g = 0; g < g_font_glyph_count; ++g) {
        const SceneObject& o = g_font_glyph_objects[g];
        const std::string ch(1, static_cast<char>(g + kFirstGlyphCode));
        EXPECT_EQ(std::string(o.name), ch);
        ASSERT_GT(o.face_count, 0) << ch;
            // A closed, outward-wound solid: its volume (divergence theorem, the program's normal
        // (c2 - c1) x (c1 - c0) pointing out) is its front face's area times its depth. Missing
        // or turned walls or faces break the balance.
        double volume = 0, front_area = 0;
        const double depth = o.extremes[kMaxZ].z - o.extremes[kMinZ].z;
        for (int j = 0; j < o.face_count; ++j) {
            const ObjectFace& f = o.faces[j];
            const int c[3] = {f.c0, f.c1, f.c2};
            for (int k = 0; k < 3; ++k) {
                ASSERT_GE(c[k], 0) << ch;
                ASSERT_LT(c[k], o.vertex_count) << ch;
            }
            const Point5 &a = o.vertices[c[0]], &b = o.vertices[c[1]], &d = o.vertices[c[2]];
            volume -= a.x * (b.y * d.z - b.z * d.y) - a.y * (b.x * d.z - b.z * d.x) + a.z * (b.x * d.y - b.y * d.x);
            const double nz = (b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y);
            if (a.z == o.extremes[kMaxZ].z && b.z == a.z && d.z == a.z) front_area += std::fabs(nz) / 2;
            EXPECT_GT(std::hypot(f.normal.x, f.normal.y, f.normal.z), 0.5) << ch << " face " << j;
        }
        volume /= 6;
        EXPECT_GT(front_area, 1.0) << ch;
        EXPECT_NEAR(volume, front_area * depth, 1e-6 * front_area * depth + 1e-9) << ch;
        // Letters stand on the baseline, start at x = 0 and are no wider than a few blanks.
        EXPECT_NEAR(o.extremes[kMinX].x, 0.0, 1e-9) << ch;
        EXPECT_GT(o.extremes[kMaxX].x, 0.5) << ch;
        EXPECT_LT(o.extremes[kMaxX].x, 2 * kText3DBlankAdvance) << ch;
        EXPECT_LT(o.extremes[kMaxZ].z - o.extremes[kMinZ].z, 20.0) << ch;
    }
    // Lower case 'x' stands on the baseline; 'g' goes below it.
    EXPECT_NEAR(g_font_glyph_objects['x' - kFirstGlyphCode].extremes[kMinY].y, 0.0, 0.5);
    EXPECT_LT(g_font_glyph_objects['g' - kFirstGlyphCode].extremes[kMinY].y, -2.0);
}

TEST_F(Text3DTest, TextIsTurnedIntoCodePageBytesWithoutQuestionMarksForMissingCharacters) {
    const struct {
        const char* utf8;
        std::string bytes;
    } cases[] = {
        {"Hi 3D", "Hi 3D"},
        {"中A", "\xD6\xD0" "A"},
        {"\xF0\x9F\x98\x80" "A", "\xA1\xA1" "A"},  // an emoji has no GBK form
        {"?", "?"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(text3d_code_page_bytes(c.utf8), c.bytes) << c.utf8;
}

TEST_F(Text3DTest, PlacingAndScalingFromTheCornerKeepTheCorner) {
    load_glyph_file(write_box_font(dir, 94).string());
    SceneObject o{};
    copy_object_mesh(&g_font_glyph_objects['A' - kFirstGlyphCode], &o);
    ASSERT_DOUBLE_EQ(o.extremes[kMinX].x, 7.0);
    place_object_at_x(&o, Point5{-3, 50, 50, 0, 0});
    EXPECT_DOUBLE_EQ(o.extremes[kMinX].x, -3.0);
    EXPECT_DOUBLE_EQ(o.extremes[kMaxX].x, 7.0);
    EXPECT_DOUBLE_EQ(o.extremes[kMinY].y, 0.0);  // only x moves
    scale_object_from_corner(&o, 2.0);
    EXPECT_DOUBLE_EQ(o.extremes[kMinX].x, -3.0);
    EXPECT_DOUBLE_EQ(o.extremes[kMaxX].x, 17.0);
    EXPECT_DOUBLE_EQ(o.extremes[kMaxY].y, 40.0);
    EXPECT_DOUBLE_EQ(o.extremes[kMaxZ].z, 10.0);
    EXPECT_DOUBLE_EQ(o.centre.x, 7.0);
    // Null objects are passed over.
    copy_object_mesh(nullptr, &o);
    copy_object_mesh(&o, nullptr);
    place_object_at_x(nullptr, Point5{});
    scale_object_from_corner(nullptr, 2.0);
    EXPECT_EQ(o.vertex_count, 8);
    discard_object_record(o);
}

}  // namespace
