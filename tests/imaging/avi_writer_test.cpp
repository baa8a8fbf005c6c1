#include "imaging/avi_writer.h"

#include "render/ffmpeg_decode.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A picture in the writer's layout (blue, green, red, bottom row first, rows padded to 4) and
// the same picture as RGB top row first, the layout ffmpeg decodes to.
struct TestPicture {
    int width = 0, height = 0, rowBytes = 0;
    std::vector<uint8_t> dib;
    std::vector<uint8_t> rgbTopDown;
    AviBitmap bitmap() const { return {width, height, 24, rowBytes, dib.data()}; }
};

// Frame `n` of a moving scene: smooth gradients, a sharp-edged square that moves with n and a
// one-pixel line; or, with `uniform`, one colour whose red channel quantises to 1 of 31.
TestPicture make_picture(int width, int height, int n, bool uniform = false) {
    TestPicture p;
    p.width = width;
    p.height = height;
    p.rowBytes = (width * 3 + 3) & ~3;
    p.dib.assign(size_t(p.rowBytes) * height, 0);
    p.rgbTopDown.assign(size_t(width) * height * 3, 0);
    for (int y = 0; y < height; ++y) {      // y counts from the top
        for (int x = 0; x < width; ++x) {
            int r = 20 + 200 * x / width, g = 30 + 180 * y / height, b = 90 + (x + y + 7 * n) % 60;
            const bool square = x >= 4 + 3 * n && x < 20 + 3 * n && y >= 8 && y < 24;
            if (square) r = 250, g = 40, b = 10;
            if (y == height / 2) r = g = b = 255;
            if (uniform) r = 8, g = 100, b = 200;
            uint8_t* dib = &p.dib[size_t(height - 1 - y) * p.rowBytes + size_t(x) * 3];
            dib[0] = uint8_t(b);
            dib[1] = uint8_t(g);
            dib[2] = uint8_t(r);
            uint8_t* rgb = &p.rgbTopDown[(size_t(y) * width + x) * 3];
            rgb[0] = uint8_t(r);
            rgb[1] = uint8_t(g);
            rgb[2] = uint8_t(b);
        }
    }
    return p;
}

// The mean absolute channel error of a decoded frame (codedWidth wide, top row first) over the
// source picture's own pixels.
double mean_error(const uint8_t* decoded, int codedWidth, int codedHeight, const TestPicture& source) {
    // The coded picture is the source rounded up: the source's rows are its bottom rows.
    const int top = codedHeight - source.height;
    double sum = 0;
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
            for (int c = 0; c < 3; ++c)
                sum += std::abs(int(decoded[(size_t(y + top) * codedWidth + x) * 3 + c]) -
                                int(source.rgbTopDown[(size_t(y) * source.width + x) * 3 + c]));
    return sum / (double(source.width) * source.height * 3);
}

class AviWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fresh_test_folder("avi_writer");
        if (!ffmpeg_available()) GTEST_SKIP() << "ffmpeg/ffprobe are not installed";
    }
    fs::path dir;
};

struct FrameCase {
    const char* name;
    int width, height, quality, frames;
    bool uniform;
    double maxMeanError;
};

class AviFramesTest : public AviWriterTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(AviFramesTest, OutsideDecoderReadsEveryFrameCloseToItsPicture) {
    const FrameCase& c = GetParam();
    const fs::path video = dir / "clip.avi";
    std::vector<TestPicture> pictures;
    {
        AviFile file;
        ASSERT_TRUE(file.open(video.string(), 1, 25));
        for (int n = 0; n < c.frames; ++n) {
            pictures.push_back(make_picture(c.width, c.height, n, c.uniform));
            ASSERT_EQ(file.writeFrame(pictures.back().bitmap(), n, c.quality), AVIERR_OK);
        }
        // Nothing under the chosen name until the file is whole.
        EXPECT_FALSE(fs::exists(video));
        ASSERT_TRUE(file.close());
    }
    EXPECT_FALSE(fs::exists(video.string() + ".part"));
    const int codedWidth = (c.width + 3) & ~3, codedHeight = (c.height + 3) & ~3;
    auto v = probe_stream(video, "v:0");
    EXPECT_EQ(v["codec_name"], "msvideo1");
    EXPECT_EQ(v["width"], std::to_string(codedWidth));
    EXPECT_EQ(v["height"], std::to_string(codedHeight));
    EXPECT_EQ(v["r_frame_rate"], "25/1");
    EXPECT_EQ(v["nb_read_frames"], std::to_string(c.frames));

