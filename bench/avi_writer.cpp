// Writing AVI videos of 640 x 480 frames with our Microsoft Video 1 encoder, against ffmpeg's
// (`ffmpeg -c:v msvideo1`) on the same frames: frames per second, the file's size, and the mean
// channel error and PSNR of each video decoded again by ffmpeg, at our default settings and at
// our smallest (ratio 0, the setting nearest ffmpeg's size). Without ffmpeg the comparison is
// skipped.
#include "imaging/avi_writer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 640, kHeight = 480, kFrames = 50;
// A row is 1,920 bytes, a multiple of 4, so a bitmap row has no padding and these rows can be used
// as they are.
constexpr int kRowBytes = kWidth * 3;

// A moving scene with what rendered views hold: smooth shading, flat areas, hard edges, text-like
// detail and a little noise. Blue, green, red, bottom row first.
const std::vector<std::vector<uint8_t>>& frames() {
    // Built once, on the first call, and kept: 50 frames of 921,600 bytes, about 46 MB. The fixed
    // seed below gives each run the same pixels.
    static const std::vector<std::vector<uint8_t>> all = [] {
        std::vector<std::vector<uint8_t>> out(kFrames, std::vector<uint8_t>(size_t(kRowBytes) * kHeight));
        uint32_t seed = 12345;
        for (int n = 0; n < kFrames; ++n) {
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    seed = seed * 1664525u + 1013904223u;
                    // The top three bits give 0 to 7, so the noise runs from -4 to 3. The high
                    // bits are used because the low bits of such a generator repeat in short
                    // cycles.
                    const int noise = int(seed >> 29) - 4;
                    int r = 60 + 120 * x / kWidth, g = 90 + 100 * y / kHeight, b = 150;
                    const int cx = 120 + 6 * n, cy = 240;
                    const int dx = x - cx, dy = y - cy;
                    if (dx * dx + dy * dy < 80 * 80) {
                        // The shade falls from 255 at the centre to 96 at the rim, where the
                        // squared distance is at most 6,399.
                        const int shade = 255 - (dx * dx + dy * dy) / 40;
                        r = shade, g = shade / 3, b = shade / 4;
                    }
                    // Drawn after the disc, so it hides the part they share in late frames. It
                    // climbs two rows a frame.
                    if (x > 380 && x < 600 && y > 60 + 2 * n && y < 200 + 2 * n) r = 30, g = 160, b = 40;
                    if (y > 400 && ((x / 3 + y / 5) % 7 == 0)) r = g = b = 20;
                    uint8_t* p = &out[n][size_t(y) * kRowBytes + size_t(x) * 3];
                    // The clamp matters at the disc's centre, where red 255 plus noise 3 would
                    // wrap to 2 as a byte.
                    p[0] = uint8_t(std::clamp(b + noise, 0, 255));
                    p[1] = uint8_t(std::clamp(g + noise, 0, 255));
                    p[2] = uint8_t(std::clamp(r + noise, 0, 255));
                }
            }
        }
        return out;
    }();
    return all;
}

