/*
 * One table-driven test sends texts of several lengths into the sound path, narration text and
 * voice name of a key, and checks what the key holds and what it saves. Each field is described by
 * closures for its three ways in and its two ways out, so the same cases run over all of them.
 * Widths count GBK bytes, whereas the held text is UTF-8, so the expected texts are worked out in
 * GBK lengths. The sound closures work on the global list and the narration closures on a list
 * owned by the test.
 */
#include "animation/key_fields.h"
#include "animation/narration_keyframes.h"
#include "animation/sound_keyframes.h"
#include "fileio/archive.h"
#include "platform/text_codec.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// Repeats a whole string, since the fill constructor of std::string repeats a single byte and the
// Chinese characters here take several.
std::string repeat(const std::string& s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

// One text field of a key: the ways a text reaches it, and what the key then holds and saves.
struct Field {
    const char* name;
    size_t width;
    std::function<void(const std::string&)> add, insert, load;
    std::function<std::string()> held;   // the field in memory (UTF-8)
    std::function<std::string()> saved;  // the text the saved section stores (GBK)
};

// The text a section stores after `skip` bytes: its length, then its bytes.
std::string text_at(const std::vector<uint8_t>& bytes, size_t skip) {
    // The skip must end exactly on the length field. A negative length is read as an empty text,
    // so it cannot turn into a huge allocation.
    Archive in = Archive::fromBytes(bytes);
    in.skip(skip);
    int32_t n = in.readInt32();
    std::string gbk(static_cast<size_t>(std::max(n, 0)), '\0');
    in.readBytes(gbk.data(), gbk.size());
    return gbk;
}

}  // namespace

// Texts longer than their field keep the whole characters that fit its stored width, whether
// they come from the dialog, a built key or a scene file, and save as they are held.
TEST(KeyFields, LongTextsAreCutOnACharacterBoundaryToTheirStoredWidth) {
    ScopedScriptedUi ui;
    auto narration = std::make_unique<CNarrationKeyframeList>();
    // Builds by hand a section of one key in the order the loader reads: the count, three doubles,
    // an integer and the path. The text goes in at its full length, so the cut has to happen while
    // loading.
    auto sound_section = [](const std::string& path) {
        Archive a = Archive::toMemory();
        a.writeInt32(1);
        for (double d : {0.0, 10.0, 1.0}) a.writeDouble(d);
        a.writeInt32(0);
        a.writeText(path);
        return a.bytes();
    };
    auto narration_section = [](const std::string& text, const std::string& voice) {
        Archive a = Archive::toMemory();
        a.writeInt32(1);
        a.writeDouble(0.0);
        for (int32_t v : {100, 0, 0}) a.writeInt32(v);
        a.writeText(text);
        a.writeText(voice);
        return a.bytes();
    };
    auto saved_sound = [] {
        Archive out = Archive::toMemory();
        g_sound_keyframes.Serialize(out);
        // Skips the key count (4 bytes), three doubles (24) and one integer (4), so the path's
        // length starts at byte 32.
        return text_at(out.bytes(), 4 + 3 * 8 + 4);
    };
    auto saved_narration = [&](bool voice) {
        Archive out = Archive::toMemory();
        narration->Serialize(out);
        // The count, the time and three integers come to 24 bytes before the narration text. The
        // voice name follows it, so its place depends on the text: with the 4-byte text "text" it
        // starts at 24 + 4 + 4 = 32.
        const size_t text_at_byte = 4 + 8 + 3 * 4;
        std::string text = text_at(out.bytes(), text_at_byte);
        return voice ? text_at(out.bytes(), text_at_byte + 4 + text.size()) : text;
    };

    const Field fields[] = {
        {"sound path", kSoundPathWidth,
         [](const std::string& t) { g_sound_keyframes.clear(); g_sound_keyframes.add(0.0, 0, 1.0, 10.0, t.c_str()); },
         [](const std::string& t) {
             g_sound_keyframes.clear();
             SoundKeyframe k;
             copy_to_field(k.path, t);
             g_sound_keyframes.insert(k);
         },
         [&](const std::string& t) {
             Archive in = Archive::fromBytes(sound_section(t));
             ASSERT_TRUE(g_sound_keyframes.load(in));
         },
         [] { return std::string(g_sound_keyframes.keys().at(0).path); }, saved_sound},
        {"narration text", kNarrationTextWidth,
         [&](const std::string& t) { narration->clear(); narration->add(0.0, 0, 0, 100, t.c_str(), "v"); },
         [&](const std::string& t) {
             narration->clear();
             NarrationKeyframe k;
             copy_to_field(k.text, t);
             narration->insert(k);
         },
         [&](const std::string& t) {
             Archive in = Archive::fromBytes(narration_section(t, "v"));
             ASSERT_TRUE(narration->load(in));
         },
         [&] { return std::string(narration->keys().at(0).text); }, [&] { return saved_narration(false); }},
        {"voice name", kNarrationVoiceWidth,
         [&](const std::string& t) { narration->clear(); narration->add(0.0, 0, 0, 100, "text", t.c_str()); },
         [&](const std::string& t) {
             narration->clear();
             NarrationKeyframe k;
             copy_to_field(k.voice, t);
             narration->insert(k);
         },
         [&](const std::string& t) {
             Archive in = Archive::fromBytes(narration_section("text", t));
             ASSERT_TRUE(narration->load(in));
         },
         [&] { return std::string(narration->keys().at(0).voice); }, [&] { return saved_narration(true); }},
    };

    for (const Field& f : fields) {
        // An odd width makes the two mixed cases differ. With a width of 7, "a" and three two-byte
        // characters fill all 7 bytes, while "ab" and two of them take 6 and a third would need
        // bytes 7 and 8, so it is dropped whole. The terminator is not part of the width, as a
        // text of exactly that many bytes is kept.
        const size_t w = f.width;  // odd for every field
        struct Case {
            std::string name, text, kept;
        } cases[] = {
            {"fits exactly", std::string(w, 'x'), std::string(w, 'x')},
            {"ASCII beyond", std::string(w + 40, 'x'), std::string(w, 'x')},
            {"two-byte characters fill the width", "a" + repeat("中", w), "a" + repeat("中", (w - 1) / 2)},
            {"a character across the cut is dropped", "ab" + repeat("音", w), "ab" + repeat("音", (w - 3) / 2)},
            {"short", "短名", "短名"},
        };
        for (const Case& c : cases) {
            // The std::pair in the first entry gives the list its element type, and the braced
            // entries after it convert to that type.
            for (const auto& [how, enter] : {std::pair{"add", &f.add}, {"insert", &f.insert}, {"load", &f.load}}) {
                SCOPED_TRACE(std::string(f.name) + ", " + c.name + ", " + how);
                (*enter)(c.text);
                EXPECT_EQ(f.held(), c.kept);
                const std::string saved = f.saved();
                EXPECT_LE(saved.size(), w);
                // Comparing with the GBK form of the kept text shows that saving neither cuts the
                // text again nor splits a character.
                EXPECT_EQ(saved, utf8_to_gbk(c.kept));
            }
        }
    }
    // The sound list outlives this test, so its last key is removed before other tests in the
    // process run.
    g_sound_keyframes.clear();
}
