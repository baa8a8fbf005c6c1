// The characters section of scene files: written and read back byte for byte, an older section
// merged into a table that already has a character, limits of the table and of a limb block,
// damaged sections that change nothing, and the copying of limb textures into a folder.
#include "fileio/characters_section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fileio/object_records.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "render/render_globals.h"
#include "render/texture_manager.h"
#include "scene/character.h"
#include "support/folder_fixture.h"
#include "support/scene_file_fixture.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// The corners of make_test_mesh, before the limb's x offset.
const Point5 kCorners[4] = {{0, 0, 0, 0, 0}, {2, 0, 0, 0, 0}, {2, 4, 0, 0, 0}, {0, 4, 6, 0, 0}};

// The test mesh with an initial shape and a pose no reader would work out: a current section
// keeps them as they are.
void make_limb(SceneObject& o, const char* name, double x) {
    make_test_mesh(o, name, x);
    // No corner less a centre would give -1 for all four points alike, so a reader that recomputes
    // the shape is noticed.
    for (int i = 0; i < 4; ++i) o.initial_vertices[i] = {-1, -1, -1, 0, 0};
    o.orientation = {0.5, 0, 0, 0.5};
    o.position = {x, 1, 2, 0, 0};
}

// A section carries no version of its own: the reader goes by g_file_version, which is therefore
// set for each test. The texture manager is made here because both the section tests and the
// textures they load need it.
struct CharactersSectionTest : FolderFixture {
    CharactersSectionTest() : FolderFixture("characters_section") {}
    void SetUp() override {
        FolderFixture::SetUp();
        free_all_characters();
        g_texture_manager = new CTextureManager;
        g_file_version = kSceneFileVersion;
    }
    void TearDown() override {
        // Released before the manager, since limbs point at textures that the manager holds.
        free_all_characters();
        delete g_texture_manager;
        g_texture_manager = nullptr;
        g_file_version = 0;
        g_drawing_enabled = true;
        FolderFixture::TearDown();
    }

    // Appends a character at the slot past the count. With 0 limbs it gets no limb block, which is
    // how the tests make an empty slot that still has a name. The checks are EXPECT because the
    // function returns a reference.
    static Character& add_character(const char* name, int limbs) {
        EXPECT_TRUE(allocate_character_table());
        Character& c = g_characters[g_character_count++];
        copy_to_field(c.name, name);
        c.stored_flag = 1;
        c.visible = 1;
        c.centre = {1, 2, 3, 0, 0};
        c.waist_height = 6;
        c.waist_angle_y = 0.2;
        if (limbs > 0) {
            EXPECT_TRUE(allocate_limb_block(&c));
            c.limb_count = limbs;
            // Limbs are named from "limb0" and stand 10 apart in x. The damaged-section test
            // relies on the five letters of "limb0" when it adds up offsets.
            for (int k = 0; k < limbs; ++k) make_limb(c.limbs[k], ("limb" + std::to_string(k)).c_str(), 10 * k);
        }
        return c;
    }

    // Bob (a textured limb with UV faces and a key, a textured limb without UV faces) and an
    // empty slot with a name.
    Bytes write_two_characters() {
        // The image has to be on disk before the manager is asked for it.
        write_bmp(dir / "skin.bmp");
        TextureImage* skin = g_texture_manager->getTexture(file("skin.bmp"));
        EXPECT_NE(skin, nullptr);
        skin->tilesAcross = 3;
        skin->tilesDown = 4;
        Character& bob = add_character("Bob", 2);
        // The link is set on both sides by hand: slot 1 of limb 1 names limb 2, and limb 2 names
        // its parent as 1, both counted from 1.
        bob.limbs[0].children[1] = 2;
        bob.limbs[1].parent = 1;
        // Both limbs get the same loaded texture, but only the first is given UV faces below. The
        // second is there to show what the writer does with a layer that has none.
        for (SceneObject* o : {&bob.limbs[0], &bob.limbs[1]}) {
            copy_to_field(o->texture1_file, file("skin.bmp"));
            o->texture1 = o->texture1_frames = skin;
        }
        SceneObject& hip = bob.limbs[0];
        hip.uv1_count = 4;
        hip.uv1 = new UvPair[4]{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        hip.uv1_faces = new ObjectFace[2]{{3, 2, 1, {}}, {0, 1, 3, {}}};
        auto* key = new ObjectKeyframe{};
        key->time = 1.5;
        key->position = {7, 8, 9, 0, 0};
        key->visible = 1;
        hip.keyframes = key;
        Character& empty = add_character("空位", 0);
        // Cleared to differ from the 1 that add_character sets, so the flag must travel through
        // the file for an empty slot as well.
        empty.visible = 0;
        Archive ar = Archive::toMemory();
        write_characters_section(ar);
        return ar.bytes();
    }
};

}  // namespace