fs::path work_dir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("zelvik_bench_avi_" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

struct Result {
    double framesPerSecond = 0;
    // -1 means not measured; a real mean of absolute errors cannot be below 0.
    double meanError = -1;
    double psnr = 0;
    double megabytes = 0;
};
// The benchmarks store size and error here, Collect the speed, and main reads both. All three must
// spell a key alike, since operator[] makes a new entry for an unknown one.
std::map<std::string, Result> g_results;

bool have_ffmpeg() {
    static const bool found = std::system("command -v ffmpeg >/dev/null 2>&1") == 0;
    return found;
}

// The video decoded by ffmpeg, against the source frames (top row first there, bottom first here).
void measure_error(const fs::path& video, Result& result) {
    result.megabytes = double(fs::file_size(video)) / 1048576.0;
    if (!have_ffmpeg()) return;
    const fs::path raw = video.string() + ".rgb";
    const std::string command = "ffmpeg -v error -y -i '" + video.string() + "' -f rawvideo -pix_fmt rgb24 '" +
                                raw.string() + "'";
    if (std::system(command.c_str()) != 0) return;
    std::ifstream in(raw, std::ios::binary);
    const std::vector<uint8_t> rgb{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const size_t frameBytes = size_t(kRowBytes) * kHeight;
    // A missing or extra frame would pair the wrong pictures, so the error then stays unmeasured.
    if (rgb.size() != frameBytes * kFrames) return;
    double abs = 0, sq = 0;
    for (int n = 0; n < kFrames; ++n)
        for (int y = 0; y < kHeight; ++y) {
            const uint8_t* d = &rgb[frameBytes * n + size_t(y) * kRowBytes];
            // Decoded row 0 is the top one and pairs with stored row 479.
            const uint8_t* s = &frames()[n][size_t(kHeight - 1 - y) * kRowBytes];
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 3; ++c) {
                    // Red is byte 0 of the decoded pixel and byte 2 of the stored one, hence 2 -
                    // c.
                    const double e = double(d[x * 3 + c]) - double(s[x * 3 + 2 - c]);
                    abs += std::fabs(e);
                    sq += e * e;
                }
        }
    const double count = double(frameBytes) * kFrames;
    result.meanError = abs / count;
    // A mean squared error of 65.025 gives 10 * log10(1000) = 30 dB; the smaller the error, the
    // higher the figure.
    result.psnr = 10 * std::log10(255.0 * 255.0 / (sq / count));
}

void BM_OurWriter(benchmark::State& state) {
    const int ratio = int(state.range(0));
    const fs::path video = work_dir() / ("ours_" + std::to_string(ratio) + ".avi");
    // Builds the frames before the timed loop, which would otherwise pay for them once.
    frames();
    for (auto _ : state) {
        AviFile file;
        if (!file.open(video.string(), 1, 25)) {
            state.SkipWithError("cannot write the video");
            return;
        }
        for (int n = 0; n < kFrames; ++n)
            file.writeFrame({kWidth, kHeight, 24, kRowBytes, frames()[n].data()}, n, ratio * 100);
        // Finishing the file counts in the time, and it must be done before measure_error reads
        // the video.
        file.close();
    }
    // The library multiplies the 50 frames by the iterations and divides by the time: 0.1 s an
    // iteration gives 500.
    state.counters["frames_per_s"] =
        benchmark::Counter(double(kFrames), benchmark::Counter::kIsIterationInvariantRate);
    Result& r = g_results["ours ratio " + std::to_string(ratio)];
    // Each iteration writes the same path, so this looks at the last video, outside the timing.
    measure_error(video, r);
}
BENCHMARK(BM_OurWriter)->Arg(0)->Arg(80)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// ffmpeg reads the same frames from a raw file and writes its own MS Video 1 AVI. Its time is
// the whole run of the program (reading and converting the raw frames included), measured here.
void BM_FfmpegMsvideo1(benchmark::State& state) {
    if (!have_ffmpeg()) {
        state.SkipWithError("ffmpeg is not installed: no comparison");
        return;
    }
    const fs::path raw = work_dir() / "frames.bgr";
    {
        // The inner block closes the stream, so the frames are flushed to the file before ffmpeg
        // reads them.
        std::ofstream out(raw, std::ios::binary);
        // ffmpeg's raw input is top row first.
        for (const auto& f : frames())
            for (int y = kHeight - 1; y >= 0; --y)
                out.write(reinterpret_cast<const char*>(&f[size_t(y) * kRowBytes]), kRowBytes);
    }
    const fs::path video = work_dir() / "ffmpeg.avi";
    // The size is written out here and must follow kWidth and kHeight, as raw input carries none.
    const std::string command = "ffmpeg -v error -y -f rawvideo -pix_fmt bgr24 -s 640x480 -r 25 -i '" + raw.string() +
                                "' -c:v msvideo1 '" + video.string() + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    state.counters["frames_per_s"] =
        benchmark::Counter(double(kFrames), benchmark::Counter::kIsIterationInvariantRate);
    measure_error(video, g_results["ffmpeg"]);
}
// Wall-clock time is needed: the work is done in a child process, whose CPU time is not this
// process's.
BENCHMARK(BM_FfmpegMsvideo1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Keeps each run's frames per second for the summary.
class Collect : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto it = run.counters.find("frames_per_s");
            if (it == run.counters.end() || run.error_occurred) continue;
            const std::string name = run.benchmark_name();
            // UseRealTime adds "/real_time" to the name, so a slash follows the argument; find()
            // == 0 tests for a prefix. The counter is already a rate by now.
            if (name.find("BM_OurWriter/0/") == 0) g_results["ours ratio 0"].framesPerSecond = it->second;
            if (name.find("BM_OurWriter/80") == 0) g_results["ours ratio 80"].framesPerSecond = it->second;
            if (name.find("BM_OurWriter/100") == 0) g_results["ours ratio 100"].framesPerSecond = it->second;
            if (name.find("BM_FfmpegMsvideo1") == 0) g_results["ffmpeg"].framesPerSecond = it->second;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Collect reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%d frames of %d x %d\n", kFrames, kWidth, kHeight);
    for (const auto& [name, r] : g_results)
        std::printf("%-16s %8.1f frames/s  mean error %.2f  PSNR %.2f dB  %.1f MB\n", name.c_str(), r.framesPerSecond,
                    r.meanError, r.psnr, r.megabytes);
    const auto theirs = g_results.find("ffmpeg");
    if (!have_ffmpeg() || theirs == g_results.end() || theirs->second.framesPerSecond <= 0) {
        std::printf("ffmpeg is not installed: no comparison\n");
    } else {
        for (const char* ours : {"ours ratio 0", "ours ratio 80", "ours ratio 100"}) {
            const auto it = g_results.find(ours);
            if (it == g_results.end() || it->second.framesPerSecond <= 0) continue;
            const Result& r = it->second;
            const Result& f = theirs->second;
            const double ratio = r.framesPerSecond / f.framesPerSecond;
            // The target weighs speed and error; size is printed but not judged. 600 against 400
            // frames/s is a ratio of 1.5 and passes the first half.
            const bool faster = ratio >= 1, better = r.meanError <= f.meanError;
            std::printf("%s / ffmpeg: %.2f x the frames per second, %.1f x the size (%.1f MB vs %.1f MB), PSNR %.2f vs "
                        "%.2f dB, error %.2f vs %.2f (target: at least as fast at equal or better error: %s)\n",
                        ours, ratio, f.megabytes > 0 ? r.megabytes / f.megabytes : 0.0, r.megabytes, f.megabytes,
                        r.psnr, f.psnr, r.meanError, f.meanError, faster && better ? "met" : "NOT met");
        }
    }
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing at the end of the run.
    fs::remove_all(work_dir(), ec);
    benchmark::Shutdown();
    return 0;
}
