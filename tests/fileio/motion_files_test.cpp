// Motion files (.ofm, .kfm) and character centre files: round trips field by field, the header
// rules, the messages, and damaged files that change neither the loaded motion nor the scene.
#include "platform/part_files.h"
#include "fileio/motion_files.h"
#include "platform/text_codec.h"

#include "animation/animation_fixture.h"
#include "fileio/archive.h"
#include "fileio/object_files.h"
#include "fileio/object_records.h"
#include "support/test_files.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test builds its scene through the inherited fixture, writes a motion or centre file into a
// fresh folder, calls a loader and then checks three things: the result, the exact message list
// and the globals or keyframe lists the loader may touch. Files come either from the program's own
// writers, for round trips, or from the byte builders here, whose fixed layouts let the damage
// tests cut or overwrite at known offsets. The loaded motion (g_object_motion,
// g_character_motion), the clock g_animation_time and the scripted messages are shared state, so a
// test that loops over cases sets or resets what it checks on each pass.
class MotionFiles : public AnimationScene {
protected:
    void SetUp() override {
        // This override hides the base version, so the scene set-up has to be called by hand
        // before the folder is made.
        AnimationScene::SetUp();
        dir = fresh_test_folder("motion_files");
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    std::vector<std::string> messages() const { return scripted.ui.texts("message"); }
    std::string damaged(const std::string& p) const { return p + "该文件已损坏，不能载入."; }

    // A selected object whose keys differ in every stored field.
    SceneObject* richly_keyed_object() {
        SceneObject* o = add_box_object("src", xyz(0, 0, 0), xyz(1, 1, 1), xyz(1, 1, 1));
        for (double t : {0.5, 1.25, 3.0}) insert_object_keyframe(t, o, 0);
        // v runs 1, 2, 3 over the three keys and each field takes its own multiple or offset of
        // it, so a field read from the wrong place or the wrong key gives a different number. The
        // second key, for example, gets position (-6, 8, -10) and scale (3, 4, 5).
        double v = 1.0;
        for (ObjectKeyframe* k = o->keyframes; k; k = k->next) {
            k->aux_point = xyz(v, v + 0.1, v + 0.2);
            k->position = xyz(-v * 3, v * 4, -v * 5);
            k->scale = xyz(v + 1, v + 2, v + 3);
            k->orientation = y_turn(v * 20);
            // Takes 1, 2 and 3, not just 0 and 1, so the round trip shows that the whole integer
            // is kept; visible goes 1, 0, 1.
            k->texture_animation_on = static_cast<int32_t>(v);
            k->visible = static_cast<int32_t>(v) % 2;
            k->ambient = xyz(v * 0.01, v * 0.02, v * 0.03);
            k->diffuse = xyz(v * 0.04, v * 0.05, v * 0.06);
            k->specular = xyz(v * 0.07, v * 0.08, v * 0.09);
            k->emission = xyz(v * 0.11, v * 0.12, v * 0.13);
            k->transparency = xyz(v * 0.14, v * 0.15, v * 0.16);
            v += 1.0;
        }
        return o;
    }

    // A valid .ofm of `n` keys, with or without the header.
    static Bytes ofm_bytes(int n, bool header) {
        // The header takes 7 bytes (three letters and an int32), the count 4, and each record 240:
        // 8 for the time, 72 for nine doubles, 32 for the orientation, 8 for two flags and 120 for
        // five colours of three doubles. The damage tests compute their offsets from these sizes,
        // so a change here moves them too.
        ByteWriter w;
        if (header) {
            w.b = {'v', 'e', 'r'};
            w.i32(201110312);
        }
        w.i32(n);
        for (int i = 0; i < n; ++i) {
            w.f64(i);                                   // time
            // The key index is added to each value so that keys differ: position x is j = 3, which
            // gives 3 in the first key and 4 in the second.
            for (int j = 0; j < 9; ++j) w.f64(j + i);   // second point, offset, scale
            w.f64(0), w.f64(0), w.f64(0), w.f64(1);     // orientation
            w.i32(1), w.i32(1);
            for (int j = 0; j < 15; ++j) w.f64(0.5);
        }
        return w.b;
    }

    // A .kfm of `limbs` limbs, each with keys at 0, 0.5 and 1.0 s.
    static Bytes kfm_bytes(const std::string& name, int limbs) {
        // Each text is a 4-byte length and then its bytes. A limb is its name, a key flag, a key
        // count and the keys; a key here takes 112 bytes, since it has neither the flags nor the
        // colours of an .ofm record.
        ByteWriter w;
        w.text(name);
        w.i32(limbs);
        for (int l = 0; l < limbs; ++l) {
            w.text(name + "_limb" + std::to_string(l + 1));
            w.i32(1);
            w.i32(3);
            for (double t : {0.0, 0.5, 1.0}) {
                w.f64(t);
                for (int j = 0; j < 9; ++j) w.f64(j == 6 ? 1.0 : 0.0);  // scale x 1
                w.f64(0), w.f64(0), w.f64(0), w.f64(1);
            }
        }
        return w.b;
    }

    fs::path dir;
};

// Compares with exact equality, since the doubles are stored in full and no rounding is allowed
// for. Pass false for colours with character motions, whose records end after the orientation.
void expect_same_pose(const MotionKey& m, const ObjectKeyframe& k, bool colours) {
    EXPECT_EQ(m.time, k.time);
    EXPECT_EQ(m.aux_point.x, k.aux_point.x);
    EXPECT_EQ(m.aux_point.z, k.aux_point.z);
    EXPECT_EQ(m.position.x, k.position.x);
    EXPECT_EQ(m.position.y, k.position.y);
    EXPECT_EQ(m.position.z, k.position.z);
    EXPECT_EQ(m.scale.x, k.scale.x);
    EXPECT_EQ(m.scale.z, k.scale.z);
    EXPECT_EQ(m.orientation.y, k.orientation.y);
    EXPECT_EQ(m.orientation.w, k.orientation.w);
    if (!colours) return;
    EXPECT_EQ(m.texture_animation_on, k.texture_animation_on);
    EXPECT_EQ(m.visible, k.visible);
    EXPECT_EQ(m.ambient.z, k.ambient.z);
    EXPECT_EQ(m.diffuse.y, k.diffuse.y);
    EXPECT_EQ(m.specular.x, k.specular.x);
    EXPECT_EQ(m.emission.z, k.emission.z);
    EXPECT_EQ(m.transparency.x, k.transparency.x);
}

TEST_F(MotionFiles, ObjectMotionRoundTripsFieldByField) {
    SceneObject* src = richly_keyed_object();
    // The save call takes only a path, so the object to write has to be given through the
    // selection.
    append_selected_object(1);
    const std::string p = path("walk.ofm");
    ASSERT_TRUE(save_object_animation_file(p));
    SceneObject* target = add_box_object("dst", xyz(0, 0, 0), xyz(1, 1, 1), xyz(1, 1, 1));
    g_motion_path.addPoint(xyz(0, 0, 0));  // a path holding points: read, not recorded
    g_motion_path.addTime(0.0);
    ASSERT_TRUE(load_object_motion_file(target, p));
    EXPECT_EQ(target->keyframes, nullptr);
    // An ASSERT, because the loop below indexes keys by walking the source list and would run past
    // the end of a shorter vector.
    ASSERT_EQ(g_object_motion.keys.size(), 3u);
    size_t i = 0;
    for (const ObjectKeyframe* k = src->keyframes; k; k = k->next) expect_same_pose(g_object_motion.keys[i++], *k, true);
    EXPECT_TRUE(messages().empty());
}

TEST_F(MotionFiles, ObjectMotionWithAndWithoutTheHeader) {
    for (bool header : {true, false}) {
        const std::string p = path(header ? "with.ofm" : "without.ofm");
        write_file(p, ofm_bytes(2, header));
        SceneObject* o = add_box_object("o", xyz(0, 0, 0), xyz(1, 1, 1), xyz(1, 1, 1));
        // Recorded keys start at the current time: file times 0 and 1 become 5 and 6 on the
        // object, while g_object_motion keeps the times as read.
        g_animation_time = 5.0;
        ASSERT_TRUE(load_object_motion_file(o, p)) << header;
        ASSERT_EQ(g_object_motion.keys.size(), 2u);
        EXPECT_EQ(g_object_motion.keys[1].time, 1.0);
        EXPECT_EQ(g_object_motion.keys[1].position.x, 4.0);  // offsets follow the second point
        ASSERT_NE(o->keyframes, nullptr);
        EXPECT_EQ(o->keyframes->time, 5.0);
        ASSERT_NE(o->keyframes->next, nullptr);
        EXPECT_EQ(o->keyframes->next->time, 6.0);
    }
}

TEST_F(MotionFiles, CharacterMotionRoundTripsThroughBothReaders) {
    Character* c = chain_character("hero", 3);
    insert_character_limb_keyframes(c, 0.0);
    insert_character_limb_keyframes(c, 2.5);
    // One change on a second key and one on a first key, in different limbs, so that mixing up
    // keys or limbs shows in the comparison.
    c->limbs[1].keyframes->next->orientation = y_turn(30);
    c->limbs[2].keyframes->aux_point = xyz(7, 8, 9);
    free_object_keyframes(&c->limbs[0]);  // a limb without keys: its name and the word 0
    const std::string p = path("hero.kfm");
    ASSERT_TRUE(save_character_animation_file(c, p));

    // No header: the first four bytes are the name's byte count.
    const Bytes bytes = read_file(p);
    ASSERT_GE(bytes.size(), 4u);
    // The name "hero" has four bytes, and the count is stored low byte first, so the file opens
    // with 4, 0, 0, 0.
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);

