// AVI videos of numbered picture series: a RIFF AVI 1.0 writer of our own (an idx1 index, one
// video stream in Microsoft Video 1 16-bit, optionally one PCM sound stream), and the small
// `AviWriter` module the Create Video window uses when the video gets a sound track.
//
// A video is written to a temporary file beside the chosen name and renamed over it only when
// it is complete, so a failed or abandoned run never leaves a half-written video under that name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The result codes of the writer module (the values Video for Windows gives them).
inline constexpr long AVIERR_OK = 0;
inline constexpr long AVIERR_BADFORMAT = static_cast<long>(0x80044065u) - 0x100000000L;
inline constexpr long AVIERR_FILEOPEN = static_cast<long>(0x8004406Cu) - 0x100000000L;
inline constexpr long AVIERR_FILEWRITE = static_cast<long>(0x8004406Bu) - 0x100000000L;
inline constexpr long AVIERR_BADFLAGS = static_cast<long>(0x80044069u) - 0x100000000L;
inline constexpr long AVIERR_BADPARAM = static_cast<long>(0x8004406Au) - 0x100000000L;
inline constexpr long AVIERR_BADHANDLE = static_cast<long>(0x80044072u) - 0x100000000L;
inline constexpr long AVIERR_ERROR = static_cast<long>(0x800440C7u) - 0x100000000L;

// avi_add_wav's source kinds: a file name, or the file's bytes in memory.
inline constexpr unsigned kAviWavFromFile = 0x20000;
inline constexpr unsigned kAviWavFromMemory = 4;

// WAVEFORMATEX as the sound stream stores it (18 bytes on disk).
struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
};

// A WAV file's sound as libsndfile reads it (any chunk layout; a LIST or other chunk is no
// sample), in the PCM the sound stream stores: unsigned 8-bit or signed 16-bit little-endian.
struct WavSound {
    WaveFormat format;
    std::vector<uint8_t> samples;
    std::string problem;  // why it was refused, for a message that begins with the file
};

// AVIERR_OK, or why the bytes are not a sound the writer takes: AVIERR_BADFORMAT for what
// libsndfile cannot read as a WAV, and for a sound that is not 8 or 16 bits a sample, one or two
// channels, 100..200000 samples a second.
long parse_wav_bytes(const uint8_t* bytes, size_t size, WavSound& out);
// The same from a file; AVIERR_FILEOPEN when it cannot be opened.
long read_wav_file(const std::string& path, WavSound& out);

// A picture in the layout of a 24-bit DIB: blue, green, red, bottom row first, rows of rowBytes.
struct AviBitmap {
    int width = 0;
    int height = 0;
    int bitCount = 24;
    int rowBytes = 0;
    const uint8_t* bits = nullptr;
};

// Microsoft Video 1 ("CRAM") 16-bit: one key frame of a width x height picture, both multiples of
// 4, in 4 x 4 blocks from the bottom left (one colour, two colours or eight colours per block).
// quality 0..10000: the higher, the more blocks take the finer kinds (10000: always the closest).
// Returns the frame's bytes.
std::vector<uint8_t> encode_msvideo1_frame(const AviBitmap& picture, int quality);
// Appends to out instead (cleared first), so that a run reuses one buffer.
void encode_msvideo1_frame(const AviBitmap& picture, int quality, std::vector<uint8_t>& out);

// The RIFF AVI file itself. Stream 0 is the video (set by the first frame), stream 1 the sound.
class AviFile {
public:
    AviFile() = default;
    ~AviFile();
    AviFile(const AviFile&) = delete;
    AviFile& operator=(const AviFile&) = delete;

    // Starts the temporary file beside path; false when it cannot be created.
    bool open(const std::string& path, uint32_t scale, uint32_t rate);
    // One key frame shown from `position` (in frames). The first frame fixes the video size
    // (rounded up to multiples of 4, the edge pixels repeated); a later picture of another size is
    // refused (AVIERR_BADFORMAT). Positions skipped over become empty frames, which players show
    // as the frame before; a position already written is taken as the next one.
    long writeFrame(const AviBitmap& picture, long position, int quality);
    // The sound stream's format: set once, before close.
    long setSoundFormat(const WaveFormat& format);
    long writeSound(const uint8_t* bytes, size_t size);
    // Headers and index written, the file renamed over the chosen name. False (and the temporary
    // file removed) when anything failed; the chosen name then keeps what it held.
    bool close();
    // Removes the temporary file; the chosen name keeps what it held.
    void abandon();

    bool isOpen() const { return m_file != nullptr; }
    long framesWritten() const { return m_videoLength; }
    int videoWidth() const { return m_width; }
    int videoHeight() const { return m_height; }
    const std::string& temporaryPath() const { return m_tempPath; }

private:
    struct IndexEntry {
        uint32_t chunkId;
        uint32_t flags;
        uint32_t offset;
        uint32_t size;
    };
    bool writeChunk(uint32_t id, const uint8_t* data, size_t size, uint32_t flags);

    std::FILE* m_file = nullptr;
    std::string m_path, m_tempPath;
    uint32_t m_scale = 1, m_rate = 25;
    int m_width = 0, m_height = 0;  // the picture's; the coded size is rounded up to 4
    int m_codedWidth = 0, m_codedHeight = 0;
    int m_quality = 0;
    long m_videoLength = 0;
    uint32_t m_maxVideoChunk = 0;
    bool m_hasSound = false;
    WaveFormat m_sound;
    uint64_t m_soundBytes = 0;
    uint32_t m_maxSoundChunk = 0;
    uint64_t m_moviBytes = 0;  // bytes after the 'movi' list type
    bool m_failed = false;
    std::vector<IndexEntry> m_index;
    std::vector<uint8_t> m_frameBuffer, m_padded;
};

// The writer module of the sound path (one per video being written).
struct AviWriter {
    AviFile file;
    WaveFormat audioFormat;  // channels 0: no format yet
    int period = 1;
    int framesWritten = 0;
    long audioSamplesWritten = 0;
    bool error = false;
};

// A writer for path whose video has time scale `period` and 25 frames a unit, the rate the sound's
// measure assumes; audioFormat, when given, is copied. Null when the file cannot be created.
AviWriter* avi_open(const std::string& path, int period, const WaveFormat* audioFormat);
// One key frame at `position`, compressed at quality x 100. AVIERR_BADHANDLE for no writer,
// AVIERR_BADPARAM for no bits or not 24 bits, AVIERR_ERROR after an earlier failure.
long avi_add_frame(AviWriter* writer, const AviBitmap* bitmap, long position, int quality);
// The sound of a WAV file (flags kAviWavFromFile: source is a path; kAviWavFromMemory: source
// points to `size` bytes of a file), at most `length` frames' time of it at 25 a second. A later
// sound must have the format of the first (AVIERR_BADFORMAT).
long avi_add_wav(AviWriter* writer, const void* source, unsigned flags, long length, size_t size = 0);
// Finishes the file (renamed over the chosen name only when no step failed) and frees the
// writer. 0; nothing happens for null.
long avi_close(AviWriter* writer);