TEST_F(CharactersSectionTest, SectionsReadBackFieldByFieldAndWriteTheSameBytes) {
    // The section is written from live characters, and writing changes them: the next check looks
    // at memory after the save, not at the file.
    const Bytes written = write_two_characters();
    // A layer without UV faces is not stored, and loses its name in memory as well.
    EXPECT_STREQ(g_characters[0].limbs[1].texture1_file, "");

    free_all_characters();
    Archive in = Archive::fromBytes(written);
    ASSERT_TRUE(read_characters_section(in));
    // The reader has to stop exactly at the section's end, because in a scene file other data
    // follows it.
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_TRUE(messages().empty());
    ASSERT_EQ(g_character_count, 2);
    const Character& bob = g_characters[0];
    EXPECT_STREQ(bob.name, "Bob");
    EXPECT_EQ(bob.waist_angle_y, 0.2);
    ASSERT_EQ(bob.limb_count, 2);
    const SceneObject& hip = bob.limbs[0];
    EXPECT_EQ(bob.limbs[1].parent, 1);
    EXPECT_EQ(hip.texture1, g_texture_manager->getTexture(file("skin.bmp")));
    EXPECT_EQ(hip.texture1->tilesDown, 4);
    ASSERT_NE(hip.uv1_faces, nullptr);
    EXPECT_EQ(hip.uv1_faces[0].c0, 3);
    // The -1 comes from make_limb, so the stored initial shape was kept and not worked out again
    // from the vertices.
    EXPECT_EQ(hip.initial_vertices[2].x, -1);
    // The first number of the orientation is w.
    EXPECT_EQ(hip.orientation.w, 0.5);
    EXPECT_EQ(hip.frame_interval, 0.2);
    ASSERT_NE(hip.keyframes, nullptr);
    EXPECT_EQ(hip.keyframes->position.z, 9);
    // The writer left this layer out, so the second limb comes back with neither image nor UV
    // faces.
    EXPECT_EQ(bob.limbs[1].texture1, nullptr);
    EXPECT_EQ(bob.limbs[1].uv1_faces, nullptr);
    EXPECT_NE(hip.vertex_normals[0].z, 0);  // finished: normals computed
    const Character& empty = g_characters[1];
    EXPECT_STREQ(empty.name, "空位");
    EXPECT_EQ(empty.limb_count, 0);
    EXPECT_EQ(empty.visible, 0);
    EXPECT_EQ(empty.name_visible, 0);
    // Reading moves the cursor to the last character read, even when that one is an empty slot.
    EXPECT_EQ(g_current_character, &g_characters[1]);

    Archive again = Archive::toMemory();
    write_characters_section(again);
    EXPECT_EQ(again.bytes(), written);
}

