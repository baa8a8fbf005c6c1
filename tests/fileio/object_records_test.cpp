// The two record layouts, their version gates, the keyframe block, the texture resolver and the
// objects section of scene files. The layouts are checked against byte sequences built here item
// by item, so that the writer and the reader cannot agree on a wrong format.
#include "fileio/object_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "animation/keyframes.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "render/texture_manager.h"
#include "scene/object_group.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

fs::path fresh_folder() { return fresh_test_folder("object_records"); }

// Values of one hand-made record, each distinct, so that a field read from the wrong place shows.
struct Hand {
    // Stored as text this takes 8 bytes, a 4-byte length and 4 characters, which the offsets in
    // RefusesDamagedRecords count on.
    std::string name = "hand";
    // Longer than 4 bytes, so a scene record built from this default carries UV faces for layer 1,
    // while layer 2 below stays under the limit and carries none.
    std::string texture1 = "t1_none.bmp";
    std::string texture2 = "t2.b";  // 4 bytes: a scene record stores no UV faces for it
    // With the centre (4, 5, 6) that build() writes, the third vertex lies at (-5, -5, -1) from
    // the centre; the object-layout checks expect exactly that.
    Point5 v[3] = {{1, 2, 3, 0, 0}, {4, 6, 8, 0, 0}, {-1, 0, 5, 0, 0}};
    Point5 initial[3] = {{11, 12, 13, 0, 0}, {14, 15, 16, 0, 0}, {17, 18, 19, 0, 0}};
    UvPair vertex_uv[3] = {{0.1, 0.2}, {0.3, 0.4}, {0.5, 0.6}};
    UvPair uv1[3] = {{0.7, 0.8}, {0.9, 1.0}, {1.1, 1.2}};
    // The reverse of the face corners 0, 1, 2, so a test can tell stored UV faces from UV faces
    // copied from the corners.
    int32_t uv1_faces[3] = {2, 1, 0};
};

// Appends values to an archive and remembers which bytes are filler, free for any writer.
struct Builder {
    Archive ar = Archive::toMemory();
    std::vector<bool> filler;
    // resize() gives the flag only to the bytes added since the last call and leaves earlier flags
    // alone. It therefore has to follow each write at once, which keeps filler[i] describing byte
    // i of the archive.
    void mark(bool free_bytes) { filler.resize(ar.bytes().size(), free_bytes); }
    void i32(int32_t v) { ar.writeInt32(v), mark(false); }
    void f64(double v) { ar.writeDouble(v), mark(false); }
    void text(const std::string& s) { ar.writeText(s), mark(false); }
    // Filler holds odd non-zero values rather than zeros, so a reader that took one of them for a
    // real item would give a visibly wrong result.
    void free_i32() { ar.writeInt32(-77), mark(true); }
    void free_f64() { ar.writeDouble(-7.5), mark(true); }
    void xyz(double x, double y, double z) { f64(x), f64(y), f64(z); }
};

enum class Layout { Object, Scene };

// The record of `h` as a file of `version` holds it, item by item in file order. Texture flags
// are 0; a scene record stores UV faces for a layer whose name is longer than 4 bytes.
Builder build(const Hand& h, int32_t version, Layout layout) {
    const bool scene = layout == Layout::Scene;
    Builder b;
    b.text(h.name);
    b.free_i32(), b.free_i32();
    // The two counts are shifted in opposite directions: the vertex count is stored with the
    // offset added, the face count with it subtracted. A reader has to undo each in its own way to
    // get 3 and 1.
    b.i32(3 + g_object_file_count_offset);
    b.free_i32();
    b.i32(1 - g_object_file_count_offset);
    // The gate date depends on the layout: a file of 20040904 holds these two flags as an object
    // file but not as a scene. Both are written as 0 because a blank record has 1, which shows
    // whether they were read.
    if (version > (scene ? 20051027 : 20030601)) b.i32(0), b.i32(0);  // solid, visible
    if (version > 20111124) b.i32(5);                                // back faces
    if (version > 20100201) b.f64(0.5);                              // frame interval
    // Five colours of three components. The last one (c = 4) is the transparency, 0.41, 0.42,
    // 0.43, and keyframes too old to hold colours are expected to take it over.
    for (int c = 0; c < 5; ++c) b.xyz(0.1 * c + 0.01, 0.1 * c + 0.02, 0.1 * c + 0.03);
    b.f64(30), b.f64(0.25), b.f64(2.5);  // shininess, fuzziness, weight
    if (version > 20100623) b.i32(7), b.i32(8);
    // The name and the flag share one gate, so an older file has neither. The flag 0 stands for a
    // layer stored without a texture.
    if (version > 20030407) b.text(h.texture1), b.i32(0);
    if (version > 20061109) b.text(h.texture2), b.i32(0);
    b.i32(9);  // parent
    // Only child slot 1 is linked (to 4); the attach point of slot s is (s+1, s+2, s+3), so slot 0
    // gives (1, 2, 3).
    for (int s = 0; s < 5; ++s) {
        b.i32(s == 1 ? 4 : 0);
        if (version > 20041223) b.xyz(s + 1, s + 2, s + 3);
    }
    b.xyz(4, 5, 6);                                      // centre
    if (version > 20041224) b.xyz(7, 8, 9);              // initial centre
    if (version > 20041221) {
        b.xyz(2, 3, 4);                                  // scale
        b.f64(0.5), b.f64(0.1), b.f64(0.2), b.f64(0.3);  // orientation w, x, y, z
        b.xyz(21, 22, 23);                               // position
    }
    // This gate includes its own date, unlike the ones above that use "greater than": a file of
    // 20030422 already holds the three axis points.
    if (version >= 20030422) b.xyz(31, 32, 33), b.xyz(34, 35, 36), b.xyz(37, 38, 39);
    for (int i = 0; i < 3; ++i) {
        b.xyz(h.v[i].x, h.v[i].y, h.v[i].z);
        // In this span of versions each vertex carries its UV pair right after its position,
        // before the initial position. Later versions move the UVs out into the counted lists that
        // follow the vertices.
        if (version > 20030506 && version <= 20061109) b.f64(h.vertex_uv[i].u), b.f64(h.vertex_uv[i].v);
        if (version > 20041221) b.xyz(h.initial[i].x, h.initial[i].y, h.initial[i].z);
    }
    if (version > 20061109) {
        // Each layer has a count of its own: three pairs for layer 1, then a bare 0 for layer 2.
        b.i32(3);
        for (const UvPair& p : h.uv1) b.f64(p.u), b.f64(p.v);
        b.i32(0);
    }
    // Each face starts with three doubles any writer may fill as it likes; only the three corner
    // indices after them are compared.
    b.free_f64(), b.free_f64(), b.free_f64();
    b.i32(0), b.i32(1), b.i32(2);
    // The name alone decides this, not the flag: a scene reader expects these indices whenever the
    // stored name is longer than 4 bytes, even though the flag is 0.
    if (version > 20061109 && scene && h.texture1.size() > 4)
        for (int32_t c : h.uv1_faces) b.i32(c);
    for (int k = 0; k < g_object_file_pad_count * 3; ++k) b.free_i32();
    if (version > (scene ? 20030506 : 20090518)) {
        // This 1 belongs to the record and comes before the keyframe block, which itself begins
        // with the key count on the next line. write_object_keyframes writes only the block.
        b.i32(1);
        b.i32(1);  // one key
        b.f64(1.5);
        b.xyz(41, 42, 43), b.xyz(44, 45, 46), b.xyz(47, 48, 49);
        b.f64(0.6), b.f64(0.0), b.f64(0.8), b.f64(0.0);  // x, y, z, w
        // Both values differ from the 1 a key gets when its file is too old to hold them.
        if (version >= 20100202) b.i32(0), b.i32(2);
        if (version >= 20101215)
            for (int c = 0; c < 15; ++c) b.f64(0.5 + c);
    }
    return b;
}

