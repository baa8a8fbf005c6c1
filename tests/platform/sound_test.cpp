#include "platform/sound.h"

#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A RIFF WAV put together chunk by chunk, so that a test can add odd chunks or lie in a size.
struct WavBytes {
    std::vector<uint8_t> bytes;

    void u16(uint16_t v) { bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8)}); }
    void u32(uint32_t v) {
        bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    }
    void tag(const char* t) { bytes.insert(bytes.end(), t, t + 4); }
    void fmt(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t chunkSize = 16) {
        tag("fmt ");
        u32(chunkSize);
        u16(1);
        u16(channels);
        u32(rate);
        u32(rate * channels * bits / 8);
        u16(static_cast<uint16_t>(channels * bits / 8));
        u16(bits);
        for (uint32_t i = 16; i < chunkSize; ++i) bytes.push_back(0);
    }
    void chunk(const char* t, const std::string& body) {
        tag(t);
        u32(static_cast<uint32_t>(body.size()));
        bytes.insert(bytes.end(), body.begin(), body.end());
        if (body.size() % 2) bytes.push_back(0);
    }
    void data(const std::vector<int16_t>& samples, uint32_t claimedBytes = 0) {
        tag("data");
        u32(claimedBytes ? claimedBytes : static_cast<uint32_t>(samples.size() * 2));
        for (int16_t s : samples) u16(static_cast<uint16_t>(s));
    }
    // RIFF header in front, its size from what follows.
    std::vector<uint8_t> finish() const {
        WavBytes out;
        out.tag("RIFF");
        out.u32(static_cast<uint32_t>(bytes.size() + 4));
        out.tag("WAVE");
        out.bytes.insert(out.bytes.end(), bytes.begin(), bytes.end());
        return out.bytes;
    }
};

std::vector<int16_t> ramp(size_t n) {
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<int16_t>((i * 37) % 20000 - 10000);
    return s;
}

fs::path temp_dir() {
    fs::path d = fs::temp_directory_path() / ("zelvik_sound_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
}

std::string write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    fs::path p = temp_dir() / name;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
    return p.string();
}

// A mono 16-bit WAV of `seconds` at 8000 Hz.
std::string write_tone(const std::string& name, double seconds) {
    WavBytes w;
    w.fmt(1, 8000, 16);
    w.data(ramp(static_cast<size_t>(seconds * 8000)));
    return write_file(name, w.finish());
}

bool wait_until(const std::function<bool()>& done) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace

TEST(SoundDecoder, ReadsWavLayoutsAndRefusesWhatItCannotRead) {
    std::vector<int16_t> samples = ramp(400);
    std::vector<int16_t> stereo = ramp(2 * 300);

    WavBytes canonical;
    canonical.fmt(1, 11025, 16);
    canonical.data(samples);

    // A fmt chunk with an extension field and chunks before and after the data.
    WavBytes extra;
    extra.fmt(1, 11025, 16, 18);
    extra.chunk("LIST", std::string("INFOISFT\x05\0\0\0abcd\0\0", 18));
    extra.chunk("fact", std::string("\x90\x01\0\0", 4));
    extra.data(samples);
    extra.chunk("junk", "tail");

    // The data chunk claims far more than the file holds: only what is there is taken.
    WavBytes lying;
    lying.fmt(1, 11025, 16);
    lying.data(samples, 0x7ffffff0);

    WavBytes three;
    three.fmt(3, 11025, 16);
    three.data(ramp(300));

    WavBytes twoChannels;
    twoChannels.fmt(2, 22050, 16);
    twoChannels.data(stereo);

    std::vector<uint8_t> truncated = canonical.finish();
    truncated.resize(30);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
        int channels;
        int rate;
        std::vector<int16_t> expect;
    } cases[] = {
        {"canonical", canonical.finish(), true, 1, 11025, samples},
        {"extra chunks", extra.finish(), true, 1, 11025, samples},
        {"lying data size", lying.finish(), true, 1, 11025, samples},
        {"stereo", twoChannels.finish(), true, 2, 22050, stereo},
        {"three channels", three.finish(), false, 0, 0, {}},
        {"truncated header", truncated, false, 0, 0, {}},
        {"not a wav", std::vector<uint8_t>(200, 0x55), false, 0, 0, {}},
        {"empty", {}, false, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pcm = decode_sound_memory(c.bytes.data(), c.bytes.size(), SoundFileKind::Wav);
        ASSERT_EQ(pcm.has_value(), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(pcm->channels, c.channels);
        EXPECT_EQ(pcm->sampleRate, c.rate);
        EXPECT_EQ(pcm->samples, c.expect);
        // The same bytes on disk decode the same way.
        auto fromFile = decode_sound_file(write_file("case.wav", c.bytes), SoundFileKind::Wav);
        ASSERT_TRUE(fromFile);
        EXPECT_EQ(fromFile->samples, c.expect);
    }
}

TEST(SoundDecoder, KindMustMatchTheContent) {
    WavBytes w;
    w.fmt(1, 8000, 16);
    w.data(ramp(100));
    std::vector<uint8_t> bytes = w.finish();
    EXPECT_FALSE(decode_sound_memory(bytes.data(), bytes.size(), SoundFileKind::Mp3));
}

TEST(SoundDecoder, DecodesMp3) {
    fs::path path = temp_dir() / "tone.mp3";
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = 1;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) GTEST_SKIP() << "this libsndfile cannot write MP3 to make the fixture";
    std::vector<int16_t> s = ramp(22050);
    sf_write_short(f, s.data(), static_cast<sf_count_t>(s.size()));
    sf_close(f);

    auto pcm = decode_sound_file(path.string(), SoundFileKind::Mp3);
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->channels, 1);
    EXPECT_EQ(pcm->sampleRate, 22050);
    // The encoder pads at the ends; about one second comes back.
    EXPECT_GT(pcm->samples.size(), 20000u);
    EXPECT_FALSE(decode_sound_file(path.string(), SoundFileKind::Wav));
}