namespace {

// A section of version 20041222 holding `names` as one-limb characters, item by item: no flags,
// no frame interval, layer 1 only, no attach points, pose or initial centre, per-vertex UVs, a
// key without flags or colours.
Bytes old_section(const std::vector<std::pair<const char*, std::string>>& limbs) {
    // The section starts with the number of characters, and each character then brings a count
    // header of its own with one limb. Every field is written by hand, so the bytes do not follow
    // later changes to the record writers.
    Archive a = Archive::toMemory();
    a.writeInt32(static_cast<int32_t>(limbs.size()));
    for (const auto& [name, texture] : limbs) {
        write_object_count_header(a, 1);
        a.writeInt32(1);
        a.writeInt32(1);
        a.writeText(std::string("角色") + name);
        write_xyz(a, 1, 2, 3);
        // The waist values are 0 to 5, so the last one, the z angle, reads back as 5.
        for (int w = 0; w < 6; ++w) a.writeDouble(w);
        a.writeText(name);
        // Vertex count with the offset added in third place and face count with it subtracted in
        // fifth, giving 4 and 2; the 9s are filler.
        for (int32_t v : {9, 9, 4 + g_object_file_count_offset, 9, 2 - g_object_file_count_offset}) a.writeInt32(v);
        // Each value is its index times 0.01. Index 4 is the 0.04 that the test finds as the
        // diffuse colour's y.
        for (int i = 0; i < 18; ++i) a.writeDouble(i * 0.01);
        a.writeText(texture);
        a.writeInt32(1);
        // A tiling of 3 by 4 is stored for every limb, yet the texture with two frames is expected
        // to end up as 1 by 1.
        a.writeInt32(3), a.writeInt32(4);
        // No parent and five empty child slots. At this version a slot is just the number, without
        // an attach point.
        a.writeInt32(0);
        for (int s = 0; s < 5; ++s) a.writeInt32(0);
        write_xyz(a, 1, 2, 3);
        // The centre (1, 2, 3) moved by +10 in x, by +10 in y and by -10 in z, which gives the -7.
        write_xyz(a, 11, 2, 3), write_xyz(a, 1, 12, 3), write_xyz(a, 1, 2, -7);
        for (int i = 0; i < 4; ++i) {
            write_xyz(a, kCorners[i].x, kCorners[i].y, kCorners[i].z);
            // The UVs come before the extra triple here; in an older body file it is the other way
            // round.
            a.writeDouble(0.1 * i), a.writeDouble(0.2 * i);
            write_xyz(a, 7, 7, 7);
        }
        write_xyz(a, 8, 8, 8);
        for (int32_t c : {0, 1, 2, 0, 2, 3}) a.writeInt32(c);
        for (int i = 0; i < g_object_file_pad_count * 3; ++i) a.writeInt32(i);
        // First the flag that keys follow, then their number. The single key is 14 doubles, 112
        // bytes, where a current one has another 128 bytes of flags and colours.
        a.writeInt32(1);
        a.writeInt32(1);
        for (int i = 0; i < 14; ++i) a.writeDouble(i);
    }
    return a.bytes();
}

}  // namespace

TEST_F(CharactersSectionTest, AnOlderSectionMergesAfterTheCharactersPresent) {
    write_bmp(dir / "贴图" / "skin_00.bmp");
    write_bmp(dir / "贴图" / "skin_01.bmp");
    Character& old = add_character("Old", 1);
    // Normals no calculation would give, so it shows whether the present character is worked on
    // again.
    old.limbs[0].vertex_normals[0] = {5, 5, 5, 0, 0};
    const Bytes section = old_section({{"hAnd", (dir / "贴图" / "skin_00.bmp").string()}, {"foot", "\\贴图\\gone.bmp"}});
    // Must be set before reading: with the current version the same bytes would be taken in a
    // different layout.
    g_file_version = 20041222;
    Archive in = Archive::fromBytes(section);
    ASSERT_TRUE(read_characters_section(in));
    EXPECT_EQ(in.remaining(), 0u);
    ASSERT_EQ(g_character_count, 3);
    EXPECT_STREQ(g_characters[1].name, "角色hAnd");
    EXPECT_EQ(g_characters[1].waist_angle_z, 5);

    // The character already present is finished again: initial shape (an old file), normals.
    const SceneObject& kept = g_characters[0].limbs[0];
    // This limb had -1 here. The merge put in the vertex's offset from the centre, so characters
    // that were in the table beforehand are changed by reading an old section.
    EXPECT_EQ(kept.initial_vertices[1].x, 2 - kept.centre.x);
    EXPECT_NE(kept.vertex_normals[0].x, 5);

    const SceneObject& hand = g_characters[1].limbs[0];
    // The name ends in _00 and skin_01 lies beside it, so the two images become one texture of two
    // frames, chained through nextFrame and ended by null.
    EXPECT_EQ(hand.texture1_frame_count, 2);
    ASSERT_NE(hand.texture1, nullptr);
    ASSERT_NE(hand.texture1->nextFrame, nullptr);
    EXPECT_EQ(hand.texture1->nextFrame->nextFrame, nullptr);
    EXPECT_EQ(hand.texture1->tilesAcross, 1);
    EXPECT_EQ(hand.texture1->nextFrame->tilesDown, 1);
    EXPECT_EQ(fs::path(hand.texture1_file).filename(), "skin_00.bmp");
    // The file has no interval at this version, so the limb gets the default of 0.04; scale 1 and
    // position 0 below are defaults as well.
    EXPECT_EQ(hand.frame_interval, 0.04);
    EXPECT_EQ(hand.scale.x, 1);
    EXPECT_EQ(hand.position.x, 0);
    // Corner x 0 less centre x 1.
    EXPECT_EQ(hand.initial_vertices[0].x, -1);  // the shape as read, about the centre
    ASSERT_EQ(hand.uv1_count, 4);
    EXPECT_EQ(hand.uv1[3].v, 0.2 * 3);
    ASSERT_NE(hand.uv1_faces, nullptr);
    // Made from the limb's own faces: the second is 0 2 3, so its last corner is 3.
    EXPECT_EQ(hand.uv1_faces[1].c2, 3);
    ASSERT_NE(hand.keyframes, nullptr);
    // The old key has no visible flag and is taken as visible.
    EXPECT_EQ(hand.keyframes->visible, 1);
    EXPECT_EQ(hand.keyframes->diffuse.y, 0.04);  // the limb's own colours
    // A missing texture with a real name still has its UV faces, so the next limb stays in step.
    const SceneObject& foot = g_characters[2].limbs[0];
    EXPECT_EQ(foot.texture1, nullptr);
    // This differs from the body reader, which leaves the UV faces null when a per-vertex file's
    // texture did not load.
    EXPECT_NE(foot.uv1_faces, nullptr);
    EXPECT_EQ(scripted.ui.texts("info").size(), 1u);
    const std::vector<std::string> waits = scripted.ui.texts("wait_text");
    // Searched for and not compared as a whole list, because other progress texts may be shown in
    // between.
    EXPECT_NE(std::find(waits.begin(), waits.end(), "载入物体'hAnd'..."), waits.end());
    EXPECT_NE(std::find(waits.begin(), waits.end(), "载入贴图'skin_01.bmp'..."), waits.end());
}

