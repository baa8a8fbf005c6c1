// The sound decoder over bytes in memory, as WAV and as MP3.
#include "platform/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (SoundFileKind kind : {SoundFileKind::Wav, SoundFileKind::Mp3}) {
        std::string problem;
        if (auto pcm = decode_sound_memory(data, size, kind, &problem)) {
            if (pcm->channels < 1 || pcm->channels > 2 || pcm->samples.empty() || !problem.empty() ||
                pcm->fileBytes() > kSoundMaxBytes)
                __builtin_trap();
        }
    }
    return 0;
}