    const std::vector<uint8_t> rgb = decode_video_rgb(video);
    const size_t frameBytes = size_t(codedWidth) * codedHeight * 3;
    ASSERT_EQ(rgb.size(), frameBytes * c.frames);
    for (int n = 0; n < c.frames; ++n)
        EXPECT_LE(mean_error(&rgb[frameBytes * n], codedWidth, codedHeight, pictures[n]), c.maxMeanError)
            << "frame " << n;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, AviFramesTest,
    ::testing::Values(FrameCase{"finest", 64, 48, 10000, 5, false, 3.5},
                      FrameCase{"default_ratio", 64, 48, 8000, 3, false, 5.0},
                      FrameCase{"coarsest", 32, 32, 5000, 3, false, 9.0},
                      // 61 x 45 is coded as 64 x 48 with the edge repeated.
                      FrameCase{"odd_size", 61, 45, 10000, 2, false, 3.5},
                      // A one-colour block of red 1/31 must not be coded as a skip code.
                      FrameCase{"colour_like_skip_code", 16, 16, 5000, 2, true, 3.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AviWriterTest, SkippedPositionsAreEmptyFramesThatKeepTheTiming) {
    // Frames 1..25 step 2 at interval 1: 13 pictures at positions 0, 2, ... 24.
    const fs::path video = dir / "gaps.avi";
    AviFile file;
    ASSERT_TRUE(file.open(video.string(), 1, 25));
    for (int n = 1; n <= 25; n += 2) ASSERT_EQ(file.writeFrame(make_picture(32, 32, n).bitmap(), n - 1, 8000), AVIERR_OK);
    EXPECT_EQ(file.framesWritten(), 25);
    ASSERT_TRUE(file.close());
    auto v = probe_stream(video, "v:0");
    EXPECT_EQ(v["nb_frames"], "25");
    EXPECT_NEAR(std::stod(v["duration"]), 1.0, 1e-6);
    EXPECT_EQ(decode_video_rgb(video).size(), size_t(32 * 32 * 3) * 13);
}

TEST_F(AviWriterTest, PictureOfAnotherSizeIsRefusedAndTheVideoKeepsWhatCameBefore) {
    const fs::path video = dir / "sizes.avi";
    AviFile file;
    ASSERT_TRUE(file.open(video.string(), 1, 25));
    ASSERT_EQ(file.writeFrame(make_picture(32, 32, 0).bitmap(), 0, 8000), AVIERR_OK);
    EXPECT_EQ(file.writeFrame(make_picture(36, 32, 1).bitmap(), 1, 8000), AVIERR_BADFORMAT);
    ASSERT_EQ(file.writeFrame(make_picture(32, 32, 2).bitmap(), 1, 8000), AVIERR_OK);
    ASSERT_TRUE(file.close());
    EXPECT_EQ(probe_stream(video, "v:0")["nb_read_frames"], "2");
}

TEST_F(AviWriterTest, AbandonedOrFailedVideoLeavesTheOldFileAlone) {
    const fs::path video = dir / "keep.avi";
    write_file(video, {'o', 'l', 'd'});
    // What a video killed mid-write left: the next video into the folder removes it.
    write_file(dir / "killed.avi.part", Bytes(1000, 7));
    {
        AviFile file;
        ASSERT_TRUE(file.open(video.string(), 1, 25));
        ASSERT_EQ(file.writeFrame(make_picture(32, 32, 0).bitmap(), 0, 8000), AVIERR_OK);
        file.abandon();
    }
    {
        AviFile file;  // no picture at all: nothing to play, nothing written
        ASSERT_TRUE(file.open(video.string(), 1, 25));
        EXPECT_FALSE(file.close());
    }
    {
        AviWriter* writer = avi_open(video.string(), 1, nullptr);
        ASSERT_NE(writer, nullptr);
        const TestPicture p = make_picture(32, 32, 0);
        const AviBitmap b = p.bitmap();
        ASSERT_EQ(avi_add_frame(writer, &b, 0, 80), AVIERR_OK);
        const std::string missing = (dir / "missing.wav").string();
        EXPECT_EQ(avi_add_wav(writer, missing.c_str(), kAviWavFromFile, 10), AVIERR_FILEOPEN);
        EXPECT_EQ(avi_add_frame(writer, &b, 1, 80), AVIERR_ERROR);
        EXPECT_NE(avi_close(writer), AVIERR_OK);
    }
    EXPECT_EQ(read_file(video), (Bytes{'o', 'l', 'd'}));
    EXPECT_FALSE(fs::exists(video.string() + ".part"));
    EXPECT_FALSE(fs::exists(dir / "killed.avi.part"));
    // A folder that does not exist cannot take a video.
    EXPECT_EQ(avi_open((dir / "no" / "such.avi").string(), 1, nullptr), nullptr);
}

// ---- the sound path ----------------------------------------------------------------------

std::vector<int16_t> tone(size_t count) {
    std::vector<int16_t> s(count);
    for (size_t i = 0; i < count; ++i) s[i] = int16_t(8000 * std::sin(double(i) * 0.05) + double(i % 7));
    return s;
}

struct SoundCase {
    const char* name;
    uint16_t channels;
    uint32_t listBytes;  // a LIST chunk before the data, as most tools write one
};

class AviSoundTest : public AviWriterTest, public ::testing::WithParamInterface<SoundCase> {};

// 30 pictures at 25 a second and `last - first` = 29 frames' time of sound: both end within a
// frame of each other, whatever the channel count, and the samples are the file's own.
TEST_P(AviSoundTest, SoundAndPicturesEndTogether) {
    const SoundCase& c = GetParam();
    const std::vector<int16_t> samples = tone(3 * 22050 * c.channels);
    const std::vector<uint8_t> bytes = make_wav_bytes(22050, c.channels, samples, c.listBytes);
    const fs::path wav = dir / "tone.wav";
    write_file(wav, bytes);
    const fs::path video = dir / "sound.avi";
    AviWriter* writer = avi_open(video.string(), 1, nullptr);
    ASSERT_NE(writer, nullptr);
    for (int n = 0; n < 30; ++n) {
        const TestPicture p = make_picture(32, 32, n);
        const AviBitmap b = p.bitmap();
        ASSERT_EQ(avi_add_frame(writer, &b, n, 80), AVIERR_OK);
    }
    ASSERT_EQ(avi_add_wav(writer, wav.string().c_str(), kAviWavFromFile, 29), AVIERR_OK);
    EXPECT_EQ(writer->audioSamplesWritten, long(samples.size()));
    ASSERT_EQ(avi_close(writer), AVIERR_OK);

    auto v = probe_stream(video, "v:0");
    EXPECT_EQ(v["r_frame_rate"], "25/1");
    EXPECT_EQ(v["nb_frames"], "30");
    auto a = probe_stream(video, "a:0");
    EXPECT_EQ(a["codec_name"], "pcm_s16le");
    EXPECT_EQ(a["channels"], std::to_string(c.channels));
    const std::vector<uint8_t> pcm = decode_sound_s16(video);
    const double soundSeconds = double(pcm.size()) / (2 * c.channels * 22050);
    EXPECT_NEAR(soundSeconds, std::stod(v["duration"]), 1.0 / 25 + 1e-6);
    ASSERT_EQ(pcm.size(), 22050u * 2 * c.channels * 29 / 25);
    const size_t dataStart = bytes.size() - samples.size() * 2;
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), bytes.begin() + ptrdiff_t(dataStart)));
}

