// Speaking texts with espeak-ng. The engine synthesises into our own output: the sound device
// (SDL audio queue) in the program, a recording in tests. The narration speaker speaks one text at
// a time on its own thread, so that speaking never blocks the user interface.
#pragma once

#include "platform/event.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Where synthesised speech goes: 16-bit mono samples at the engine's rate.
class SpeechOutput {
public:
    virtual ~SpeechOutput() = default;
    // A new utterance of `text` begins.
    virtual void begin(const std::string& text, int sampleRate) = 0;
    virtual void write(const int16_t* samples, size_t count) = 0;
    // Returns once what was written has been heard, or as soon as `cancelled` turns true.
    virtual void finish(const std::function<bool()>& cancelled) = 0;
    virtual void setPaused(bool paused) = 0;
    // Drops what has not been heard yet.
    virtual void purge() = 0;
};

// The default output: the audio device through SDL; silent where no device can be opened.
std::shared_ptr<SpeechOutput> make_device_speech_output();

// One installed voice: the name shown and matched, and the identifier espeak-ng selects it by.
struct SpeechVoiceInfo {
    std::string name;
    std::string identifier;
};

// Starts the engine once per process; false when its data cannot be found. espeak-ng 1.51 opens
// an audio output while it starts, whatever output mode it is given, so nothing starts it before
// it is needed: the functions below and the speaker start it on first use.
bool speech_engine_start();
// The installed voices: those for Chinese first, then English, then the rest in the engine's order.
std::vector<SpeechVoiceInfo> speech_installed_voices();

// Rate -10..10 (0 normal, each 10 steps three times faster or slower) to words per minute.
int speech_rate_to_wpm(int rate);
// Volume 0..100 (100 full) to the engine's scale, on which 100 is its normal loudness.
int speech_volume_to_engine(int volume);

struct SpeechSettings {
    std::string voiceIdentifier;  // empty: the engine's default
    int rate = 0;                 // -10..10
    int volume = 100;             // 0..100
};

// Speaks UTF-8 text synchronously into `output` (null: nowhere). False when the engine is not
// running or synthesis failed; a cancelled text ends early and counts as spoken.
bool speech_synthesize(const std::string& utf8, const SpeechSettings& settings,
                       SpeechOutput* output, const std::function<bool()>& cancelled);

// The narration speaker: a voice, a worker thread that waits on the speak and quit events, and the
// pending text (the subtitle), which is non-empty from a speak request until 500 ms after the
// speech ended. The pending text is shared with the worker and kept under a lock. The voice (and
// with it the engine and the voice list) is created on first use: speaking, selecting a voice or
// asking for the voices, the voice name or whether there is a voice.
class CNarrationSpeaker {
public:
    static constexpr int kMaxVoices = 10;

    // `output` null: the audio device. Starts the worker; the voice waits for its first use.
    explicit CNarrationSpeaker(std::shared_ptr<SpeechOutput> output = nullptr);
    virtual ~CNarrationSpeaker();
    CNarrationSpeaker(const CNarrationSpeaker&) = delete;
    CNarrationSpeaker& operator=(const CNarrationSpeaker&) = delete;

    // Starts the worker when none runs.
    void startThread();
    // Ends the worker: the text being spoken is cut short, the worker leaves and is joined.
    void killThread();
    // Creates the voice now (the first time, also the voice list and the first voice of it).
    bool createVoice();
    // Pauses; no voice until the next createVoice, also when none had been created yet.
    void releaseVoice();
    void recreateVoice();

    // Hands a text to the worker.
    void speak(const std::string& text);
    void pause();
    void resume();
    // Pauses and drops the text being spoken.
    void stop();

    // Settings for the next texts. selectVoice takes the first listed voice of that name and
    // returns false (keeping the current voice) when none is listed.
    void setRate(int rate);
    void setVolume(uint16_t volume);
    bool selectVoice(const std::string& name);

    // The pending text: what the subtitle shows.
    std::string currentText() const;
    const std::vector<SpeechVoiceInfo>& voices() const;
    int voiceCount() const { return static_cast<int>(voices().size()); }
    bool hasVoice() const;
    bool isPaused() const { return m_paused; }
    bool threadRunning() const { return m_thread.joinable(); }
    // The name of the voice texts are spoken with ("" for the engine's default).
    std::string currentVoiceName() const;

private:
    void run();
    uint64_t requestCount() const;
    // Creates the voice if it is still waiting for its first use. The voice and its list are
    // made on demand, not part of what the const accessors show, hence const.
    void startVoice() const;
    bool createVoiceLocked();

    std::shared_ptr<SpeechOutput> m_output;
    // Guards the creation of the voice and the list; taken before m_mutex.
    mutable std::mutex m_voice_mutex;
    bool m_voice_pending = true;  // created on first use
    bool m_voices_listed = false;
    std::vector<SpeechVoiceInfo> m_voices;
    std::atomic<bool> m_has_voice{false};  // read by the worker
    bool m_paused = false;

    CEvent m_quit{CEvent::ResetMode::Manual};
    CEvent m_speak_event{CEvent::ResetMode::Auto};
    std::thread m_thread;

    mutable std::mutex m_mutex;  // guards the pending text, the settings and the request counter
    std::string m_pending_text;
    std::string m_voice_name;
    SpeechSettings m_settings;
    uint64_t m_request = 0;                // counts speak requests
    std::atomic<uint64_t> m_cancelled{0};  // requests up to this one are cut short
};