TEST_F(CharactersSectionTest, OnlyWhatFitsIsKeptAndTheRestIsReadPast) {
    // Builds the bytes of a section with one character and empties the table again, so each call
    // starts from nothing and leaves nothing behind.
    auto section_of = [](const char* name, int limbs) {
        add_character(name, limbs);
        Archive ar = Archive::toMemory();
        write_characters_section(ar);
        free_all_characters();
        return ar.bytes();
    };
    const Bytes one = section_of("Bob", 1);
    // Where the first limb starts: character count 4, header 28, two flags 8, the name 7 and nine
    // doubles 72, together 119. It holds for a name of three letters.
    const size_t limb_at = 4 + 28 + 4 + 4 + (4 + 3) + 9 * 8;

    // A character of 51 limbs: the block keeps 50, the last one is read past.
    Bytes many = section_of("Mob", kMaxLimbs);
    const int32_t n = kMaxLimbs + 1 + g_object_file_count_offset;
    // Raises the stored limb count from 50 to 51 in place. It is the header's third integer, after
    // the four bytes of the character count, in little-endian order.
    for (int i = 0; i < 4; ++i) many[4 + 8 + i] = static_cast<uint8_t>(static_cast<uint32_t>(n) >> (8 * i));
    // The section of one limb ends with that limb, so everything from limb_at on is a complete
    // record that serves as the fifty-first.
    many.insert(many.end(), one.begin() + limb_at, one.end());
    Archive tail = Archive::toMemory();
    tail.writeInt32(12345);  // the next section
    many.insert(many.end(), tail.bytes().begin(), tail.bytes().end());
    Archive in_many = Archive::fromBytes(many);
    ASSERT_TRUE(read_characters_section(in_many));
    EXPECT_EQ(messages(), std::vector<std::string>{"角色的肢体数量超过50个，多余的肢体不能载入 !"});
    ASSERT_EQ(g_character_count, 1);
    EXPECT_EQ(g_characters[0].limb_count, kMaxLimbs);
    // Reading the marker shows that the surplus limb was passed over to its last byte; otherwise
    // the next section would start in the wrong place.
    EXPECT_EQ(in_many.readInt32(), 12345);
    free_all_characters();

    // 99 slots in use: of a section of two characters the first is kept, the second read past.
    scripted.ui.reset();
    ASSERT_TRUE(allocate_character_table());
    // A limb count of 1 marks a slot as used, and no block is needed. This leaves one free slot,
    // the last.
    for (int i = 0; i < kMaxCharacters - 1; ++i) g_characters[i].limb_count = 1;  // stand-ins, no blocks
    g_character_count = kMaxCharacters - 1;
    Archive two = Archive::toMemory();
    two.writeInt32(2);
    // Skips the section's own count of 4 bytes, so the two copies follow one another under the new
    // count of 2.
    two.writeBytes(one.data() + 4, one.size() - 4);
    two.writeBytes(one.data() + 4, one.size() - 4);
    two.writeInt32(12345);
    Archive in = Archive::fromBytes(two.bytes());
    ASSERT_TRUE(read_characters_section(in));
    EXPECT_EQ(messages(), std::vector<std::string>{"载入的角色数量太多，某些角色不能载入 !"});
    EXPECT_EQ(g_character_count, kMaxCharacters);
    // The name is still plain "Bob": the second copy was only read past and took no slot.
    EXPECT_STREQ(g_characters[kMaxCharacters - 1].name, "Bob");
    EXPECT_EQ(g_characters[kMaxCharacters - 1].limb_count, 1);
    EXPECT_EQ(in.readInt32(), 12345);
    // Undone before TearDown, as these slots own no limbs. The last slot is left alone because it
    // holds a real character.
    for (int i = 0; i < kMaxCharacters - 1; ++i) g_characters[i].limb_count = 0;
}