TEST(SoundDevice, ClampsTheRateAndOpensOneMixerAtATime) {
    struct Case {
        int asked;
        int bits;
        int stereo;
        int rate;
        int channels;
    } cases[] = {
        {11025, 16, 0, 11025, 1},
        {4000, 16, 0, 8000, 1},
        {96000, 16, 1, 48000, 2},
        {22050, 8, 0, 22050, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        CSoundDevice device;
        ASSERT_EQ(device.create(c.asked, c.bits, c.stereo), 1);
        EXPECT_EQ(device.sampleRate(), c.rate);
        EXPECT_EQ(device.channels(), c.channels);
        EXPECT_EQ(device.bitsPerSample(), c.bits);
        CSoundDevice second;
        EXPECT_EQ(second.create(c.asked, c.bits, c.stereo), 0);
    }
}

TEST(SoundDevice, WithoutAnAudioDeviceNothingLoadsOrPlays) {
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    std::string driver = saved ? saved : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    CSoundDevice device;
    EXPECT_EQ(device.create(11025, 16, 0), 0);
    EXPECT_FALSE(device.isOpen());
    if (saved) setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");

    CSoundBuffer buffer;
    std::string path = write_tone("silent.wav", 0.1);
    EXPECT_EQ(buffer.loadFile(&device, path.c_str()), 0);
    EXPECT_EQ(buffer.loadFile(nullptr, path.c_str()), 0);
    EXPECT_EQ(buffer.play(0, 0), 0);
    EXPECT_EQ(buffer.size(), 0u);
}

TEST(SoundBuffer, LoadsWholeFileByExtension) {
    CSoundDevice device;
    ASSERT_EQ(device.create(11025, 16, 0), 1);

    WavBytes w;
    w.fmt(2, 22050, 16);
    w.data(ramp(2 * 1000));
    std::string upper = write_file("STEREO.WAV", w.finish());

    CSoundBuffer buffer;
    ASSERT_EQ(buffer.loadFile(&device, upper.c_str()), 1);
    EXPECT_EQ(buffer.size(), 4000u);  // exactly the data chunk
    EXPECT_EQ(buffer.channels(), 2);
    EXPECT_EQ(buffer.blockAlign(), 4);
    EXPECT_EQ(buffer.sampleRate(), 22050);

    // Another extension, an empty path or a missing file leave the buffer empty.
    std::string other = write_file("stereo.ogg", w.finish());
    for (const char* path : {other.c_str(), "", "/nonexistent/a.wav"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(buffer.loadFile(&device, path), 0);
        EXPECT_EQ(buffer.size(), 0u);
        EXPECT_EQ(buffer.play(0, 0), 0);
    }
}

TEST(SoundBuffer, PlaysStopsLoopsAndRecordsWhen) {
    CSoundDevice device;
    ASSERT_EQ(device.create(11025, 16, 0), 1);
    double clock = 0.0;
    device.setRecording(true, &clock);

    std::string longPath = write_tone("long.wav", 5.0);
    std::string shortPath = write_tone("short.wav", 0.05);
    CSoundBuffer longSound, shortSound;
    ASSERT_EQ(longSound.loadFile(&device, longPath.c_str()), 1);
    ASSERT_EQ(shortSound.loadFile(&device, shortPath.c_str()), 1);
    longSound.setVolume(-1500);

    clock = 1.5;
    EXPECT_EQ(longSound.play(0, kSoundPlayLooping), 1);
    EXPECT_TRUE(longSound.isPlaying());
    clock = 1.6;
    EXPECT_EQ(longSound.play(0, kSoundPlayLooping), 1);  // goes on: no second start
    clock = 2.0;
    longSound.stop();
    EXPECT_FALSE(longSound.isPlaying());
    longSound.stop();  // stopping a stopped buffer is no event

    // A one-shot that played to its end stays there until stopped.
    clock = 3.0;
    shortSound.play(0, 0);
    ASSERT_TRUE(wait_until([&] { return !shortSound.isPlaying(); }));
    clock = 3.5;
    shortSound.play(0, 0);
    EXPECT_FALSE(shortSound.isPlaying());
    clock = 4.0;
    shortSound.stop();
    shortSound.play(0, 0);
    EXPECT_TRUE(shortSound.isPlaying());

    std::vector<SoundEvent> events = device.events();
    ASSERT_EQ(events.size(), 5u);
    using K = SoundEvent::Kind;
    EXPECT_EQ(events[0].kind, K::Start);
    EXPECT_EQ(events[0].buffer, &longSound);
    EXPECT_EQ(events[0].time, 1.5);
    EXPECT_EQ(events[0].volume, -1500);
    EXPECT_TRUE(events[0].looping);
    EXPECT_EQ(events[0].path, longPath);
    EXPECT_EQ(events[1].kind, K::Stop);
    EXPECT_EQ(events[1].time, 2.0);
    EXPECT_EQ(events[2].buffer, &shortSound);
    EXPECT_EQ(events[2].time, 3.0);
    EXPECT_FALSE(events[2].looping);
    EXPECT_EQ(events[3].kind, K::Stop);  // rewinds the one that had played out
    EXPECT_EQ(events[3].time, 4.0);
    EXPECT_EQ(events[4].kind, K::Start);
    EXPECT_EQ(events[4].time, 4.0);
}

TEST(SoundBuffer, VolumeReachesTheMixerChannel) {
    CSoundDevice device;
    ASSERT_EQ(device.create(11025, 16, 0), 1);
    std::string path = write_tone("vol.wav", 0.1);
    CSoundBuffer buffer;
    ASSERT_EQ(buffer.loadFile(&device, path.c_str()), 1);
    buffer.play(0, kSoundPlayLooping);
    int channel = -1;
    for (int c = 0; c < Mix_AllocateChannels(-1); ++c)
        if (Mix_Playing(c)) channel = c;
    ASSERT_GE(channel, 0);

    struct Case {
        long hundredths;
        int mixer;
    } cases[] = {{0, 128}, {-600, 64}, {-10000, 0}, {500, 128}};
    for (const Case& c : cases) {
        buffer.setVolume(c.hundredths);
        EXPECT_NEAR(Mix_Volume(channel, -1), c.mixer, 1) << c.hundredths;
    }
}

TEST(SoundDevice, ReleasingTheDeviceEmptiesItsBuffers) {
    auto device = std::make_unique<CSoundDevice>();
    ASSERT_EQ(device->create(11025, 16, 0), 1);
    std::string path = write_tone("rel.wav", 0.2);
    CSoundBuffer buffer;
    ASSERT_EQ(buffer.loadFile(device.get(), path.c_str()), 1);
    buffer.play(0, kSoundPlayLooping);
    device.reset();
    EXPECT_EQ(buffer.size(), 0u);
    EXPECT_EQ(buffer.play(0, 0), 0);
    buffer.stop();
}