    Archive ar = Archive::openRead(p);
    CCharacterMotion motion;
    ASSERT_TRUE(motion.load(ar));
    EXPECT_EQ(motion.name, "hero");
    ASSERT_EQ(motion.limbs.size(), 3u);
    EXPECT_EQ(motion.limbs[0].name, "hero_limb1");
    EXPECT_TRUE(motion.limbs[0].keys.empty());
    for (int l = 1; l < 3; ++l) {
        ASSERT_EQ(motion.limbs[l].keys.size(), 2u);
        size_t i = 0;
        for (const ObjectKeyframe* k = c->limbs[l].keyframes; k; k = k->next)
            expect_same_pose(motion.limbs[l].keys[i++], *k, false);
    }
    // Nothing may be left over: a reader that stopped short of the last field would otherwise pass
    // the checks above.
    EXPECT_EQ(ar.remaining(), 0u);

    // read_character_keyframes puts the same keys into a character of the same names.
    Character* copy = chain_character("hero", 3);
    // read_character_keyframes compares the character's name and its limb names with those in the
    // file, so the copy must carry the same ones.
    copy_to_field(copy->name, "hero");
    for (int l = 0; l < 3; ++l) copy_to_field(copy->limbs[l].name, c->limbs[l].name);
    // The first archive has been read to its end, so the second reader needs one of its own.
    Archive again = Archive::openRead(p);
    ASSERT_TRUE(read_character_keyframes(copy, again));
    EXPECT_EQ(copy->limbs[0].keyframes, nullptr);
    const ObjectKeyframe* k = copy->limbs[1].keyframes->next;
    EXPECT_EQ(k->time, 2.5);
    EXPECT_EQ(k->orientation.y, c->limbs[1].keyframes->next->orientation.y);
    EXPECT_EQ(copy->limbs[2].keyframes->aux_point.y, 8.0);
    // The rebuilt list must be linked both ways, with no key before the first.
    EXPECT_EQ(copy->limbs[2].keyframes->previous, nullptr);
}

