// Body files: both limb layouts read field by field and written back byte for byte, slots,
// names and the selection of a loaded body, the writers, and damaged files that change nothing.
#include "platform/part_files.h"
#include "fileio/body_files.h"

#include <cerrno>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "animation/keyframes.h"
#include "fileio/object_files.h"
#include "fileio/object_records.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "render/render_globals.h"
#include "render/texture_manager.h"
#include "scene/character.h"
#include "scene/selection.h"
#include "support/folder_fixture.h"
#include "support/scene_file_fixture.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// The four corners of every test limb (those of make_read_form_mesh), before the limb's x offset.
const Point5 kCorners[4] = {{0, 0, 0, 0, 0}, {2, 0, 0, 0, 0}, {2, 4, 0, 0, 0}, {0, 4, 6, 0, 0}};

// A limb in the form a read leaves it, with the drawing orders and work arrays a limb carries.
void make_limb(SceneObject& o, const char* name, double x) {
    // The mesh comes first because the arrays below are sized for it: four vertices and two faces.
    // Code that changes the mesh must change these lengths too.
    make_read_form_mesh(o, name, x);
    // The arrays come from new[] and are handed to the limb; nothing here keeps a second pointer
    // to them. The orders are the identity, and the trailing parentheses on the work arrays set
    // their points to zero.
    o.vertex_order = new int32_t[4]{0, 1, 2, 3};
    o.face_order = new int32_t[2]{0, 1};
    o.vertex_work[0] = new Point5[4]();
    o.vertex_work[1] = new Point5[4]();
    o.initial_centre = {0, 0, 0, 0, 0};
}

// Parent and child are limb numbers counted from 1, so 0 can mean no limb, while slot is an index
// from 0. Both limbs must already have their centres, since those are read here: a parent centre
// of (1, 2, 3) and a child centre of (11, 2, 3) give an initial attach of (10, 0, 0).
void link_child(Character& c, int parent, int slot, int child) {
    SceneObject& p = c.limbs[parent - 1];
    const Point5& cc = c.limbs[child - 1].centre;
    p.children[slot] = child;
    p.child_attach[slot] = cc;
    p.initial_child_attach[slot] = {cc.x - p.centre.x, cc.y - p.centre.y, cc.z - p.centre.z, 0, 0};
    c.limbs[child - 1].parent = parent;
}

// The code under test works on global tables, so each test starts with no characters and drawing
// on, whatever ran before. The texture manager is not made here; the tests that load textures
// create their own and TearDown deletes it.
struct BodyFileTest : FolderFixture {
    BodyFileTest() : FolderFixture("body_files") {}
    void SetUp() override {
        FolderFixture::SetUp();
        free_all_characters();
        g_drawing_enabled = true;
    }
    void TearDown() override {
        // Limbs and objects hold plain pointers to textures of the manager, so they are released
        // before it is deleted. In tests that made no manager the delete acts on null and does
        // nothing.
        free_all_characters();
        free_object_table();
        clear_character_selection();
        delete g_texture_manager;
        g_texture_manager = nullptr;
        // Opening a body leaves its version in this global, so it is cleared for the next test.
        g_file_version = 0;
        g_drawing_enabled = true;
        FolderFixture::TearDown();
    }

