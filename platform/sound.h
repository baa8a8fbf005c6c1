// The sound device and its buffers, over SDL2_mixer: one mixer channel per buffer, each buffer a
// whole decoded WAV (libsndfile) or MP3 (libmpg123) file held in the device's format. Volumes
// are in hundredths of a decibel (0 = full, -10000 = silent), pan likewise (-10000 left .. 10000
// right).
// A machine without any audio output device gets a silent output: everything loads and "plays",
// nothing is heard. Only a device that exists and cannot be opened makes create() fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CSoundBuffer;

// Whole decoded sound: interleaved 16-bit samples, and the width of the samples in the file.
struct SoundPcm {
    int sampleRate = 0;
    int channels = 0;       // 1 or 2
    int bitsPerSample = 0;  // in the file: 8, 16, 24, 32 or 64; 16 for MP3 and packed codings (ADPCM...)
    std::vector<int16_t> samples;

    size_t frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
    // The sound's bytes as the file holds them (for MP3 and packed codings: decoded, 16-bit).
    size_t fileBytes() const { return samples.size() * static_cast<size_t>(bitsPerSample / 8); }
};

// Which container a decoder accepts: the extension decides, the content must agree.
enum class SoundFileKind { Wav, Mp3 };

// What a sound buffer holds: the sample rates, channel counts and sizes the device layer plays
// (the frequency range and the largest buffer of the sound interface this layer stands in for).
constexpr int kSoundMinRate = 100;
constexpr int kSoundMaxRate = 200000;
constexpr int kSoundMaxChannels = 2;
constexpr uint64_t kSoundMaxBytes = 0x0FFFFFFF;

// Why a sound of this rate, channel count and size in bytes cannot go into a buffer (the end of
// a message that begins with the file); empty when it can.
std::string sound_format_problem(int sampleRate, int channels, uint64_t bytes);

// Decodes a whole WAV (any chunk layout libsndfile reads; the data size is never taken on trust)
// or MP3 file. nullopt when the file cannot be read, is of another kind or has no samples; also
// when its rate, channel count or size is beyond a buffer's, which is found out from the header
// (and, for a size the header does not tell, while decoding) before the samples are kept: then
// `problem`, when given, receives what sound_format_problem says.
std::optional<SoundPcm> decode_sound_file(const std::string& localPath, SoundFileKind kind,
                                          std::string* problem = nullptr);
std::optional<SoundPcm> decode_sound_memory(const void* data, size_t size, SoundFileKind kind,
                                            std::string* problem = nullptr);

// Play flag: loop until stopped.
constexpr int kSoundPlayLooping = 1;

// One recorded change of a buffer, for checking what was heard and when.
struct SoundEvent {
    enum class Kind { Start, Stop };
    Kind kind = Kind::Start;
    const CSoundBuffer* buffer = nullptr;
    std::string path;     // the file the buffer was loaded from
    double time = 0.0;    // the recording clock's value at the change
    long volume = 0;      // hundredths of a decibel
    bool looping = false;
};

class CSoundDevice {
public:
    CSoundDevice();
    virtual ~CSoundDevice();
    CSoundDevice(const CSoundDevice&) = delete;
    CSoundDevice& operator=(const CSoundDevice&) = delete;

    // Opens the default output with this format: the rate clamped to kMinRate..kMaxRate, bits 8
    // or 16 (others become 16), mono or stereo; the silent output where no device exists. 1 on
    // success, 0 when an existing device could not be opened (or the process's one mixer is held
    // by another device).
    int create(int sampleRate, int bitsPerSample, int stereo);
    // Opens the default output in its own preferred format.
    int createNormal();
    // Closes the output; every buffer loaded on this device is released first.
    void release();

    bool isOpen() const { return m_open; }
    int sampleRate() const { return m_rate; }
    int bitsPerSample() const { return m_bits; }
    int channels() const { return m_channels; }

    static constexpr int kMinRate = 8000;
    static constexpr int kMaxRate = 48000;

