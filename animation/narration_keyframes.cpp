/*
 * Keeps the narration keys sorted by time and has each one spoken as the play time passes it.
 * Update is meant to be called again and again with the current time; a flag in each key stops it
 * from being spoken twice in one pass and is cleared once the time lies outside the key's window.
 * New keys go through one insert that cuts their texts to the stored widths, and the searches copy
 * a found key's values out to the caller.
 */
#include "animation/narration_keyframes.h"

#include "animation/key_fields.h"
#include "animation/sound_keyframes.h"
#include "animation/timeline_keys.h"
#include "platform/sound.h"
#include "platform/text_codec.h"

CNarrationKeyframeList g_narration_keyframes;

CNarrationKeyframeList::CNarrationKeyframeList(std::shared_ptr<SpeechOutput> output)
    : m_speaker(std::make_unique<CNarrationSpeaker>(std::move(output))) {}

CNarrationKeyframeList::~CNarrationKeyframeList() {
    m_speaker->releaseVoice();
    m_keys.clear();
}

void CNarrationKeyframeList::add(double time, int voiceIndex, int rate, int volume,
                                 const char* text, const char* voice) {
    NarrationKeyframe key;
    key.time = time;
    key.voiceIndex = voiceIndex;
    key.rate = rate;
    key.volume = volume;
    set_key_field(key.text, text ? text : "", kNarrationTextWidth);
    set_key_field(key.voice, voice ? voice : "", kNarrationVoiceWidth);
    insert(key);
}

void CNarrationKeyframeList::insert(const NarrationKeyframe& key) {
    // The cut is made on a copy, so the caller's key keeps its full texts.
    NarrationKeyframe cut = key;
    recut_key_field(cut.text, kNarrationTextWidth);
    recut_key_field(cut.voice, kNarrationVoiceWidth);
    insert_sorted(m_keys, cut);
}

void CNarrationKeyframeList::clear() { m_keys.clear(); }

void CNarrationKeyframeList::update(double t) {
    if (!g_background_sound_on || m_keys.empty()) return;
    for (NarrationKeyframe& key : m_keys) {
        // The window is open at both ends: a key at 5.0 can speak at 5.01 or 5.99, but not at 5.0
        // or 6.0. A step that jumps the whole second passes the key by. Clearing the flag outside
        // the window lets the key speak again after a wrap or a move back in time.
        if (!(key.time < t && t - key.time < 1.0)) {
            key.spoken = 0;
            continue;
        }
        if (key.spoken == 1) continue;
        CNarrationSpeaker& s = *m_speaker;
        // Keys less than a second apart can share a window. With keys at 5.0 and 5.4, the second
        // one cuts off the first if that is still being read.
        if (!s.currentText().empty()) {
            // Still speaking the last key: cut it short and start afresh.
            s.killThread();
            s.recreateVoice();
            s.startThread();
        }
        // stop() only pauses the speaker, so a key that falls due afterwards has to resume it.
        if (s.isPaused()) s.resume();
        s.setRate(key.rate);
        s.setVolume(static_cast<uint16_t>(key.volume));
        s.selectVoice(key.voice);
        key.spoken = 1;
        s.speak(key.text);
    }
}

void CNarrationKeyframeList::resetSpoken() {
    for (NarrationKeyframe& key : m_keys) key.spoken = 0;
}

void CNarrationKeyframeList::stop() { m_speaker->pause(); }

void CNarrationKeyframeList::deleteRange(double from, double to) {
    erase_time_range(m_keys, from, to, g_delete_time != 0);
}

namespace {

// The found key's values (none: false, the outputs stay).
bool take_values(const NarrationKeyframe* k, int& voiceIndex, int& rate, int& volume, std::string& text,
                 std::string& voice) {
    if (!k) return false;
    voiceIndex = k->voiceIndex;
    rate = k->rate;
    volume = k->volume;
    text = k->text;
    voice = k->voice;
    return true;
}

}  // namespace

bool CNarrationKeyframeList::findPrevious(double& t, int& index, int& voiceIndex, int& rate,
                                          int& volume, std::string& text,
                                          std::string& voice) const {
    // The index is worked out from the caller's t before take_key_at receives t by reference. The
    // same holds for findNext.
    return take_values(take_key_at(m_keys, previous_key_index(m_keys, t), t, index), voiceIndex, rate, volume, text,
                       voice);
}

bool CNarrationKeyframeList::findNext(double& t, int& index, int& voiceIndex, int& rate,
                                      int& volume, std::string& text, std::string& voice) const {
    return take_values(take_key_at(m_keys, next_key_index(m_keys, t), t, index), voiceIndex, rate, volume, text,
                       voice);
}

double get_narration_end() {
    const auto& keys = g_narration_keyframes.keys();
    // The list is sorted, so its last key is the latest one.
    return keys.empty() ? 0.0 : keys.back().time + 10.0;
}