INSTANTIATE_TEST_SUITE_P(Sounds, AviSoundTest,
                         ::testing::Values(SoundCase{"mono", 1, 0}, SoundCase{"stereo", 2, 0},
                                           SoundCase{"mono_with_list_chunk", 1, 26}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AviWriterTest, EightBitSoundStaysEightBit) {
    // 8-bit unsigned mono, written by hand: libsndfile reads it, the stream keeps its bytes.
    std::vector<uint8_t> bytes = make_wav_bytes(8000, 1, {});
    const uint32_t count = 8000;
    bytes[28] = uint8_t(8000 & 0xFF), bytes[29] = uint8_t(8000 >> 8);  // byte rate = rate
    bytes[32] = 1;                                                      // block align
    bytes[34] = 8;                                                      // bits
    for (int i = 0; i < 4; ++i) bytes[40 + i] = uint8_t(count >> (8 * i));
    for (uint32_t i = 0; i < count; ++i) bytes.push_back(uint8_t(128 + 100 * std::sin(i * 0.1)));
    for (int i = 0; i < 4; ++i) bytes[4 + i] = uint8_t((bytes.size() - 8) >> (8 * i));
    AviWriter* writer = avi_open((dir / "8bit.avi").string(), 1, nullptr);
    ASSERT_NE(writer, nullptr);
    const TestPicture p = make_picture(16, 16, 0);
    const AviBitmap b = p.bitmap();
    ASSERT_EQ(avi_add_frame(writer, &b, 0, 80), AVIERR_OK);
    ASSERT_EQ(avi_add_wav(writer, bytes.data(), kAviWavFromMemory, 10, bytes.size()), AVIERR_OK);
    EXPECT_EQ(writer->audioFormat.bitsPerSample, 8);
    ASSERT_EQ(avi_close(writer), AVIERR_OK);
    EXPECT_EQ(probe_stream(dir / "8bit.avi", "a:0")["codec_name"], "pcm_u8");
    const std::vector<uint8_t> raw = read_all_bytes(dir / "8bit.avi");
    const std::vector<uint8_t> first(bytes.begin() + 44, bytes.begin() + 44 + 3200);  // 10 frames: 0.4 s
    EXPECT_NE(std::search(raw.begin(), raw.end(), first.begin(), first.end()), raw.end());
}

TEST(AviWriterCalls, RefusalsGiveTheirCodes) {
    const TestPicture p = make_picture(16, 16, 0);
    const AviBitmap good = p.bitmap();
    AviBitmap noBits = good;
    noBits.bits = nullptr;
    AviBitmap paletted = good;
    paletted.bitCount = 8;
    const std::vector<uint8_t> mono = make_wav_bytes(8000, 1, tone(100));
    const std::vector<uint8_t> stereo = make_wav_bytes(8000, 2, tone(100));

    EXPECT_EQ(avi_add_frame(nullptr, &good, 0, 80), AVIERR_BADHANDLE);
    EXPECT_EQ(avi_add_wav(nullptr, mono.data(), kAviWavFromMemory, 1, mono.size()), AVIERR_BADHANDLE);
    EXPECT_EQ(avi_close(nullptr), AVIERR_OK);

    const fs::path dir = fresh_test_folder("avi_writer");
    AviWriter* writer = avi_open((dir / "calls.avi").string(), 1, nullptr);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(avi_add_frame(writer, nullptr, 0, 80), AVIERR_BADPARAM);
    EXPECT_EQ(avi_add_frame(writer, &noBits, 0, 80), AVIERR_BADPARAM);
    EXPECT_EQ(avi_add_frame(writer, &paletted, 0, 80), AVIERR_BADPARAM);
    EXPECT_EQ(avi_add_wav(writer, nullptr, kAviWavFromMemory, 1, 0), AVIERR_BADPARAM);
    EXPECT_EQ(avi_add_wav(writer, mono.data(), 7, 1, mono.size()), AVIERR_BADFLAGS);
    EXPECT_FALSE(writer->error);  // refused arguments leave the writer usable
    ASSERT_EQ(avi_add_frame(writer, &good, 0, 80), AVIERR_OK);
    ASSERT_EQ(avi_add_wav(writer, mono.data(), kAviWavFromMemory, 1, mono.size()), AVIERR_OK);
    EXPECT_EQ(writer->audioFormat.channels, 1);
    EXPECT_EQ(avi_add_wav(writer, stereo.data(), kAviWavFromMemory, 1, stereo.size()), AVIERR_BADFORMAT);
    EXPECT_EQ(avi_add_wav(writer, mono.data(), kAviWavFromMemory, 1, mono.size()), AVIERR_ERROR);
    EXPECT_NE(avi_close(writer), AVIERR_OK);
    EXPECT_FALSE(fs::exists(dir / "calls.avi"));
}

struct WavCase {
    const char* name;
    size_t offset;   // byte changed
    int bytes;       // 2 or 4
    uint32_t value;
    long expected;
};

class WavHeaderTest : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavHeaderTest, OnlySoundsTheWriterTakesAreAccepted) {
    const WavCase& c = GetParam();
    std::vector<uint8_t> bytes = make_wav_bytes(22050, 2, tone(200));
    for (int i = 0; i < c.bytes; ++i) bytes[c.offset + i] = uint8_t(c.value >> (8 * i));
    // Rates change the byte rate with them, so that only the rate itself is wrong.
    if (c.offset == 24) {
        const uint32_t avg = c.value * 4;
        for (int i = 0; i < 4; ++i) bytes[28 + i] = uint8_t(avg >> (8 * i));
    }
    WavSound wav;
    EXPECT_EQ(parse_wav_bytes(bytes.data(), bytes.size(), wav), c.expected);
    EXPECT_EQ(wav.problem.empty(), c.expected == AVIERR_OK) << wav.problem;
}

