/*
 * Checks the sound layer from bytes to mixer: decoding WAV and MP3 from memory and from disk,
 * opening the one output device, and loading, playing and recording sounds through buffers.
 * Fixtures are built in code: WavBytes assembles WAV files chunk by chunk, and write_mp3 uses
 * libsndfile where it can encode MP3. Decoder tests need no device. Buffer tests first create a
 * CSoundDevice, which must be the one open at that moment, then load a file into a CSoundBuffer.
 * Refusals are read back as lines of a scripted information window.
 */
#include "platform/sound.h"

#include "support/scripted_ui.h"
#include "support/wait_until.h"

#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A RIFF WAV put together chunk by chunk, so that a test can add odd chunks or lie in a size.
struct WavBytes {
    // Holds the chunks without the RIFF header, which finish() adds once the total size is known.
    std::vector<uint8_t> bytes;

    // Low byte first, as RIFF wants it: 0x0102 is appended as 02 01.
    void u16(uint16_t v) { bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8)}); }
    void u32(uint32_t v) {
        bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    }
    // Copies four characters and no terminator, so the tag must have at least four.
    void tag(const char* t) { bytes.insert(bytes.end(), t, t + 4); }
    // A chunkSize above 16 adds zero bytes after the standard fields; 18 gives an empty
    // extension-size field. The format code written is 1, plain PCM.
    void fmt(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t chunkSize = 16) {
        tag("fmt ");
        u32(chunkSize);
        u16(1);
        u16(channels);
        u32(rate);
        // Bytes per second: 11025 Hz, one channel and 16 bits give 22050. The next field is the
        // bytes of one frame, here 2.
        u32(rate * channels * bits / 8);
        u16(static_cast<uint16_t>(channels * bits / 8));
        u16(bits);
        for (uint32_t i = 16; i < chunkSize; ++i) bytes.push_back(0);
    }
    void chunk(const char* t, const std::string& body) {
        tag(t);
        u32(static_cast<uint32_t>(body.size()));
        bytes.insert(bytes.end(), body.begin(), body.end());
        // RIFF chunks start at even offsets. The pad byte is not counted in the size written
        // above, so a reader has to skip it by itself.
        if (body.size() % 2) bytes.push_back(0);
    }
    // A fmt chunk with these bits per sample and a data chunk of raw bytes.
    void raw(uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& body) {
        fmt(channels, rate, bits);
        tag("data");
        u32(static_cast<uint32_t>(body.size()));
        bytes.insert(bytes.end(), body.begin(), body.end());
        if (body.size() % 2) bytes.push_back(0);
    }
    // A claimedBytes other than 0 is written as the chunk size in place of the true one, while the
    // samples stay the same.
    void data(const std::vector<int16_t>& samples, uint32_t claimedBytes = 0) {
        tag("data");
        u32(claimedBytes ? claimedBytes : static_cast<uint32_t>(samples.size() * 2));
        for (int16_t s : samples) u16(static_cast<uint16_t>(s));
    }
    // RIFF header in front, its size from what follows.
    std::vector<uint8_t> finish() const {
        WavBytes out;
        out.tag("RIFF");
        // The RIFF size leaves out its own eight-byte header but counts the WAVE tag, hence the 4.
        // The member bytes stay unchanged, so finish() can be called again, as the canonical
        // fixture does.
        out.u32(static_cast<uint32_t>(bytes.size() + 4));
        out.tag("WAVE");
        out.bytes.insert(out.bytes.end(), bytes.begin(), bytes.end());
        return out.bytes;
    }
};

// A sawtooth that rises by 37 from -10000 and wraps: index 540 gives 9980, index 541 gives -9983.
// Neighbouring samples differ, so a shifted or swapped read shows up in a comparison.
std::vector<int16_t> ramp(size_t n) {
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<int16_t>((i * 37) % 20000 - 10000);
    return s;
}

fs::path temp_dir() {
    // The process id keeps test processes running at the same time out of each other's files.
    fs::path d = fs::temp_directory_path() / ("zelvik_sound_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
}

std::string write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    fs::path p = temp_dir() / name;
    // A file of the same name is overwritten, which the loops below use. The temporary stream
    // closes before the path is returned, so a caller can read the file at once.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
    return p.string();
}

