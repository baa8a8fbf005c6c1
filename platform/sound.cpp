#include "platform/sound.h"

#include "platform/paths.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

CSoundDevice* g_sound_device = nullptr;
CSoundBuffer* g_background_player = nullptr;
int g_sound_sample_rate = 11025;
int g_sound_bits = 16;
int g_background_sound_on = 1;
int g_sound_volume = 1;

namespace {

// SDL_mixer is one mixer per process: the device that opened it.
CSoundDevice* s_mixer_owner = nullptr;

bool kind_matches(const SF_INFO& info, SoundFileKind kind) {
    int major = info.format & SF_FORMAT_TYPEMASK;
    if (kind == SoundFileKind::Mp3) return major == SF_FORMAT_MPEG;
    return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64;
}

// Reads until the decoder stops giving frames: the frame count in the header is only a hint.
std::optional<SoundPcm> decode_open_file(SNDFILE* file, const SF_INFO& info, SoundFileKind kind) {
    if (!file) return std::nullopt;
    std::optional<SoundPcm> result;
    if (kind_matches(info, kind) && (info.channels == 1 || info.channels == 2) &&
        info.samplerate > 0) {
        SoundPcm pcm;
        pcm.sampleRate = info.samplerate;
        pcm.channels = info.channels;
        constexpr sf_count_t kFrames = 4096;
        std::vector<int16_t> block(static_cast<size_t>(kFrames) * info.channels);
        for (;;) {
            sf_count_t got = sf_readf_short(file, block.data(), kFrames);
            if (got <= 0) break;
            pcm.samples.insert(pcm.samples.end(), block.begin(),
                               block.begin() + static_cast<ptrdiff_t>(got * info.channels));
        }
        if (sf_error(file) == SF_ERR_NO_ERROR && !pcm.samples.empty()) result = std::move(pcm);
    }
    sf_close(file);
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
    if (target < 0 || target > m->size) return -1;
    m->pos = target;
    return m->pos;
}

sf_count_t mem_read(void* out, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    sf_count_t n = std::clamp<sf_count_t>(count, 0, m->size - m->pos);
    if (n > 0) std::memcpy(out, m->data + m->pos, static_cast<size_t>(n));
    m->pos += n;
    return n;
}

sf_count_t mem_write(const void*, sf_count_t, void*) { return 0; }

sf_count_t mem_tell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

// Hundredths of a decibel to the mixer's 0..128.
int mixer_volume(long hundredths) {
    hundredths = std::clamp(hundredths, -10000L, 0L);
    return static_cast<int>(std::lround(MIX_MAX_VOLUME * std::pow(10.0, hundredths / 2000.0)));
}

}  // namespace

std::optional<SoundPcm> decode_sound_file(const std::string& localPath, SoundFileKind kind) {
    SF_INFO info{};
    SNDFILE* file = sf_open(localPath.c_str(), SFM_READ, &info);
    return decode_open_file(file, info, kind);
}

std::optional<SoundPcm> decode_sound_memory(const void* data, size_t size, SoundFileKind kind) {
    MemoryFile m{static_cast<const unsigned char*>(data), static_cast<sf_count_t>(size), 0};
    SF_VIRTUAL_IO io{mem_length, mem_seek, mem_read, mem_write, mem_tell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &m);
    return decode_open_file(file, info, kind);
}

// ---------------------------------------------------------------------------------------------

CSoundDevice::CSoundDevice() = default;

CSoundDevice::~CSoundDevice() { release(); }