    // "Bob": hip with the textured, animated up-leg below it.
    Character& add_bob(TextureImage* texture) {
        // EXPECT is used because the ASSERT macros return without a value, which a function
        // returning a reference cannot do.
        EXPECT_TRUE(allocate_character_table());
        // Takes the slot just past the count, so after SetUp Bob is index 0 in the table and
        // character number 1 in a selection.
        Character& c = g_characters[g_character_count++];
        copy_to_field(c.name, "Bob");
        c.stored_flag = 1;
        c.visible = 1;
        c.centre = {1, 2, 3, 0, 0};
        // The six waist values all differ, so a writer or reader that swaps two of them changes
        // the bytes or a checked field.
        c.waist_axis_z = 4, c.waist_axis_x = 5, c.waist_height = 6;
        c.waist_angle_x = 0.1, c.waist_angle_y = 0.2, c.waist_angle_z = 0.3;
        EXPECT_TRUE(allocate_limb_block(&c));
        c.limb_count = 2;
        // Both limbs are built before they are linked, because link_child copies the child's
        // centre into the parent.
        make_limb(c.limbs[0], "hip", 0);
        make_limb(c.limbs[1], "左腿", 10);
        // Limb 2 goes into slot 2 of limb 1, leaving slots 0 and 1 empty, so a reader has to look
        // past empty slots to rebuild the leg's parent.
        link_child(c, 1, 2, 2);
        SceneObject& leg = c.limbs[1];
        leg.solid = 0;
        copy_to_field(leg.texture1_file, file("skin.bmp"));
        // With a null texture the leg keeps its file name and its UV arrays but has no loaded
        // image, and its record is then stored without UV faces. The damaged-file test counts its
        // offsets on that.
        leg.texture1 = leg.texture1_frames = texture;
        leg.texture1_frame_count = 1;
        leg.uv1_count = 4;
        leg.uv1 = new UvPair[4]{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        leg.uv1_faces = new ObjectFace[2]{{3, 2, 1, {}}, {0, 1, 3, {}}};
        // The braces zero the members that are not set below, so the saved key has no undefined
        // bytes and two saves can be compared.
        auto* key = new ObjectKeyframe{};
        key->time = 1.5;
        key->position = {7, 8, 9, 0, 0};
        key->orientation = {0, 0, 0, 1};
        key->visible = 1;
        leg.keyframes = key;
        return c;
    }
};

// The body fields of a current-layout file, written item by item.
Bytes hand_made_body(const Character& c) {
    // Only the fields in front of the limbs are spelled out here. The count header and the limb
    // records come from the shared writers, so a change inside those moves both sides of the
    // comparison alike.
    Archive a = Archive::toMemory();
    // The tag is three raw bytes with no length and no terminator, so the version starts at offset
    // 3 and the count header at offset 7.
    a.writeBytes("ver", 3);
    // The version is a literal and not kBodyFileVersion, so raising the constant makes the byte
    // comparison fail until this layout has been looked at again.
    a.writeInt32(20111125);
    write_object_count_header(a, c.limb_count);
    // The stored flag and then the visible flag, written as constants: the result matches only a
    // character that has both set to 1, as add_bob leaves them.
    a.writeInt32(1);
    a.writeInt32(1);
    // Text is a four-byte length followed by the bytes, so "Bob" takes 7 bytes.
    a.writeText(c.name);
    write_xyz(a, c.centre.x, c.centre.y, c.centre.z);
    // The file has axis z before axis x, then the height and the three angles.
    for (double w : {c.waist_axis_z, c.waist_axis_x, c.waist_height, c.waist_angle_x, c.waist_angle_y, c.waist_angle_z})
        a.writeDouble(w);
    for (int k = 0; k < c.limb_count; ++k) write_object_record(c.limbs[k], a);
    return a.bytes();
}

}  // namespace

TEST_F(BodyFileTest, CurrentLayoutReadsFieldByFieldAndWritesTheSameBytes) {
    g_texture_manager = new CTextureManager;
    write_bmp(dir / "skin.bmp");
    TextureImage* skin = g_texture_manager->getTexture(file("skin.bmp"));
    ASSERT_NE(skin, nullptr);
    // Tile counts other than 1 are set before the save, so that the texture fields of the record
    // carry values of their own.
    skin->tilesAcross = 3;
    skin->tilesDown = 4;
    Character& bob = add_bob(skin);
    // The expected bytes are taken before the save, so they show the character as it was built.
    const Bytes hand = hand_made_body(bob);
    ASSERT_TRUE(save_body_file(&bob, file("bob.bdy")));
    ASSERT_EQ(read_file(dir / "bob.bdy"), hand);

    // The characters go but the texture manager stays, and it still knows the image by its path.
    // That is why the reloaded leg can be compared with the same skin pointer further down.
    free_all_characters();
    g_drawing_enabled = true;
    ASSERT_TRUE(open_body_file(file("bob.bdy")));
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(g_drawing_enabled);
    EXPECT_EQ(g_file_version, kBodyFileVersion);
    ASSERT_EQ(g_character_count, 1);
    const Character& c = g_characters[0];
    EXPECT_STREQ(c.name, "Bob");
    EXPECT_EQ(c.stored_flag, 1);
    EXPECT_EQ(c.centre.z, 3);
    EXPECT_EQ(c.waist_axis_z, 4);
    EXPECT_EQ(c.waist_angle_z, 0.3);
    ASSERT_EQ(c.limb_count, 2);
    const SceneObject& leg = c.limbs[1];
    EXPECT_STREQ(leg.name, "左腿");
    EXPECT_EQ(leg.solid, 0);
    // Follows from the hip's slot 2, which names limb 2, and so the leg's parent is limb number 1.
    EXPECT_EQ(leg.parent, 1);
    EXPECT_EQ(c.limbs[0].children[2], 2);
    EXPECT_EQ(leg.texture1, skin);
    EXPECT_EQ(skin->tilesDown, 4);
    ASSERT_NE(leg.uv1_faces, nullptr);
    // The UV faces start with corner 3 and the second one is 0 1 3, so they can be told from the
    // mesh's own faces.
    EXPECT_EQ(leg.uv1_faces[0].c0, 3);
    ASSERT_NE(leg.keyframes, nullptr);
    EXPECT_EQ(leg.keyframes->position.y, 8);
    EXPECT_EQ(leg.vertices[3].z, 6);
    ASSERT_NE(g_character_selection, nullptr);
    // Characters in a selection are numbered from 1. Limb 0 selects no single limb, and the
    // pivot's y of 2 agrees with the body's centre (1, 2, 3).
    EXPECT_EQ(g_character_selection->character, 1);
    EXPECT_EQ(g_character_selection->limb, 0);
    EXPECT_EQ(g_character_selection->pivot.y, 2);

    // Saving what was read must give the hand-made bytes again, which also covers the fields that
    // have no check of their own above.
    ASSERT_TRUE(save_body_file(&g_characters[0], file("again.bdy")));
    EXPECT_EQ(read_file(dir / "again.bdy"), hand);
}