// A mono 16-bit WAV of `seconds` at 8000 Hz.
std::string write_tone(const std::string& name, double seconds) {
    WavBytes w;
    w.fmt(1, 8000, 16);
    // 0.05 seconds gives 400 samples, 0.1 gives 800.
    w.data(ramp(static_cast<size_t>(seconds * 8000)));
    return write_file(name, w.finish());
}

// A WAV of `frames` sample frames of `bits`-bit samples.
std::vector<uint8_t> wav_bytes(uint16_t channels, uint32_t rate, uint16_t bits, size_t frames) {
    // Multiplied before the division by 8, so 24-bit samples come out right: 300 stereo frames
    // take 1800 bytes. 1001 mono 8-bit frames give an odd size and a pad byte.
    std::vector<uint8_t> body(frames * channels * bits / 8);
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i * 7);
    WavBytes w;
    w.raw(channels, rate, bits, body);
    return w.finish();
}

// An MP3 of `seconds` made with libsndfile's encoder; empty where it cannot write MP3.
std::string write_mp3(const std::string& name, int rate, int channels, double seconds) {
    fs::path path = temp_dir() / name;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    // An empty path tells the caller that the fixture could not be made; tests then skip or leave
    // out their MP3 part.
    if (!f) return {};
    // The cast stands before the channel factor, so the number of samples is a whole multiple of
    // the channels.
    std::vector<int16_t> s = ramp(static_cast<size_t>(rate * seconds) * channels);
    // Counts frames, not samples, hence the division by the channels.
    sf_writef_short(f, s.data(), static_cast<sf_count_t>(s.size() / channels));
    sf_close(f);
    return path.string();
}

std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The empty braces make the end iterator, so the whole file is read.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// MP3 frames in the data chunk of a WAV whose fmt chunk says MPEG layer 3.
std::vector<uint8_t> mpeg_in_wav(const std::vector<uint8_t>& mp3, int rate, int channels) {
    WavBytes w;
    w.tag("fmt ");
    // 16 bytes of standard fields, 2 for the extension's size and 12 for the extension.
    w.u32(30);
    // The format code for MPEG layer 3, in the place where plain PCM has 1.
    w.u16(0x0055);
    w.u16(static_cast<uint16_t>(channels));
    w.u32(static_cast<uint32_t>(rate));
    w.u32(4000);  // bytes per second: a nominal 32 kbit/s
    w.u16(1);
    // No bits per sample are given for compressed sound, so a reader has to take the width from
    // what it decodes.
    w.u16(0);
    w.u16(12);  // the layer 3 extension: id, flags, block size, frames per block, codec delay
    w.u16(1);
    w.u32(2);
    w.u16(417);
    w.u16(1);
    w.u16(1393);
    w.chunk("data", std::string(mp3.begin(), mp3.end()));
    return w.finish();
}

