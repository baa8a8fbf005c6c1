/*
 * Drives a narration key list with hand-picked times and looks at what reaches a recording speech
 * output. The output is shared between the test and the list's speaker, which talks on a thread of
 * its own, so the recorder guards its data with a mutex and the tests wait for a text to arrive
 * before they look at it. Other tests take the list through its byte format and back, edit its
 * keys, and check the choice of voice. The fixture resets two globals that update() and
 * deleteRange() depend on, since tests here change them.
 */
#include "animation/narration_keyframes.h"

#include "animation/sound_keyframes.h"
#include "fileio/archive.h"
#include "platform/sound.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Keeps the texts spoken; with `hold` set a text goes on until cancelled, like a long narration.
class RecordingOutput : public SpeechOutput {
public:
    explicit RecordingOutput(bool hold = false) : m_hold(hold) {}
    void begin(const std::string& text, int) override {
        std::lock_guard lock(m_mutex);
        m_texts.push_back(text);
        // One flag per begun text, so cancelled()[i] belongs to texts()[i]; finish() fills in the
        // last one.
        m_cancelled.push_back(false);
    }
    void write(const int16_t*, size_t count) override {
        std::lock_guard lock(m_mutex);
        m_samples += count;
    }
    // The waiting loop runs without the lock. Were it held here, texts() would block in the test
    // for as long as a held text goes on.
    void finish(const std::function<bool()>& cancelled) override {
        while (m_hold && !cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::lock_guard lock(m_mutex);
        m_cancelled.back() = cancelled && cancelled();
    }
    void setPaused(bool) override {}
    void purge() override {}

    std::vector<std::string> texts() const {
        std::lock_guard lock(m_mutex);
        return m_texts;
    }
    std::vector<bool> cancelled() const {
        std::lock_guard lock(m_mutex);
        return m_cancelled;
    }
    size_t samples() const {
        std::lock_guard lock(m_mutex);
        return m_samples;
    }

private:
    bool m_hold;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_texts;
    std::vector<bool> m_cancelled;
    size_t m_samples = 0;
};

// The strings are copied without a length check, so they must fit the key's arrays. Volume, rate
// and voice index keep their defaults; a later test relies on the default volume of 100.
NarrationKeyframe key_at(double time, const char* text, const char* voice = "") {
    NarrationKeyframe k;
    k.time = time;
    std::strcpy(k.text, text);
    std::strcpy(k.voice, voice);
    return k;
}

class NarrationKeyframes : public ::testing::Test {
protected:
    void SetUp() override {
        g_background_sound_on = 1;
        g_delete_time = 0;
    }
    std::vector<double> times(const CNarrationKeyframeList& list) const {
        std::vector<double> t;
        for (const NarrationKeyframe& k : list.keys()) t.push_back(k.time);
        return t;
    }
};

}  // namespace

TEST_F(NarrationKeyframes, RoundTripKeepsEveryFieldAndClearsSpoken) {
    CNarrationKeyframeList list(std::make_shared<RecordingOutput>());
    // Added out of time order on purpose, and with one empty voice and one empty text, so that
    // zero-length strings go through the format too.
    list.add(2.5, 3, -4, 80, "第一段解说：现场全貌", "Chinese (Mandarin, latin as English)");
    list.add(0.5, 0, 7, 100, "Second", "");
    list.add(9.0, 1, 0, 0, "", "Microsoft Lili");

    Archive out = Archive::toMemory();
    list.Serialize(out);
    CNarrationKeyframeList back(std::make_shared<RecordingOutput>());
    // A key that must be gone after the load: three keys afterwards, not four, show that load()
    // replaces the list instead of adding to it.
    back.add(1.0, 0, 0, 100, "to be replaced", "");
    Archive in = Archive::fromBytes(out.bytes());
    ASSERT_TRUE(back.load(in));
    // Nothing left over means the reader takes exactly as many bytes as the writer put out, which
    // matters when other data follows the section.
    EXPECT_EQ(in.remaining(), 0u);
    ASSERT_EQ(back.keys().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const NarrationKeyframe& a = list.keys()[i];
        const NarrationKeyframe& b = back.keys()[i];
        EXPECT_EQ(b.time, a.time);
        EXPECT_EQ(b.volume, a.volume);
        EXPECT_EQ(b.rate, a.rate);
        EXPECT_EQ(b.voiceIndex, a.voiceIndex);
        EXPECT_STREQ(b.text, a.text);
        EXPECT_STREQ(b.voice, a.voice);
        // The mark is not part of the stored section, so a loaded key starts as not yet spoken.
        EXPECT_EQ(b.spoken, 0);
    }
}