namespace {

// What varies between the limbs of an older body. The child is a limb number from 1, with 0 for
// none, and x shifts both the centre and the corners.
struct OldLimb {
    const char* name;
    std::string texture;  // empty: layer-1 flag 0
    double x;
    int child;  // slot 0
};

// A body in the older limb layout of `version`, every item behind its gate.
Bytes old_body(int32_t version, const std::vector<OldLimb>& limbs) {
    // The fields stand in file order and each condition is a version gate. Moving a write or
    // changing a comparison by one day shifts everything after it, so the gates have to agree with
    // the reader exactly.
    Archive a = Archive::toMemory();
    a.writeBytes("ver", 3);
    a.writeInt32(version);
    write_object_count_header(a, static_cast<int32_t>(limbs.size()));
    a.writeInt32(1);
    // Written as 0 on purpose: a file without the flag reads as visible 1, so the result shows
    // whether the flag was taken from the file.
    if (version > 20030601) a.writeInt32(0);
    a.writeText("老人");
    write_xyz(a, 1, 2, 3);
    // The values run from 0.5 to 5.5, and the last one is the waist's z angle that the test
    // checks.
    for (int w = 0; w < 6; ++w) a.writeDouble(w + 0.5);
    // Per-vertex UVs exist only in this span. Before it the file has no UVs, and after it they
    // move to an array of their own with separate UV faces.
    const bool vertex_uvs = version > 20030506 && version <= 20061109;
    for (const OldLimb& l : limbs) {
        a.writeInt32(1);
        if (version > 20030601) a.writeInt32(0);
        a.writeText(l.name);
        // The third number is the vertex count with the offset added and the fifth the face count
        // with it subtracted, so they decode to 4 and 2. The 9s are filler that the test does not
        // look at.
        for (int32_t v : {9, 9, 4 + g_object_file_count_offset, 9, 2 - g_object_file_count_offset}) a.writeInt32(v);
        // The numbers rise by 0.01 from 0, so the last of the eighteen is 0.17, the expected
        // material weight.
        for (int i = 0; i < 18; ++i) a.writeDouble(i * 0.01);
        const int32_t flag1 = l.texture.empty() ? 0 : 1;
        if (version > 20030407) {
            a.writeText(l.texture);
            a.writeInt32(flag1);
            // The tile counts follow only a set flag. Writing them after a 0 would put the reader
            // 8 bytes out of step.
            if (flag1) a.writeInt32(3), a.writeInt32(4);
        }
        if (version > 20061109) a.writeText(""), a.writeInt32(0);
        a.writeInt32(0);  // parent: rebuilt from the slots
        for (int s = 0; s < 5; ++s) {
            // Only slot 0 can hold a child. The attach points carry their slot number: slot 1 gets
            // y = 1.5, which the test finds again although that slot is empty.
            a.writeInt32(s == 0 ? l.child : 0);
            if (version > 20041223) write_xyz(a, s, s + 0.5, 1);
        }
        write_xyz(a, l.x + 1, 2, 3);
        if (version > 20041224) write_xyz(a, 9, 9, 9);
        if (version > 20041223) {
            // The pose is a triple of 2s, a quaternion and the position (5, 6, 7). The loaded
            // scale is still expected to be 1.
            write_xyz(a, 2, 2, 2);
            for (double q : {1.0, 0.0, 0.0, 0.0}) a.writeDouble(q);
            write_xyz(a, 5, 6, 7);
        }
        // These lie 100 from the origin, well away from the points a reader makes up for files
        // without them, so the test can tell which it got.
        if (version >= 20030422) write_xyz(a, 100, 0, 0), write_xyz(a, 0, 100, 0), write_xyz(a, 0, 0, -100);
        for (int i = 0; i < 4; ++i) {
            write_xyz(a, kCorners[i].x + l.x, kCorners[i].y, kCorners[i].z);
            // In a body this extra triple stands between the corner and its UVs; the older
            // characters section has it after the UVs.
            if (version > 20041221) write_xyz(a, 7, 7, 7);
            if (vertex_uvs) a.writeDouble(0.1 * i), a.writeDouble(0.2 * i);
        }
        if (version > 20061109) {
            // Array UVs use steps of 0.5 and 0.25 where the per-vertex ones use 0.1 and 0.2, so a
            // value shows which source it came from. The 0 after them is the count of the second
            // layer.
            a.writeInt32(4);
            for (int i = 0; i < 4; ++i) a.writeDouble(0.5 * i), a.writeDouble(0.25 * i);
            a.writeInt32(0);
        }
        write_xyz(a, 8, 8, 8);
        for (int32_t c : {0, 1, 2, 0, 2, 3}) a.writeInt32(c);
        // UV faces depend on the stored flag and not on whether the image can be found, so a
        // reader must take them in even when the texture fails to load.
        if (version > 20061109 && flag1)
            for (int32_t c : {3, 2, 1, 0, 1, 3}) a.writeInt32(c);
        // Each pad entry is three integers. The older limb ends here, without the keyframe flag
        // that closes a current record.
        for (int i = 0; i < g_object_file_pad_count * 3; ++i) a.writeInt32(i);
    }
    return a.bytes();
}

}  // namespace

