// The sound decoder over bytes in memory, as WAV and as MP3.
#include "platform/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (SoundFileKind kind : {SoundFileKind::Wav, SoundFileKind::Mp3}) {
        if (auto pcm = decode_sound_memory(data, size, kind)) {
            if (pcm->channels < 1 || pcm->channels > 2 || pcm->samples.empty()) __builtin_trap();
        }
    }
    return 0;
}