TEST_F(NarrationKeyframes, ReadsTheSectionByteForByte) {
    // Numbers are little-endian, and string lengths count GBK bytes without a terminator: the two
    // characters of the text take 4 bytes.
    const uint8_t bytes[] = {
        1, 0, 0, 0,                    // count
        0, 0, 0, 0, 0, 0, 0x10, 0x40,  // time 4.0
        100, 0, 0, 0,                  // volume
        0xFE, 0xFF, 0xFF, 0xFF,        // rate -2
        2, 0, 0, 0,                    // voice index
        4, 0, 0, 0, 0xC4, 0xE3, 0xBA, 0xC3,  // "你好" in GBK
        3, 0, 0, 0, 'c', 'm', 'n',     // voice
    };
    CNarrationKeyframeList list(std::make_shared<RecordingOutput>());
    Archive in = Archive::fromBytes({std::begin(bytes), std::end(bytes)});
    ASSERT_TRUE(list.load(in));
    ASSERT_EQ(list.keys().size(), 1u);
    const NarrationKeyframe& k = list.keys()[0];
    EXPECT_EQ(k.time, 4.0);
    EXPECT_EQ(k.volume, 100);
    EXPECT_EQ(k.rate, -2);
    EXPECT_EQ(k.voiceIndex, 2);
    EXPECT_STREQ(k.text, "你好");
    EXPECT_STREQ(k.voice, "cmn");
    Archive out = Archive::toMemory();
    list.Serialize(out);
    // Writing the loaded key must give the same bytes again, which pins the format in both
    // directions.
    EXPECT_EQ(out.bytes(), std::vector<uint8_t>(std::begin(bytes), std::end(bytes)));

    // Cut anywhere, or with a length beyond the data, the section is refused and the list kept.
    for (size_t cut = 0; cut < sizeof bytes; ++cut) {
        Archive part = Archive::fromBytes({bytes, bytes + cut});
        EXPECT_FALSE(list.load(part)) << cut;
        ASSERT_EQ(list.keys().size(), 1u);
    }
    std::vector<uint8_t> lying(std::begin(bytes), std::end(bytes));
    // Offset 24 is the low byte of the text length: 4 for the count, 8 for the time and 3 * 4 for
    // volume, rate and voice index. Only 11 bytes follow the length field, so 255 runs past the
    // end.
    lying[24] = 0xFF;  // text length 255
    Archive bad = Archive::fromBytes(lying);
    EXPECT_FALSE(list.load(bad));
    EXPECT_STREQ(list.keys()[0].text, "你好");
}

TEST_F(NarrationKeyframes, EachKeyIsSpokenOncePerPassThroughItsWindow) {
    auto out = std::make_shared<RecordingOutput>();
    CNarrationKeyframeList list(out);
    list.insert(key_at(2.0, "two"));
    list.insert(key_at(5.0, "five"));
    // Three of these times, 2.1, 2.5 and 2.9, lie well inside the key's window, yet one text is
    // expected, because the spoken mark holds back the repeats.
    for (double t : {1.0, 2.0, 2.1, 2.5, 2.9}) list.update(t);
    ASSERT_TRUE(wait_until([&] { return out->texts().size() == 1; }));
    EXPECT_EQ(list.keys()[0].spoken, 1);
    // Wait for the speaker to fall idle, so that the next key starts afresh and does not cut this
    // one short.
    ASSERT_TRUE(wait_until([&] { return list.speaker().currentText().empty(); }));

    list.update(3.0);  // leaving the window makes it due again
    EXPECT_EQ(list.keys()[0].spoken, 0);
    // Going back in time into the window speaks the key a second time, since the update at 3.0
    // cleared its mark.
    list.update(2.4);
    ASSERT_TRUE(wait_until([&] { return out->texts().size() == 2; }));
    ASSERT_TRUE(wait_until([&] { return list.speaker().currentText().empty(); }));
    list.update(5.5);
    ASSERT_TRUE(wait_until([&] { return out->texts().size() == 3; }));
    EXPECT_EQ(out->texts(), (std::vector<std::string>{"two", "two", "five"}));
    EXPECT_EQ(list.keys()[1].spoken, 1);
    list.resetSpoken();
    EXPECT_EQ(list.keys()[1].spoken, 0);
    EXPECT_GT(out->samples(), 0u);

    // With the sound switch off, a time inside the window neither speaks nor marks the key, so it
    // is still due when sound comes back.
    g_background_sound_on = 0;
    list.resetSpoken();
    list.update(2.5);
    EXPECT_EQ(list.keys()[0].spoken, 0);
}

