// The sound and narration key sections of scene files.
#include <string>
#include <utility>
#include <vector>

#include "animation/key_fields.h"
#include "animation/narration_keyframes.h"
#include "animation/sound_keyframes.h"
#include "fileio/archive.h"

namespace {

// Bytes a key takes in the section at the least: three doubles, the loop flag, the path length.
constexpr size_t kMinSoundKeyBytes = 3 * 8 + 4 + 4;
// 1048576 keys, the largest count load() accepts.
constexpr int32_t kMaxSoundKeys = 1 << 20;

// Bytes a key takes in the section at the least: the time, three ints, two text lengths.
constexpr size_t kMinNarrationKeyBytes = 8 + 3 * 4 + 4 + 4;
constexpr int32_t kMaxNarrationKeys = 1 << 20;

}  // namespace

// Keys are gathered in a local vector, so every failing return comes before clear() and leaves the
// present list as it was.
bool CSoundKeyframeList::load(Archive& ar) {
    int32_t count = ar.readCount(kMaxSoundKeys, kMinSoundKeyBytes);
    if (count < 0) return false;
    std::vector<SoundKeyframe> keys;
    keys.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        SoundKeyframe key;
        key.time = ar.readDouble();
        key.volume = ar.readDouble();
        key.length = ar.readDouble();
        key.loop = ar.readInt32();
        std::string path = ar.readText();
        // One test after the last of the five reads covers the whole key, before it joins the
        // list.
        if (!ar.ok()) return false;
        set_key_field(key.path, path, kSoundPathWidth);
        keys.push_back(key);
    }
    // The order matters: clear() runs while the old keys are still in the list, and loadBuffers()
    // only once the new ones are in place.
    clear();
    m_keys = std::move(keys);
    loadBuffers();
    return true;
}

// Must write the fields in the order load() reads them; a key with an empty path takes the minimum
// of 32 bytes.
void CSoundKeyframeList::Serialize(Archive& ar) const {
    ar.writeInt32(static_cast<int32_t>(m_keys.size()));
    for (const SoundKeyframe& key : m_keys) {
        ar.writeDouble(key.time);
        ar.writeDouble(key.volume);
        ar.writeDouble(key.length);
        ar.writeInt32(key.loop);
        ar.writeText(key.path);
    }
}

// Works as the sound list's load does, but volume is an integer here, and replacing the vector is
// all that is needed, with no buffers to renew.
bool CNarrationKeyframeList::load(Archive& ar) {
    int32_t count = ar.readCount(kMaxNarrationKeys, kMinNarrationKeyBytes);
    if (count < 0) return false;
    std::vector<NarrationKeyframe> keys;
    keys.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        NarrationKeyframe key;
        key.time = ar.readDouble();
        key.volume = ar.readInt32();
        key.rate = ar.readInt32();
        key.voiceIndex = ar.readInt32();
        std::string text = ar.readText();
        std::string voice = ar.readText();
        // A key cut short drops all keys read so far, and m_keys stays untouched.
        if (!ar.ok()) return false;
        set_key_field(key.text, text, kNarrationTextWidth);
        set_key_field(key.voice, voice, kNarrationVoiceWidth);
        keys.push_back(key);
    }
    m_keys = std::move(keys);
    return true;
}

// Text goes before voice, as load() expects: both are plain length-prefixed texts, so swapping
// them would go unnoticed when read.
void CNarrationKeyframeList::Serialize(Archive& ar) const {
    ar.writeInt32(static_cast<int32_t>(m_keys.size()));
    for (const NarrationKeyframe& key : m_keys) {
        ar.writeDouble(key.time);
        ar.writeInt32(key.volume);
        ar.writeInt32(key.rate);
        ar.writeInt32(key.voiceIndex);
        ar.writeText(key.text);
        ar.writeText(key.voice);
    }
}
