// The narration track of the timeline: keys whose text a voice reads at their time, each once per
// pass through its one-second window.
#pragma once

#include "platform/speech.h"

#include <memory>
#include <string>
#include <vector>

class Archive;

// Bytes of the stored text and voice fields on disk (GBK, with the terminator); the in-memory
// fields hold the same texts as UTF-8, which takes up to half as much again.
constexpr size_t kNarrationTextStoredBytes = 800;
constexpr size_t kNarrationVoiceStoredBytes = 100;
// The stored bytes a text and a voice name keep, in memory and in the file.
constexpr size_t kNarrationTextWidth = kNarrationTextStoredBytes - 1;
constexpr size_t kNarrationVoiceWidth = kNarrationVoiceStoredBytes - 1;

struct NarrationKeyframe {
    double time = 0.0;
    char text[kNarrationTextStoredBytes * 3 / 2] = {};    // UTF-8, NUL-terminated
    int volume = 100;                                     // 0..100
    int rate = 0;                                         // -10..10
    int voiceIndex = 0;                                   // the voice's place in the dialog's list
    char voice[kNarrationVoiceStoredBytes * 3 / 2] = {};  // voice name, matched by name
    int spoken = 0;                                       // 1 once spoken in the current pass
};

class CNarrationKeyframeList {
public:
    // `output` null: the audio device.
    explicit CNarrationKeyframeList(std::shared_ptr<SpeechOutput> output = nullptr);
    virtual ~CNarrationKeyframeList();
    CNarrationKeyframeList(const CNarrationKeyframeList&) = delete;
    CNarrationKeyframeList& operator=(const CNarrationKeyframeList&) = delete;

    void add(double time, int voiceIndex, int rate, int volume, const char* text, const char* voice);
    // Sorted insert; a key at the time of an existing one replaces it. Its text and voice are
    // cut to their widths here, as in add and load.
    void insert(const NarrationKeyframe& key);
    void clear();

    // The scene file section. load replaces the list (every key unspoken); on a short or hostile
    // section it returns false and leaves the list as it was. Both are defined in
    // fileio/media_key_sections.cpp.
    bool load(Archive& ar);
    void Serialize(Archive& ar) const;

    // Speaks the keys whose window (time, time + 1) holds t, once each.
    void update(double t);
    void resetSpoken();
    // Pauses the speaker.
    void stop();
    void deleteRange(double from, double to);

    bool findPrevious(double& t, int& index, int& voiceIndex, int& rate, int& volume,
                      std::string& text, std::string& voice) const;
    bool findNext(double& t, int& index, int& voiceIndex, int& rate, int& volume,
                  std::string& text, std::string& voice) const;

    const std::vector<NarrationKeyframe>& keys() const { return m_keys; }
    CNarrationSpeaker& speaker() { return *m_speaker; }
    const CNarrationSpeaker& speaker() const { return *m_speaker; }

private:
    std::vector<NarrationKeyframe> m_keys;
    std::unique_ptr<CNarrationSpeaker> m_speaker;
};

extern CNarrationKeyframeList g_narration_keyframes;

// The last key's time of g_narration_keyframes + 10; 0 for an empty list.
double get_narration_end();
