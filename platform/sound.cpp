#include "platform/sound.h"

#include "platform/paths.h"
#include "platform/regular_file.h"
#include "platform/sound_libraries.h"
#include "platform/ui_services.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include <unistd.h>

CSoundDevice* g_sound_device = nullptr;
CSoundBuffer* g_background_player = nullptr;
int g_sound_sample_rate = 11025;
int g_sound_bits = 16;
int g_background_sound_on = 1;
int g_sound_volume = 1;

namespace {

// SDL_mixer is one mixer per process: the device that opened it.
CSoundDevice* s_mixer_owner = nullptr;

bool is_wav(const SF_INFO& info) {
    int major = info.format & SF_FORMAT_TYPEMASK;
    return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64;
}

// The width of a sample as the file stores it; codings that pack samples count as their 16-bit
// decoded form, as MP3 does.
int file_bits_per_sample(const SF_INFO& info) {
    switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return 8;
    case SF_FORMAT_PCM_24:
        return 24;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 32;
    case SF_FORMAT_DOUBLE:
        return 64;
    default:
        return 16;
    }
}

// The bytes a header's frame count claims (0 when it tells none), held just above the largest
// buffer when the product would pass it.
uint64_t claimed_bytes(int64_t frames, uint64_t bytes_per_frame) {
    if (frames <= 0 || bytes_per_frame == 0) return 0;
    return static_cast<uint64_t>(frames) > kSoundMaxBytes / bytes_per_frame
               ? kSoundMaxBytes + 1
               : static_cast<uint64_t>(frames) * bytes_per_frame;
}

// Reads until the decoder stops giving frames: the frame count in the header is only a hint,
// good enough to refuse a file that says it is too big before anything is decoded.
std::optional<SoundPcm> decode_wav(SNDFILE* file, const SF_INFO& info, std::string* problem) {
    if (!file) return std::nullopt;
    std::optional<SoundPcm> result;
    std::string refusal;
    if (is_wav(info)) {
        const int bits = file_bits_per_sample(info);
        const uint64_t bytes_per_frame = static_cast<uint64_t>(std::max(info.channels, 0)) * (bits / 8);
        const uint64_t claimed = info.frames != SF_COUNT_MAX ? claimed_bytes(info.frames, bytes_per_frame) : 0;
        refusal = sound_format_problem(info.samplerate, info.channels, claimed);
        if (refusal.empty()) {
            SoundPcm pcm;
            pcm.sampleRate = info.samplerate;
            pcm.channels = info.channels;
            pcm.bitsPerSample = bits;
            constexpr sf_count_t kFrames = 4096;
            std::vector<int16_t> block(static_cast<size_t>(kFrames) * info.channels);
            for (;;) {
                sf_count_t got = sndfile_library().sf_readf_short(file, block.data(), kFrames);
                if (got <= 0) break;
                pcm.samples.insert(pcm.samples.end(), block.begin(),
                                   block.begin() + static_cast<ptrdiff_t>(got * info.channels));
                if (pcm.fileBytes() > kSoundMaxBytes) {
                    refusal = sound_format_problem(info.samplerate, info.channels, pcm.fileBytes());
                    break;
                }
            }
            if (refusal.empty() && sndfile_library().sf_error(file) == SF_ERR_NO_ERROR && !pcm.samples.empty())
                result = std::move(pcm);
        }
    }
    sndfile_library().sf_close(file);
    if (problem) *problem = refusal;
    return result;
}

struct MemoryFile {
    const unsigned char* data;
    sf_count_t size;
    sf_count_t pos;
};

sf_count_t mem_length(void* user) { return static_cast<MemoryFile*>(user)->size; }

sf_count_t mem_seek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : m->size;
    sf_count_t target = base + offset;
    // As a file seeks: past the end is allowed and reads nothing there. A refused seek left
    // libsndfile walking the same chunk again without end.
    if (target < 0) return -1;
    m->pos = target;
    return m->pos;
}

