/*
 * Speaks texts through a process-wide espeak-ng engine and plays them on an SDL queue.
 * CNarrationSpeaker::speak stores the text, counts the request and wakes the worker in run, which
 * calls speech_synthesize; the engine's callback passes samples to the output, and finish waits
 * for them to play. Cancelling works by number: requests up to m_cancelled are cut short, later
 * ones are not. Locks nest in one order, m_voice_mutex before m_mutex or s_engine_mutex, and none
 * of them is recursive.
 */
#include "platform/speech.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/loadable_module.h"
#include "platform/sound_libraries.h"

namespace {

// espeak-ng is one engine per process with one callback: synthesis is serialised, and the
// callback finds the running synthesis here.
std::mutex s_engine_mutex;
// Set by the first start attempt, so a failed one is not repeated.
bool s_engine_tried = false;
// Samples per second; 0 means the engine is not running.
int s_engine_rate = 0;

struct Synthesis {
    SpeechOutput* output;
    const std::function<bool()>* cancelled;
};
// Points at a local of speech_synthesize while Synth runs under s_engine_mutex, and is null
// otherwise.
Synthesis* s_synthesis = nullptr;

// libespeak-ng, loaded when the engine first starts (the first narration): the program starts
// without it and the sound libraries it brings. ok is false when it cannot be loaded.
struct EspeakLibrary {
    decltype(&::espeak_Initialize) Initialize = nullptr;
    decltype(&::espeak_SetSynthCallback) SetSynthCallback = nullptr;
    decltype(&::espeak_ListVoices) ListVoices = nullptr;
    decltype(&::espeak_SetVoiceByName) SetVoiceByName = nullptr;
    decltype(&::espeak_SetParameter) SetParameter = nullptr;
    decltype(&::espeak_Synth) Synth = nullptr;
    bool ok = false;
};

const EspeakLibrary& espeak_library() {
    static const EspeakLibrary library = [] {
        EspeakLibrary l;
        void* handle = open_system_library("libespeak-ng.so.1");
        l.ok = handle != nullptr;
        // The lookup comes before && l.ok so that it runs for each name, while one failure keeps
        // ok false.
        auto take = [&](const char* name, auto& f) { l.ok = take_module_function(handle, name, f) && l.ok; };
        take("espeak_Initialize", l.Initialize);
        take("espeak_SetSynthCallback", l.SetSynthCallback);
        take("espeak_ListVoices", l.ListVoices);
        take("espeak_SetVoiceByName", l.SetVoiceByName);
        take("espeak_SetParameter", l.SetParameter);
        take("espeak_Synth", l.Synth);
        return l;
    }();
    return library;
}

// Called by the engine, within Synth, for each block of samples. Cancelling is therefore noticed
// between blocks, not in the middle of one.
int synth_callback(short* wav, int count, espeak_EVENT*) {
    Synthesis* s = s_synthesis;
    if (!s) return 1;
    if (*s->cancelled && (*s->cancelled)()) return 1;  // non-zero ends the synthesis
    // The engine also calls with a null wav at the end of synthesis and may pass a count of 0;
    // neither has samples to write.
    if (wav && count > 0 && s->output) s->output->write(wav, static_cast<size_t>(count));
    return 0;
}

bool language_is(const espeak_VOICE* v, const char* prefix) {
    // languages: a priority byte, then a language name, repeated; the list ends with a zero byte.
    const char* p = v->languages;
    if (!p) return false;
    size_t n = std::strlen(prefix);
    while (*p) {
        const char* lang = p + 1;
        // The prefix must end where the name or its first part ends: "en" matches "en" and "en-gb"
        // but not "enm".
        if (std::strncmp(lang, prefix, n) == 0 && (lang[n] == 0 || lang[n] == '-')) return true;
        // Steps over the name and its zero byte to the next priority byte, or to the zero that
        // ends the list.
        p = lang + std::strlen(lang) + 1;
    }
    return false;
}

// Plays through SDL's audio queue. A non-zero m_device stands for one open device and one
// SDL_InitSubSystem reference, so both are given up together. The mutex lets the worker write
// while another thread pauses or purges.
class DeviceSpeechOutput final : public SpeechOutput {
public:
    ~DeviceSpeechOutput() override {
        std::lock_guard lock(m_mutex);
        if (m_device) {
            sdl_library().SDL_CloseAudioDevice(m_device);
            sdl_library().SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

    void begin(const std::string&, int sampleRate) override {
        std::lock_guard lock(m_mutex);
        // Consecutive texts at the same rate share the open device.
        if (m_device && sampleRate == m_rate) return;
        if (m_device) {
            sdl_library().SDL_CloseAudioDevice(m_device);
            sdl_library().SDL_QuitSubSystem(SDL_INIT_AUDIO);
            m_device = 0;
        }
        // ok is tested before the first SDL call, because the function pointers may be null
        // without it.
        if (m_failed_rate == sampleRate || !sdl_library().ok || sdl_library().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
        SDL_AudioSpec want{};
        want.freq = sampleRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        // No callback is given, which is what makes SDL_QueueAudio usable; allowing no changes
        // makes SDL convert from exactly this format.
        m_device = sdl_library().SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (!m_device) {
            // No audio device: speak silently, and do not try again for every text.
            sdl_library().SDL_QuitSubSystem(SDL_INIT_AUDIO);
            m_failed_rate = sampleRate;
            return;
        }
        m_rate = sampleRate;
        // SDL opens devices paused, so this call is needed to start playing; it also applies a
        // pause requested before the device existed.
        sdl_library().SDL_PauseAudioDevice(m_device, m_paused ? 1 : 0);
    }

    void write(const int16_t* samples, size_t count) override {
        std::lock_guard lock(m_mutex);
        // SDL counts in bytes: 1024 samples are 2048 bytes.
        if (m_device) sdl_library().SDL_QueueAudio(m_device, samples, static_cast<Uint32>(count * sizeof(int16_t)));
    }

    void finish(const std::function<bool()>& cancelled) override {
        for (;;) {
            {
                // Held only for the check, not while sleeping, so that purge and setPaused can get
                // in. A paused queue does not drain: the wait then lasts until resume, purge or
                // cancellation.
                std::lock_guard lock(m_mutex);
                if (!m_device || sdl_library().SDL_GetQueuedAudioSize(m_device) == 0) return;
            }
            if (cancelled && cancelled()) return;
            sdl_library().SDL_Delay(10);
        }
    }

    void setPaused(bool paused) override {
        std::lock_guard lock(m_mutex);
        m_paused = paused;
        if (m_device) sdl_library().SDL_PauseAudioDevice(m_device, paused ? 1 : 0);
    }

    void purge() override {
        std::lock_guard lock(m_mutex);
        if (m_device) sdl_library().SDL_ClearQueuedAudio(m_device);
    }

private:
    std::mutex m_mutex;
    SDL_AudioDeviceID m_device = 0;
    int m_rate = 0;
    int m_failed_rate = 0;
    bool m_paused = false;
};

}  // namespace

std::shared_ptr<SpeechOutput> make_device_speech_output() {
    return std::make_shared<DeviceSpeechOutput>();
}

// Takes s_engine_mutex itself, so callers must not hold it; the functions below lock it only after
// this returns.
bool speech_engine_start() {
    std::lock_guard lock(s_engine_mutex);
    if (!s_engine_tried) {
        s_engine_tried = true;
        // Initialize returns the sample rate, or a negative value on failure. Synchronous mode
        // keeps the callbacks inside Synth, on which s_synthesis relies.
        int rate = !espeak_library().ok ? 0 : espeak_library().Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 100, nullptr, 0);
        if (rate > 0) {
            espeak_library().SetSynthCallback(synth_callback);
            s_engine_rate = rate;
        }
    }
    return s_engine_rate > 0;
}

std::vector<SpeechVoiceInfo> speech_installed_voices() {
    if (!speech_engine_start()) return {};
    std::lock_guard lock(s_engine_mutex);
    const espeak_VOICE** list = espeak_library().ListVoices(nullptr);
    std::vector<const espeak_VOICE*> chinese, english, rest;
    for (size_t i = 0; list && list[i]; ++i) {
        const espeak_VOICE* v = list[i];
        // Both fields are copied into strings below, which must not be built from null.
        if (!v->name || !v->identifier) continue;
        if (language_is(v, "cmn") || language_is(v, "yue") || language_is(v, "zh")) chinese.push_back(v);
        else if (language_is(v, "en")) english.push_back(v);
        else rest.push_back(v);
    }
    std::vector<SpeechVoiceInfo> voices;
    for (const auto* group : {&chinese, &english, &rest})
        for (const espeak_VOICE* v : *group) voices.push_back({v->name, v->identifier});
    return voices;
}

// With espeak-ng's normal 175, minimum 80 and maximum 450: rate 0 gives 175 and rate 5 gives 303,
// while rate 10 computes 525 and is held at 450, and rate -10 computes 58 and is raised to 80.
int speech_rate_to_wpm(int rate) {
    rate = std::clamp(rate, -10, 10);
    int wpm = static_cast<int>(std::lround(espeakRATE_NORMAL * std::pow(3.0, rate / 10.0)));
    return std::clamp(wpm, espeakRATE_MINIMUM, espeakRATE_MAXIMUM);
}

int speech_volume_to_engine(int volume) { return std::clamp(volume, 0, 100); }

bool speech_synthesize(const std::string& utf8, const SpeechSettings& settings,
                       SpeechOutput* output, const std::function<bool()>& cancelled) {
    if (!speech_engine_start()) return false;
    bool ok;
    {
        std::lock_guard lock(s_engine_mutex);
        if (!settings.voiceIdentifier.empty()) espeak_library().SetVoiceByName(settings.voiceIdentifier.c_str());
        // The engine keeps its parameters between calls, so rate and volume are set for each text.
        espeak_library().SetParameter(espeakRATE, speech_rate_to_wpm(settings.rate), 0);
        espeak_library().SetParameter(espeakVOLUME, speech_volume_to_engine(settings.volume), 0);
        if (output) output->begin(utf8, s_engine_rate);
        Synthesis s{output, &cancelled};
        s_synthesis = &s;
        // The size includes the terminating zero byte.
        espeak_ERROR err = espeak_library().Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0,
                                        espeakCHARS_UTF8, nullptr, nullptr);
        s_synthesis = nullptr;
        ok = err == EE_OK;
    }
    // Waits outside the engine lock, so that playback does not keep others from using the engine.
    if (ok && output) output->finish(cancelled);
    return ok;
}

// ---------------------------------------------------------------------------------------------

CNarrationSpeaker::CNarrationSpeaker(std::shared_ptr<SpeechOutput> output)
    : m_output(output ? std::move(output) : make_device_speech_output()) {
    startThread();
}

// The worker uses the members and must be joined first; destroying a joinable std::thread would
// end the program.
CNarrationSpeaker::~CNarrationSpeaker() {
    killThread();
    releaseVoice();
}

void CNarrationSpeaker::startThread() {
    if (m_thread.joinable()) return;
    m_quit.reset();
    m_thread = std::thread([this] { run(); });
}

// Must not be called from the worker, which cannot join itself.
void CNarrationSpeaker::killThread() {
    if (!m_thread.joinable()) return;
    m_cancelled = requestCount();
    // Set before the wake-up, so that a worker roused by m_speak_event sees the quit request and
    // leaves instead of taking a text.
    m_quit.set();
    m_speak_event.set();  // wakes a worker that waits for a text
    m_output->purge();
    m_thread.join();
    // The wake-up may not have been used: a new worker must not start on it.
    m_speak_event.reset();
    m_quit.reset();
}

bool CNarrationSpeaker::createVoice() {
    std::lock_guard lock(m_voice_mutex);
    return createVoiceLocked();
}

// The caller holds m_voice_mutex, for the whole engine start on first use.
bool CNarrationSpeaker::createVoiceLocked() {
    // Cleared before the attempt: after a failure startVoice does not try again, only createVoice
    // does.
    m_voice_pending = false;
    m_has_voice = speech_engine_start();
    // A blank, spoken nowhere, so that the first real text does not wait for the engine to load.
    if (m_has_voice) m_has_voice = speech_synthesize(" ", {}, nullptr, {});
    std::fputs(m_has_voice ? "Successed to create instance of ISpVoice!\n"
                           : "Failed to create instance of ISpVoice!\n",
               stdout);
    // The list is filled at most once, so recreating the voice keeps both the list and the
    // selected voice.
    if (m_has_voice && !m_voices_listed) {
        m_voices_listed = true;
        std::vector<SpeechVoiceInfo> all = speech_installed_voices();
        // The list is sorted by language group, so the cut drops the rest first, then English, and
        // Chinese voices last.
        if (all.size() > static_cast<size_t>(kMaxVoices)) all.resize(kMaxVoices);
        m_voices = std::move(all);
        if (!m_voices.empty()) {
            std::lock_guard settings(m_mutex);
            m_voice_name = m_voices.front().name;
            m_settings.voiceIdentifier = m_voices.front().identifier;
        }
    }
    return m_has_voice;
}

void CNarrationSpeaker::startVoice() const {
    std::lock_guard lock(m_voice_mutex);
    // Checked under the lock, so that two threads on first use create the voice once.
    if (m_voice_pending) const_cast<CNarrationSpeaker*>(this)->createVoiceLocked();
}

const std::vector<SpeechVoiceInfo>& CNarrationSpeaker::voices() const {
    startVoice();
    return m_voices;
}

bool CNarrationSpeaker::hasVoice() const {
    startVoice();
    return m_has_voice;
}

void CNarrationSpeaker::releaseVoice() {
    pause();
    std::lock_guard lock(m_voice_mutex);
    // Stops startVoice from creating a voice on the next use; texts spoken meanwhile only show as
    // subtitles.
    m_voice_pending = false;
    m_has_voice = false;
}

// Leaves the speaker paused, as releaseVoice pauses and createVoice does not resume.
void CNarrationSpeaker::recreateVoice() {
    releaseVoice();
    createVoice();
}

// Neither interrupts the current text nor resumes a paused output. There is one slot, not a queue:
// if B and then C arrive while A is spoken, only C follows.
void CNarrationSpeaker::speak(const std::string& text) {
    // Called before m_mutex is taken, because creating the voice locks m_mutex itself.
    startVoice();
    {
        std::lock_guard lock(m_mutex);
        m_pending_text = text;
        ++m_request;
    }
    m_speak_event.set();
}

void CNarrationSpeaker::pause() {
    if (m_paused) return;
    m_output->setPaused(true);
    m_paused = true;
}

void CNarrationSpeaker::resume() {
    m_output->setPaused(false);
    m_paused = false;
}

// Leaves the output paused; resume is needed before a later text is heard.
void CNarrationSpeaker::stop() {
    pause();
    // With three requests made this becomes 3: requests 1 to 3 are cut short, and the next speak,
    // number 4, is not. It is set before the purge so that the worker stops adding samples.
    m_cancelled = requestCount();
    m_output->purge();
}

void CNarrationSpeaker::setRate(int rate) {
    std::lock_guard lock(m_mutex);
    m_settings.rate = std::clamp(rate, -10, 10);
}

void CNarrationSpeaker::setVolume(uint16_t volume) {
    std::lock_guard lock(m_mutex);
    // The value is unsigned, so only the upper end needs a limit: 65535 becomes 100.
    m_settings.volume = std::min<int>(volume, 100);
}

bool CNarrationSpeaker::selectVoice(const std::string& name) {
    for (const SpeechVoiceInfo& v : voices()) {
        if (v.name == name) {
            // Name and identifier change under one lock, so the shown name matches the voice the
            // worker copies.
            std::lock_guard lock(m_mutex);
            m_voice_name = v.name;
            m_settings.voiceIdentifier = v.identifier;
            return true;
        }
    }
    return false;
}

std::string CNarrationSpeaker::currentText() const {
    std::lock_guard lock(m_mutex);
    return m_pending_text;
}

uint64_t CNarrationSpeaker::requestCount() const {
    std::lock_guard lock(m_mutex);
    return m_request;
}

std::string CNarrationSpeaker::currentVoiceName() const {
    startVoice();
    std::lock_guard lock(m_mutex);
    return m_voice_name;
}

// The worker's loop: one text per wake-up, until m_quit is set.
void CNarrationSpeaker::run() {
    for (;;) {
        m_speak_event.wait();
        if (m_quit.isSet()) return;
        std::string text;
        SpeechSettings settings;
        uint64_t request;
        {
            std::lock_guard lock(m_mutex);
            // Text, settings and number are copied together, so that later changes to rate, volume
            // or voice apply from the next text on.
            text = m_pending_text;
            settings = m_settings;
            request = m_request;
        }
        std::function<bool()> cancelled = [&] {
            // Requests count from 1, so a wake-up with no request yet has 0 >= 0 and is dropped as
            // cancelled.
            return m_cancelled.load() >= request || m_quit.isSet();
        };
        if (cancelled()) {
            // Dropped before it began: nothing to hear, nothing to show.
            std::lock_guard lock(m_mutex);
            // A newer speak has already put its own text here; that one must stay for the next
            // round.
            if (m_request == request) m_pending_text.clear();
            continue;
        }
        if (m_has_voice) speech_synthesize(text, settings, m_output.get(), cancelled);
        // The subtitle stays up a moment after the voice ends.
        if (m_quit.waitFor(500)) return;
        std::lock_guard lock(m_mutex);
        if (m_request == request) m_pending_text.clear();
    }
}
