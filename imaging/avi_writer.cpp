/*
 * Compresses pictures into Microsoft Video 1 frames and writes them, with optional PCM sound, as
 * an AVI file. The avi_ functions wrap one AviFile and latch the first failure, so that
 * avi_close() either completes the video or discards it. AviFile streams each chunk to a temporary
 * file as it arrives and keeps only the index and running totals in memory. The headers depend on
 * those totals, so close() appends the index, returns to the start to write the headers, and then
 * renames the file. Sound is decoded to 8- or 16-bit PCM first and goes in as one chunk per WAV.
 */
#include "imaging/avi_writer.h"

#include "platform/part_files.h"
#include "platform/sound.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>

namespace {

// Packs the first letter into the lowest byte, so that writing the value little-endian puts the
// letters in the file in reading order: "RIFF" becomes 0x46464952. The array type admits only four
// letters and their terminator.
constexpr uint32_t fourcc(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

// The two flags share a value but go to different places: this one into index entries, the next
// into the main header.
constexpr uint32_t kKeyFrame = 0x10;   // AVIIF_KEYFRAME
constexpr uint32_t kHasIndex = 0x10;   // AVIF_HASINDEX
// The headers are written last, into room kept before the 'movi' list (the rest is a JUNK chunk).
constexpr long kHeaderRoom = 1024;
// RIFF sizes are 32-bit: a video stops growing well before 4 GB.
constexpr uint64_t kMaxFileBytes = 0xF0000000u;


// Little-endian buffer for the index and headers. Each begin() or list() needs its end(),
// innermost first, because an outer size is measured from everything appended before its own
// end().
struct Bytes {
    std::vector<uint8_t> b;
    void u16(uint32_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    }
    // A chunk header whose size is patched by end(); returns where the size goes.
    size_t begin(uint32_t id) {
        u32(id);
        u32(0);
        return b.size() - 4;
    }
    // The returned position lies before the type, so the patched size counts the type's four
    // bytes, as RIFF requires of a LIST.
    size_t list(uint32_t type) {
        const size_t at = begin(fourcc("LIST"));
        u32(type);
        return at;
    }
    // The size is taken before the pad byte: a 3-byte body records 3, yet occupies 4, and the
    // enclosing list counts all 4. Testing the whole buffer's parity works because every chunk
    // here starts at an even offset.
    void end(size_t at) {
        const uint32_t size = uint32_t(b.size() - at - 4);
        for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(size >> (8 * i));
        if (b.size() & 1) b.push_back(0);
    }
};

// ---- Microsoft Video 1 ---------------------------------------------------------------------

struct Rgb {
    int r, g, b;
};

// Rounds to the nearest of 32 levels; from5 refills the low bits from the high ones, so 31 returns
// to 255 and not 248. A mid value shows the loss: 128 becomes 16, which comes back as 132.
int to5(int v) { return (v * 31 + 127) / 255; }
int from5(int v) { return (v << 3) | (v >> 2); }
uint16_t pack555(const Rgb& c) { return uint16_t(to5(c.r) << 10 | to5(c.g) << 5 | to5(c.b)); }
Rgb unpack555(uint16_t v) { return {from5((v >> 10) & 31), from5((v >> 5) & 31), from5(v & 31)}; }
int distance(const Rgb& a, const Rgb& b) {
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// Two colours for n pixels: split along the channel of widest range, then two rounds of
// nearest-centre refinement; the centres end as RGB555. mask bit i set: pixel i takes c0.
struct TwoColours {
    uint16_t c0, c1;
    uint32_t mask;
    int error;
};

TwoColours fit_two(const Rgb* px, int n) {
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    for (int i = 0; i < n; ++i) {
        const int v[3] = {px[i].r, px[i].g, px[i].b};
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::min(lo[c], v[c]);
            hi[c] = std::max(hi[c], v[c]);
        }
    }
    // Ties keep the earlier channel, so red wins when the ranges are equal.
    int axis = 0;
    for (int c = 1; c < 3; ++c)
        if (hi[c] - lo[c] > hi[axis] - lo[axis]) axis = c;
    // Keeping the doubled value avoids a rounded midpoint: with a range of 10 to 13 it is 23, so
    // 12 (doubled 24) goes to the upper group and 11 (doubled 22) to the lower. If all pixels are
    // equal none exceeds it and the mask stays 0.
    const int mid2 = lo[axis] + hi[axis];  // twice the split value
    uint32_t mask = 0;
    for (int i = 0; i < n; ++i) {
        const int v = axis == 0 ? px[i].r : axis == 1 ? px[i].g : px[i].b;
        if (2 * v > mid2) mask |= 1u << i;
    }
    Rgb centre[2] = {};
    for (int round = 0; round < 2; ++round) {
        int sum[2][3] = {}, count[2] = {};
        for (int i = 0; i < n; ++i) {
            // Group 0 holds the pixels whose bit is set, in line with the rule that a set bit
            // selects c0.
            const int k = (mask >> i & 1) ? 0 : 1;
            sum[k][0] += px[i].r;
            sum[k][1] += px[i].g;
            sum[k][2] += px[i].b;
            ++count[k];
        }
        for (int k = 0; k < 2; ++k) {
            // An empty group divides by 1 to avoid a division by zero; its meaningless centre is
            // then replaced by the other group's.
            const int m = count[k] ? count[k] : 1;
            centre[k] = {(sum[k][0] + m / 2) / m, (sum[k][1] + m / 2) / m, (sum[k][2] + m / 2) / m};
        }
        if (!count[0]) centre[0] = centre[1];
        if (!count[1]) centre[1] = centre[0];
        // The second round needs only its centres, since the final mask is chosen below against
        // the colours as stored.
        if (round == 1) break;
        mask = 0;
        for (int i = 0; i < n; ++i)
            if (distance(px[i], centre[0]) < distance(px[i], centre[1])) mask |= 1u << i;
    }
    // Rounding to RGB555 can change which centre is nearer, so the mask and error are worked out
    // again with the unpacked colours, the ones a player will show. A tie goes to c1, so two equal
    // colours give mask 0.
    TwoColours out{pack555(centre[0]), pack555(centre[1]), 0, 0};
    const Rgb q0 = unpack555(out.c0), q1 = unpack555(out.c1);
    for (int i = 0; i < n; ++i) {
        const int d0 = distance(px[i], q0), d1 = distance(px[i], q1);
        if (d0 < d1) {
            out.mask |= 1u << i;
            out.error += d0;
        } else {
            out.error += d1;
        }
    }
    return out;
}

// The pixel order of a block: rows from the bottom, left to right (bit i is pixel i).
void encode_block(const Rgb (&px)[16], int64_t lambda, std::vector<uint8_t>& out) {
    auto put16 = [&out](uint32_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    int sum[3] = {};
    for (const Rgb& p : px) {
        sum[0] += p.r;
        sum[1] += p.g;
        sum[2] += p.b;
    }
    // The mean of the 16 pixels, with 8 added so that the division rounds to nearest.
    const uint16_t solid = pack555({(sum[0] + 8) / 16, (sum[1] + 8) / 16, (sum[2] + 8) / 16});
    const Rgb solidRgb = unpack555(solid);
    int64_t solidError = 0;
    for (const Rgb& p : px) solidError += distance(p, solidRgb);

    // Costs: the error plus lambda per coded bit (16, 48 and 144 bits). A kind whose extra bits
    // alone cost more than the error of a plainer one cannot win and is not tried.
    const int64_t solidCost = solidError + lambda * 16;
    // Until a fit replaces it, this is the solid colour written as two. Its cost is then never
    // below solidCost, so skipping the fit leaves the one-colour choice standing.
    TwoColours two{solid, solid, 0, int(std::min<int64_t>(solidError, 1 << 30))};
    // At the finest quality the eight colours, which split each quadrant, are fitted directly.
    if (solidError > lambda * 32 && lambda > 0) two = fit_two(px, 16);
    const int64_t twoCost = int64_t(two.error) + lambda * 48;
    int64_t best = std::min(solidCost, twoCost);

    TwoColours quads[4];
    int64_t eightError = 0;
    // An error of zero cannot be improved, so eight colours are tried only while both plainer
    // kinds still miss some pixel.
    const bool tryEight = solidError > 0 && two.error > 0 && best > lambda * 144;
    if (tryEight) {
        // Quadrants: 0 bottom left, 1 bottom right, 2 top left, 3 top right.
        for (int q = 0; q < 4; ++q) {
            Rgb sub[4];
            const int x0 = (q & 1) * 2, y0 = (q >> 1) * 2;
            // Maps a quadrant's pixel to the block's: quadrant 3, pixel 2 is (2 + 1) * 4 + 2 + 0 =
            // 14. The mask is assembled below with the same formula, and the two must stay alike.
            for (int i = 0; i < 4; ++i) sub[i] = px[(y0 + (i >> 1)) * 4 + x0 + (i & 1)];
            quads[q] = fit_two(sub, 4);
            eightError += quads[q].error;
        }
    }
    // The strict comparison lets a tie go to the shorter code.
    const bool eight = tryEight && eightError + lambda * 144 < best;
    if (eight) {
        uint32_t mask = 0;
        for (int q = 0; q < 4; ++q) {
            const int x0 = (q & 1) * 2, y0 = (q >> 1) * 2;
            for (int i = 0; i < 4; ++i)
                if (quads[q].mask >> i & 1) mask |= 1u << ((y0 + (i >> 1)) * 4 + x0 + (i & 1));
        }
        // The top bit of the flags must be clear: flip the top-right quadrant's choice.
        if (mask & 0x8000) {
            // These four bits are exactly quadrant 3's pixels. Inverting them while swapping that
            // quadrant's two colours leaves the picture unchanged. A top bit left set would make
            // the word read as a one-colour or skip code.
            mask ^= (1u << 10) | (1u << 11) | (1u << 14) | (1u << 15);
            std::swap(quads[3].c0, quads[3].c1);
        }
        put16(mask);
        // pack555 fills only 15 bits, so the top one is free for the mark. The whole code is nine
        // words, the 144 bits charged above.
        put16(quads[0].c0 | 0x8000u);  // the set top bit of the first colour marks eight colours
        put16(quads[0].c1);
        for (int q = 1; q < 4; ++q) {
            put16(quads[q].c0);
            put16(quads[q].c1);
        }
        return;
    }
    // A one-colour block's code would read as a skip code for red 1: such blocks go as two-colour.
    if (solidCost <= twoCost && ((solid >> 10) & 31) != 1) {
        put16(solid | 0x8000u);
        return;
    }
    // Reached with a cheaper solid colour only when its red is 1: both colours are set to it, so
    // the mask does not matter.
    if (solidCost <= twoCost) two = {solid, solid, 0, 0};
    if (two.mask & 0x8000) {
        // Inverting the mask and swapping the colours together keeps every pixel's colour while
        // clearing the top bit.
        two.mask ^= 0xFFFF;
        std::swap(two.c0, two.c1);
    }
    put16(two.mask);
    // The first colour's top bit is clear here, which tells the decoder that two colours follow
    // and not eight.
    put16(two.c0);
    put16(two.c1);
}

}  // namespace

void encode_msvideo1_frame(const AviBitmap& picture, int quality, std::vector<uint8_t>& out) {
    out.clear();
    // Whole blocks only: leftover columns and rows would be dropped, which is why writeFrame pads
    // the picture beforehand. A picture under 4 pixels either way, or without bits, leaves out
    // empty.
    const int blocksWide = picture.width / 4, blocksHigh = picture.height / 4;
    if (blocksWide <= 0 || blocksHigh <= 0 || !picture.bits) return;
    // A starting estimate, not a limit: a block takes 2, 6 or 18 bytes and the vector grows if
    // needed.
    out.reserve(size_t(blocksWide) * size_t(blocksHigh) * 8);
    quality = std::clamp(quality, 0, 10000);
    const int64_t slack = (10000 - quality) / 100;
    // The price of a bit grows with the square of the lost quality: quality 0 gives 200, 7500
    // gives 12. Integer division makes it 0 from 9201 upwards, where error alone decides.
    const int64_t lambda = slack * slack / 50;
    Rgb block[16];
    for (int by = 0; by < blocksHigh; ++by) {
        for (int bx = 0; bx < blocksWide; ++bx) {
            for (int y = 0; y < 4; ++y) {
                // Rows run from the bottom in both the bitmap and the code, so nothing is flipped;
                // 12 is four pixels of three bytes.
                const uint8_t* row = picture.bits + size_t(by * 4 + y) * size_t(picture.rowBytes) + size_t(bx) * 12;
                // The bitmap stores blue first, so the third byte is red.
                for (int x = 0; x < 4; ++x) block[y * 4 + x] = {row[x * 3 + 2], row[x * 3 + 1], row[x * 3]};
            }
            encode_block(block, lambda, out);
        }
    }
}

std::vector<uint8_t> encode_msvideo1_frame(const AviBitmap& picture, int quality) {
    std::vector<uint8_t> out;
    encode_msvideo1_frame(picture, quality, out);
    return out;
}

namespace {

// The decoded sound in the PCM the stream stores: 8-bit files stay 8-bit (unsigned), every other
// width the writer takes is 16-bit.
long take_wav_sound(std::optional<SoundPcm> pcm, const std::string& problem, WavSound& out) {
    // The decoder's own explanation is preferred; the general text stands in only when it gave
    // none.
    if (!pcm) {
        out.problem = problem.empty() ? "不是能读的WAV文件, 不能加入视频!" : problem;
        return AVIERR_BADFORMAT;
    }
    if (pcm->bitsPerSample != 8 && pcm->bitsPerSample != 16) {
        out.problem = "的采样是 " + std::to_string(pcm->bitsPerSample) + " 位, 只能用8或16位的声音!";
        return AVIERR_BADFORMAT;
    }
    WaveFormat& f = out.format;
    // Format tag 1 is plain PCM. The derived fields follow from the rest: 16-bit stereo at 44100
    // gives a block of 4 bytes and 176400 bytes a second.
    f.formatTag = 1;
    f.channels = uint16_t(pcm->channels);
    f.samplesPerSec = uint32_t(pcm->sampleRate);
    f.bitsPerSample = uint16_t(pcm->bitsPerSample);
    f.blockAlign = uint16_t(f.channels * f.bitsPerSample / 8);
    f.avgBytesPerSec = f.samplesPerSec * f.blockAlign;
    out.samples.resize(pcm->samples.size() * (f.bitsPerSample / 8));
    for (size_t i = 0; i < pcm->samples.size(); ++i) {
        const uint16_t v = uint16_t(pcm->samples[i]);
        // Keeps the high byte and flips its sign bit, because 8-bit WAV sound is unsigned with
        // silence at 128: 0 becomes 0x80, -32768 becomes 0 and 32767 becomes 0xFF.
        if (f.bitsPerSample == 8) out.samples[i] = uint8_t((v >> 8) ^ 0x80);
        else {
            out.samples[2 * i] = uint8_t(v);
            out.samples[2 * i + 1] = uint8_t(v >> 8);
        }
    }
    return AVIERR_OK;
}

}  // namespace

long parse_wav_bytes(const uint8_t* bytes, size_t size, WavSound& out) {
    // Clears what an earlier call left, so a refused sound never carries old samples or an old
    // message.
    out = {};
    if (!bytes || size == 0) {
        out.problem = "是空的!";
        return AVIERR_FILEOPEN;
    }
    std::string problem;
    auto pcm = decode_sound_memory(bytes, size, SoundFileKind::Wav, &problem);
    return take_wav_sound(std::move(pcm), problem, out);
}

long read_wav_file(const std::string& path, WavSound& out) {
    out = {};
    std::error_code ec;
    // Refuses directories, which fopen can open for reading on some systems. The error_code form
    // reports a bad path without throwing.
    if (!std::filesystem::is_regular_file(path, ec)) {
        out.problem = "不能打开!";
        return AVIERR_FILEOPEN;
    }
    // Opened only as a probe: it separates a file that cannot be opened (AVIERR_FILEOPEN) from one
    // that cannot be decoded (AVIERR_BADFORMAT). The decoder opens the path itself.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        out.problem = "不能打开!";
        return AVIERR_FILEOPEN;
    }
    std::fclose(f);
    std::string problem;
    auto pcm = decode_sound_file(path, SoundFileKind::Wav, &problem);
    return take_wav_sound(std::move(pcm), problem, out);
}

// ---- the file ------------------------------------------------------------------------------

AviFile::~AviFile() { abandon(); }

bool AviFile::open(const std::string& path, uint32_t scale, uint32_t rate) {
    // An unfinished video on this object is dropped first, while m_tempPath still names its file.
    abandon();
    m_path = path;
    m_tempPath = part_file_path(path);
    remove_stale_part_files(path);
    // Zeros are replaced because close() divides by both values.
    m_scale = scale ? scale : 1;
    m_rate = rate ? rate : 25;
    m_width = m_height = m_codedWidth = m_codedHeight = 0;
    m_videoLength = 0;
    m_maxVideoChunk = m_maxSoundChunk = 0;
    m_hasSound = false;
    m_soundBytes = m_moviBytes = 0;
    m_failed = false;
    m_index.clear();
    m_file = std::fopen(m_tempPath.c_str(), "wb");
    if (!m_file) return false;
    // Room for the headers, then the 'movi' list whose size close() fills in.
    std::vector<uint8_t> room(kHeaderRoom + 12, 0);
    // The size stays zero until close() knows it; the 'movi' letters written here are final.
    std::memcpy(&room[kHeaderRoom], "LIST\0\0\0\0movi", 12);
    // A failed write still returns true, but m_failed makes every later write and close() report
    // failure.
    if (std::fwrite(room.data(), 1, room.size(), m_file) != room.size()) m_failed = true;
    return true;
}

bool AviFile::writeChunk(uint32_t id, const uint8_t* data, size_t size, uint32_t flags) {
    if (!m_file || m_failed) return false;
    // Adds up the file as it would be with this chunk and the whole index, which grows by 16 bytes
    // per chunk. Passing the limit fails the entire video, since close() discards a file marked
    // failed. Staying below it keeps sizes and offsets within 32 bits.
    if (kHeaderRoom + 12 + m_moviBytes + size + 8 + 16 * (m_index.size() + 1) + 8 > kMaxFileBytes) {
        m_failed = true;
        return false;
    }
    uint8_t head[8];
    for (int i = 0; i < 4; ++i) {
        head[i] = uint8_t(id >> (8 * i));
        head[4 + i] = uint8_t(uint32_t(size) >> (8 * i));
    }
    // idx1 offsets count from the 'movi' list type.
    m_index.push_back({id, flags, uint32_t(4 + m_moviBytes), uint32_t(size)});
    const uint8_t pad = 0;
    bool ok = std::fwrite(head, 1, 8, m_file) == 8 && (size == 0 || std::fwrite(data, 1, size, m_file) == size);
    if (ok && (size & 1)) ok = std::fwrite(&pad, 1, 1, m_file) == 1;
    if (!ok) {
        m_failed = true;
        return false;
    }
    m_moviBytes += 8 + size + (size & 1);
    return true;
}

long AviFile::writeFrame(const AviBitmap& picture, long position, int quality) {
    if (!m_file || m_failed) return AVIERR_ERROR;
    if (!picture.bits || picture.bitCount != 24 || picture.width <= 0 || picture.height <= 0 ||
        picture.rowBytes < picture.width * 3)
        return AVIERR_BADPARAM;
    // A width of 0 means no picture has been accepted yet. Refusals up to this size check write
    // nothing and leave m_failed clear.
    if (m_videoLength == 0 && m_width == 0) {
        if (picture.width > 16384 || picture.height > 16384) return AVIERR_BADFORMAT;
        m_width = picture.width;
        m_height = picture.height;
        // Rounds up to a multiple of 4: 641 becomes 644, 640 stays.
        m_codedWidth = (m_width + 3) & ~3;
        m_codedHeight = (m_height + 3) & ~3;
        m_quality = std::clamp(quality, 0, 10000);
    } else if (picture.width != m_width || picture.height != m_height) {
        return AVIERR_BADFORMAT;
    }
    // Copies the description only; the pixels remain the caller's unless padding replaces them.
    AviBitmap coded = picture;
    if (m_codedWidth != m_width || m_codedHeight != m_height) {
        // Rounded up to whole blocks, the last column and row repeated.
        const int rowBytes = m_codedWidth * 3;
        // A member buffer, so its memory is reused from frame to frame and outlives the encoding
        // below.
        m_padded.resize(size_t(rowBytes) * size_t(m_codedHeight));
        for (int y = 0; y < m_codedHeight; ++y) {
            // Rows are stored bottom first, so the repeated row is the picture's top edge.
            const uint8_t* src = picture.bits + size_t(std::min(y, m_height - 1)) * size_t(picture.rowBytes);
            uint8_t* dst = m_padded.data() + size_t(y) * size_t(rowBytes);
            std::memcpy(dst, src, size_t(m_width) * 3);
            for (int x = m_width; x < m_codedWidth; ++x) std::memcpy(dst + x * 3, src + (m_width - 1) * 3, 3);
        }
        coded = {m_codedWidth, m_codedHeight, 24, rowBytes, m_padded.data()};
    }
    // Frames skipped over are empty chunks: the player keeps showing the one before.
    for (; m_videoLength < position; ++m_videoLength)
        if (!writeChunk(fourcc("00dc"), nullptr, 0, 0)) return AVIERR_FILEWRITE;
    // With 3 frames written and position 5, the loop has added empty chunks for 3 and 4, and this
    // frame becomes number 5. An earlier position adds none, so the frame simply goes next.
    encode_msvideo1_frame(coded, quality, m_frameBuffer);
    if (!writeChunk(fourcc("00dc"), m_frameBuffer.data(), m_frameBuffer.size(), kKeyFrame)) return AVIERR_FILEWRITE;
    m_maxVideoChunk = std::max<uint32_t>(m_maxVideoChunk, uint32_t(m_frameBuffer.size()));
    ++m_videoLength;
    return AVIERR_OK;
}

long AviFile::setSoundFormat(const WaveFormat& format) {
    if (!m_file || m_failed) return AVIERR_ERROR;
    // The first format stays; a second call changes nothing.
    if (m_hasSound) return AVIERR_BADFORMAT;
    // close() divides the sound's length by blockAlign.
    if (format.blockAlign == 0 || format.samplesPerSec == 0) return AVIERR_BADFORMAT;
    m_sound = format;
    // close() stores no extra format bytes, so the count must agree.
    m_sound.extraSize = 0;
    m_hasSound = true;
    return AVIERR_OK;
}

long AviFile::writeSound(const uint8_t* bytes, size_t size) {
    if (!m_file || m_failed) return AVIERR_ERROR;
    if (!m_hasSound) return AVIERR_BADFORMAT;
    // Tested before the pointer, so an empty sound may come with null.
    if (size == 0) return AVIERR_OK;
    if (!bytes) return AVIERR_BADPARAM;
    // The size test comes first so that the sum in writeChunk cannot wrap around.
    if (size > kMaxFileBytes || !writeChunk(fourcc("01wb"), bytes, size, kKeyFrame)) return AVIERR_FILEWRITE;
    m_soundBytes += size;
    m_maxSoundChunk = std::max<uint32_t>(m_maxSoundChunk, uint32_t(size));
    return AVIERR_OK;
}

bool AviFile::close() {
    if (!m_file) return false;
    // A video needs a picture: without one there is nothing to play.
    bool ok = !m_failed && m_width > 0;
    if (ok) {
        // The index goes at the current end of the file, right after the last chunk, so it must be
        // written before the seek to the start.
        Bytes idx;
        const size_t at = idx.begin(fourcc("idx1"));
        for (const IndexEntry& e : m_index) {
            idx.u32(e.chunkId);
            idx.u32(e.flags);
            idx.u32(e.offset);
            idx.u32(e.size);
        }
        idx.end(at);
        ok = std::fwrite(idx.b.data(), 1, idx.b.size(), m_file) == idx.b.size();
    }
    if (ok) {
        const uint64_t fileSize = kHeaderRoom + 12 + m_moviBytes + 8 + 16 * m_index.size();
        Bytes h;
        h.u32(fourcc("RIFF"));
        // The RIFF size leaves out its own 8-byte header.
        h.u32(uint32_t(fileSize - 8));
        h.u32(fourcc("AVI "));
        const size_t hdrl = h.list(fourcc("hdrl"));
        const size_t avih = h.begin(fourcc("avih"));
        const uint32_t streams = m_hasSound ? 2 : 1;
        const uint32_t frameBytes = m_maxVideoChunk + 8;
        // Scale 1 and rate 25 give 40000 microseconds.
        h.u32(uint32_t(1000000.0 * m_scale / m_rate + 0.5));  // microseconds per frame
        h.u32(uint32_t(std::min<uint64_t>(uint64_t(frameBytes) * m_rate / m_scale +
                                              (m_hasSound ? m_sound.avgBytesPerSec : 0),
                                          std::numeric_limits<uint32_t>::max())));
        h.u32(0);          // padding granularity
        h.u32(kHasIndex);  // flags
        h.u32(uint32_t(m_videoLength));
        h.u32(0);  // initial frames
        h.u32(streams);
        // The largest chunk of either stream including its 8-byte header, as a reading buffer
        // hint.
        h.u32(std::max(frameBytes, m_maxSoundChunk + 8));
        h.u32(uint32_t(m_codedWidth));
        h.u32(uint32_t(m_codedHeight));
        for (int i = 0; i < 4; ++i) h.u32(0);
        h.end(avih);

        // Streams are numbered by the order of their lists: video must come first to match the
        // 00dc chunks, sound second to match 01wb.
        const size_t vstrl = h.list(fourcc("strl"));
        const size_t vstrh = h.begin(fourcc("strh"));
        h.u32(fourcc("vids"));
        h.u32(fourcc("msvc"));
        h.u32(0);  // flags
        h.u16(0);  // priority
        h.u16(0);  // language
        h.u32(0);  // initial frames
        // Rate divided by scale is the frame rate: 25 over 2 is 12.5 frames a second.
        h.u32(m_scale);
        h.u32(m_rate);
        h.u32(0);  // start
        h.u32(uint32_t(m_videoLength));
        h.u32(m_maxVideoChunk);
        h.u32(uint32_t(m_quality));
        h.u32(0);  // sample size: frames vary
        h.u16(0);
        h.u16(0);
        h.u16(uint32_t(m_codedWidth));
        h.u16(uint32_t(m_codedHeight));
        h.end(vstrh);
        const size_t vstrf = h.begin(fourcc("strf"));
        // The 40-byte bitmap header; its positive height means rows from the bottom, as the blocks
        // are coded.
        h.u32(40);
        h.u32(uint32_t(m_codedWidth));
        h.u32(uint32_t(m_codedHeight));
        h.u16(1);
        h.u16(16);
        h.u32(fourcc("CRAM"));
        h.u32(uint32_t(m_codedWidth) * uint32_t(m_codedHeight) * 2);
        for (int i = 0; i < 4; ++i) h.u32(0);
        h.end(vstrf);
        h.end(vstrl);

        if (m_hasSound) {
            const size_t astrl = h.list(fourcc("strl"));
            const size_t astrh = h.begin(fourcc("strh"));
            h.u32(fourcc("auds"));
            h.u32(0);
            h.u32(0);
            h.u16(0);
            h.u16(0);
            h.u32(0);
            // Rate over scale gives sample frames a second (176400 / 4 = 44100), and the length
            // below counts the same unit.
            h.u32(m_sound.blockAlign);
            h.u32(uint32_t(m_sound.blockAlign) * m_sound.samplesPerSec);
            h.u32(0);
            h.u32(uint32_t(m_soundBytes / m_sound.blockAlign));
            h.u32(m_maxSoundChunk);
            h.u32(0xFFFFFFFFu);  // quality -1
            h.u32(m_sound.blockAlign);
            for (int i = 0; i < 4; ++i) h.u16(0);
            h.end(astrh);
            const size_t astrf = h.begin(fourcc("strf"));
            h.u16(m_sound.formatTag);
            h.u16(m_sound.channels);
            h.u32(m_sound.samplesPerSec);
            h.u32(m_sound.avgBytesPerSec);
            h.u16(m_sound.blockAlign);
            h.u16(m_sound.bitsPerSample);
            h.u16(0);
            h.end(astrf);
            h.end(astrl);
        }
        h.end(hdrl);
        // The rest of the room is a JUNK chunk, then the 'movi' list header.
        h.u32(fourcc("JUNK"));
        // Fills the room up to the list header: video-only headers end at 212, the JUNK id brings
        // that to 216, and 1024 - 216 - 4 leaves 804 bytes.
        h.u32(uint32_t(kHeaderRoom - h.b.size() - 4));
        h.b.resize(kHeaderRoom, 0);
        h.u32(fourcc("LIST"));
        // The buffer stops after this size, so the 'movi' letters from open() are not overwritten.
        // The test below demands exactly that length before touching the file.
        h.u32(uint32_t(4 + m_moviBytes));
        ok = h.b.size() == size_t(kHeaderRoom + 8) && std::fseek(m_file, 0, SEEK_SET) == 0 &&
             std::fwrite(h.b.data(), 1, h.b.size(), m_file) == h.b.size();
    }
    // On the disk before the rename: a crash after it finds the new video whole.
    ok = finish_part_file(m_file) == 0 && ok;
    // finish_part_file stands left of && and so runs even after a failure. Clearing the handle
    // leaves the destructor nothing to abandon.
    m_file = nullptr;
    std::error_code ec;
    if (ok) std::filesystem::rename(m_tempPath, m_path, ec);
    if (!ok || ec) {
        // Reusing ec is harmless to the result, as the rename's outcome has already been tested.
        std::filesystem::remove(m_tempPath, ec);
        return false;
    }
    return true;
}

void AviFile::abandon() {
    // Without an open file there is nothing to do, so open(), the destructor and avi_close() can
    // call this freely.
    if (!m_file) return;
    std::fclose(m_file);
    m_file = nullptr;
    std::error_code ec;
    std::filesystem::remove(m_tempPath, ec);
}

// ---- the writer module ---------------------------------------------------------------------

AviWriter* avi_open(const std::string& path, int period, const WaveFormat* audioFormat) {
    auto* writer = new AviWriter;
    // The period is the time scale against a rate of 25: period 5 shows 5 frames a second.
    writer->period = period > 0 ? period : 1;
    if (!writer->file.open(path, uint32_t(writer->period), 25)) {
        delete writer;
        return nullptr;
    }
    // Without a format the channels stay 0, and the first WAV supplies it.
    if (audioFormat) writer->audioFormat = *audioFormat;
    return writer;
}

long avi_add_frame(AviWriter* writer, const AviBitmap* bitmap, long position, int quality) {
    if (!writer) return AVIERR_BADHANDLE;
    // Bad arguments return before the error flag is touched, so the video can go on; a refusal by
    // writeFrame sets it and dooms the video.
    if (!bitmap || !bitmap->bits || bitmap->bitCount != 24) return AVIERR_BADPARAM;
    if (writer->error) return AVIERR_ERROR;
    const long result = writer->file.writeFrame(*bitmap, position, quality * 100);
    if (result != AVIERR_OK) {
        writer->error = true;
        return result;
    }
    ++writer->framesWritten;
    return AVIERR_OK;
}

long avi_add_wav(AviWriter* writer, const void* source, unsigned flags, long length, size_t size) {
    if (!writer) return AVIERR_BADHANDLE;
    if (!source) return AVIERR_BADPARAM;
    if (flags != kAviWavFromFile && flags != kAviWavFromMemory) return AVIERR_BADFLAGS;
    if (writer->error) return AVIERR_ERROR;
    WavSound wav;
    const long result = flags == kAviWavFromFile ? read_wav_file(static_cast<const char*>(source), wav)
                                                 : parse_wav_bytes(static_cast<const uint8_t*>(source), size, wav);
    if (result != AVIERR_OK) {
        writer->error = true;
        return result;
    }
    // A reference, so the first sound's format is stored in the writer and later sounds are
    // compared with it.
    WaveFormat& have = writer->audioFormat;
    const WaveFormat& got = wav.format;
    if (have.channels == 0) {
        have = got;
        have.extraSize = 0;
    } else if (have.formatTag != got.formatTag || have.channels != got.channels ||
               have.samplesPerSec != got.samplesPerSec || have.avgBytesPerSec != got.avgBytesPerSec ||
               have.blockAlign != got.blockAlign || have.bitsPerSample != got.bitsPerSample) {
        writer->error = true;
        return AVIERR_BADFORMAT;
    }
    AviFile& file = writer->file;
    if (!file.isOpen()) return AVIERR_ERROR;
    static_cast<void>(file.setSoundFormat(have));  // refused (already set) for a later sound
    // `length` frames at the video's 25 a second, whatever the channel count.
    const long samples = long(wav.samples.size() * 8 / got.bitsPerSample);
    // For 16-bit stereo at 44100, 50 frames allow 4 * 44100 * 50 / 25 = 352800 bytes, two seconds.
    // A length of 0 or less allows none.
    const uint64_t allowed = length > 0 ? uint64_t(got.blockAlign) * got.samplesPerSec * uint64_t(length) / 25 : 0;
    // Cuts to whole sample frames: 16-bit stereo at 5512 allows 881 bytes for one frame, of which
    // 880 are written. A shorter WAV is written whole, without added silence.
    const size_t bytesToWrite = size_t(std::min<uint64_t>(wav.samples.size(), allowed - allowed % got.blockAlign));
    const long written = file.writeSound(wav.samples.data(), bytesToWrite);
    if (written != AVIERR_OK) {
        writer->error = true;
        return written;
    }
    writer->audioSamplesWritten += samples;
    return AVIERR_OK;
}

long avi_close(AviWriter* writer) {
    if (!writer) return AVIERR_OK;
    long result = AVIERR_OK;
    // After an earlier error the file is discarded without trying to complete it. The writer is
    // freed on every path, so the pointer is invalid afterwards even when an error is returned.
    if (writer->error) {
        writer->file.abandon();
        result = AVIERR_ERROR;
    } else if (!writer->file.close()) {
        result = AVIERR_FILEWRITE;
    }
    delete writer;
    return result;
}