sf_count_t mem_read(void* out, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    const sf_count_t n = m->pos >= m->size ? 0 : std::clamp<sf_count_t>(count, 0, m->size - m->pos);
    if (n > 0) std::memcpy(out, m->data + m->pos, static_cast<size_t>(n));
    m->pos += n;
    return n;
}

sf_count_t mem_write(const void*, sf_count_t, void*) { return 0; }

sf_count_t mem_tell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

// The same memory as a reader for libmpg123 (POSIX read and lseek behaviour).
mpg123_ssize_t mp3_read(void* user, void* out, size_t count) {
    auto* m = static_cast<MemoryFile*>(user);
    const size_t n = m->pos >= m->size ? 0 : std::min(count, static_cast<size_t>(m->size - m->pos));
    if (n > 0) std::memcpy(out, m->data + m->pos, n);
    m->pos += static_cast<sf_count_t>(n);
    return static_cast<mpg123_ssize_t>(n);
}

off_t mp3_seek(void* user, off_t offset, int whence) {
    auto* m = static_cast<MemoryFile*>(user);
    return static_cast<off_t>(mem_seek(offset, whence, m));
}

// An MP3 decoder of our own: quiet, since a damaged frame is skipped and needs no line on
// standard error, and giving 16-bit signed samples at any of the stream's own rates.
struct Mp3Decoder {
    mpg123_handle* handle = nullptr;

    Mp3Decoder() {
        static const bool s_library = mpg123_library().ok && mpg123_library().mpg123_init() == MPG123_OK;
        if (!s_library) return;
        handle = mpg123_library().mpg123_new(nullptr, nullptr);
        if (!handle) return;
        const long* rates = nullptr;
        size_t count = 0;
        mpg123_library().mpg123_rates(&rates, &count);
        bool ok = mpg123_library().mpg123_param2(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0) == MPG123_OK &&
                  mpg123_library().mpg123_format_none(handle) == MPG123_OK;
        for (size_t i = 0; ok && i < count; ++i)
            ok = mpg123_library().mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16) == MPG123_OK;
        if (!ok) {
            mpg123_library().mpg123_delete(handle);
            handle = nullptr;
        }
    }
    ~Mp3Decoder() {
        if (!handle) return;
        mpg123_library().mpg123_close(handle);
        mpg123_library().mpg123_delete(handle);
    }
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;
};

// Decodes an opened stream at the format of its first frame; a later frame of another rate or
// channel count is converted to it. The length the stream tells (a header tag, else a guess
// from its size) is only a hint, good enough to refuse one that says it is too big; the size
// is checked again while decoding. A stream that breaks off keeps what came before, as a
// truncated WAV does.
std::optional<SoundPcm> decode_mp3(mpg123_handle* handle, std::string* problem) {
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_library().mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK ||
        encoding != MPG123_ENC_SIGNED_16 || rate <= 0 || rate > std::numeric_limits<int>::max())
        return std::nullopt;
    std::string refusal = sound_format_problem(static_cast<int>(rate), channels, 0);
    if (refusal.empty()) {
        const uint64_t bytes_per_frame = static_cast<uint64_t>(channels) * 2;
        const off_t frames = mpg123_library().mpg123_length(handle);
        if (frames > 0)
            refusal = sound_format_problem(static_cast<int>(rate), channels, claimed_bytes(frames, bytes_per_frame));
    }
    if (!refusal.empty()) {
        if (problem) *problem = refusal;
        return std::nullopt;
    }
    mpg123_library().mpg123_format_none(handle);
    mpg123_library().mpg123_format(handle, rate, channels == 2 ? MPG123_STEREO : MPG123_MONO, MPG123_ENC_SIGNED_16);

    SoundPcm pcm;
    pcm.sampleRate = static_cast<int>(rate);
    pcm.channels = channels;
    pcm.bitsPerSample = 16;
    std::vector<int16_t> block(16384);
    for (;;) {
        size_t got = 0;
        const int status = mpg123_library().mpg123_read(handle, block.data(), block.size() * sizeof(int16_t), &got);
        const size_t samples = std::min(got / sizeof(int16_t), block.size());
        pcm.samples.insert(pcm.samples.end(), block.begin(), block.begin() + static_cast<ptrdiff_t>(samples));
        if (pcm.fileBytes() > kSoundMaxBytes) {
            refusal = sound_format_problem(pcm.sampleRate, channels, pcm.fileBytes());
            break;
        }
        if (status == MPG123_NEW_FORMAT) {
            long new_rate = 0;
            int new_channels = 0, new_encoding = 0;
            if (mpg123_library().mpg123_getformat(handle, &new_rate, &new_channels, &new_encoding) != MPG123_OK ||
                new_rate != rate || new_channels != channels || new_encoding != MPG123_ENC_SIGNED_16)
                break;
            continue;
        }
        if (status != MPG123_OK || got == 0) break;
    }
    // Whole sample frames only.
    pcm.samples.resize(pcm.frames() * static_cast<size_t>(channels));
    if (problem) *problem = refusal;
    if (!refusal.empty() || pcm.samples.empty()) return std::nullopt;
    return pcm;
}