TEST_F(NarrationKeyframes, ANewKeyCutsShortTheOneStillSpeaking) {
    auto out = std::make_shared<RecordingOutput>(/*hold=*/true);
    CNarrationKeyframeList list(out);
    list.insert(key_at(3.0, "first"));
    list.insert(key_at(3.5, "second"));
    list.update(3.2);
    ASSERT_TRUE(wait_until([&] { return out->texts().size() == 1; }));
    EXPECT_EQ(list.speaker().currentText(), "first");
    // At 3.6 both keys are inside their one-second windows. The first is already marked, so just
    // the second starts, and it has to cancel the held text to be heard.
    list.update(3.6);
    EXPECT_TRUE(list.speaker().threadRunning());
    ASSERT_TRUE(wait_until([&] { return out->texts().size() == 2; }));
    EXPECT_EQ(out->texts()[1], "second");
    // Can be read now because the first text's finish() stores its flag before the second text
    // begins, and the wait above saw that second text.
    EXPECT_TRUE(out->cancelled()[0]);
    EXPECT_EQ(list.speaker().currentText(), "second");
    list.stop();
    EXPECT_TRUE(list.speaker().isPaused());
}

TEST_F(NarrationKeyframes, AVoiceThatIsNotInstalledKeepsTheLastOne) {
    CNarrationKeyframeList list(std::make_shared<RecordingOutput>());
    ASSERT_GE(list.speaker().voiceCount(), 2);
    // The second voice is taken so that the check cannot pass merely because the speaker starts
    // out with the first one.
    std::string second = list.speaker().voices()[1].name;
    list.insert(key_at(1.0, "a", second.c_str()));
    list.insert(key_at(3.0, "b", "Microsoft Lili - Chinese (China)"));
    list.update(1.5);
    EXPECT_EQ(list.speaker().currentVoiceName(), second);
    list.update(3.5);
    EXPECT_EQ(list.speaker().currentVoiceName(), second);
}

TEST_F(NarrationKeyframes, InsertReplacesAndDeleteRangeClosesTheGap) {
    CNarrationKeyframeList list(std::make_shared<RecordingOutput>());
    list.insert(key_at(5.0, "old"));
    list.insert(key_at(2.0, "two"));
    list.insert(key_at(5.0, "new"));
    EXPECT_EQ(times(list), (std::vector<double>{2.0, 5.0}));
    EXPECT_STREQ(list.keys()[1].text, "new");

    // Both ends of the range are deleted. Closing the gap moves later keys back by its length: 6.0
    // - (4.0 - 2.0) = 4.0. A `to` below `from` is raised to it, so 3.0 to 1.0 removes the key at
    // 3.0 alone.
    struct Case {
        double from, to;
        int deleteTime;
        std::vector<double> expect;
    } cases[] = {{2.0, 4.0, 1, {1.0, 4.0}}, {2.0, 4.0, 0, {1.0, 6.0}}, {3.0, 1.0, 0, {1.0, 2.0, 4.0, 6.0}}};
    for (const Case& c : cases) {
        list.clear();
        for (double t : {1.0, 2.0, 3.0, 4.0, 6.0}) list.insert(key_at(t, "x"));
        g_delete_time = c.deleteTime;
        list.deleteRange(c.from, c.to);
        EXPECT_EQ(times(list), c.expect);
    }

    // The last case left keys at 1, 2, 4 and 6. The time goes in as the starting point and comes
    // out as the key found; a failed search leaves it unchanged.
    double t = 4.0;
    int index = -1, voiceIndex = -1, rate = -1, volume = -1;
    std::string text, voice;
    ASSERT_TRUE(list.findPrevious(t, index, voiceIndex, rate, volume, text, voice));
    EXPECT_EQ(t, 2.0);
    EXPECT_EQ(index, 1);
    ASSERT_TRUE(list.findNext(t, index, voiceIndex, rate, volume, text, voice));
    EXPECT_EQ(t, 4.0);
    EXPECT_EQ(volume, 100);
    t = 6.0;
    EXPECT_FALSE(list.findNext(t, index, voiceIndex, rate, volume, text, voice));
    EXPECT_EQ(t, 6.0);
}

TEST_F(NarrationKeyframes, NarrationEndIsTenSecondsAfterTheLastKey) {
    EXPECT_EQ(get_narration_end(), 0.0);
    // This test uses the global list, as get_narration_end() reads that one. It must be emptied
    // again, or the zero expected for an empty list would fail on a repeated run.
    g_narration_keyframes.add(4.0, 0, 0, 100, "end", "");
    EXPECT_EQ(get_narration_end(), 14.0);
    g_narration_keyframes.clear();
}