// Holds one record that is always either blank or filled by read(), and answers UI calls through
// the scripted UI. The file version and the current object are globals the readers depend on, so
// TearDown resets them after the record is discarded.
struct RecordTest : ::testing::Test {
    ScopedScriptedUi scripted;
    SceneObject object = blank_object_record(nullptr);
    void TearDown() override {
        discard_object_record(object);
        g_current_object = nullptr;
        g_file_version = 0;
    }
    bool read(const Bytes& bytes, int32_t version, Layout layout) {
        // The version has to be set before the read, because the readers take it from the global
        // and not from the archive.
        g_file_version = version;
        Archive ar = Archive::fromBytes(bytes);
        g_current_object = &object;
        // The first three arguments of the scene reader only place the object on the progress
        // scale; 0, 0, 1 means the first of one.
        bool ok = layout == Layout::Scene ? read_scene_object(0, 0, 1, object, ar) : read_object_record(object, ar);
        // Success also requires that every byte was used. A gate that is off by one day leaves
        // bytes over or runs short, so this check alone catches most layout mistakes.
        return ok && ar.remaining() == 0;
    }
};

// Compares with the small rounding tolerance of EXPECT_DOUBLE_EQ, needed because build() computes
// values such as 0.1 * 4 + 0.01 that need not equal the literal 0.41 bit for bit.
void expect_xyz(const Point5& p, double x, double y, double z, const std::string& what) {
    EXPECT_DOUBLE_EQ(p.x, x) << what;
    EXPECT_DOUBLE_EQ(p.y, y) << what;
    EXPECT_DOUBLE_EQ(p.z, z) << what;
}

}  // namespace