// Sets the frame count in the first frame's Xing or Info tag (the encoder writes one); false
// when there is none.
bool set_mp3_frame_count(std::vector<uint8_t>& mp3, uint32_t frames) {
    // The tag's offset depends on the frame header, so the first 200 bytes are searched. Twelve
    // bytes must remain from each position: the tag, four bytes of flags and the four-byte count.
    for (size_t i = 0; i + 12 <= mp3.size() && i < 200; ++i) {
        if (std::memcmp(&mp3[i], "Xing", 4) != 0 && std::memcmp(&mp3[i], "Info", 4) != 0) continue;
        // The flags are stored high byte first, so their lowest bit, which says that a count
        // follows, sits in the last of the four.
        if (!(mp3[i + 7] & 1)) return false;  // no frame count field
        // Highest byte first, unlike the WAV fields: 0x00ffffff is stored as 00 ff ff ff.
        for (int b = 0; b < 4; ++b) mp3[i + 8 + b] = static_cast<uint8_t>(frames >> (24 - 8 * b));
        return true;
    }
    return false;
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
    // The length is passed because the text holds zero bytes, at which a plain literal would be
    // cut.
    extra.chunk("LIST", std::string("INFOISFT\x05\0\0\0abcd\0\0", 18));
    // The little-endian value 0x190 is 400, the number of samples in this fixture.
    extra.chunk("fact", std::string("\x90\x01\0\0", 4));
    extra.data(samples);
    extra.chunk("junk", "tail");

    // The data chunk claims far more than the file holds: only what is there is taken.
    WavBytes lying;
    lying.fmt(1, 11025, 16);
    lying.data(samples, 0x7ffffff0);

    WavBytes three;
    three.fmt(3, 11025, 16);
    // 300 values make 100 whole frames of three channels, so the refusal comes from the channel
    // count and not from a broken length.
    three.data(ramp(300));

    WavBytes twoChannels;
    twoChannels.fmt(2, 22050, 16);
    twoChannels.data(stereo);

    std::vector<uint8_t> truncated = canonical.finish();
    // 30 bytes end inside the fmt chunk: 12 of RIFF header, 8 of chunk header and 10 of the 16
    // bytes of fields.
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
        // For the empty case the pointer may be null with a size of 0, which has to be refused
        // like the other bad inputs.
        auto pcm = decode_sound_memory(c.bytes.data(), c.bytes.size(), SoundFileKind::Wav);
        // Stops the test on a mismatch, since the lines below read through pcm.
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

// Found by fuzzing: samples that claim to run past the end, with chunks inside them. The
// decoder seeked past the end, was refused, and walked the same chunk again without end.
TEST(SoundDecoder, SamplesClaimingPastTheEndWithChunksInsideEndTheRead) {
    const std::vector<uint8_t> bytes = {
        0x52, 0x49, 0x46, 0x46, 0x50, 0x00, 0x00, 0x00, 0x57, 0x41, 0x56, 0x45, 0x66, 0x6d, 0x74, 0x20,
        0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x11, 0x2b, 0x00, 0x00, 0x22, 0x56, 0x00, 0x00,
        0x02, 0x00, 0x10, 0x00, 0x4c, 0x49, 0x53, 0x54, 0x04, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63, 0x64,
        0x64, 0x61, 0x74, 0x61, 0xff, 0x78, 0x3b, 0x2b, 0x3b, 0x3b, 0x3b, 0x3b, 0x10, 0x00, 0x00, 0x00,
        0x01, 0x00, 0x01, 0x00, 0x11, 0x2b, 0x00, 0xdb, 0xdb, 0xdb, 0xdb, 0xdb, 0xdb, 0xdb, 0x10, 0x00,
        0x4c, 0x49, 0x53, 0x54, 0x04, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63, 0x64, 0x64, 0x6d, 0x74, 0x20,
        0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x11, 0x2b, 0x00, 0x00, 0x22, 0x56, 0x00, 0x00,
        0x02, 0x00, 0x10, 0x00, 0x4c, 0x49, 0x53, 0x54, 0x04, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63, 0x64,
        0x64, 0x61, 0x74, 0x61, 0xff, 0x78, 0x3b, 0x3b, 0x3b, 0x3b, 0x3b, 0x3b, 0x10, 0x00, 0x00, 0x00,
        0x01, 0x00, 0x01, 0x00, 0x11, 0x2b, 0x00, 0xdb, 0xdb, 0xdb, 0xdb, 0xdb, 0xdb, 0xdb, 0x10, 0x00,
        0x4c, 0x49, 0x53, 0x54, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
        0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
        0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
        0xff, 0xff, 0xff, 0xff, 0xf7, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
        0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x04, 0x00, 0x00, 0x00, 0x61,
        0x62, 0x63, 0x64, 0x64, 0x61, 0x74, 0x61, 0x63, 0x65, 0x64, 0x61, 0x74, 0x00, 0x4c, 0x3b, 0x3b,
    };
    // That both calls return at all is the main check. Whether the bytes load or are refused is
    // left open, but memory and file must agree on it.
    const auto fromMemory = decode_sound_memory(bytes.data(), bytes.size(), SoundFileKind::Wav);
    const auto fromFile = decode_sound_file(write_file("past_end.wav", bytes), SoundFileKind::Wav);
    ASSERT_EQ(fromMemory.has_value(), fromFile.has_value());
    if (fromMemory) EXPECT_EQ(fromMemory->samples, fromFile->samples);
}

TEST(SoundDecoder, KindMustMatchTheContent) {
    WavBytes w;
    w.fmt(1, 8000, 16);
    w.data(ramp(100));
    std::vector<uint8_t> bytes = w.finish();
    // The bytes are a valid WAV, so the refusal comes from the kind asked for.
    EXPECT_FALSE(decode_sound_memory(bytes.data(), bytes.size(), SoundFileKind::Mp3));
}

// The MP3 decoder reports damaged frames on standard error unless told to keep quiet; so does
// the one inside libsndfile, which it uses to probe a file that is not a WAV and to decode MPEG
// in a WAV.
TEST(SoundDecoder, DamagedMp3FramesAreDecodedSilently) {
    std::string path = write_mp3("damaged.mp3", 8000, 1, 0.3);
    if (path.empty()) GTEST_SKIP() << "this libsndfile cannot write MP3 to make the fixture";
    std::vector<uint8_t> bytes = read_bytes(path);
    // Ensures that the loop below has something to damage: at 401 bytes it would change 23 of
    // them.
    ASSERT_GT(bytes.size(), 400u);
    // The first 150 bytes stay intact, so the start of the stream is unaltered and the damage
    // falls further in.
    for (size_t i = 150; i < bytes.size(); i += 11) bytes[i] = static_cast<uint8_t>(i * 31);
    std::vector<uint8_t> wav = mpeg_in_wav(bytes, 8000, 1);

    struct Case {
        const char* name;
        const std::vector<uint8_t>& bytes;
        SoundFileKind kind;
    } cases[] = {
        {"an MP3", bytes, SoundFileKind::Mp3},
        {"an MP3 read as a WAV", bytes, SoundFileKind::Wav},
        {"MPEG in a WAV", wav, SoundFileKind::Wav},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Capturing works on the file descriptor, so it also catches what a C library prints. The
        // decode results are ignored, because damaged input may load or fail.
        testing::internal::CaptureStderr();
        decode_sound_memory(c.bytes.data(), c.bytes.size(), c.kind);
        decode_sound_file(write_file("damaged.snd", c.bytes), c.kind);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

TEST(SoundDecoder, DecodesMp3AtItsOwnRateAndChannels) {
    struct Case {
        int rate, channels;
    } cases[] = {{22050, 1}, {44100, 2}, {8000, 1}, {16000, 2}};
    // The rates cover MPEG-1 (44100), MPEG-2 (22050 and 16000) and MPEG-2.5 (8000), each with its
    // own frame layout.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels");
        std::string path = write_mp3("tone.mp3", c.rate, c.channels, 1.0);
        if (path.empty()) GTEST_SKIP() << "this libsndfile cannot write MP3 to make the fixture";

        auto pcm = decode_sound_file(path, SoundFileKind::Mp3);
        ASSERT_TRUE(pcm);
        EXPECT_EQ(pcm->channels, c.channels);
        EXPECT_EQ(pcm->sampleRate, c.rate);
        EXPECT_EQ(pcm->bitsPerSample, 16);
        // Samples are interleaved, so their number must divide evenly by the channels.
        EXPECT_EQ(pcm->samples.size() % static_cast<size_t>(c.channels), 0u);
        // The encoder's delay and padding are taken off again: one second comes back, give or
        // take a frame.
        EXPECT_NEAR(static_cast<double>(pcm->frames()), c.rate, 1152.0);
        // For an MP3 this is the size of the decoded 16-bit samples, two bytes each, and not the
        // size on disk.
        EXPECT_EQ(pcm->fileBytes(), pcm->samples.size() * 2);

        std::vector<uint8_t> bytes = read_bytes(path);
        auto fromMemory = decode_sound_memory(bytes.data(), bytes.size(), SoundFileKind::Mp3);
        ASSERT_TRUE(fromMemory);
        EXPECT_EQ(fromMemory->samples, pcm->samples);
        EXPECT_FALSE(decode_sound_file(path, SoundFileKind::Wav));

        // MPEG coding inside a WAV is the same stream; as an MP3 file such a WAV is refused.
        std::vector<uint8_t> wav = mpeg_in_wav(bytes, c.rate, c.channels);
        auto wrapped = decode_sound_memory(wav.data(), wav.size(), SoundFileKind::Wav);
        ASSERT_TRUE(wrapped);
        EXPECT_EQ(wrapped->samples, pcm->samples);
        // The fmt chunk built by mpeg_in_wav gives 0 bits, so the 16 has to come from the
        // decoding.
        EXPECT_EQ(wrapped->bitsPerSample, 16);
        EXPECT_FALSE(decode_sound_memory(wav.data(), wav.size(), SoundFileKind::Mp3));
    }
}

// An MP3 whose header tag claims more frames than a buffer holds is refused before anything is
// decoded, with the reason.
TEST(SoundDecoder, RefusesAnMp3ThatClaimsTooMuch) {
    std::string path = write_mp3("lying.mp3", 22050, 2, 0.5);
    if (path.empty()) GTEST_SKIP() << "this libsndfile cannot write MP3 to make the fixture";
    std::vector<uint8_t> bytes = read_bytes(path);
    // 16777215 frames of 576 samples in two channels of 16 bits would be about 38.7 GB, far from
    // what this half second of sound holds.
    ASSERT_TRUE(set_mp3_frame_count(bytes, 0x00ffffff));
    std::string problem;
    EXPECT_FALSE(decode_sound_memory(bytes.data(), bytes.size(), SoundFileKind::Mp3, &problem));
    EXPECT_NE(problem.find("太大"), std::string::npos) << problem;

    // Stands in for the information window before a load can report to it.
    ScopedScriptedUi ui;
    CSoundDevice device;
    ASSERT_EQ(device.create(11025, 16, 0), 1);
    std::string lying = write_file("lying.mp3", bytes);
    CSoundBuffer buffer;
    EXPECT_EQ(buffer.loadFile(&device, lying.c_str()), 0);
    EXPECT_EQ(buffer.size(), 0u);
    std::vector<std::string> lines = ui.ui.texts("info");
    // One line for one failed load. It has to name the file and the reason, which the checks below
    // look for.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(lying), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("太大"), std::string::npos) << lines[0];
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
        // Refused while the first device is open. Both devices go at the end of the pass, which
        // lets the next case open its own.
        EXPECT_EQ(second.create(c.asked, c.bits, c.stereo), 0);
    }
}

TEST(SoundDevice, WithoutAnAudioDeviceTheOutputIsSilent) {
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    // Copied, because setenv below may invalidate the pointer.
    std::string driver = saved ? saved : "";
    // No driver starts: the machine has no output device.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        // The block closes the device before the driver variable is put back.
        CSoundDevice device;
        EXPECT_EQ(device.create(11025, 16, 0), 1);
        EXPECT_TRUE(device.isOpen());
        // create() still returns 1, having fallen back to SDL's silent driver, so callers need no
        // special case for a machine without sound.
        EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
        CSoundBuffer buffer;
        const std::string path = write_tone("silent.wav", 0.1);
        EXPECT_EQ(buffer.loadFile(&device, path.c_str()), 1);
        EXPECT_EQ(buffer.play(0, 0), 1);
        buffer.stop();
        // The silent output is the one mixer: a second device still cannot open beside it.
        CSoundDevice second;
        EXPECT_EQ(second.create(11025, 16, 0), 0);
    }
    if (saved) setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
}