TEST_F(BodyFileTest, OlderLayoutsReadByTheirGatesAndSaveAsTheCurrentLayout) {
    g_texture_manager = new CTextureManager;
    write_bmp(dir / "skin.bmp");
    // The flags say which gates of old_body are open for the version, and the expectations below
    // are chosen by them.
    struct Case {
        int32_t version;
        bool flags, texture, attach_and_pose, axis_points, vertex_uvs, uv_arrays;
    };
    // Most of these versions sit on the last day before a gate opens. 20041223, for instance, is
    // the newest without attach points and pose, and 20030421 the newest without axis points, so a
    // comparison that is off by one shows up.
    const Case cases[] = {
        {20111124, true, true, true, true, false, true},    {20061109, true, true, true, true, true, false},
        {20041224, true, true, true, true, true, false},    {20041223, true, true, false, true, true, false},
        {20030506, false, true, false, true, false, false}, {20030421, false, true, false, false, false, false},
        {20030401, false, false, false, false, false, false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.version);
        free_all_characters();
        // Forgets the messages of the round before, because the checks below expect none and then
        // exactly one notice.
        scripted.ui.reset();
        // The first limb's texture is missing: its UV faces must still be read.
        write_file(dir / "old.bdy", old_body(t.version, {{"hip", "\\贴图\\gone.bmp", 0, 2},
                                                          {"leg", file("skin.bmp"), 10, 0}}));
        ASSERT_TRUE(open_body_file(file("old.bdy")));
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(g_file_version, t.version);
        ASSERT_EQ(g_character_count, 1);
        const Character& c = g_characters[0];
        EXPECT_STREQ(c.name, "老人");
        EXPECT_EQ(c.visible, t.flags ? 0 : 1);
        EXPECT_EQ(c.waist_angle_z, 5.5);
        ASSERT_EQ(c.limb_count, 2);
        const SceneObject& hip = c.limbs[0];
        const SceneObject& leg = c.limbs[1];
        EXPECT_STREQ(leg.name, "leg");
        EXPECT_EQ(leg.visible, t.flags ? 0 : 1);
        EXPECT_EQ(leg.solid, 1);
        EXPECT_EQ(leg.parent, 1);
        EXPECT_EQ(leg.material_weight, 0.17);
        EXPECT_EQ(leg.scale.x, 1);
        // Without a stored pose the position is zero; with one it is the 6 of (5, 6, 7).
        EXPECT_EQ(leg.position.y, t.attach_and_pose ? 6 : 0);
        EXPECT_EQ(leg.initial_child_attach[1].y, t.attach_and_pose ? 1.5 : 0);  // an unused slot keeps it
        // Without stored points the reader sets them 10 from the limb's centre along each axis:
        // centre y is 2, so the second point has y = 12.
        EXPECT_EQ(leg.axis_points[1].y, t.axis_points ? 100 : 12);
        EXPECT_EQ(leg.vertices[3].x, 10);
        // The product is written out as in old_body because the comparison is exact: in doubles
        // 0.2 * 3 is not the same number as 0.6.
        EXPECT_EQ(leg.vertices[3].v, t.vertex_uvs ? 0.2 * 3 : 0);
        EXPECT_EQ(leg.texture1 != nullptr, t.texture);
        if (t.texture) {
            EXPECT_EQ(leg.texture1->tilesDown, 4);
        }
        // The count is 4 for both UV forms, since per-vertex UVs are gathered into the same array
        // on reading.
        EXPECT_EQ(leg.uv1_count, t.uv_arrays || t.vertex_uvs ? 4 : 0);
        if (t.uv_arrays) {
            EXPECT_EQ(leg.uv1[3].u, 1.5);
            ASSERT_NE(hip.uv1_faces, nullptr);
            EXPECT_EQ(hip.uv1_faces[0].c0, 3);
            EXPECT_EQ(leg.uv1_faces[1].c2, 3);
        } else if (t.vertex_uvs) {
            EXPECT_EQ(leg.uv1[3].v, 0.2 * 3);
            ASSERT_NE(leg.uv1_faces, nullptr);
            // Per-vertex files have no UV faces, so they are made from the limb's own faces,
            // corner for corner, and only where the texture was loaded.
            EXPECT_EQ(leg.uv1_faces[1].c2, leg.faces[1].c2);
            EXPECT_EQ(hip.uv1_faces, nullptr);  // its texture did not load
        } else {
            EXPECT_EQ(leg.uv1_faces, nullptr);
        }
        if (t.texture) {
            // One notice for the hip's absent image. Version 20030401 stores no texture names and
            // so is left out of this check.
            EXPECT_EQ(scripted.ui.texts("info").size(), 1u);
        }
        // Copied out now, because the reference to the leg is dead once the characters are freed
        // below.
        const double position_y = leg.position.y;

        // Saved, it is a current-layout body that reads back to the same bytes.
        ASSERT_TRUE(save_body_file(&g_characters[0], file("new.bdy")));
        // The new file is compared with a second save of itself and not with the old one, whose
        // layout differs.
        const Bytes saved = read_file(dir / "new.bdy");
        free_all_characters();
        ASSERT_TRUE(open_body_file(file("new.bdy")));
        EXPECT_EQ(g_characters[0].limbs[1].position.y, position_y);
        ASSERT_TRUE(save_body_file(&g_characters[0], file("new2.bdy")));
        EXPECT_EQ(read_file(dir / "new2.bdy"), saved);
    }
}