INSTANTIATE_TEST_SUITE_P(
    Headers, WavHeaderTest,
    ::testing::Values(WavCase{"canonical", 0, 1, 'R', AVIERR_OK},
                      WavCase{"lowest_rate", 24, 4, 100, AVIERR_OK},
                      WavCase{"rate_too_low", 24, 4, 99, AVIERR_BADFORMAT},
                      WavCase{"rate_too_high", 24, 4, 200001, AVIERR_BADFORMAT},
                      WavCase{"not_riff", 0, 1, 'X', AVIERR_BADFORMAT},
                      WavCase{"three_channels", 22, 2, 3, AVIERR_BADFORMAT},
                      WavCase{"32_bit", 34, 2, 32, AVIERR_BADFORMAT}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WavHeader, DataSizeIsCutToTheFileAndEmptyOrMissingFilesAreRefused) {
    std::vector<uint8_t> bytes = make_wav_bytes(8000, 1, tone(10));
    bytes[40] = 0xFF;  // claims far more than the 20 bytes there are
    bytes[41] = 0xFF;
    bytes[42] = 0xFF;
    WavSound wav;
    ASSERT_EQ(parse_wav_bytes(bytes.data(), bytes.size(), wav), AVIERR_OK);
    EXPECT_EQ(wav.samples.size(), 20u);
    EXPECT_EQ(parse_wav_bytes(bytes.data(), 43, wav), AVIERR_BADFORMAT);
    EXPECT_EQ(parse_wav_bytes(nullptr, 0, wav), AVIERR_FILEOPEN);
    EXPECT_EQ(read_wav_file("/nonexistent/x.wav", wav), AVIERR_FILEOPEN);
    // A chunk before the samples that claims more than the file holds is refused (libsndfile
    // would read it without end).
    std::vector<uint8_t> lying = make_wav_bytes(8000, 1, tone(10), 8);
    for (int i = 0; i < 4; ++i) lying[40 + i] = 0xF0;  // the LIST chunk's size
    EXPECT_EQ(parse_wav_bytes(lying.data(), lying.size(), wav), AVIERR_BADFORMAT);
    EXPECT_FALSE(wav.problem.empty());
    // And one after the samples (found by fuzzing: libsndfile read on after the data).
    std::vector<uint8_t> trailing = make_wav_bytes(8000, 1, tone(10));
    const uint8_t list[] = {'L', 'I', 'S', 'T', 0xFF, 0xFF, 0xFF, 0xFF, 'I', 'N', 'F', 'O'};
    trailing.insert(trailing.end(), std::begin(list), std::end(list));
    EXPECT_EQ(parse_wav_bytes(trailing.data(), trailing.size(), wav), AVIERR_BADFORMAT);
}

}  // namespace
