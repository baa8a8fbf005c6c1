// What the user waits for when a scene names big textures: reading, rescaling and uploading a
// 2048 x 2048 JPEG, and reading and uploading a 2048 x 2048 DXT5 DDS with its mip chain, in an
// off-screen context. The files are made here in a temporary folder.
#include <benchmark/benchmark.h>

#include <GL/osmesa.h>
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/image_codecs.h"
#include "render/texture_manager.h"

namespace {

namespace fs = std::filesystem;
// Measures the path of a texture from a file on disk to the GL. make_jpeg and make_dds write their
// test picture on first use into a folder private to the process, which an exit handler removes.
// load_and_upload then makes an OSMesa context current and repeats load, upload and delete through
// one CTextureManager. The pictures are made before the timed loop, so their cost is not in the
// results.
constexpr int kEdge = 2048;

// An off-screen GL context that is current once ok is true. The 64 x 64 RGBA buffer is small
// because nothing is drawn; it must outlive the context, and does, as the destructor's body runs
// before the members go.
struct Context {
    Context() : buffer(64 * 64 * 4) {
        ctx = OSMesaCreateContextExt(OSMESA_RGBA, 16, 0, 0, nullptr);
        ok = ctx && OSMesaMakeCurrent(ctx, buffer.data(), GL_UNSIGNED_BYTE, 64, 64);
        // Needs the context to be current, since it is handed the lookup for GL entry points.
        if (ok) init_texture_compression([](const char* n) { return reinterpret_cast<void*>(OSMesaGetProcAddress(n)); });
    }
    ~Context() {
        if (ctx) OSMesaDestroyContext(ctx);
    }
    OSMesaContext ctx = nullptr;
    std::vector<uint8_t> buffer;
    bool ok = false;
};

const fs::path& folder() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("zelvik-bench-textures-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    // Registered once the path exists, so it runs before the path is destroyed.
    [[maybe_unused]] static const int cleanup = std::atexit([] {
        // The error_code form reports a failure without throwing, which would end the program from
        // inside an exit handler.
        std::error_code ec;
        fs::remove_all(folder(), ec);
    });
    return dir;
}

std::string make_jpeg() {
    const std::string path = (folder() / "big.jpg").string();
    // The benchmark functions can be entered several times in a run, so the picture is encoded
    // once and reused.
    if (fs::exists(path)) return path;
    std::vector<uint8_t> rgb(static_cast<size_t>(kEdge) * kEdge * 3);
    uint32_t noise = 12345;
    for (int y = 0; y < kEdge; ++y)
        for (int x = 0; x < kEdge; ++x) {
            // A fixed seed gives the same picture in each run. Two groups of the high bits add 0
            // to 15 to red and green, so at x = 800 red is 100 to 115; sums over 255 wrap round.
            noise = noise * 1664525u + 1013904223u;
            uint8_t* p = &rgb[(static_cast<size_t>(y) * kEdge + x) * 3];
            p[0] = static_cast<uint8_t>(x / 8 + (noise >> 28));
            p[1] = static_cast<uint8_t>(y / 8 + (noise >> 24 & 15));
            p[2] = static_cast<uint8_t>((x ^ y) & 0xFF);
        }
    jpeg_write(path, rgb.data(), kEdge, kEdge, 90);
    return path;
}

std::string make_dds() {
    const std::string path = (folder() / "big.dds").string();
    if (fs::exists(path)) return path;
    int levels = 0;
    // Halving 2048 down to 1 gives 12 levels.
    for (int e = kEdge; e >= 1; e /= 2) ++levels;
    const uint64_t bytes = dds_chain_size(kTextureFormatDxt5, kEdge, kEdge, levels);
    // 128 bytes of header, the 4-byte mark and the 124-byte structure, stand before the pixel
    // data; fields not set below stay 0.
    std::vector<uint8_t> file(128 + bytes, 0);
    // DDS fields are little-endian: 2048 is stored as 00 08 00 00.
    const auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    const auto put4 = [&](size_t at, const char* text) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(text[i]);
    };
    put4(0, "DDS ");
    put32(4, 124);
    put32(12, kEdge);
    put32(16, kEdge);
    put32(20, kEdge * kEdge);  // DXT5: one byte a pixel at level 0
    put32(28, static_cast<uint32_t>(levels));
    put4(84, "DXT5");
    // Any bytes form valid DXT5 blocks, so a simple pattern is enough.
    for (size_t i = 128; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 7);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return path;
}

void load_and_upload(benchmark::State& state, const std::string& path) {
    Context gl;
    if (!gl.ok) {
        state.SkipWithError("no OSMesa context");
        return;
    }
    // Declared after the context, so it is destroyed first, while the context still exists.
    CTextureManager manager;
    for (auto _ : state) {
        TextureImage* t = manager.getTexture(path);
        if (!t) {
            state.SkipWithError("texture did not load");
            break;
        }
        manager.uploadTextures();
        // GL may queue the upload; waiting here puts its full cost inside the iteration.
        glFinish();
        manager.deleteAllTextures();
    }
}

void BM_JpegTexture(benchmark::State& state) {
    g_texture_size = static_cast<int>(state.range(0));
    g_mipmap = 1;
    load_and_upload(state, make_jpeg());
    state.counters["edge"] = static_cast<double>(g_texture_size);
}
BENCHMARK(BM_JpegTexture)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);

void BM_DdsTexture(benchmark::State& state) {
    const std::string path = make_dds();
    load_and_upload(state, path);
    // Asked after the load, because the compression set-up runs when load_and_upload makes its
    // context.
    if (!g_texture_compression_supported) state.SkipWithError("no compressed textures in this context");
}
BENCHMARK(BM_DdsTexture)->Unit(benchmark::kMillisecond);

}  // namespace