TEST_F(MotionFiles, CharacterMotionWritersMessages) {
    EXPECT_FALSE(save_character_animation_file(nullptr, path("none.kfm")));
    EXPECT_FALSE(fs::exists(path("none.kfm")));
    EXPECT_FALSE(save_character_animation_file(chain_character("c", 1), path("no/such/folder/c.kfm")));
    // A character without limbs is still written, without a message: its name and a limb count of
    // 0, which makes 4 + 6 + 4 = 14 bytes.
    Character empty{};
    copy_to_field(empty.name, "nobody");
    ASSERT_TRUE(save_character_animation_file(&empty, path("empty.kfm")));
    ByteWriter w;
    w.text("nobody");
    w.i32(0);
    EXPECT_EQ(read_file(path("empty.kfm")), w.b);
    EXPECT_EQ(messages(), (std::vector<std::string>{"角色的指针无效，角色存储失败 !",
                                                    path("no/such/folder/c.kfm") + " 该文件不能写." + system_reason(ENOENT)}));
}

TEST_F(MotionFiles, CharacterMotionIsRecordedOnTheTarget) {
    Character* c = chain_character("hero", 2);
    // The motion's name differs from the character's on purpose: this loader goes by the number of
    // limbs, unlike read_character_keyframes, which refuses another name.
    write_file(path("m.kfm"), kfm_bytes("other", 2));
    g_animation_time = 1.0;
    ASSERT_TRUE(load_character_motion_file(c, path("m.kfm")));
    std::vector<double> times;
    for (const ObjectKeyframe* k = c->limbs[1].keyframes; k; k = k->next) times.push_back(k->time);
    // The file's times 0, 0.5 and 1.0 are shifted by the current time of 1.0.
    EXPECT_EQ(times, (std::vector<double>{1.0, 1.5, 2.0}));
    EXPECT_EQ(g_character_motion.name, "other");

    // A motion for more limbs than the character has: one message, nothing recorded.
    Character* small = chain_character("small", 1);
    write_file(path("big.kfm"), kfm_bytes("big", 3));
    scripted.ui.reset();
    // The result is true because the file itself was read; that nothing was recorded shows only in
    // the message and in the limb's empty key list.
    EXPECT_TRUE(load_character_motion_file(small, path("big.kfm")));
    EXPECT_EQ(messages(), std::vector<std::string>{"出错：角色的肢体数目和关键动作中肢体不符合。"});
    EXPECT_EQ(small->limbs[0].keyframes, nullptr);
}