// What the first bytes and the fmt chunk say, read here rather than by libsndfile: its probing
// of a file that is not a WAV, and its decoding of MPEG in a WAV, go through a libmpg123 handle
// of its own that prints a line for every damaged frame. MPEG in a WAV is decoded by our own
// handle, which steps over the RIFF chunks in front of the frames.
// Damaged: a chunk other than the samples runs past the end of the file, which libsndfile's
// chunk parser would read forever, before the samples or after them.
enum class Container { Other, Wav, MpegWav, Damaged };

// `read_at(offset, out, n)` gives how many bytes it could read there.
template <class ReadAt>
Container sniff_container(ReadAt read_at) {
    unsigned char head[12];
    if (read_at(0, head, sizeof head) != sizeof head || std::memcmp(head + 8, "WAVE", 4) != 0)
        return Container::Other;
    const bool big_endian = std::memcmp(head, "RIFX", 4) == 0;
    if (!big_endian && std::memcmp(head, "RIFF", 4) != 0 && std::memcmp(head, "RF64", 4) != 0 &&
        std::memcmp(head, "BW64", 4) != 0)
        return Container::Other;
    auto u32 = [big_endian](const unsigned char* p) {
        return big_endian ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                          : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    };
    uint64_t at = sizeof head;
    Container kind = Container::Wav;
    // Chunk sizes come from the file: the walk ends at the samples, at its end or after a bounded
    // number of chunks.
    for (int chunks = 0; chunks < 4096; ++chunks) {
        unsigned char chunk[10];
        const size_t got = read_at(at, chunk, sizeof chunk);
        if (got < 8) break;
        const uint32_t size = u32(chunk + 4);
        unsigned char last;
        const bool whole = size == 0 || read_at(at + 8 + size - 1, &last, 1) == 1;
        if (std::memcmp(chunk, "data", 4) == 0) {
            if (!whole) break;  // the samples may be cut short: nothing follows them then
            at += 8 + uint64_t(size) + (size & 1);
            continue;
        }
        if (!whole) return Container::Damaged;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && got == sizeof chunk) {
            const unsigned tag = big_endian ? unsigned(chunk[8]) << 8 | chunk[9] : unsigned(chunk[9]) << 8 | chunk[8];
            constexpr unsigned kWaveFormatMpeg = 0x0050, kWaveFormatMpegLayer3 = 0x0055;
            kind = tag == kWaveFormatMpeg || tag == kWaveFormatMpegLayer3 ? Container::MpegWav : Container::Wav;
        }
        at += 8 + uint64_t(size) + (size & 1);
    }
    return kind;
}

// The extension decides, the content must agree: a WAV of any coding is no MP3 file.
bool decoder_for(SoundFileKind kind, Container container) {
    if (container == Container::Damaged) return false;
    return kind == SoundFileKind::Mp3 ? container == Container::Other : container != Container::Other;
}