int CSoundDevice::openMixer(int rate, uint16_t format, int channels) {
    if (m_open) return 1;
    if (s_mixer_owner) return 0;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    // The mixer converts to whatever the hardware takes, so the format asked for is what we get.
    if (Mix_OpenAudioDevice(rate, format, channels, 1024, nullptr, 0) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    int got_rate = 0, got_channels = 0;
    Uint16 got_format = 0;
    Mix_QuerySpec(&got_rate, &got_format, &got_channels);
    Mix_AllocateChannels(0);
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
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
    Mix_AllocateChannels(static_cast<int>(m_channel_used.size()));
    return static_cast<int>(m_channel_used.size() - 1);
}

void CSoundDevice::releaseChannel(int channel) {
    if (channel < 0 || static_cast<size_t>(channel) >= m_channel_used.size()) return;
    Mix_HaltChannel(channel);
    Mix_SetPanning(channel, 255, 255);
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
        Mix_FreeChunk(m_chunk);
        m_chunk = nullptr;
    }
    m_channel = -1;
    m_device_pcm.clear();
    m_device_pcm.shrink_to_fit();
    m_size = 0;
    m_rate = 0;
    m_channels = 0;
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
    release();
    m_path = path;
    if (!device || !device->isOpen()) return 0;

    std::optional<SoundPcm> pcm;
    std::string ext = extension_of(m_path);
    if (ext == ".wav") pcm = decode_sound_file(m_path, SoundFileKind::Wav);
    else if (ext == ".mp3") pcm = decode_sound_file(m_path, SoundFileKind::Mp3);
    if (!pcm) return 0;

    size_t src_bytes = pcm->samples.size() * sizeof(int16_t);
    SDL_AudioCVT cvt;
    int need = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(pcm->channels),
                                 pcm->sampleRate, device->m_format,
                                 static_cast<Uint8>(device->m_channels), device->m_rate);
    if (need < 0) return 0;
    // The conversion works in place in a buffer len_mult times the source.
    size_t mult = need ? static_cast<size_t>(std::max(cvt.len_mult, 1)) : 1;
    if (src_bytes > static_cast<size_t>(std::numeric_limits<int>::max()) / mult) return 0;
    m_device_pcm.resize(src_bytes * mult);
    std::memcpy(m_device_pcm.data(), pcm->samples.data(), src_bytes);
    size_t out_bytes = src_bytes;
    if (need) {
        cvt.buf = m_device_pcm.data();
        cvt.len = static_cast<int>(src_bytes);
        if (SDL_ConvertAudio(&cvt) != 0) {
            m_device_pcm.clear();
            return 0;
        }
        out_bytes = static_cast<size_t>(cvt.len_cvt);
    }
    m_device_pcm.resize(out_bytes);
    m_chunk = Mix_QuickLoad_RAW(m_device_pcm.data(), static_cast<Uint32>(out_bytes));
    if (!m_chunk) {
        m_device_pcm.clear();
        return 0;
    }
    m_device = device;
    device->attach(this);
    m_channel = device->acquireChannel();
    m_size = src_bytes;
    m_rate = pcm->sampleRate;
    m_channels = pcm->channels;
    applyVolume();
    return 1;
}

bool CSoundBuffer::isPlaying() const {
    return m_chunk && m_channel >= 0 && Mix_Playing(m_channel) && Mix_GetChunk(m_channel) == m_chunk;
}

int CSoundBuffer::play(long pan, int flags) {
    if (!m_device || !m_chunk) return 0;
    if (pan != m_pan) {
        m_pan = std::clamp(pan, -10000L, 10000L);
        // A negative pan attenuates the right side, a positive one the left.
        int quiet = static_cast<int>(std::lround(255 * std::pow(10.0, -std::abs(m_pan) / 2000.0)));
        Mix_SetPanning(m_channel, static_cast<Uint8>(m_pan > 0 ? quiet : 255),
                       static_cast<Uint8>(m_pan < 0 ? quiet : 255));
    }
    if (isPlaying() || m_started) return 1;
    m_looping = (flags & kSoundPlayLooping) != 0;
    if (Mix_PlayChannel(m_channel, m_chunk, m_looping ? -1 : 0) < 0) return 0;
    m_started = true;
    m_device->record(SoundEvent::Kind::Start, *this);
    return 1;
}

void CSoundBuffer::stop() {
    if (!m_chunk) return;
    bool was_started = m_started;
    Mix_HaltChannel(m_channel);
    m_started = false;
    if (was_started && m_device) m_device->record(SoundEvent::Kind::Stop, *this);
}

void CSoundBuffer::setVolume(long hundredthsOfDecibel) {
    m_volume = std::clamp(hundredthsOfDecibel, -10000L, 0L);
    applyVolume();
}

void CSoundBuffer::applyVolume() {
    if (m_chunk && m_channel >= 0) Mix_Volume(m_channel, mixer_volume(m_volume));
}
