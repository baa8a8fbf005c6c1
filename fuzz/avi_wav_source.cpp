// The sound source of a video: a WAV file's bytes taken by their canonical header.
#include "imaging/avi_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WavSound wav;
    if (parse_wav_bytes(data, size, wav) != AVIERR_OK) return 0;
    // What is taken lies inside the bytes, in whole sample blocks of a sound the writer takes.
    const WaveFormat& f = wav.format;
    if (wav.samples != data + 44 || wav.dataSize > size - 44 || f.blockAlign == 0 || wav.dataSize % f.blockAlign != 0 ||
        (f.channels != 1 && f.channels != 2) || f.samplesPerSec < 100 || f.samplesPerSec > 200000)
        __builtin_trap();
    volatile uint8_t sum = 0;
    for (size_t i = 0; i < wav.dataSize; ++i) sum = uint8_t(sum + wav.samples[i]);
    return 0;
}