    // The record of starts and stops: off until switched on; `clock` (may be null) gives each
    // event's time, typically &g_animation_time.
    void setRecording(bool on, const double* clock = nullptr);
    std::vector<SoundEvent> events() const;
    void clearEvents();

private:
    friend class CSoundBuffer;
    int openMixer(int rate, uint16_t format, int channels);
    int acquireChannel();
    void releaseChannel(int channel);
    void attach(CSoundBuffer* buffer);
    void detach(CSoundBuffer* buffer);
    void record(SoundEvent::Kind kind, const CSoundBuffer& buffer);

    bool m_open = false;
    int m_rate = 0;
    int m_bits = 0;
    int m_channels = 0;
    uint16_t m_format = 0;
    std::vector<bool> m_channel_used;
    std::vector<CSoundBuffer*> m_buffers;

    mutable std::mutex m_events_mutex;
    bool m_recording = false;
    const double* m_clock = nullptr;
    std::vector<SoundEvent> m_events;
};

class CSoundBuffer {
public:
    CSoundBuffer() = default;
    virtual ~CSoundBuffer();
    CSoundBuffer(const CSoundBuffer&) = delete;
    CSoundBuffer& operator=(const CSoundBuffer&) = delete;

    // Stops and frees the sound and its channel; size 0.
    virtual void release();
    // Loads a whole ".wav" or ".mp3" file (by the last four characters, any case; a local path)
    // on an open device. 1 on success. An empty path, or no open device, fails with the sound
    // held before kept; past those checks the old sound is released, and another extension or
    // a file that does not decode fails. A file whose rate, channels or size a buffer cannot
    // hold (also once converted to the device's format) is refused before it is converted,
    // with a line in the information window.
    virtual int loadFile(CSoundDevice* device, const char* path);

    // Plays from the current position: a playing buffer goes on playing, a stopped one starts
    // from the beginning, one that played to its end stays there until stop(). 1 on success,
    // 0 without a device or sound.
    int play(long pan, int flags);
    // Stops and rewinds to the start.
    void stop();
    void setVolume(long hundredthsOfDecibel);

    // The sound as its file describes it: its bytes (a WAV's data size; an MP3's decoded 16-bit
    // samples), rate, channels, bits per sample and bytes per sample frame.
    size_t size() const { return m_size; }
    int sampleRate() const { return m_rate; }
    int channels() const { return m_channels; }
    int bitsPerSample() const { return m_bits; }
    int blockAlign() const { return m_channels * m_bits / 8; }
    long volume() const { return m_volume; }
    bool looping() const { return m_looping; }
    const std::string& path() const { return m_path; }
    // True while the mixer is sounding this buffer.
    bool isPlaying() const;

private:
    friend class CSoundDevice;
    void detachFromDevice();
    void applyVolume();

    CSoundDevice* m_device = nullptr;
    struct Mix_Chunk* m_chunk = nullptr;
    std::vector<uint8_t> m_device_pcm;  // the chunk's samples in the device format (owned here)
    int m_channel = -1;
    size_t m_size = 0;
    int m_rate = 0;
    int m_channels = 0;
    int m_bits = 0;
    long m_volume = 0;
    long m_pan = 0;
    bool m_looping = false;
    bool m_started = false;  // played since the last stop (a finished one-shot stays at its end)
    std::string m_path;
};

// The one sound device (null until first needed) and the background music buffer.
extern CSoundDevice* g_sound_device;
extern CSoundBuffer* g_background_player;
// The format the device is opened with.
extern int g_sound_sample_rate;  // 11025
extern int g_sound_bits;         // 16
// The sound switch (settings value BACKGROUND_SOUND) and the music volume 0..10 (SOUND_VOLUME).
extern int g_background_sound_on;
extern int g_sound_volume;

// The background music player that the Open command and the scene settings load a file into:
// creates the sound device when there is none ("不能建立Direct Sound !" and false when it cannot
// start), creates the player when there is none, and stops and empties it for the next file.
bool prepare_background_player();
