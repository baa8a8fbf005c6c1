// The frame-series opener (load_replay_frames) over numbered frame files made from the input:
// byte 0 gives the garment count (1 or 2), byte 1 the frame count (1 to 3); the rest is split at
// each "#3d\n" into the files of garment 1 frame 0, garment 2 frame 0, garment 1 frame 1, ...
// A file without a piece is missing. What a successful load replaced the store with must write
// out again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fileio/archive.h"
#include "fuzz/fuzz_input.h"
#include "fileio/cloth_file.h"
#include "scene/cloth_store.h"
#include "platform/ui_services.h"

namespace {

constexpr char kSeparator[] = "#3d\n";
constexpr int kMostGarments = 2;
constexpr int kMostFrames = 3;

const std::string& prefix() {
    static const std::string path = fuzz_scratch_path("frames", "run");
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScriptedUiServices ui;
    set_ui_services(&ui);
    ui.reset();
    if (size < 2) return 0;
    const int garments = 1 + data[0] % kMostGarments;
    const int frames = 1 + data[1] % kMostFrames;

    for (int frame = 0; frame < kMostFrames; ++frame)
        for (int garment = 1; garment <= kMostGarments; ++garment)
            std::remove(frame_file_name(prefix(), garment, frame).c_str());
    const uint8_t* piece = data + 2;
    const uint8_t* end = data + size;
    for (int k = 0; k < garments * frames && piece <= end; ++k) {
        const uint8_t* next = static_cast<const uint8_t*>(memmem(piece, size_t(end - piece), kSeparator, 4));
        const uint8_t* stop = next ? next : end;
        fuzz_write_file(frame_file_name(prefix(), 1 + k % garments, k / garments), std::vector<uint8_t>(piece, stop));
        if (!next) break;
        piece = next + 4;
    }
    if (load_replay_frames(prefix(), garments, 0, frames - 1, 1)) {
        Archive out = Archive::toMemory();
        write_cloth_set(out);
    }
    return 0;
}