TEST(SoundDevice, WithoutAnOpenDeviceNothingLoadsOrPlays) {
    CSoundDevice device;
    CSoundBuffer buffer;
    std::string path = write_tone("silent.wav", 0.1);
    // A device on which create() was not called is treated like no device at all.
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
    // The capital extension checks that the kind of file is found without regard to case.
    std::string upper = write_file("STEREO.WAV", w.finish());

    CSoundBuffer buffer;
    ASSERT_EQ(buffer.loadFile(&device, upper.c_str()), 1);
    // 1000 stereo frames of 16 bits are 4000 bytes. The device runs at 11025 Hz in mono, so these
    // values show the file's own format and not the converted one.
    EXPECT_EQ(buffer.size(), 4000u);  // exactly the data chunk
    EXPECT_EQ(buffer.channels(), 2);
    EXPECT_EQ(buffer.blockAlign(), 4);
    EXPECT_EQ(buffer.sampleRate(), 22050);
    EXPECT_EQ(buffer.bitsPerSample(), 16);
}

// The path and the device are checked before the sound held is let go; a file that is then
// found wanting leaves the buffer empty.
TEST(SoundBuffer, AFailedLoadKeepsTheOldSoundOnlyUntilTheDeviceIsChecked) {
    CSoundDevice device;
    ASSERT_EQ(device.create(11025, 16, 0), 1);
    // Left without create(), so it is a real object that is not open.
    CSoundDevice closed;
    std::string held = write_tone("held.wav", 0.1);
    std::string other = write_tone("other.wav", 0.2);
    // Holds valid WAV bytes, so this load can fail on the extension alone.
    std::string ogg = write_file("tone.ogg", wav_bytes(1, 8000, 16, 100));
    std::string broken = write_file("broken.wav", std::vector<uint8_t>(100, 0x55));

    struct Case {
        const char* name;
        CSoundDevice* device;
        std::string path;
        bool kept;
    } cases[] = {
        {"empty path", &device, "", true},
        {"no device", nullptr, other, true},
        {"a device that did not open", &closed, other, true},
        {"another extension", &device, ogg, false},
        {"a missing file", &device, "/nonexistent/a.wav", false},
        {"a file that does not decode", &device, broken, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSoundBuffer buffer;
        // A fresh buffer with a known sound for each case, so that one failure does not affect the
        // next.
        ASSERT_EQ(buffer.loadFile(&device, held.c_str()), 1);
        const size_t size = buffer.size();
        EXPECT_EQ(buffer.loadFile(c.device, c.path.c_str()), 0);
        EXPECT_EQ(buffer.size(), c.kept ? size : 0u);
        // After a failure past the device check the buffer is empty but already carries the new
        // path; before it, the old path and sound remain together.
        EXPECT_EQ(buffer.path(), c.kept ? held : c.path);
        EXPECT_EQ(buffer.play(0, 0), c.kept ? 1 : 0);
        buffer.stop();
    }
}

// size(), bitsPerSample() and blockAlign() describe the file, whatever the device plays.
TEST(SoundBuffer, SizeAndSampleWidthAreTheFiles) {
    CSoundDevice device;
    ASSERT_EQ(device.create(11025, 16, 0), 1);
    struct Case {
        uint16_t channels;
        uint32_t rate;
        uint16_t bits;
        size_t frames;
    } cases[] = {
        {1, 11025, 8, 1001}, {2, 22050, 8, 500}, {1, 8000, 16, 800}, {2, 22050, 16, 1000}, {2, 44100, 24, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.bits << " bits");
        std::string path = write_file("format.wav", wav_bytes(c.channels, c.rate, c.bits, c.frames));
        CSoundBuffer buffer;
        ASSERT_EQ(buffer.loadFile(&device, path.c_str()), 1);
        // 300 stereo frames at 24 bits give 300 * 2 * 24 / 8 = 1800 bytes, with a block of 6.
        EXPECT_EQ(buffer.size(), c.frames * c.channels * c.bits / 8);  // the data chunk
        EXPECT_EQ(buffer.bitsPerSample(), c.bits);
        EXPECT_EQ(buffer.blockAlign(), c.channels * c.bits / 8);
        EXPECT_EQ(buffer.channels(), c.channels);
        EXPECT_EQ(buffer.sampleRate(), static_cast<int>(c.rate));
    }

    // An MP3 is described by its decoded 16-bit samples.
    std::string mp3 = write_mp3("size.mp3", 22050, 2, 0.5);
    // Returns instead of skipping, since the WAV cases above have already been checked.
    if (mp3.empty()) return;
    // Decoded separately to get the expected size, as the encoder's output is not known
    // beforehand.
    auto pcm = decode_sound_file(mp3, SoundFileKind::Mp3);
    ASSERT_TRUE(pcm);
    CSoundBuffer buffer;
    ASSERT_EQ(buffer.loadFile(&device, mp3.c_str()), 1);
    EXPECT_EQ(buffer.size(), pcm->samples.size() * 2);
    EXPECT_EQ(buffer.bitsPerSample(), 16);
    EXPECT_EQ(buffer.blockAlign(), 4);
}

// Rates, channel counts and sizes a buffer cannot hold are refused, with a line in the
// information window, before anything is converted (a 4 KB file at 1 Hz once took 1.6 GB).
TEST(SoundBuffer, RefusesFormatsABufferCannotHold) {
    ScopedScriptedUi ui;
    CSoundDevice device;
    ASSERT_EQ(device.create(11025, 16, 0), 1);
    // Rates are tried on both sides of each limit, so a comparison off by one shows. The limits
    // themselves must load. The last case is a small file that is too big in the device's format,
    // so checking the file's own size would not catch it.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* why;  // empty: it loads
    } cases[] = {
        {"4 KB at 1 Hz", wav_bytes(1, 1, 8, 4096), "采样率 1 Hz"},
        {"below the lowest rate", wav_bytes(1, kSoundMinRate - 1, 16, 100), "采样率 99 Hz"},
        {"the lowest rate", wav_bytes(1, kSoundMinRate, 16, 100), ""},
        {"the highest rate", wav_bytes(2, kSoundMaxRate, 16, 4000), ""},
        {"above the highest rate", wav_bytes(1, kSoundMaxRate + 1, 16, 100), "采样率 200001 Hz"},
        {"three channels", wav_bytes(3, 11025, 16, 100), "3 个声道"},
        {"six channels", wav_bytes(6, 11025, 8, 100), "6 个声道"},
        // 1.4 MB at 100 Hz grows 110 times over in the device's format.
        {"too big once converted", wav_bytes(1, kSoundMinRate, 8, 1400000), "转换为设备的格式后"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the lines of the case before, so that exactly one line belongs to this load.
        ui.ui.reset();
        std::string path = write_file("refused.wav", c.bytes);
        CSoundBuffer buffer;
        const bool loads = !*c.why;
        EXPECT_EQ(buffer.loadFile(&device, path.c_str()), loads ? 1 : 0);
        std::vector<std::string> lines = ui.ui.texts("info");
        if (loads) {
            // A sound that loads must add nothing to the information window.
            EXPECT_TRUE(lines.empty());
            continue;
        }
        EXPECT_EQ(buffer.size(), 0u);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.why), std::string::npos) << lines[0];
    }
    // A file that does not decode, and a folder under a sound's name, are told too.
    const std::string broken = write_file("broken.wav", std::vector<uint8_t>(100, 0x55));
    // Written as a file first to get its path in the test folder, then replaced by a folder of the
    // same name.
    const std::string folder = write_file("folder.wav", {});
    std::filesystem::remove(folder);
    std::filesystem::create_directory(folder);
    for (const auto& [path, why] : {std::pair{broken, "不是WAV声音文件"}, std::pair{folder, "不是一个文件"}}) {
        ui.ui.reset();
        CSoundBuffer buffer;
        EXPECT_EQ(buffer.loadFile(&device, path.c_str()), 0);
        const std::vector<std::string> lines = ui.ui.texts("info");
        ASSERT_EQ(lines.size(), 1u) << path;
        EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(why), std::string::npos) << lines[0];
    }
}