TEST_F(MotionFiles, MissingFilesAndNullTargets) {
    const std::string missing = path("missing.ofm");
    // Target and file are both bad here, yet only the target's message appears, so the pointer is
    // checked before the file is looked for. The same holds for the null character below.
    EXPECT_FALSE(load_object_motion_file(nullptr, missing));
    EXPECT_FALSE(load_object_motion_file(add_box_object("o", xyz(0, 0, 0), xyz(1, 1, 1), xyz(1, 1, 1)), missing));
    EXPECT_FALSE(load_object_motion_to_character(nullptr, missing));
    EXPECT_FALSE(load_object_motion_to_character(chain_character("c", 1), missing));
    EXPECT_FALSE(load_character_motion_file(chain_character("d", 1), path("missing.kfm")));
    write_file(path("m.kfm"), kfm_bytes("m", 1));
    EXPECT_FALSE(load_character_motion_file(nullptr, path("m.kfm")));
    // One message per call, in call order; the wording for an absent file differs between the
    // object loader and the two character loaders.
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "物体的指针无效 !", "文件 '" + missing + "' 不存在 !", "角色的指针无效 !",
                              missing + ".该文件不存在", path("missing.kfm") + ".该文件不存在", "角色的指针无效 !"}));
}

// Damage at `place` of a valid file: cut short there, or the int32 there replaced.
struct Damage {
    const char* what;
    // A byte offset from the start of the file. For a cut it is also the number of bytes kept, and
    // value is then ignored.
    size_t place;
    bool cut;
    int32_t value;
};