// Every gate of both layouts, at the dates on each side of it.
TEST_F(RecordTest, ReadsEachVersionGateOfBothLayouts) {
    // Mostly neighbouring days around a gate: 20030407 and 20030408 for "greater than 20030407",
    // 20030421 and 20030422 for the gate that includes its date. The value 0 lies before all gates
    // and the last one after all of them.
    const int32_t versions[] = {0,        20030407, 20030408, 20030421, 20030422, 20030506, 20030507, 20030601,
                                20030602, 20041221, 20041222, 20041223, 20041224, 20041225, 20051027, 20051028,
                                20061109, 20061110, 20090518, 20090519, 20100201, 20100202, 20100623, 20100624,
                                20101214, 20101215, 20111124, 20111125, 20211025};
    const Hand h;
    for (Layout layout : {Layout::Object, Layout::Scene}) {
        for (int32_t version : versions) {
            const bool scene = layout == Layout::Scene;
            const std::string what = (scene ? "scene " : "object ") + std::to_string(version);
            // The object is reused for each version, so its arrays are released and its fields
            // reset first; otherwise a value left from the previous round could pass for a default
            // or for something just read.
            discard_object_record(object);
            object = blank_object_record(nullptr);
            ASSERT_TRUE(read(build(h, version, layout).ar.bytes(), version, layout)) << what;

            EXPECT_STREQ(object.name, "hand") << what;
            ASSERT_EQ(object.vertex_count, 3) << what;
            ASSERT_EQ(object.face_count, 1) << what;
            const bool flags = version > (scene ? 20051027 : 20030601);
            EXPECT_EQ(object.solid, flags ? 0 : 1) << what;
            EXPECT_EQ(object.visible, flags ? 0 : 1) << what;
            // When the file holds no value the default depends on the layout: 1 for a scene, 0 for
            // an object file.
            EXPECT_EQ(object.back_faces_visible, version > 20111124 ? 5 : (scene ? 1 : 0)) << what;
            EXPECT_EQ(object.frame_interval, version > 20100201 ? 0.5 : 0.0) << what;
            expect_xyz(object.transparency, 0.41, 0.42, 0.43, what);
            EXPECT_EQ(object.shininess, 30) << what;
            EXPECT_EQ(object.fuzziness, 0.25) << what;
            EXPECT_EQ(object.material_weight, 2.5) << what;
            // No texture is loaded here, so the stored frame counts 7 and 8 stay as read instead
            // of being replaced by the length of a loaded chain.
            EXPECT_EQ(object.texture1_frame_count, version > 20100623 ? 7 : 0) << what;
            EXPECT_EQ(object.texture2_frame_count, version > 20100623 ? 8 : 0) << what;
            EXPECT_STREQ(object.texture1_file, version > 20030407 ? "t1_none.bmp" : "") << what;
            EXPECT_STREQ(object.texture2_file, version > 20061109 ? "t2.b" : "") << what;
            EXPECT_EQ(object.texture1, nullptr) << what;
            EXPECT_EQ(object.parent, 9) << what;
            EXPECT_EQ(object.children[1], 4) << what;
            if (version > 20041223) expect_xyz(object.initial_child_attach[0], 1, 2, 3, what);
            else expect_xyz(object.initial_child_attach[0], 0, 0, 0, what);
            expect_xyz(object.centre, 4, 5, 6, what);
            const bool pose = version > 20041221;
            expect_xyz(object.position, pose ? 21 : 0, pose ? 22 : 0, pose ? 23 : 0, what);
            if (scene) {
                // The scene reader keeps what it read and finishes nothing.
                if (version > 20041224) expect_xyz(object.initial_centre, 7, 8, 9, what);
                else expect_xyz(object.initial_centre, 0, 0, 0, what);
                // An old scene record leaves the blank record's zeros in place, even for scale and
                // orientation; the scene reader puts no unit scale in their stead.
                expect_xyz(object.scale, pose ? 2 : 0, pose ? 3 : 0, pose ? 4 : 0, what);
                EXPECT_EQ(object.orientation.w, pose ? 0.5 : 0.0) << what;
                EXPECT_EQ(object.orientation.x, pose ? 0.1 : 0.0) << what;
                expect_xyz(object.initial_vertices[2], pose ? 17 : 0, pose ? 18 : 0, pose ? 19 : 0, what);
            } else {
                // The object-file reader takes the initial shape from the shape read, about its centre.
                expect_xyz(object.scale, 1, 1, 1, what);
                EXPECT_EQ(object.orientation.w, 1.0) << what;
                expect_xyz(object.initial_centre, 0, 0, 0, what);
                // Vertex 2 less the centre: (-1, 0, 5) - (4, 5, 6) = (-5, -5, -1). The stored
                // initial vertex (17, 18, 19) must not survive in this layout.
                expect_xyz(object.initial_vertices[2], -5, -5, -1, what);
                // Slot 1, the linked one, gets an attach point at the origin less the centre, in
                // place of the (2, 3, 4) stored for it. Slot 0 has no child and keeps the (1, 2,
                // 3) checked above.
                expect_xyz(object.initial_child_attach[1], -4, -5, -6, what);
                // The edges from vertex 0 are (3, 4, 5) and (-2, -2, 2), and their cross product
                // (18, -16, 2) has an x part that is not zero.
                EXPECT_NE(object.faces[0].normal.x, 0.0) << what;
            }
            if (version >= 20030422) expect_xyz(object.axis_points[2], 37, 38, 39, what);
            else expect_xyz(object.axis_points[2], 4, 5, -4, what);
            if (version < 20030422) expect_xyz(object.axis_points[0], 14, 5, 6, what);
            expect_xyz(object.vertices[1], 4, 6, 8, what);
            // Each of these calls is asserted before the array behind it is indexed, as a null
            // result would crash the next line. The expected draw orders are the plain 0, 1, 2 and
            // the work points start at zero.
            ASSERT_NE(object_vertex_order(object), nullptr) << what;
            EXPECT_EQ(object.vertex_order[2], 2) << what;
            ASSERT_NE(object_face_order(object), nullptr) << what;
            EXPECT_EQ(object.face_order[0], 0) << what;
            ASSERT_NE(object_vertex_work(object, 1), nullptr) << what;
            expect_xyz(object.vertex_work[1][2], 0, 0, 0, what);

            // There are three UV pairs in all versions: where the file has none, one zero pair per
            // vertex stands in.
            ASSERT_EQ(object.uv1_count, 3) << what;
            const bool vertex_uvs = version > 20030506 && version <= 20061109;
            // Third pair by version: (1.1, 1.2) from the counted list, (0.5, 0.6) from the vertex
            // itself, or (0, 0) before UVs were stored.
            const UvPair expected_uv = version > 20061109 ? h.uv1[2] : vertex_uvs ? h.vertex_uv[2] : UvPair{0, 0};
            EXPECT_EQ(object.uv1[2].u, expected_uv.u) << what;
            EXPECT_EQ(object.uv1[2].v, expected_uv.v) << what;
            EXPECT_EQ(object.uv2_count, 0) << what;
            if (scene && version > 20061109) {
                ASSERT_NE(object.uv1_faces, nullptr) << what;
                // The stored UV face starts with 2 while the face's first corner is 0, so this
                // shows the indices came from the file.
                EXPECT_EQ(object.uv1_faces[0].c0, 2) << what;
            } else if (scene && vertex_uvs) {
                ASSERT_NE(object.uv1_faces, nullptr) << what;  // one UV per vertex: the face's corners
                EXPECT_EQ(object.uv1_faces[0].c2, 2) << what;
            } else {
                EXPECT_EQ(object.uv1_faces, nullptr) << what;
            }
            EXPECT_EQ(object.uv2_faces, nullptr) << what;

            const bool keys = version > (scene ? 20030506 : 20090518);
            // Keys have different gates too: a 2004 scene already holds them, whereas object files
            // do so only after 20090518.
            ASSERT_EQ(object.keyframes != nullptr, keys) << what;
            if (keys) {
                const ObjectKeyframe& k = *object.keyframes;
                // The only key in the list must have no neighbours on either side.
                EXPECT_EQ(k.next, nullptr);
                EXPECT_EQ(k.previous, nullptr);
                EXPECT_EQ(k.time, 1.5) << what;
                expect_xyz(k.aux_point, 41, 42, 43, what);
                expect_xyz(k.scale, 47, 48, 49, what);
                EXPECT_EQ(k.orientation.x, 0.6) << what;
                EXPECT_EQ(k.orientation.z, 0.8) << what;
                EXPECT_EQ(k.texture_animation_on, version >= 20100202 ? 0 : 1) << what;
                EXPECT_EQ(k.visible, version >= 20100202 ? 2 : 1) << what;
                if (version >= 20101215) expect_xyz(k.transparency, 12.5, 13.5, 14.5, what);
                else expect_xyz(k.transparency, 0.41, 0.42, 0.43, what);  // the record's own colours
            }
        }
    }
}