TEST(SoundBuffer, FormatLimitsAreThoseOfTheDeviceLayer) {
    // The limits are inclusive: kSoundMaxBytes passes and one byte more is refused. A rate of 0 or
    // below is refused as a rate problem, and an empty answer means that the format fits.
    struct Case {
        int rate, channels;
        uint64_t bytes;
        const char* why;
    } cases[] = {
        {11025, 1, 0, ""},
        {kSoundMinRate, 2, kSoundMaxBytes, ""},
        {kSoundMaxRate, 1, 1, ""},
        {0, 1, 1, "采样率"},
        {-5, 1, 1, "采样率"},
        {11025, 0, 1, "声道"},
        {11025, 2, kSoundMaxBytes + 1, "太大"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << ", " << c.bytes);
        std::string problem = sound_format_problem(c.rate, c.channels, c.bytes);
        if (!*c.why) EXPECT_EQ(problem, "");
        else EXPECT_NE(problem.find(c.why), std::string::npos) << problem;
    }
}

TEST(SoundBuffer, PlaysStopsLoopsAndRecordsWhen) {
    CSoundDevice device;
    ASSERT_EQ(device.create(11025, 16, 0), 1);
    double clock = 0.0;
    // The device is given the address of the clock, so the test moves recorded time by assigning
    // to it. The buffers are declared after clock and therefore go before it.
    device.setRecording(true, &clock);

    std::string longPath = write_tone("long.wav", 5.0);
    std::string shortPath = write_tone("short.wav", 0.05);
    CSoundBuffer longSound, shortSound;
    ASSERT_EQ(longSound.loadFile(&device, longPath.c_str()), 1);
    ASSERT_EQ(shortSound.loadFile(&device, shortPath.c_str()), 1);
    // Set before play(), since the start event records the volume in force at that moment.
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
    // Waits in real time for 0.05 seconds of sound. The recorded clock stands still meanwhile, as
    // it moves by assignment alone.
    ASSERT_TRUE(wait_until([&] { return !shortSound.isPlaying(); }, std::chrono::seconds(10)));
    clock = 3.5;
    // The position is still at the end, so this play has nothing to sound and leaves no event.
    shortSound.play(0, 0);
    EXPECT_FALSE(shortSound.isPlaying());
    clock = 4.0;
    // Rewinds the sound that had played out. This counts as a stop event although nothing was
    // audible, and it lets the next play start from the beginning.
    shortSound.stop();
    shortSound.play(0, 0);
    EXPECT_TRUE(shortSound.isPlaying());

    std::vector<SoundEvent> events = device.events();
    // Start and stop of the long sound, then start, stop and start of the short one. The repeated
    // play at 1.6, the second stop at 2.0 and the play at 3.5 must leave no trace. The assertion
    // also guards the indexing below.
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
    // The stop and the new start share the time 4.0, so their order in the list is what tells them
    // apart.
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
    // Looping keeps this 0.1 second sound on its channel while the volumes are checked.
    buffer.play(0, kSoundPlayLooping);
    int channel = -1;
    // The buffer does not tell its channel, so the one that is playing is looked up in the mixer.
    // The argument -1 asks for the number of channels without changing it.
    for (int c = 0; c < Mix_AllocateChannels(-1); ++c)
        if (Mix_Playing(c)) channel = c;
    ASSERT_GE(channel, 0);

    struct Case {
        long hundredths;
        int mixer;
    } cases[] = {{0, 128}, {-600, 64}, {-10000, 0}, {500, 128}};
    for (const Case& c : cases) {
        buffer.setVolume(c.hundredths);
        // A volume of -1 reads the channel's setting and leaves it alone. The tolerance of 1
        // allows for rounding.
        EXPECT_NEAR(Mix_Volume(channel, -1), c.mixer, 1) << c.hundredths;
    }
}

TEST(SoundDevice, ReleasingTheDeviceEmptiesItsBuffers) {
    // On the heap so that it can be released before the buffer. As plain locals in this order, the
    // buffer would go first.
    auto device = std::make_unique<CSoundDevice>();
    ASSERT_EQ(device->create(11025, 16, 0), 1);
    std::string path = write_tone("rel.wav", 0.2);
    CSoundBuffer buffer;
    ASSERT_EQ(buffer.loadFile(device.get(), path.c_str()), 1);
    buffer.play(0, kSoundPlayLooping);
    // Released while the sound is looping, so the device has to end playback and empty the buffer,
    // which lives on without it.
    device.reset();
    EXPECT_EQ(buffer.size(), 0u);
    EXPECT_EQ(buffer.play(0, 0), 0);
    // Stopping a buffer that was emptied this way must still be allowed, as must its destruction
    // right after.
    buffer.stop();
}
