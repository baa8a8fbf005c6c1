/*
 * Runs real speech synthesis into a recorder in place of a sound device, first by direct calls to
 * the engine and then through CNarrationSpeaker, whose worker thread does the speaking. The test
 * and the speaker share the recorder, so a test can look at what has arrived while the worker is
 * still busy. speak() returns before the text is done, which is why the tests poll with wait_until
 * instead of checking at once. The engine and its voices must be installed, among them an English
 * one and at least two in all.
 */
#include "platform/speech.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <thread>

#include "support/wait_until.h"

namespace {

// Keeps what was synthesised. With `hold` set, finish() waits until the speech is cancelled, as
// a long text still being heard would.
class RecordingOutput : public SpeechOutput {
public:
    // One record for each begin(); write() and finish() work on the newest, so a begin() must come
    // before them.
    struct Utterance {
        std::string text;
        size_t samples = 0;
        bool loud = false;       // some sample away from silence
        bool cancelled = false;  // finish() ended by cancellation
        bool finished = false;
    };

    explicit RecordingOutput(bool hold = false) : m_hold(hold) {}

    void begin(const std::string& text, int) override {
        std::lock_guard lock(m_mutex);
        m_utterances.push_back({text});
    }
    // A text may arrive in several blocks, so the counts add up. Loud means beyond 1000 either way
    // on the 16-bit scale; exactly 1000 still counts as silence.
    void write(const int16_t* samples, size_t count) override {
        std::lock_guard lock(m_mutex);
        Utterance& u = m_utterances.back();
        u.samples += count;
        for (size_t i = 0; i < count; ++i)
            if (samples[i] > 1000 || samples[i] < -1000) u.loud = true;
    }
    // The waiting loop runs before the lock is taken; otherwise utterances() would block for as
    // long as a text is held. A held output needs a callable `cancelled`, while without `hold` an
    // empty one is read as not cancelled.
    void finish(const std::function<bool()>& cancelled) override {
        while (m_hold && !cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::lock_guard lock(m_mutex);
        // Called with the mutex held, so the callback must not call back into this output: the
        // mutex is not recursive.
        m_utterances.back().cancelled = cancelled && cancelled();
        m_utterances.back().finished = true;
    }
    void setPaused(bool paused) override {
        std::lock_guard lock(m_mutex);
        m_paused = paused;
    }
    void purge() override {}

    // Hands out a copy, so a test can examine it without the lock while the worker goes on
    // writing.
    std::vector<Utterance> utterances() const {
        std::lock_guard lock(m_mutex);
        return m_utterances;
    }
    bool paused() const {
        std::lock_guard lock(m_mutex);
        return m_paused;
    }

private:
    // Fixed at construction, so finish() may read it without the lock.
    bool m_hold;
    mutable std::mutex m_mutex;
    std::vector<Utterance> m_utterances;
    bool m_paused = false;
};

}  // namespace

TEST(Speech, SynthesisesChineseAndEnglishIntoTheOutput) {
    ASSERT_TRUE(speech_engine_start());
    std::vector<SpeechVoiceInfo> voices = speech_installed_voices();
    ASSERT_FALSE(voices.empty());
    // Stays at voices.size() when no identifier contains "/en", which the assertion below turns
    // into a clear failure before the index is used.
    size_t english = 0;
    while (english < voices.size() && voices[english].identifier.find("/en") == std::string::npos) ++english;
    ASSERT_LT(english, voices.size());
    struct Case {
        const char* text;
        size_t voice;
    } cases[] = {{"现场勘查开始", 0}, {"The scene survey begins.", english}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RecordingOutput out;
        SpeechSettings settings;
        settings.voiceIdentifier = voices[c.voice].identifier;
        // The output is a local passed by address and is read right after the call, so synthesis
        // has to be complete when this returns.
        ASSERT_TRUE(speech_synthesize(c.text, settings, &out, {}));
        auto u = out.utterances();
        ASSERT_EQ(u.size(), 1u);
        EXPECT_EQ(u[0].text, c.text);
        EXPECT_GT(u[0].samples, 5000u);  // well over a tenth of a second
        EXPECT_TRUE(u[0].loud);
        EXPECT_TRUE(u[0].finished);
    }
}

TEST(Speech, VoicesForChineseComeFirstAndTheSpeakerListsTen) {
    std::vector<SpeechVoiceInfo> voices = speech_installed_voices();
    ASSERT_FALSE(voices.empty());
    EXPECT_NE(voices[0].identifier.find("cmn"), std::string::npos) << voices[0].identifier;
    CNarrationSpeaker speaker(std::make_shared<RecordingOutput>());
    ASSERT_TRUE(speaker.hasVoice());
    // The speaker lists the installed voices in the same order but cuts the list at kMaxVoices;
    // with only three installed it lists three.
    size_t listed = std::min<size_t>(voices.size(), CNarrationSpeaker::kMaxVoices);
    ASSERT_EQ(speaker.voiceCount(), static_cast<int>(listed));
    for (size_t i = 0; i < listed; ++i) EXPECT_EQ(speaker.voices()[i].name, voices[i].name);
    EXPECT_EQ(speaker.currentVoiceName(), voices[0].name);
}

// The engine opens an audio output as it starts: a speaker that is made but not used (a scene's
// narration track at start-up) leaves it alone.
TEST(Speech, TheSpeakerCreatesItsVoiceOnFirstUse) {
    // Compared as the whole captured output, so a second creation or any other printed text fails
    // the case as well.
    const std::string created = "Successed to create instance of ISpVoice!\n";
    // Each use gets a speaker of its own, since only the first use creates the voice. Selecting an
    // unknown name counts as a use too.
    struct Case {
        const char* name;
        std::function<void(CNarrationSpeaker&)> use;
    } cases[] = {
        {"speaking", [](CNarrationSpeaker& s) { s.speak("开始"); }},
        {"listing the voices", [](CNarrationSpeaker& s) { EXPECT_GT(s.voiceCount(), 0); }},
        {"selecting a voice", [](CNarrationSpeaker& s) { s.selectVoice("no such voice"); }},
        {"asking for the voice name", [](CNarrationSpeaker& s) { EXPECT_NE(s.currentVoiceName(), ""); }},
        {"asking whether there is a voice", [](CNarrationSpeaker& s) { EXPECT_TRUE(s.hasVoice()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto out = std::make_shared<RecordingOutput>();
        // Capturing starts before the constructor so that anything printed while the speaker is
        // made is caught.
        testing::internal::CaptureStdout();
        CNarrationSpeaker speaker(out);
        // Settings, pausing and reading the subtitle must all work without a voice and must not
        // create one.
        speaker.setRate(3);
        speaker.setVolume(50);
        speaker.pause();
        speaker.resume();
        EXPECT_EQ(speaker.currentText(), "");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // A new capture separates the first use from the set-up. googletest allows one stdout
        // capture at a time, so the earlier one has to be fetched first.
        testing::internal::CaptureStdout();
        c.use(speaker);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), created);
    }

    // Released before it was used: no voice, and nothing started.
    testing::internal::CaptureStdout();
    {
        CNarrationSpeaker speaker(std::make_shared<RecordingOutput>());
        speaker.releaseVoice();
        EXPECT_FALSE(speaker.hasVoice());
        EXPECT_EQ(speaker.voiceCount(), 0);
    }
    // Fetched after the inner block so that the destructor's output is included.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(Speech, RateAndVolumeMapOntoTheEngineScales) {
    // The expected values fit 175 * 3^(rate / 10) held to 80..450: 5 gives 303 and -5 gives 101,
    // while 10 would give 525 and is held to 450, and -10 would give 58 and is raised to 80.
    struct Case {
        int rate, wpm;
    } rates[] = {{0, 175}, {10, 450}, {-10, 80}, {5, 303}, {-5, 101}, {40, 450}};
    for (const Case& c : rates) EXPECT_EQ(speech_rate_to_wpm(c.rate), c.wpm) << c.rate;
    // Volumes are held to 0..100, so 65535 becomes 100 and -4 becomes 0.
    struct VolumeCase {
        int volume, engine;
    } volumes[] = {{100, 100}, {0, 0}, {50, 50}, {65535, 100}, {-4, 0}};
    for (const VolumeCase& c : volumes) EXPECT_EQ(speech_volume_to_engine(c.volume), c.engine) << c.volume;
}

TEST(Speech, SelectingAVoiceThatIsNotListedKeepsTheCurrentOne) {
    CNarrationSpeaker speaker(std::make_shared<RecordingOutput>());
    // The second voice is selected so that keeping it can be told from falling back to the first,
    // which is the default.
    ASSERT_GE(speaker.voiceCount(), 2);
    std::string second = speaker.voices()[1].name;
    EXPECT_TRUE(speaker.selectVoice(second));
    EXPECT_FALSE(speaker.selectVoice("Microsoft Lili - Chinese (China)"));
    EXPECT_EQ(speaker.currentVoiceName(), second);
}

TEST(Speech, SpeakerThreadSpeaksAndKeepsTheSubtitleAMomentLonger) {
    auto out = std::make_shared<RecordingOutput>();
    CNarrationSpeaker speaker(out);
    ASSERT_TRUE(speaker.threadRunning());
    EXPECT_EQ(speaker.currentText(), "");
    speaker.speak("你好");
    // The subtitle is there as soon as speak() returns, whether or not the worker has begun the
    // text.
    EXPECT_EQ(speaker.currentText(), "你好");
    // The emptiness check comes first because the worker may not have called begin() yet, and [0]
    // needs an element.
    ASSERT_TRUE(wait_until([&] { return !out->utterances().empty() && out->utterances()[0].finished; }));
    ASSERT_TRUE(wait_until([&] { return speaker.currentText().empty(); }));
    auto u = out->utterances();
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(u[0].text, "你好");
    EXPECT_TRUE(u[0].loud);
    EXPECT_FALSE(u[0].cancelled);
}

TEST(Speech, StopCutsTheSpeechShortAndTheThreadGoesOn) {
    // A held output leaves finish() only through cancellation, so a finished text here proves that
    // stop() reached the worker.
    auto out = std::make_shared<RecordingOutput>(/*hold=*/true);
    CNarrationSpeaker speaker(out);
    speaker.speak("第一段");
    // Waits for begin(), so that stop() meets a text being spoken and not one still waiting its
    // turn.
    ASSERT_TRUE(wait_until([&] { return out->utterances().size() == 1; }));
    speaker.stop();
    // Stopping also leaves the speaker and its output paused, hence the resume() before the next
    // text.
    EXPECT_TRUE(speaker.isPaused());
    EXPECT_TRUE(out->paused());
    ASSERT_TRUE(wait_until([&] { return out->utterances()[0].finished; }));
    EXPECT_TRUE(out->utterances()[0].cancelled);
    ASSERT_TRUE(wait_until([&] { return speaker.currentText().empty(); }));

    speaker.resume();
    EXPECT_FALSE(out->paused());
    speaker.speak("第二段");
    // Only the start of the second text is awaited: it is held as well, and the speaker's
    // destruction has to cancel it.
    ASSERT_TRUE(wait_until([&] { return out->utterances().size() == 2; }));
    EXPECT_EQ(out->utterances()[1].text, "第二段");
}

TEST(Speech, KillThreadEndsAWorkerInTheMiddleOfSpeakingAndItRestarts) {
    auto out = std::make_shared<RecordingOutput>(/*hold=*/true);
    CNarrationSpeaker speaker(out);
    speaker.speak("很长的一段解说");
    ASSERT_TRUE(wait_until([&] { return out->utterances().size() == 1; }));
    speaker.killThread();  // joins: returns only once the worker has left
    EXPECT_FALSE(speaker.threadRunning());
    // No polling is needed after the join; finish() has already stored its result.
    EXPECT_TRUE(out->utterances()[0].cancelled);

    speaker.recreateVoice();
    EXPECT_TRUE(speaker.hasVoice());
    speaker.startThread();
    EXPECT_TRUE(speaker.threadRunning());
    speaker.speak("下一段");
    // The recorder outlives the worker and keeps the first text, so the restarted worker's text is
    // number two.
    ASSERT_TRUE(wait_until([&] { return out->utterances().size() == 2; }));
    EXPECT_EQ(out->utterances()[1].text, "下一段");
    // Destruction with the worker held in the middle of a text must not hang.
}