// A record filled from the same values as the hand-made sequence writes that sequence (filler aside).
TEST_F(RecordTest, WritersProduceTheHandMadeLayout) {
    for (Layout layout : {Layout::Object, Layout::Scene}) {
        Hand h;
        // Names of 4 bytes or fewer: the scene reader used below then expects no UV faces. The scene
        // writer empties the names of absent layers.
        h.texture1 = h.texture2 = layout == Layout::Scene ? "" : "t1.b";
        const int32_t version = layout == Layout::Scene ? kSceneFileVersion : kObjectFileVersion;
        const Builder expected = build(h, version, layout);
        discard_object_record(object);
        object = blank_object_record(nullptr);
        // Bytes in the object-file layout go through the scene reader as well, since the object
        // reader would replace scale, orientation and initial shape. This works because, at this
        // version and with such short names, both layouts hold the same items.
        ASSERT_TRUE(read(expected.ar.bytes(), version, Layout::Scene));  // the scene reader keeps every value
        // The object-file layout never stores UV faces for a layer without a loaded texture.
        Archive out = Archive::toMemory();
        if (layout == Layout::Scene) {
            write_scene_object(object, out);
        } else {
            write_object_record(object, out);
        }
        const Bytes& got = out.bytes();
        const Bytes& want = expected.ar.bytes();
        // Equal sizes are asserted first, so that one index is valid for both buffers and for the
        // filler flags.
        ASSERT_EQ(got.size(), want.size());
        // Filler bytes are skipped, and the first real difference ends the test, since one shifted
        // item would make nearly every later byte differ.
        for (size_t i = 0; i < want.size(); ++i)
            if (!expected.filler[i]) {
                ASSERT_EQ(got[i], want[i]) << "byte " << i;
            }
    }
}

TEST_F(RecordTest, SceneWriterEmptiesTheNamesOfLayersItDoesNotStore) {
    Hand h;
    ASSERT_TRUE(read(build(h, kSceneFileVersion, Layout::Scene).ar.bytes(), kSceneFileVersion, Layout::Scene));
    ASSERT_NE(object.uv1_faces, nullptr);  // UV faces, but no texture loaded
    Archive out = Archive::toMemory();
    write_scene_object(object, out);
    // The writer clears the names in the object itself, not just in the output. A name longer than
    // 4 bytes left in the file would make the scene reader expect UV faces that were not written
    // and lose its place in the rest of the record.
    EXPECT_STREQ(object.texture1_file, "");
    EXPECT_STREQ(object.texture2_file, "");
    discard_object_record(object);
    object = blank_object_record(nullptr);
    // read() also insists that no bytes remain, so this proves that the emptied names and the
    // left-out UV faces agree.
    ASSERT_TRUE(read(out.bytes(), kSceneFileVersion, Layout::Scene));
    EXPECT_STREQ(object.texture1_file, "");
    EXPECT_EQ(object.uv1_faces, nullptr);
}

TEST_F(RecordTest, ReaderShowsProgressAndNameOfEachSceneObject) {
    g_file_version = kSceneFileVersion;
    Archive ar = Archive::fromBytes(build(Hand{}, kSceneFileVersion, Layout::Scene).ar.bytes());
    g_current_object = &object;
    // The object is number 13 in a range from 10 to 14, so progress is (13 - 10) / (14 - 10), or
    // 75 percent.
    ASSERT_TRUE(read_scene_object(10, 13, 14, object, ar));
    ASSERT_FALSE(scripted.ui.calls.empty());
    EXPECT_EQ(scripted.ui.calls[0].kind, "wait_progress");
    EXPECT_EQ(scripted.ui.calls[0].value, 75);
    EXPECT_EQ(scripted.ui.texts("wait_text").at(0), "载入物体'hand'...");
}

// Damage anywhere in a record: false, the archive failed, nothing owned left behind.
TEST_F(RecordTest, RefusesDamagedRecords) {
    const Bytes good = build(Hand{}, kSceneFileVersion, Layout::Scene).ar.bytes();
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    };
    // Overwrites four bytes with the value, lowest byte first, as the archive stores an int32.
    // Going through uint32_t keeps the shifts well defined for negative values such as -1.
    auto put = [](Bytes& b, size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    };
    // Offsets in the hand-made scene record: the name "hand" takes 8 bytes, then five int32.
    const size_t vertex_count_at = 8 + 8, face_count_at = 8 + 16;
    // Counted back from the end: key flag 4, key count 4, one key 240, padding 12 per pad unit, UV
    // face 12 and face corners 12. The result is the first corner index; the third is at +8 and
    // the first UV index at +12.
    const size_t faces_at = good.size() - 4 - 4 - 240 - g_object_file_pad_count * 12 - 12 - 12;
    // Each case breaks one rule. Three vertices and three UVs allow the indices 0 to 2, so 3 is
    // the first bad one; offset - 1 decodes to a vertex count of -1; and 1 << 28 asks for far more
    // items than the record has bytes.
    const Case cases[] = {
        {"name longer than its field", [&](Bytes& b) { put(b, 0, 600); }},
        {"negative vertex count", [&](Bytes& b) { put(b, vertex_count_at, g_object_file_count_offset - 1); }},
        {"vertex count beyond the data", [&](Bytes& b) { put(b, vertex_count_at, 1 << 28); }},
        {"face count beyond the data", [&](Bytes& b) { put(b, face_count_at, 1 << 28); }},
        {"face corner beyond the vertices", [&](Bytes& b) { put(b, faces_at + 8, 3); }},
        {"negative face corner", [&](Bytes& b) { put(b, faces_at, -1); }},
        {"UV index beyond the UVs", [&](Bytes& b) { put(b, faces_at + 12, 3); }},
    };
    // The hand-made values put there what the damage overwrites.
    Bytes probe = good;
    // Confirms that the offsets really point at the two indices of value 2. After a layout change
    // the damage would otherwise land elsewhere, and a case could pass for the wrong reason.
    ASSERT_EQ(probe[faces_at + 8], 2);
    ASSERT_EQ(probe[faces_at + 12], 2);
    for (const Case& c : cases) {
        Bytes bad = good;
        c.damage(bad);
        discard_object_record(object);
        object = blank_object_record(nullptr);
        EXPECT_FALSE(read(bad, kSceneFileVersion, Layout::Scene)) << c.what;
        // Arrays read before the damage was met have to be released and their pointers cleared.
        EXPECT_EQ(object.vertices, nullptr) << c.what;
        EXPECT_EQ(object.keyframes, nullptr) << c.what;
    }
    // Steps of 7 make the cuts fall at varying places inside the 4- and 8-byte items as well as
    // between them. Cut 0 is an empty file, and even the longest piece lacks at least one byte, so
    // every read has to fail.
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        discard_object_record(object);
        object = blank_object_record(nullptr);
        EXPECT_FALSE(read(Bytes(good.begin(), good.begin() + long(cut)), kSceneFileVersion, Layout::Scene)) << cut;
        EXPECT_EQ(object.faces, nullptr);
    }
}