TEST_F(CharactersSectionTest, DamagedSectionsLeaveTheTableAsItWas) {
    const Bytes good = write_two_characters();
    // Only the bytes are needed from here on. The table is emptied so that it holds just the one
    // character that must survive.
    free_all_characters();
    Character& present = add_character("Present", 1);
    const SceneObject* limbs = present.limbs;
    auto put32 = [](Bytes b, size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
        return b;
    };
    const size_t first_limb = 4 + 28 + 4 + 4 + 4 + 3 + 9 * 8;
    // Bob's first limb "limb0" up to its layer-1 UV faces, item by item.
    const size_t texture_name = utf8_to_gbk(file("skin.bmp")).size();
    // Must follow the current record layout field by field up to the UV faces; a field added to
    // the record has to be added here too. The last two terms are a triple of doubles and the
    // limb's two faces of 12 bytes each.
    const size_t uv_faces = first_limb + (4 + 5) + 20 + 12 + 8 + 18 * 8 + (4 + texture_name + 4 + 8) + (4 + 4) +
                            (4 + 5 * 28) + 24 + 24 + 80 + 72 + 4 * 48 + (4 + 4 * 16) + 4 + 24 + 2 * 12;
    // Stops the test if the sum no longer lands on the first UV corner.
    ASSERT_EQ(good[uv_faces], 3);  // hip's first UV corner
    // The oversized counts must be reported as damage and not as a table limit: a million
    // characters gives the same message as a cut file. The vertex count sits after the 9 bytes of
    // "limb0" and two integers. UV index 4 is the first one outside the four UVs 0 to 3.
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"no count", {}},
        {"character count beyond the data", put32(good, 0, 1000000)},
        {"negative character count", put32(good, 0, -1)},
        {"limb count beyond the data", put32(good, 4 + 8, 9999 + g_object_file_count_offset)},
        {"cut in a limb", Bytes(good.begin(), good.begin() + first_limb + 200)},
        {"cut in the empty slot", Bytes(good.begin(), good.end() - 20)},
        {"vertex count beyond the data", put32(good, first_limb + 9 + 8, 1 << 30)},
        {"UV face index past the UVs", put32(good, uv_faces, 4)},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        scripted.ui.reset();
        Archive in = Archive::fromBytes(t.bytes);
        EXPECT_FALSE(read_characters_section(in));
        // The reader works on an archive and knows no file name, so the message has no path in
        // front, unlike the one for a body.
        EXPECT_EQ(messages(), std::vector<std::string>{"该文件已损坏，不能载入."});
        ASSERT_EQ(g_character_count, 1);
        // The address is compared, so replacing the block by an equal one would fail as well.
        EXPECT_EQ(g_characters[0].limbs, limbs);
        EXPECT_STREQ(g_characters[0].name, "Present");
        // Bob and his first limb were read before several of these cases break off; none of that
        // may reach the table.
        EXPECT_EQ(g_characters[1].limbs, nullptr);
    }
}