TEST_F(MotionFiles, DamagedObjectMotionsChangeNothing) {
    const Bytes good = ofm_bytes(2, true);
    // The count sits at byte 7 and the first record at 11, so 7 + 4 + 120 stops halfway through
    // that 240-byte record. A count of 3 claims one record more than the file holds, and the huge
    // one must be refused by comparing it with the bytes left, before anything is sized by it.
    const Damage cases[] = {
        {"header only", 3, true, 0},          {"no count", 7, true, 0},
        {"half a record", 7 + 4 + 120, true, 0}, {"last byte missing", good.size() - 1, true, 0},
        {"negative count", 7, false, -1},      {"count beyond the data", 7, false, 3},
        {"huge count", 7, false, 0x7FFFFFFF},
    };
    for (const Damage& d : cases) {
        Bytes bytes = good;
        if (d.cut) bytes.resize(d.place);
        else std::memcpy(bytes.data() + d.place, &d.value, 4);
        const std::string p = path("damaged.ofm");
        write_file(p, bytes);
        // A marker motion with one key at 42: it must still be there after the refusal, so the
        // loader may replace the global only once the whole file has been accepted.
        g_object_motion.keys = {MotionKey{}};
        g_object_motion.keys[0].time = 42.0;
        SceneObject* o = add_box_object("o", xyz(0, 0, 0), xyz(1, 1, 1), xyz(1, 1, 1));
        scripted.ui.reset();
        EXPECT_FALSE(load_object_motion_file(o, p)) << d.what;
        EXPECT_EQ(messages(), std::vector<std::string>{damaged(p)}) << d.what;
        ASSERT_EQ(g_object_motion.keys.size(), 1u) << d.what;
        EXPECT_EQ(g_object_motion.keys[0].time, 42.0) << d.what;
        EXPECT_EQ(o->keyframes, nullptr) << d.what;
    }
    // Bytes after the last record are damage too, whose keys would otherwise go unseen.
    Bytes longer = good;
    longer.push_back(0);
    // The count becomes 0 while both records, 480 bytes, stay behind it.
    Bytes zero_count = good;
    const int32_t none = 0;
    std::memcpy(zero_count.data() + 7, &none, 4);
    // The same without the header: a count of 0, then one whole record taken from another file by
    // skipping its 4-byte count.
    Bytes record_behind_none = ofm_bytes(0, false);
    const Bytes one = ofm_bytes(1, false);
    record_behind_none.insert(record_behind_none.end(), one.begin() + 4, one.end());
    for (const Bytes& bytes : {longer, zero_count, record_behind_none}) {
        const std::string p = path("long.ofm");
        write_file(p, bytes);
        g_object_motion.keys = {MotionKey{}};
        scripted.ui.reset();
        EXPECT_FALSE(load_object_motion_file(add_box_object("o", xyz(0, 0, 0), xyz(1, 1, 1), xyz(1, 1, 1)), p));
        EXPECT_EQ(messages(), std::vector<std::string>{damaged(p)});
        EXPECT_EQ(g_object_motion.keys.size(), 1u);
    }
    // An empty file has no count: damaged too; a file holding only the count 0 is an empty motion.
    write_file(path("empty.ofm"), {});
    EXPECT_FALSE(load_object_motion_file(&g_scene_objects[0], path("empty.ofm")));
    write_file(path("zero.ofm"), {0, 0, 0, 0});
    EXPECT_TRUE(load_object_motion_file(&g_scene_objects[0], path("zero.ofm")));
    // The marker key is gone: an empty motion is a valid one and replaces what was loaded before.
    EXPECT_TRUE(g_object_motion.keys.empty());
}

TEST_F(MotionFiles, DamagedCharacterMotionsChangeNothing) {
    const Bytes good = kfm_bytes("hero", 2);
    // Layout: name (4 + 4), limb count at 8, limb 1 name (4 + 10) at 12, flag at 26, key count at 30.
    const Damage cases[] = {
        {"cut in the name", 6, true, 0},      {"cut before the limbs", 12, true, 0},
        {"cut in a record", 34 + 50, true, 0}, {"last byte missing", good.size() - 1, true, 0},
        {"negative name length", 0, false, -5}, {"name beyond the data", 0, false, 1 << 30},
        {"negative limb count", 8, false, -1}, {"huge limb count", 8, false, 0x7FFFFFFF},
        {"limb name beyond the data", 12, false, 100000}, {"huge key count", 30, false, 0x40000000},
        {"negative key count", 30, false, -2}, {"key flag neither 0 nor 1", 26, false, 2},
        {"a byte after the last key", good.size(), false, 0}, {"first limb without its keys", 26, false, 0},
    };
    for (const Damage& d : cases) {
        Bytes bytes = good;
        if (d.cut) bytes.resize(d.place);
        else if (d.place == good.size()) bytes.push_back(0);
        else std::memcpy(bytes.data() + d.place, &d.value, 4);
        const std::string p = path("damaged.kfm");
        write_file(p, bytes);
        // Emptied first, so that limbs found after the load could only have come from the damaged
        // file.
        g_character_motion.clear();
        g_character_motion.name = "before";
        Character* c = chain_character("hero", 2);
        scripted.ui.reset();
        EXPECT_FALSE(load_character_motion_file(c, p)) << d.what;
        EXPECT_EQ(messages(), std::vector<std::string>{damaged(p)}) << d.what;
        EXPECT_EQ(g_character_motion.name, "before") << d.what;
        EXPECT_TRUE(g_character_motion.limbs.empty()) << d.what;
        EXPECT_EQ(c->limbs[0].keyframes, nullptr) << d.what;
    }
    // A key flag of 0 means no keys; a long name is kept to the name buffer's width.
    Bytes odd = kfm_bytes("hero", 1);
    const int32_t zero = 0;
    std::memcpy(odd.data() + 26, &zero, 4);
    // A limb without keys ends with its flag, so the key count and the records after byte 30 have
    // to go, or they would count as trailing damage.
    odd.resize(30);
    ByteWriter w;
    w.text(std::string(300, 'n'));
    w.i32(1);
    // Bytes 12 to 30 of the short file are its single limb entry; the new 300-byte name and the
    // limb count take the place of the 12 bytes before it.
    w.b.insert(w.b.end(), odd.begin() + 12, odd.end());
    write_file(path("odd.kfm"), w.b);
    EXPECT_TRUE(load_character_motion_file(chain_character("x", 1), path("odd.kfm")));
    EXPECT_EQ(g_character_motion.name.size(), kMotionNameBytes);
    ASSERT_EQ(g_character_motion.limbs.size(), 1u);
    EXPECT_TRUE(g_character_motion.limbs[0].keys.empty());
}

