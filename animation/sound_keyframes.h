// The sound track of the timeline: keys that start a WAV or MP3 file at a time, at a volume, for
// a length, once or looping. Key i plays through buffer i of the list's own array.
#pragma once

#include <memory>
#include <string>
#include <vector>

class Archive;
class CSoundBuffer;

// Bytes of a stored path field on disk (GBK, with its terminator); the in-memory field holds
// the same text as UTF-8, which takes up to half as much again.
constexpr size_t kSoundPathStoredBytes = 512;
// The stored bytes a path keeps, in memory and in the file: what the reader's field holds.
constexpr size_t kSoundPathWidth = 499;

struct SoundKeyframe {
    double time = 0.0;                                // start time in seconds
    char path[kSoundPathStoredBytes * 3 / 2] = {};    // sound file path (UTF-8), NUL-terminated
    int loop = 0;                                     // 1 = play looping
    int loaded = 0;                                   // 1 when its buffer loaded
    double volume = 10.0;                             // 0..10
    double length = 0.0;                              // play length in seconds
};

class CSoundKeyframeList {
public:
    static constexpr int kBufferCapacity = 200;

    CSoundKeyframeList();
    virtual ~CSoundKeyframeList();
    CSoundKeyframeList(const CSoundKeyframeList&) = delete;
    CSoundKeyframeList& operator=(const CSoundKeyframeList&) = delete;

    // Builds a key, inserts it and reloads all buffers (the key stays when no device opens).
    void add(double time, int loop, double length, double volume, const char* path);
    // Sorted insert; a key at the time of an existing one replaces it. The path is cut to
    // kSoundPathWidth stored bytes here, as in add and load.
    void insert(const SoundKeyframe& key);
    // Empties the list and frees the buffers.
    void clear();

    // The scene file section. load replaces the list and reloads the buffers; on a short or
    // hostile section it returns false and leaves the list as it was. Both are defined in
    // fileio/media_key_sections.cpp.
    bool load(Archive& ar);
    void Serialize(Archive& ar) const;

    // (Re)loads buffer i from key i for every key below the capacity.
    void loadBuffers();
    // Plays the keys whose window holds t, stops the one-shot keys outside theirs.
    void update(double t);
    void stopAll();
    void deleteRange(double from, double to);

    // The last key before t / the first key after t: when there is one, t becomes its time and
    // the outputs its values, and the result is true.
    bool findPrevious(double& t, int& index, double& length, int& loop, double& volume,
                      std::string& path) const;
    bool findNext(double& t, int& index, double& length, int& loop, double& volume,
                  std::string& path) const;

    // Copies every named sound file into `folder` (the current directory when empty) under its
    // file name. A file that cannot be found or copied is passed over; a second, different file
    // of an already copied name is not copied over the first (the user is told).
    void copySoundFiles(const std::string& folder = {}) const;

    const std::vector<SoundKeyframe>& keys() const { return m_keys; }
    // Buffer i, or null while the array does not exist or i is beyond it.
    CSoundBuffer* buffer(int i) const;

private:
    bool ensureDevice();

    std::vector<SoundKeyframe> m_keys;
    std::unique_ptr<CSoundBuffer[]> m_buffers;
};

extern CSoundKeyframeList g_sound_keyframes;

// The delete-keyframes dialog's choice: a range delete also moves the later keys earlier by the
// range's length.
extern int g_delete_time;

// time + length of the last key of g_sound_keyframes; 0 for an empty list.
double get_sound_end();
// Writes the sound report of g_sound_keyframes (every key, then the missing ones) to a text file.
void report_sound_files(const std::string& path);