// The first load keeps its names. A later body called "Bob" gets its number as four digits, and
// its limbs take the new name as a prefix, so "hip" becomes "Bob0002_hip".
TEST_F(BodyFileTest, RepeatedLoadsRenameAndFillEmptySlotsFirst) {
    Character& bob = add_bob(nullptr);
    ASSERT_TRUE(save_body_file(&bob, file("bob.bdy")));
    free_all_characters();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(open_body_file(file("bob.bdy")));
    ASSERT_EQ(g_character_count, 3);
    // The first body came with no character to work on and became it; the later ones left it.
    EXPECT_EQ(g_current_character, &g_characters[0]);
    EXPECT_STREQ(g_characters[1].name, "Bob0002");
    EXPECT_STREQ(g_characters[2].name, "Bob0003");
    EXPECT_STREQ(g_characters[1].limbs[0].name, "Bob0002_hip");
    EXPECT_STREQ(g_characters[2].limbs[1].name, "Bob0003_左腿");

    g_current_character = &g_characters[0];
    free_character(2);
    // Set again after the freeing, so the check after the load does not depend on what
    // free_character does to the cursor.
    g_current_character = &g_characters[0];
    ASSERT_TRUE(open_body_file(file("bob.bdy")));
    // One body was freed and one loaded, and the count is still 3: the load reuses the emptied
    // slot and does not add a fourth.
    EXPECT_EQ(g_character_count, 3);
    EXPECT_EQ(g_characters[1].limb_count, 2);
    EXPECT_EQ(g_current_character, &g_characters[0]);  // loading leaves the cursor
    ASSERT_NE(g_character_selection, nullptr);
    EXPECT_EQ(g_character_selection->character, 3);
}