// A name taken from a file with a byte GBK cannot decode holds a replacement character; the
// keys written under it read back into it all the same.
TEST_F(MotionFiles, KeysReadBackUnderANameWithAnUndecodableByte) {
    Character* c = chain_character("hero", 2);
    // In GBK 0xff starts no character, and 0x81 starts a two-byte one whose second byte is absent
    // here, so neither name decodes whole.
    copy_to_field(c->name, gbk_to_utf8("bod\xff"));
    copy_to_field(c->limbs[1].name, gbk_to_utf8("arm\x81"));
    insert_character_limb_keyframes(c, 1.0);
    Archive out = Archive::toMemory();
    write_character_keyframes(c, out);
    // With the old keys gone, a key found after the read can only have come from the archive.
    free_object_keyframes(&c->limbs[0]);
    free_object_keyframes(&c->limbs[1]);
    Archive back = Archive::fromBytes(out.bytes());
    ASSERT_TRUE(read_character_keyframes(c, back));
    ASSERT_NE(c->limbs[1].keyframes, nullptr);
    EXPECT_EQ(c->limbs[1].keyframes->time, 1.0);
    EXPECT_TRUE(messages().empty());
}

TEST_F(MotionFiles, ReadingKeysBackChecksNamesAndChangesNothingOnDamage) {
    Character* c = chain_character("hero", 2);
    insert_character_limb_keyframes(c, 1.0);
    ASSERT_TRUE(save_character_animation_file(c, path("hero.kfm")));
    const Bytes good = read_file(path("hero.kfm"));
    free_object_keyframes(&c->limbs[0]);
    free_object_keyframes(&c->limbs[1]);
    // The file holds keys at 1.0 and the character now has keys at 9.0, so the time alone tells
    // whether a refused read changed anything.
    insert_character_limb_keyframes(c, 9.0);

    // Eight bytes less cuts off the last double of the second limb's only key; the first limb's
    // data is still whole.
    Archive cut = Archive::fromBytes(Bytes(good.begin(), good.end() - 8));
    EXPECT_FALSE(read_character_keyframes(c, cut));
    EXPECT_EQ(c->limbs[0].keyframes->time, 9.0);  // the first limb read, but nothing was committed
    EXPECT_EQ(c->limbs[1].keyframes->time, 9.0);

    copy_to_field(c->limbs[1].name, "renamed");
    Archive renamed = Archive::fromBytes(good);
    EXPECT_FALSE(read_character_keyframes(c, renamed));
    // The first limb's name matched and its key was readable, yet it keeps its old key: the names
    // of all limbs must fit before keys are replaced.
    EXPECT_EQ(c->limbs[0].keyframes->time, 9.0);
    // The second limb is still renamed, but the message is the one about the character, so the
    // character's name is checked before the limbs.
    copy_to_field(c->name, "villain");
    Archive other = Archive::fromBytes(good);
    EXPECT_FALSE(read_character_keyframes(c, other));
    EXPECT_FALSE(read_character_keyframes(nullptr, other));
    const std::vector<std::string> m = messages();
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[1], "读入关键帧数据时物体的名称不符合 !");
    EXPECT_EQ(m[2], "读入关键帧数据时角色的名称不符合 !");
    EXPECT_EQ(m[3], "角色的指针无效 !");
}