// Hundredths of a decibel to the mixer's 0..128.
int mixer_volume(long hundredths) {
    hundredths = std::clamp(hundredths, -10000L, 0L);
    return static_cast<int>(std::lround(MIX_MAX_VOLUME * std::pow(10.0, hundredths / 2000.0)));
}

}  // namespace

std::string sound_format_problem(int sampleRate, int channels, uint64_t bytes) {
    if (sampleRate < kSoundMinRate || sampleRate > kSoundMaxRate)
        return "的采样率 " + std::to_string(sampleRate) + " Hz 不能播放 (可播放 " +
               std::to_string(kSoundMinRate) + " 到 " + std::to_string(kSoundMaxRate) + " Hz)!";
    if (channels < 1 || channels > kSoundMaxChannels)
        return "有 " + std::to_string(channels) + " 个声道, 只能播放单声道或立体声!";
    if (bytes > kSoundMaxBytes)
        return "的声音数据太大, 超过 " + std::to_string(kSoundMaxBytes) + " 字节!";
    return {};
}

std::optional<SoundPcm> decode_sound_file(const std::string& localPath, SoundFileKind kind,
                                          std::string* problem) {
    if (problem) problem->clear();
    FileRefusal refusal;
    const int fd = open_regular_file_descriptor(localPath, &refusal);
    if (fd < 0) {
        if (problem) *problem = refusal_reason(refusal);
        return std::nullopt;
    }
    const Container container = sniff_container([&](uint64_t offset, unsigned char* out, size_t n) -> size_t {
        const ssize_t got = ::pread(fd, out, n, static_cast<off_t>(offset));
        return got > 0 ? static_cast<size_t>(got) : 0;
    });
    if (!decoder_for(kind, container)) {
        ::close(fd);
        if (problem) *problem = kind == SoundFileKind::Wav ? "不是WAV声音文件!" : "不是MP3声音文件!";
        return std::nullopt;
    }
    if (container == Container::Wav && !sndfile_library().ok) {
        ::close(fd);
        return std::nullopt;
    }
    if (container == Container::Wav) {
        SF_INFO info{};
        std::optional<SoundPcm> pcm = decode_wav(sndfile_library().sf_open_fd(fd, SFM_READ, &info, SF_FALSE), info, problem);
        ::close(fd);
        return pcm;
    }
    Mp3Decoder decoder;
    if (!decoder.handle || mpg123_library().mpg123_open_fd(decoder.handle, fd) != MPG123_OK) {
        ::close(fd);
        return std::nullopt;
    }
    std::optional<SoundPcm> pcm = decode_mp3(decoder.handle, problem);
    mpg123_library().mpg123_close(decoder.handle);
    ::close(fd);
    return pcm;
}

std::optional<SoundPcm> decode_sound_memory(const void* data, size_t size, SoundFileKind kind,
                                            std::string* problem) {
    if (problem) problem->clear();
    MemoryFile m{static_cast<const unsigned char*>(data), static_cast<sf_count_t>(size), 0};
    const Container container = sniff_container([&](uint64_t offset, unsigned char* out, size_t n) -> size_t {
        if (offset >= size) return 0;
        n = std::min<uint64_t>(n, size - offset);
        std::memcpy(out, m.data + offset, n);
        return n;
    });
    if (!decoder_for(kind, container)) return std::nullopt;
    if (container == Container::Wav) {
        if (!sndfile_library().ok) return std::nullopt;
        SF_VIRTUAL_IO io{mem_length, mem_seek, mem_read, mem_write, mem_tell};
        SF_INFO info{};
        SNDFILE* file = sndfile_library().sf_open_virtual(&io, SFM_READ, &info, &m);
        return decode_wav(file, info, problem);
    }
    Mp3Decoder decoder;
    if (!decoder.handle ||
        mpg123_library().mpg123_replace_reader_handle(decoder.handle, mp3_read, mp3_seek, nullptr) != MPG123_OK ||
        mpg123_library().mpg123_open_handle(decoder.handle, &m) != MPG123_OK)
        return std::nullopt;
    return decode_mp3(decoder.handle, problem);
}

