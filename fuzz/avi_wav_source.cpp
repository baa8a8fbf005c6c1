// The sound source of a video given as a WAV file's bytes in memory, read through libsndfile.
#include "imaging/avi_writer.h"

namespace {

void check(long result, const WavSound& wav) {
    if (result != AVIERR_OK) {
        if (wav.problem.empty()) __builtin_trap();
        return;
    }
    // What is taken is whole sample blocks of a sound the writer takes.
    const WaveFormat& f = wav.format;
    if (f.blockAlign == 0 || wav.samples.size() % f.blockAlign != 0 || (f.channels != 1 && f.channels != 2) ||
        (f.bitsPerSample != 8 && f.bitsPerSample != 16) || f.samplesPerSec < 100 || f.samplesPerSec > 200000)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WavSound wav;
    check(parse_wav_bytes(data, size, wav), wav);
    return 0;
}