TEST_F(BodyFileTest, ObjectsSaveAsABodyAndABodyAsAnObjectFile) {
    // There is no object table yet. The save still succeeds and gives a body without limbs under
    // the default name.
    ASSERT_TRUE(save_objects_as_body(file("none.bdy")));
    ASSERT_TRUE(open_body_file(file("none.bdy")));
    ASSERT_EQ(g_character_count, 1);
    EXPECT_STREQ(g_characters[0].name, "新角色");
    EXPECT_EQ(g_characters[0].limb_count, 0);

    // 51 objects: the body keeps the first 50 limbs and says so.
    ASSERT_TRUE(allocate_object_table());
    // The name is built in a temporary string that lives to the end of the statement, long enough
    // for make_limb to use it.
    for (int i = 0; i < 51; ++i) make_limb(g_scene_objects[g_scene_object_count++], ("o" + std::to_string(i)).c_str(), i);
    ASSERT_TRUE(save_objects_as_body(file("many.bdy")));
    ASSERT_TRUE(open_body_file(file("many.bdy")));
    // Nothing was reset since the test began, so this also shows that the empty body was saved and
    // opened without a message.
    EXPECT_EQ(messages(), std::vector<std::string>{"角色'新角色'的肢体数量超过50个，多余的肢体不能载入 !"});
    ASSERT_EQ(g_character_count, 1);  // went into the empty slot
    EXPECT_EQ(g_characters[0].limb_count, kMaxLimbs);
    // Limbs keep file order: index 49 is the fiftieth object, and "o50" is the one dropped. The
    // name has no prefix, as the limbless body it replaced does not count as a clash.
    EXPECT_STREQ(g_characters[0].limbs[49].name, "o49");

    // Empties the object table, so the count checked below can come only from the file.
    free_object_table();
    ASSERT_TRUE(save_body_as_object_file(&g_characters[0], file("limbs.ojt")));
    ASSERT_TRUE(open_object_file(file("limbs.ojt")));
    EXPECT_EQ(g_scene_object_count, kMaxLimbs);
}

TEST_F(BodyFileTest, WritersRefuseANullCharacterAndReportAPathThatCannotBeWritten) {
    scripted.ui.reset();
    EXPECT_FALSE(save_body_file(nullptr, file("x.bdy")));
    EXPECT_FALSE(save_body_as_object_file(nullptr, file("x.ojt")));
    // Both writers give the same message once each, and neither gets as far as creating its file.
    EXPECT_EQ(messages(), std::vector<std::string>(2, "角色的指针无效，角色存储失败 !"));
    EXPECT_FALSE(fs::exists(dir / "x.bdy"));
    EXPECT_FALSE(fs::exists(dir / "x.ojt"));

    Character& bob = add_bob(nullptr);
    scripted.ui.reset();
    // The folder is never created, so opening the file fails with ENOENT, and the message ends
    // with the system's text for that.
    const std::string bad = file("no-such-folder/b.bdy");
    EXPECT_FALSE(save_body_file(&bob, bad));
    EXPECT_EQ(messages(), std::vector<std::string>{bad + "该文件不能写." + system_reason(ENOENT)});
}