TEST(ObjectKeyframes, BlockRoundTripsAndAnEmptyListWritesNothing) {
    SceneObject o = blank_object_record(nullptr);
    Archive empty = Archive::toMemory();
    write_object_keyframes(o, empty);
    // Not even a count of 0 is written for an empty list.
    EXPECT_TRUE(empty.bytes().empty());

    ObjectKeyframe* prev = nullptr;
    for (int i = 0; i < 3; ++i) {
        auto* k = new ObjectKeyframe{};
        k->time = i;
        k->visible = i;
        // Runs through 1, 0, -1, while visible runs through 0, 1, 2: both are stored as whole
        // integers and must not be reduced to true or false.
        k->texture_animation_on = 1 - i;
        k->position = {1.0 + i, 2, 3, 0, 0};
        k->orientation = {0.1 * i, 0.2, 0.3, 0.9};
        k->emission = {0.5, 0.25 * i, 0.125, 0, 0};
        // Links the key both ways: back to the previous key here, and forward from that key, or
        // from the list head for the first one, on the next line.
        k->previous = prev;
        (prev ? prev->next : o.keyframes) = k;
        prev = k;
    }
    Archive out = Archive::toMemory();
    write_object_keyframes(o, out);
    // A 4-byte count and 240 bytes per key: 14 doubles for the time, three points and the
    // orientation, two int32 flags, and 15 doubles for five colours. Three keys make 724 bytes.
    EXPECT_EQ(out.bytes().size(), 4u + 3u * (14 * 8 + 8 + 15 * 8));

    SceneObject back = blank_object_record(nullptr);
    g_current_object = &back;
    g_file_version = kObjectMotionFileVersion;
    Archive in = Archive::fromBytes(out.bytes());
    ASSERT_TRUE(read_object_keyframes(back, in));
    const ObjectKeyframe* a = o.keyframes;
    const ObjectKeyframe* b = back.keyframes;
    const ObjectKeyframe* b_prev = nullptr;
    // Stops at the end of the shorter list; the two null checks after the loop then prove that
    // both have the same length.
    for (; a && b; a = a->next, b = b->next) {
        EXPECT_EQ(b->time, a->time);
        EXPECT_EQ(b->visible, a->visible);
        EXPECT_EQ(b->texture_animation_on, a->texture_animation_on);
        EXPECT_EQ(b->position.x, a->position.x);
        EXPECT_EQ(b->orientation.x, a->orientation.x);
        EXPECT_EQ(b->orientation.w, a->orientation.w);
        EXPECT_EQ(b->emission.y, a->emission.y);
        // Checks the back links, which are not in the file and have to be rebuilt while reading.
        EXPECT_EQ(b->previous, b_prev);
        b_prev = b;
    }
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);

    // A count of 0 leaves the list; a cut block leaves it too.
    Archive zero = Archive::fromBytes({0, 0, 0, 0});
    EXPECT_TRUE(read_object_keyframes(back, zero));
    EXPECT_NE(back.keyframes, nullptr);
    // One byte short, so the first two keys are complete and only the last is cut. The list
    // already in place must still survive, which means new keys may replace it only once all of
    // them have been read.
    Bytes cut(out.bytes().begin(), out.bytes().end() - 1);
    Archive truncated = Archive::fromBytes(cut);
    const ObjectKeyframe* before = back.keyframes;
    EXPECT_FALSE(read_object_keyframes(back, truncated));
    EXPECT_EQ(back.keyframes, before);

    free_object_keyframes(&o);
    free_object_keyframes(&back);
    // The global still points at a local record of this test and must not outlive it.
    g_current_object = nullptr;
    g_file_version = 0;
}

// The resolver searches from the global current folder, so each test may point it at its own
// directory and the old value is put back afterwards.
struct ResolverTest : ::testing::Test {
    ScopedScriptedUi scripted;
    fs::path dir = fresh_folder();
    std::string saved_folder = g_current_folder;
    void TearDown() override { g_current_folder = saved_folder; }
};

TEST_F(ResolverTest, FindsMovedTexturesBesideTheFileBeingOpened) {
    fs::create_directories(dir / "scene" / "贴图" / "wood");
    write_bmp(dir / "scene" / "贴图" / "wood" / "Oak.BMP");
    write_bmp(dir / "scene" / "Pine.bmp");
    write_bmp(dir / "here.bmp");
    g_current_folder = (dir / "scene").string();
    const std::string here = (dir / "here.bmp").string();
    struct Case {
        std::string stored, expected;
    };
    // In the second case the part of the path from "贴图" on is kept below the current folder; in
    // the third only the file name is looked for there. Both match regardless of case and return
    // the spelling found on disk. A file still in place is returned exactly as given.
    const Case cases[] = {
        {here, here},                                                            // still where it was
        {"D:\\old\\贴图\\wood\\oak.bmp", to_stored_path((dir / "scene/贴图/wood/Oak.BMP").string())},
        {"D:\\old\\textures\\PINE.BMP", to_stored_path((dir / "scene/Pine.bmp").string())},
        {"abc", "abc"},                                                          // too short to look up
    };
    for (const Case& c : cases) EXPECT_EQ(resolve_texture_path(c.stored), c.expected) << c.stored;
    // Neither a moved file that was found nor a name too short to look up counts as missing.
    EXPECT_TRUE(scripted.ui.texts("info").empty());
}