// ---------------------------------------------------------------------------------------------

CSoundDevice::CSoundDevice() = default;

CSoundDevice::~CSoundDevice() { release(); }

namespace {

// The audio subsystem started (on the driver asked for, else the first that starts) and the
// mixer opened on its default output.
bool open_default_output(int rate, uint16_t format, int channels) {
    if (!sdl_library().ok || !mixer_library().ok) return false;
    if (sdl_library().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (mixer_library().Mix_OpenAudioDevice(rate, format, channels, 1024, nullptr, 0) == 0) return true;
    sdl_library().SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

// The same on SDL's silent driver, which takes the samples at the device's pace and plays none.
bool open_silent_output(int rate, uint16_t format, int channels) {
    if (!sdl_library().ok) return false;
    sdl_library().SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const bool opened = open_default_output(rate, format, channels);
    sdl_library().SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    return opened;
}

// Whether the audio drivers know of any output device; a machine without one has no driver
// that starts, or one that lists nothing.
bool output_device_exists() {
    if (!sdl_library().ok) return false;
    if (sdl_library().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    const bool listed = sdl_library().SDL_GetNumAudioDevices(0) > 0;
    sdl_library().SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return listed;
}

}  // namespace

int CSoundDevice::openMixer(int rate, uint16_t format, int channels) {
    if (m_open) return 1;
    if (s_mixer_owner) return 0;
    // Without any output device the program runs silently; only a device that exists and fails
    // to open is a failure for the caller to report.
    if (!open_default_output(rate, format, channels) &&
        (output_device_exists() || !open_silent_output(rate, format, channels)))
        return 0;
    int got_rate = 0, got_channels = 0;
    Uint16 got_format = 0;
    mixer_library().Mix_QuerySpec(&got_rate, &got_format, &got_channels);
    mixer_library().Mix_AllocateChannels(0);
    m_open = true;
    m_rate = got_rate;
    m_format = got_format;
    m_bits = static_cast<int>(SDL_AUDIO_BITSIZE(got_format));
    m_channels = got_channels;
    s_mixer_owner = this;
    return 1;
}

int CSoundDevice::create(int sampleRate, int bitsPerSample, int stereo) {
    int rate = std::clamp(sampleRate, kMinRate, kMaxRate);
    uint16_t format = bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16SYS;
    if (openMixer(rate, format, stereo ? 2 : 1)) return 1;
    return createNormal();
}

int CSoundDevice::createNormal() {
    return openMixer(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, MIX_DEFAULT_CHANNELS);
}

void CSoundDevice::release() {
    // Buffers hold chunks of this mixer: free them before it goes.
    while (!m_buffers.empty()) m_buffers.back()->release();
    if (!m_open) return;
    mixer_library().Mix_HaltChannel(-1);
    mixer_library().Mix_CloseAudio();
    sdl_library().SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_open = false;
    m_channel_used.clear();
    if (s_mixer_owner == this) s_mixer_owner = nullptr;
}

int CSoundDevice::acquireChannel() {
    for (size_t i = 0; i < m_channel_used.size(); ++i) {
        if (!m_channel_used[i]) {
            m_channel_used[i] = true;
            return static_cast<int>(i);
        }
    }
    m_channel_used.push_back(true);
    mixer_library().Mix_AllocateChannels(static_cast<int>(m_channel_used.size()));
    return static_cast<int>(m_channel_used.size() - 1);
}

void CSoundDevice::releaseChannel(int channel) {
    if (channel < 0 || static_cast<size_t>(channel) >= m_channel_used.size()) return;
    mixer_library().Mix_HaltChannel(channel);
    mixer_library().Mix_SetPanning(channel, 255, 255);
    m_channel_used[static_cast<size_t>(channel)] = false;
}

void CSoundDevice::attach(CSoundBuffer* buffer) {
    if (std::find(m_buffers.begin(), m_buffers.end(), buffer) == m_buffers.end())
        m_buffers.push_back(buffer);
}

void CSoundDevice::detach(CSoundBuffer* buffer) {
    m_buffers.erase(std::remove(m_buffers.begin(), m_buffers.end(), buffer), m_buffers.end());
}

void CSoundDevice::setRecording(bool on, const double* clock) {
    std::lock_guard lock(m_events_mutex);
    m_recording = on;
    m_clock = clock;
}

std::vector<SoundEvent> CSoundDevice::events() const {
    std::lock_guard lock(m_events_mutex);
    return m_events;
}

void CSoundDevice::clearEvents() {
    std::lock_guard lock(m_events_mutex);
    m_events.clear();
}

void CSoundDevice::record(SoundEvent::Kind kind, const CSoundBuffer& buffer) {
    std::lock_guard lock(m_events_mutex);
    if (!m_recording) return;
    m_events.push_back({kind, &buffer, buffer.path(), m_clock ? *m_clock : 0.0, buffer.volume(),
                        buffer.looping()});
}

// ---------------------------------------------------------------------------------------------

CSoundBuffer::~CSoundBuffer() { release(); }

void CSoundBuffer::release() {
    if (m_chunk) {
        if (m_device) m_device->releaseChannel(m_channel);
        mixer_library().Mix_FreeChunk(m_chunk);
        m_chunk = nullptr;
    }
    m_channel = -1;
    m_device_pcm.clear();
    m_device_pcm.shrink_to_fit();
    m_size = 0;
    m_rate = 0;
    m_channels = 0;
    m_bits = 0;
    m_started = false;
    m_looping = false;
    detachFromDevice();
}

void CSoundBuffer::detachFromDevice() {
    if (m_device) m_device->detach(this);
    m_device = nullptr;
}

int CSoundBuffer::loadFile(CSoundDevice* device, const char* path) {
    if (!path || !*path) return 0;
    if (!device || !device->isOpen()) return 0;
    release();
    m_path = path;

    std::optional<SoundPcm> pcm;
    std::string problem;
    std::string ext = extension_of(m_path);
    if (ext == ".wav") pcm = decode_sound_file(m_path, SoundFileKind::Wav, &problem);
    else if (ext == ".mp3") pcm = decode_sound_file(m_path, SoundFileKind::Mp3, &problem);

    // The device's copy grows with the ratio of the rates: a low-rate file must not make it
    // larger than a buffer holds.
    uint64_t device_bytes = 0;
    if (pcm) {
        const uint64_t device_frames =
            (static_cast<uint64_t>(pcm->frames()) * static_cast<uint64_t>(device->m_rate) +
             static_cast<uint64_t>(pcm->sampleRate) - 1) / static_cast<uint64_t>(pcm->sampleRate);
        device_bytes = device_frames * static_cast<uint64_t>(device->m_channels) *
                                      static_cast<uint64_t>(SDL_AUDIO_BITSIZE(device->m_format) / 8);
        if (device_bytes > kSoundMaxBytes) {
            problem = "的声音数据转换为设备的格式后超过 " + std::to_string(kSoundMaxBytes) + " 字节!";
            pcm.reset();
        }
    }
    if (!pcm && problem.empty()) problem = "不能解码, 文件已损坏!";
    if (!problem.empty()) ui_services().infoAddLine("出错: 音频文件'" + m_path + "'" + problem);
    if (!pcm) return 0;
    // The device could not take what was decoded.
    const auto refused_by_device = [this] {
        ui_services().infoAddLine("出错: 音频文件'" + m_path + "'不能在声音设备上播放: " + sdl_library().SDL_GetError());
        m_device_pcm.clear();
        return 0;
    };

    // Converted a block at a time, so the work needs no more room than the result.
    SDL_AudioStream* stream = sdl_library().SDL_NewAudioStream(
        AUDIO_S16SYS, static_cast<Uint8>(pcm->channels), pcm->sampleRate, device->m_format,
        static_cast<Uint8>(device->m_channels), device->m_rate);
    if (!stream) return refused_by_device();
    m_device_pcm.reserve(static_cast<size_t>(device_bytes) + 4096);
    auto drain = [&] {
        int available = sdl_library().SDL_AudioStreamAvailable(stream);
        if (available <= 0) return;
        size_t old = m_device_pcm.size();
        m_device_pcm.resize(old + static_cast<size_t>(available));
        int got = sdl_library().SDL_AudioStreamGet(stream, m_device_pcm.data() + old, available);
        m_device_pcm.resize(old + static_cast<size_t>(std::max(got, 0)));
    };
    bool ok = true;
    constexpr size_t kBlockSamples = 1 << 16;
    for (size_t at = 0; ok && at < pcm->samples.size(); at += kBlockSamples) {
        size_t n = std::min(kBlockSamples, pcm->samples.size() - at);
        ok = sdl_library().SDL_AudioStreamPut(stream, pcm->samples.data() + at, static_cast<int>(n * sizeof(int16_t))) == 0;
        drain();
    }
    ok = ok && sdl_library().SDL_AudioStreamFlush(stream) == 0;
    if (ok) drain();
    sdl_library().SDL_FreeAudioStream(stream);
    if (!ok || m_device_pcm.empty()) return refused_by_device();
    m_chunk = mixer_library().Mix_QuickLoad_RAW(m_device_pcm.data(), static_cast<Uint32>(m_device_pcm.size()));
    if (!m_chunk) return refused_by_device();
    m_device = device;
    device->attach(this);
    m_channel = device->acquireChannel();
    m_size = pcm->fileBytes();
    m_rate = pcm->sampleRate;
    m_channels = pcm->channels;
    m_bits = pcm->bitsPerSample;
    applyVolume();
    return 1;
}

bool CSoundBuffer::isPlaying() const {
    return m_chunk && m_channel >= 0 && mixer_library().Mix_Playing(m_channel) && mixer_library().Mix_GetChunk(m_channel) == m_chunk;
}

int CSoundBuffer::play(long pan, int flags) {
    if (!m_device || !m_chunk) return 0;
    if (pan != m_pan) {
        m_pan = std::clamp(pan, -10000L, 10000L);
        // A negative pan attenuates the right side, a positive one the left.
        int quiet = static_cast<int>(std::lround(255 * std::pow(10.0, -std::abs(m_pan) / 2000.0)));
        mixer_library().Mix_SetPanning(m_channel, static_cast<Uint8>(m_pan > 0 ? quiet : 255),
                       static_cast<Uint8>(m_pan < 0 ? quiet : 255));
    }
    if (isPlaying() || m_started) return 1;
    m_looping = (flags & kSoundPlayLooping) != 0;
    if (mixer_library().Mix_PlayChannel(m_channel, m_chunk, m_looping ? -1 : 0) < 0) return 0;
    m_started = true;
    m_device->record(SoundEvent::Kind::Start, *this);
    return 1;
}

void CSoundBuffer::stop() {
    if (!m_chunk) return;
    bool was_started = m_started;
    mixer_library().Mix_HaltChannel(m_channel);
    m_started = false;
    if (was_started && m_device) m_device->record(SoundEvent::Kind::Stop, *this);
}

void CSoundBuffer::setVolume(long hundredthsOfDecibel) {
    m_volume = std::clamp(hundredthsOfDecibel, -10000L, 0L);
    applyVolume();
}

void CSoundBuffer::applyVolume() {
    if (m_chunk && m_channel >= 0) mixer_library().Mix_Volume(m_channel, mixer_volume(m_volume));
}

bool prepare_background_player() {
    if (!g_sound_device) {
        auto* device = new CSoundDevice;
        if (!device->create(g_sound_sample_rate, g_sound_bits, 0)) {
            delete device;
            message_box_ok("不能建立Direct Sound !");
            return false;
        }
        g_sound_device = device;
    }
    if (!g_background_player) g_background_player = new CSoundBuffer;
    g_background_player->stop();
    g_background_player->release();
    return true;
}