TEST_F(BodyFileTest, MissingFullOrDamagedFilesLeaveTheTableAsItWas) {
    EXPECT_FALSE(open_body_file(file("absent.bdy")));
    EXPECT_EQ(messages(), std::vector<std::string>{file("absent.bdy") + ".该文件不存在"});

    Character& bob = add_bob(nullptr);
    const Bytes good = hand_made_body(bob);
    // A selection on limb 2 is set up in advance, to show that a failed load neither clears it nor
    // moves it.
    ASSERT_TRUE(set_character_selection(1, 2, Point5{}));
    // Kept as an address: a failed load must leave the very same block in place, not an equal
    // copy.
    const SceneObject* limbs = bob.limbs;
    // Three tag bytes, four of version and seven integers of count header make 35 bytes.
    const size_t header = 7 + 7 * 4;
    // Two flags, the name's length, the three letters of "Bob" and nine doubles add 87 bytes, so
    // the first limb starts at 122.
    const size_t first_limb = header + 4 + 4 + 4 + 3 + 9 * 8;
    // Overwrites four bytes in little-endian order. The bytes are passed by value, so each case
    // damages its own copy of the good file. The cast to unsigned gives a negative number
    // well-defined shifts.
    auto put32 = [](Bytes b, size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
        return b;
    };
    // The leg ends with its faces, the pad triples, the keyframe flag and a block of one key (no
    // UV faces: its texture is not loaded); its last corner index names vertex 4 of 4.
    const size_t key_block = 4 + 14 * 8 + 2 * 4 + 15 * 8;
    // Counted back from the end of the file: the key block of 244 bytes, the keyframe flag, the
    // pad entries of 12 bytes each, and the index itself.
    const size_t last_corner = good.size() - key_block - 4 - g_object_file_pad_count * 12 - 4;
    // Guards the arithmetic. If the record's tail changes length, this stops the test before the
    // face case damages some other field.
    ASSERT_EQ(good[last_corner], 3);
    const Bytes bad_face = put32(good, last_corner, 4);
    // Each case breaks one thing in a good file. The cut at 20 falls inside the 35-byte header,
    // and the one at first_limb - 8 drops the last waist angle. The limb count is the header's
    // third integer and is stored with the offset added, so offset - 1 decodes to -1.
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"cut in the header", Bytes(good.begin(), good.begin() + 20)},
        {"cut in the body fields", Bytes(good.begin(), good.begin() + first_limb - 8)},
        {"cut in the last limb", Bytes(good.begin(), good.end() - 9)},
        {"limb count beyond the file", put32(good, 7 + 8, 1000000 + g_object_file_count_offset)},
        {"negative limb count", put32(good, 7 + 8, g_object_file_count_offset - 1)},
        {"name longer than its field", put32(good, header + 8, 4000)},
        {"face index out of range", bad_face},
        {"a byte after the last limb", [&] {
             // A body has to end exactly where its last limb does, so even one extra byte counts
             // as damage.
             Bytes b = good;
             b.push_back(0);
             return b;
         }()},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        scripted.ui.reset();
        write_file(dir / "bad.bdy", t.bytes);
        // Set before each load, so the later check shows that drawing is on again after a failure
        // too.
        g_drawing_enabled = true;
        EXPECT_FALSE(open_body_file(file("bad.bdy")));
        EXPECT_EQ(messages(), std::vector<std::string>{file("bad.bdy") + "该文件已损坏，不能载入."});
        EXPECT_TRUE(g_drawing_enabled);
        EXPECT_EQ(g_character_count, 1);
        EXPECT_EQ(g_characters[0].limbs, limbs);
        EXPECT_EQ(g_characters[0].limb_count, 2);
        EXPECT_STREQ(g_characters[0].name, "Bob");
        // The next free slot must not be left holding limbs from the part that was read before the
        // damage.
        EXPECT_EQ(g_characters[1].limbs, nullptr);
        ASSERT_NE(g_character_selection, nullptr);
        EXPECT_EQ(g_character_selection->limb, 2);
    }

    // A table whose every slot holds a body takes no further one.
    write_file(dir / "good.bdy", good);
    // A slot counts as taken by its limb count alone, so a 1 is enough to fill it. The loop starts
    // at 1 because slot 0 holds the real Bob.
    for (int i = 1; i < kMaxCharacters; ++i) g_characters[i].limb_count = 1;  // stand-ins, no blocks
    g_character_count = kMaxCharacters;
    scripted.ui.reset();
    EXPECT_FALSE(open_body_file(file("good.bdy")));
    EXPECT_EQ(messages(), std::vector<std::string>{"角色数量已达100个，不能再载入新的角色 !"});
    EXPECT_EQ(g_character_count, kMaxCharacters);
    // The counts are put back before TearDown frees the characters, since these slots have no limb
    // block behind them.
    for (int i = 1; i < kMaxCharacters; ++i) g_characters[i].limb_count = 0;
}