TEST_F(ResolverTest, AMissingTextureIsReportedAndGivesTheLastPathTried) {
    g_current_folder = dir.string();
    // Beside the file under "贴图", then beside the file by name: the last is what comes back.
    EXPECT_EQ(resolve_texture_path("D:\\old\\贴图\\gone.bmp"), to_stored_path((dir / "gone.bmp").string()));
    const auto lines = scripted.ui.texts("info");
    // Two places were tried, but the user gets a single message, and it names the last of them.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "出错: 文件'" + (dir / "gone.bmp").string() + "'不存在!");
}

// Textures through the manager: still, moved, missing, animated and shared.
struct TextureRecordTest : RecordTest {
    fs::path dir = fresh_folder();
    std::string saved_folder = g_current_folder;
    // The readers fetch textures through this global manager, so it has to exist before any record
    // is read.
    void SetUp() override { g_texture_manager = new CTextureManager; }
    void TearDown() override {
        // The base class discards the record first, while the manager its textures came from still
        // exists; only then is the manager deleted.
        RecordTest::TearDown();
        delete g_texture_manager;
        g_texture_manager = nullptr;
        g_current_folder = saved_folder;
    }
    // A written record of one triangle with layer-1 texture `file` (flag 1, tiling 3 x 4).
    Bytes record(const std::string& name, const std::string& file) {
        SceneObject o = blank_object_record(nullptr);
        copy_to_field(o.name, name);
        copy_to_field(o.texture1_file, file);
        TextureImage fake;
        fake.tilesAcross = 3;
        fake.tilesDown = 4;
        o.texture1 = &fake;
        o.vertex_count = 3;
        o.face_count = 1;
        // The arrays come from new[] because discard_object_record() releases them below.
        o.vertices = new Point5[3]{{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}};
        o.initial_vertices = new Point5[3]();
        o.faces = new ObjectFace[1]{{0, 1, 2, {}}};
        o.uv1_count = 3;
        o.uv1 = new UvPair[3]{{0, 0}, {1, 0}, {0, 1}};
        o.uv1_faces = new ObjectFace[1]{{2, 1, 0, {}}};
        Archive ar = Archive::toMemory();
        write_object_record(o, ar);
        // The image lives on the stack, so the pointer is cleared before the record is discarded
        // and its textures are let go.
        o.texture1 = nullptr;
        discard_object_record(o);
        return ar.bytes();
    }
};

TEST_F(TextureRecordTest, StillTextureLoadsWithTheFileTiling) {
    write_bmp(dir / "wood.bmp");
    const std::string path = (dir / "wood.bmp").string();
    ASSERT_TRUE(read(record("box", path), kObjectFileVersion, Layout::Object));
    ASSERT_NE(object.texture1, nullptr);
    // A still texture is a chain of one frame: the current frame is also the head, the count is 1
    // and there is no next frame.
    EXPECT_EQ(object.texture1, object.texture1_frames);
    EXPECT_EQ(object.texture1_frame_count, 1);
    EXPECT_EQ(object.texture1->tilesAcross, 3);
    EXPECT_EQ(object.texture1->tilesDown, 4);
    EXPECT_EQ(object.texture1->nextFrame, nullptr);
    ASSERT_NE(object.uv1_faces, nullptr);
    EXPECT_EQ(object.uv1_faces[0].c0, 2);
    EXPECT_EQ(scripted.ui.texts("wait_text").back(), "载入贴图'wood.bmp'...");
}

TEST_F(TextureRecordTest, MissingTextureStillReadsItsUvFacesAndKeepsTheLastPathTried) {
    g_current_folder = dir.string();
    const Bytes bytes = record("box", "D:\\gone\\wood.bmp");
    // With flag 1 the UV faces are in the file whether or not the image can be found, so the
    // reader has to consume them even without a texture. Skipping them would leave bytes over and
    // make read() return false.
    ASSERT_TRUE(read(bytes, kObjectFileVersion, Layout::Object));  // the rest stayed in step
    EXPECT_EQ(object.texture1, nullptr);
    EXPECT_EQ(std::string(object.texture1_file), to_stored_path((dir / "wood.bmp").string()));
    ASSERT_NE(object.uv1_faces, nullptr);
    EXPECT_EQ(scripted.ui.texts("info").size(), 1u);
}

// An object of the older layouts holds one UV per vertex and no UV faces: written with its
// loaded texture, it stores the layer (flag 1, the faces' corners as UV faces), so the texture
// comes back on reopening.
TEST_F(TextureRecordTest, OlderLayoutObjectKeepsItsTextureThroughASave) {
    write_bmp(dir / "wood.bmp");
    g_current_folder = dir.string();
    const std::string wood = (dir / "wood.bmp").string();
    SceneObject o = blank_object_record(nullptr);
    copy_to_field(o.name, "old");
    copy_to_field(o.texture1_file, wood);
    o.texture1 = o.texture1_frames = g_texture_manager->getTexture(wood);
    ASSERT_NE(o.texture1, nullptr);
    o.texture1->tilesAcross = 2;
    o.texture1->tilesDown = 5;
    o.vertex_count = 3;
    o.face_count = 1;
    o.vertices = new Point5[3]{{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}};
    o.initial_vertices = new Point5[3]();
    // Corners in the order 2, 0, 1 rather than 0, 1, 2, so the UV faces read back can be
    // recognised as copies of them: c0 is 2 and c2 is 1.
    o.faces = new ObjectFace[1]{{2, 0, 1, {}}};
    // One UV pair per vertex and uv1_faces left null is the state an older file leaves behind.
    // Vertex i uses pair i, which is why the face's corners can serve as its UV indices.
    o.uv1_count = 3;
    o.uv1 = new UvPair[3]{{0, 0}, {1, 0}, {0, 1}};
    Archive ar = Archive::toMemory();
    write_object_record(o, ar);
    o.texture1 = o.texture1_frames = nullptr;
    discard_object_record(o);

    ASSERT_TRUE(read(ar.bytes(), kObjectFileVersion, Layout::Object));
    ASSERT_NE(object.texture1, nullptr);
    EXPECT_EQ(object.texture1->tilesAcross, 2);
    EXPECT_EQ(object.texture1->tilesDown, 5);
    ASSERT_NE(object.uv1_faces, nullptr);
    EXPECT_EQ(object.uv1_faces[0].c0, 2);
    EXPECT_EQ(object.uv1_faces[0].c2, 1);
    EXPECT_EQ(object.uv1_count, 3);

    // Without a UV per vertex the corners would index nothing: the layer is not stored.
    SceneObject bare = blank_object_record(nullptr);
    copy_to_field(bare.name, "bare");
    // This record has a loaded texture but no UV pairs at all, so uv1_count stays below the vertex
    // count.
    bare.texture1 = g_texture_manager->getTexture(wood);
    bare.vertex_count = 3;
    bare.face_count = 1;
    bare.vertices = new Point5[3]();
    bare.faces = new ObjectFace[1]{{0, 1, 2, {}}};
    Archive out = Archive::toMemory();
    write_object_record(bare, out);
    bare.texture1 = nullptr;
    discard_object_record(bare);
    discard_object_record(object);
    // Full consumption matters here too: a layer left out must be marked so that the reader looks
    // for no UV faces.
    ASSERT_TRUE(read(out.bytes(), kObjectFileVersion, Layout::Object));
    EXPECT_EQ(object.uv1_faces, nullptr);
}