// ---- character centre files

class CentreFiles : public MotionFiles {
protected:
    // The limb names hold spaces on purpose, while the centre files below spell them without. The
    // reader is given only a path, so this must be the only character in the scene.
    Character* body() {
        Character* c = chain_character("b", 3);
        copy_to_field(c->limbs[0].name, "left arm");
        copy_to_field(c->limbs[1].name, "head");
        copy_to_field(c->limbs[2].name, "right leg");
        return c;
    }
    void write_text(const std::string& name, const std::string& text) {
        write_file(path(name), Bytes(text.begin(), text.end()));
    }
};

TEST_F(CentreFiles, NamesMatchWithoutSpacesInAnyOrder) {
    Character* c = body();
    // A limb count, then a name and three numbers for each limb. Line breaks and blanks separate
    // alike, so an entry may sit on one line or on four, and -5e1 reads as -50.
    write_text("b.cnt", "3\nrightleg\n1 2 3\nleftarm 4.5 -5e1 6\nhead\n7\n8\n9\n");
    ASSERT_TRUE(read_centre_file(path("b.cnt")));
    EXPECT_EQ(c->limbs[0].centre.x, 4.5);
    EXPECT_EQ(c->limbs[0].centre.y, -50.0);
    EXPECT_EQ(c->limbs[1].centre.z, 9.0);
    EXPECT_EQ(c->limbs[2].centre.x, 1.0);
    EXPECT_TRUE(messages().empty());
}

TEST_F(CentreFiles, RefusalsAndShortFiles) {
    write_text("b.cnt", "3\nhead 1 1 1\n");
    EXPECT_FALSE(read_centre_file(path("b.cnt")));  // no character
    Character* c = body();
    EXPECT_FALSE(read_centre_file(path("missing.cnt")));
    write_text("count.cnt", "2\nhead 1 1 1\nleftarm 2 2 2\n");
    EXPECT_FALSE(read_centre_file(path("count.cnt")));
    // Text in place of the number gets the same message as a wrong count.
    write_text("junk.cnt", "three\n");
    EXPECT_FALSE(read_centre_file(path("junk.cnt")));
    // Still the centre the character was built with: count.cnt offered 1 for the head, but the
    // count is compared before any centre is set.
    EXPECT_EQ(c->limbs[1].centre.y, -10.0);
    // A file that ends early (or whose number is not one) sets what it gave; unknown names pass.
    write_text("short.cnt", "3\nnobody 5 5 5\nhead 1 2 3\nrightleg 4 x 6\n");
    EXPECT_TRUE(read_centre_file(path("short.cnt")));
    EXPECT_EQ(c->limbs[1].centre.x, 1.0);
    // The right leg's x stays 0 and not 4: its second number is unreadable, and a centre is set
    // only when all three have been read.
    EXPECT_EQ(c->limbs[2].centre.x, 0.0);
    EXPECT_EQ(c->limbs[0].centre.x, 0.0);
    // With two characters the file is refused whatever it holds.
    chain_character("second", 3);
    write_text("b.cnt", "3\nhead 100 100 100\n");
    EXPECT_FALSE(read_centre_file(path("b.cnt")));
    // The 1 set by short.cnt is still there, not the 100 of the refused file.
    EXPECT_EQ(c->limbs[1].centre.x, 1.0);
    const std::string none = "角色数目不等于一个, 请只载入一个角色.";
    const std::string count = "出错: 文件里角色肢体数目和场景里角色肢体数目不一致!";
    // Five refusals give five messages; short.cnt adds none, although it names an unknown limb and
    // breaks off.
    EXPECT_EQ(messages(), (std::vector<std::string>{none, "文件 " + path("missing.cnt") + " 不能打开.", count, count, none}));
}

}  // namespace