TEST_F(CharactersSectionTest, TexturesAreCopiedFromTheNamedPathsWithoutClobbering) {
    const fs::path src = dir / "src";
    const fs::path out = dir / "out";
    fs::create_directories(out);
    write_bmp(src / "a.bmp");
    // The second argument makes the contents differ, so the two x.bmp files share a name but not
    // their bytes.
    write_bmp(src / "one" / "x.bmp", 0x11);
    write_bmp(src / "two" / "x.bmp", 0x22);
    write_bmp(src / "walk_00.bmp", 0x33);
    write_bmp(src / "walk_01.bmp", 0x44);
    write_bmp(dir / "walk_01.bmp", 0x55);  // a frame of that name elsewhere is not taken
    // One limb for each situation: a plain copy, the first and second file of a name clash, an
    // animated texture, and a source that does not exist, this one on the second layer.
    Character& c = add_character("Bob", 5);
    copy_to_field(c.limbs[0].texture1_file, (src / "a.bmp").string());
    copy_to_field(c.limbs[1].texture1_file, (src / "one" / "x.bmp").string());
    copy_to_field(c.limbs[2].texture1_file, (src / "two" / "x.bmp").string());
    copy_to_field(c.limbs[3].texture1_file, (src / "walk_00.bmp").string());
    // The limb names only walk_00. The count of 2 is what makes the copy go on to walk_01 in the
    // same folder.
    c.limbs[3].texture1_frame_count = 2;
    copy_to_field(c.limbs[4].texture2_file, (src / "gone.bmp").string());

    // The result is false for the clash and the absent source, but the copying goes on past them:
    // the frames belong to a limb after the clash and still arrive.
    EXPECT_FALSE(copy_character_textures(out.string()));
    EXPECT_EQ(read_file(out / "a.bmp"), read_file(src / "a.bmp"));
    // The first x.bmp stays as copied, and the second is refused.
    EXPECT_EQ(read_file(out / "x.bmp"), read_file(src / "one" / "x.bmp"));
    EXPECT_EQ(read_file(out / "walk_00.bmp"), read_file(src / "walk_00.bmp"));
    EXPECT_EQ(read_file(out / "walk_01.bmp"), read_file(src / "walk_01.bmp"));
    EXPECT_FALSE(fs::exists(out / "gone.bmp"));
    const std::vector<std::string> info = scripted.ui.texts("info");
    ASSERT_EQ(info.size(), 1u);
    // The notice names the source that was refused, not the one already copied.
    EXPECT_NE(info[0].find((src / "two" / "x.bmp").string()), std::string::npos);
    // A failed copy gives three messages in this order: the source, the target and the reason.
    EXPECT_EQ(messages(), (std::vector<std::string>{(src / "gone.bmp").string(), (out / "gone.bmp").string(),
                                                    "copy texture file failed"}));

    // Again into the same folder: the identical copies are fine, the clash is still refused.
    scripted.ui.reset();
    // An empty name means no texture. This takes the absent source out, so the clash alone
    // accounts for the next failure.
    copy_to_field(c.limbs[4].texture2_file, "");
    EXPECT_FALSE(copy_character_textures(out.string()));
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(scripted.ui.texts("info").size(), 1u);
    copy_to_field(c.limbs[2].texture1_file, "");
    // With the clash gone as well, copying over identical files counts as success.
    EXPECT_TRUE(copy_character_textures(out.string()));

    // A count without a table.
    free_all_characters();
    // Freeing removed the table, so a count of 1 now claims a character that has no memory behind
    // it.
    g_character_count = 1;
    scripted.ui.reset();
    EXPECT_FALSE(copy_character_textures(out.string()));
    EXPECT_EQ(messages(), std::vector<std::string>{"角色的指针无效，角色存储失败 !"});
    Archive ar = Archive::toMemory();
    scripted.ui.reset();
    write_characters_section(ar);
    // Only the character count of 4 bytes is written; the section stops there and reports the
    // problem.
    EXPECT_EQ(ar.bytes().size(), 4u);
    EXPECT_EQ(messages(), std::vector<std::string>{"角色的指针无效，角色存储失败 !"});
    // Brings the count back in line with the absent table before TearDown frees the characters.
    g_character_count = 0;
}