TEST_F(TextureRecordTest, MovedTextureIsKeptUnderItsResolvedPath) {
    fs::create_directories(dir / "贴图");
    write_bmp(dir / "贴图" / "wood.bmp");
    g_current_folder = dir.string();
    ASSERT_TRUE(read(record("box", "E:\\elsewhere\\贴图\\wood.bmp"), kObjectFileVersion, Layout::Object));
    ASSERT_NE(object.texture1, nullptr);
    // The path where the file was found replaces the stored one, so the record no longer names the
    // old folder.
    EXPECT_EQ(std::string(object.texture1_file), to_stored_path((dir / "贴图" / "wood.bmp").string()));
}

TEST_F(TextureRecordTest, AnimatedTextureChainsItsFramesUntilOneIsMissing) {
    // Number 03 is left out on purpose: the chain has to end after 02, giving three frames, and 04
    // must not be picked up.
    for (const char* f : {"wave_00.bmp", "wave_01.bmp", "wave_02.bmp", "wave_04.bmp"}) write_bmp(dir / f);
    const std::string first = (dir / "wave_00.bmp").string();
    // The object's name decides whether the texture is animated; the capital 'A' shows that the
    // letter counts in either case.
    ASSERT_TRUE(read(record("sAmple", first), kObjectFileVersion, Layout::Object));
    EXPECT_EQ(object.texture1_frame_count, 3);
    EXPECT_STREQ(object.texture1_file, first.c_str());
    const TextureImage* frame = object.texture1_frames;
    for (const char* f : {"wave_00.bmp", "wave_01.bmp", "wave_02.bmp"}) {
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(file_name_of(frame->fileName), f);
        // The record says 3 across, but in this layout that tiling is not applied to animated
        // frames.
        EXPECT_EQ(frame->tilesAcross, 1);  // object files tile frames once
        frame = frame->nextFrame;
    }
    EXPECT_EQ(frame, nullptr);

    // The scene layout also takes 'd' and the file's tiling; a name without 'a' or 'd' is still.
    discard_object_record(object);
    object = blank_object_record(nullptr);
    Bytes scene = record("xd", first);  // flag 1 and UV faces: the same items in both layouts
    // The same kind of bytes read as a scene record: the 'd' in "xd" now makes the texture
    // animated, and its frames keep the 3 across from the file.
    ASSERT_TRUE(read(scene, kObjectFileVersion, Layout::Scene));
    EXPECT_EQ(object.texture1_frame_count, 3);
    EXPECT_EQ(object.texture1_frames->tilesAcross, 3);
    discard_object_record(object);
    object = blank_object_record(nullptr);
    ASSERT_TRUE(read(record("xd", first), kObjectFileVersion, Layout::Object));
    EXPECT_EQ(object.texture1_frame_count, 1);
    EXPECT_EQ(object.texture1->nextFrame, nullptr);
}

TEST_F(TextureRecordTest, RecordsNamingOneFileShareItsTexture) {
    write_bmp(dir / "wood.bmp");
    const std::string path = (dir / "wood.bmp").string();
    ASSERT_TRUE(read(record("a1", path), kObjectFileVersion, Layout::Object));
    SceneObject second = blank_object_record(nullptr);
    // The current object has to follow the record being read, so it is moved to the second one
    // first.
    g_current_object = &second;
    Archive ar = Archive::fromBytes(record("a2", path));
    ASSERT_TRUE(read_object_record(second, ar));
    // Equal pointers show that the manager handed out the texture it already had rather than a
    // second copy.
    EXPECT_EQ(second.texture1, object.texture1);
    discard_object_record(second);
}

// The objects section of a scene: records, groups, the default group and the table limit.
struct SectionTest : ::testing::Test {
    ScopedScriptedUi scripted;
    // The object table is global, so it is emptied before a test as well as after it.
    void SetUp() override { free_object_table(); }
    void TearDown() override {
        free_object_table();
        g_file_version = 0;
    }
    // Fills the next slot of the table with a triangle reaching from x to x + 1, so its largest x
    // is x + 1. The arrays are allocated because the table releases them in free_object_table().
    static void add_object(const char* name, double x) {
        ASSERT_TRUE(allocate_object_table());
        SceneObject& o = g_scene_objects[g_scene_object_count++];
        copy_to_field(o.name, name);
        o.vertex_count = 3;
        o.face_count = 1;
        o.vertices = new Point5[3]{{x, 0, 0, 0, 0}, {x + 1, 0, 0, 0, 0}, {x, 1, 0, 0, 0}};
        o.initial_vertices = new Point5[3]();
        o.vertex_normals = new Point5[3]();
        o.faces = new ObjectFace[1]{{0, 1, 2, {}}};
    }
    static Bytes section(int32_t version) {
        Archive ar = Archive::toMemory();
        // Writer and reader both take the version from the global, so it is set before either
        // runs.
        g_file_version = version;
        write_objects_section(ar);
        return ar.bytes();
    }
    // Returns the reader's own verdict and does not look for bytes left over, since in a scene
    // file other data may follow this section.
    static bool read_section(const Bytes& bytes, int32_t version) {
        g_file_version = version;
        Archive ar = Archive::fromBytes(bytes);
        return read_objects_section(ar);
    }
    static std::vector<std::string> group_names() {
        std::vector<std::string> names;
        for (const CObjectGroup& g : g_object_groups.groups) names.push_back(g.getName());
        return names;
    }
};

