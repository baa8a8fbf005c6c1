// The sound of a video as the video maker reads it: a WAV file by name, through libsndfile.
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "imaging/avi_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz_scratch_path("avi_wav_file", "sound.wav");
    if (!fuzz_write_file(path, std::vector<uint8_t>(data, data + size))) return 0;
    WavSound wav;
    const long result = read_wav_file(path, wav);
    if (result != AVIERR_OK) {
        if (wav.problem.empty()) __builtin_trap();
        return 0;
    }
    const WaveFormat& f = wav.format;
    if (f.blockAlign == 0 || wav.samples.size() % f.blockAlign != 0 || f.avgBytesPerSec != f.samplesPerSec * f.blockAlign)
        __builtin_trap();
    return 0;
}