TEST_F(SectionTest, ObjectsAndGroupsRoundTrip) {
    add_object("a", 0);
    add_object("b", 5);
    add_object("c", 9);
    CObjectGroup g;
    g.setName("left");
    g.addMember("a");
    g.addMember("b");
    g_object_groups.addGroup(g);
    const Bytes bytes = section(kSceneFileVersion);
    free_object_table();

    ASSERT_TRUE(read_section(bytes, kSceneFileVersion));
    ASSERT_EQ(g_scene_object_count, 3);
    EXPECT_STREQ(g_scene_objects[2].name, "c");
    EXPECT_EQ(g_scene_objects[1].vertices[1].x, 6);
    // Object "b" starts at 5, so its largest x is 6. The scene reader leaves such derived values
    // alone; they are filled in after all records are read.
    EXPECT_EQ(g_scene_objects[1].extremes[kMaxX].x, 6);  // finished by the section reader
    // Object "c" is in no stored group, so the default group is added after the stored ones with
    // "c" as its only member.
    EXPECT_EQ(group_names(), (std::vector<std::string>{"left", "缺省组"}));
    EXPECT_EQ(g_object_groups.groups[1].members, std::vector<std::string>{"c"});
    // The bounds cover all objects: the furthest is "c", starting at 9 and ending at 10.
    EXPECT_EQ(g_scene_bounds[kMaxX], 10);
}

TEST_F(SectionTest, OldScenesGroupEverythingByDefaultAndMergingDropsOldGroups) {
    add_object("a", 0);
    CObjectGroup g;
    g.setName("mine");
    g.addMember("a");
    g_object_groups.addGroup(g);
    add_object("kept", 3);
    // A scene of 2004-09-04: one record in that year's layout and no group list.
    Archive header = Archive::toMemory();
    // The section is put together by hand from a count of 1 and one record, because the writer
    // would add a group list that such an old file does not have.
    write_object_count_header(header, 1);
    Bytes old = header.bytes();
    const Bytes record = build(Hand{}, 20040904, Layout::Scene).ar.bytes();
    old.insert(old.end(), record.begin(), record.end());
    ASSERT_TRUE(read_section(old, 20040904));
    // Reading adds to the table: the two objects already there and the one from the file.
    ASSERT_EQ(g_scene_object_count, 3);
    // With no group list in the file, the group "mine" goes too, and its member "a" lands in the
    // default group with everything else, in table order.
    EXPECT_EQ(group_names(), std::vector<std::string>{"缺省组"});
    EXPECT_EQ(g_object_groups.groups[0].members, (std::vector<std::string>{"a", "kept", "hand"}));
    // Older than 2004-12-24: the initial shape is taken on reading.
    EXPECT_EQ(g_scene_objects[2].initial_vertices[0].x, 1 - 4);
}

TEST_F(SectionTest, AFullTableKeepsWhatFitsAndStaysInStep) {
    add_object("a", 0);
    add_object("b", 1);
    CObjectGroup g;
    g.setName("both");
    g.addMember("a");
    g.addMember("b");
    g_object_groups.addGroup(g);
    Bytes bytes = section(kSceneFileVersion);
    bytes.push_back(0x5A);  // whatever the scene reader reads next
    // Leaves exactly one free slot for the two records of the section.
    g_scene_object_count = kMaxSceneObjects - 1;  // slots without arrays, as far as the reader cares
    Archive ar = Archive::fromBytes(bytes);
    g_file_version = kSceneFileVersion;
    // Running out of room is not a failure: the reader tells the user and still returns true.
    ASSERT_TRUE(read_objects_section(ar));
    EXPECT_EQ(scripted.ui.texts("message"), std::vector<std::string>{"载入的物体数量太多，某些物体不能载入 !"});
    EXPECT_EQ(g_scene_object_count, kMaxSceneObjects);
    // The first record takes the last slot, and "b" finds no room.
    EXPECT_STREQ(g_scene_objects[kMaxSceneObjects - 1].name, "a");
    EXPECT_EQ(group_names()[0], "both");
    // Only the extra byte remains, so the record without a slot was still read to its end, and so
    // was the group list after it. Stopping at the full table would leave the next part of the
    // scene starting in the wrong place.
    EXPECT_EQ(ar.remaining(), 1u);
}

TEST_F(SectionTest, ADamagedSectionLeavesTheTableAndGroupsAsTheyWere) {
    add_object("a", 0);
    add_object("b", 1);
    const Bytes good = section(kSceneFileVersion);
    free_object_table();
    add_object("existing", 0);
    CObjectGroup g;
    g.setName("mine");
    g_object_groups.addGroup(g);
    // Each cut leaves at least one byte off. Some cuts fall after a complete first record, so
    // records already read have to be undone as well, not just the one that broke.
    for (size_t cut = 0; cut < good.size(); cut += 11) {
        // Clears the recorded calls, so that the message count below covers this cut alone.
        scripted.ui.reset();
        ASSERT_FALSE(read_section(Bytes(good.begin(), good.begin() + long(cut)), kSceneFileVersion)) << cut;
        EXPECT_EQ(g_scene_object_count, 1);
        EXPECT_STREQ(g_scene_objects[0].name, "existing");
        // Slot 1 is where the first record of the section would go; it must be empty again after
        // the failure.
        EXPECT_EQ(g_scene_objects[1].vertices, nullptr);
        EXPECT_EQ(group_names(), std::vector<std::string>{"mine"});
        // One message per failed read, however far the reader got.
        EXPECT_EQ(scripted.ui.texts("message").size(), 1u);
    }
}
