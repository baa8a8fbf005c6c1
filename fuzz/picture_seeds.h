// The seeds of the picture fuzz targets, small real files of each kind the decoders take: made
// by libjpeg, giflib and stb_image_write, or written byte by byte where those cannot make the
// variant (palette and 16-bit PNGs, interlacing, run-length and colour-mapped TGAs, cut files).
// With ZELVIK_FUZZ_WRITE_SEEDS=<folder> a picture target writes its own into that folder and
// ends before fuzzing starts (tools/make-fuzz-seeds.sh <target>).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace picture_seeds {

using Bytes = std::vector<uint8_t>;
using Seed = std::pair<std::string, Bytes>;

// Gives a byte that depends only on its arguments, so the same seeds come out on each run. Sums
// wrap at 256: shade(5, 0, 1) is 185 + 91 = 276, which becomes 20.
inline uint8_t shade(int x, int y, int k) { return static_cast<uint8_t>((x * 37 + y * 59 + k * 91) % 256); }

// Takes its own copy, so the caller's whole file stays usable. keep must not exceed the size,
// since resize would then pad with zeros instead of cutting.
inline Bytes cut(Bytes b, size_t keep) {
    b.resize(keep);
    return b;
}

// Baseline keeps libjpeg's defaults apart from quality; each other kind changes its own settings
// in jpeg().
enum JpegKind { Baseline, Progressive, Arithmetic, FullColour, Restarts };

inline Bytes jpeg(int w, int h, int comps, JpegKind kind) {
    jpeg_compress_struct c;
    jpeg_error_mgr e;
    // The error manager must be in place before jpeg_create_compress, which may already report
    // through it. The standard one ends the process on a fatal error, so no call below returns a
    // failure to check.
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 libjpeg allocates the output itself and grows it as needed;
    // the caller has to free it.
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = comps;
    c.in_color_space = comps == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Needs in_color_space set, and resets the coding options, so quality, progression, arithmetic
    // coding, restarts and sampling must all be set after it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, kind == FullColour ? 100 : 88, TRUE);
    if (kind == Progressive) jpeg_simple_progression(&c);
    c.arith_code = kind == Arithmetic;
    // Counted in MCUs. At the default 4:2:0 sampling an MCU covers 16x16 pixels, so the 32x16 seed
    // has two of them with one restart marker between.
    c.restart_interval = kind == Restarts ? 1 : 0;
    // Equal sampling factors of 1 keep the chroma at full resolution (4:4:4) in place of the
    // default 4:2:0.
    if (kind == FullColour)
        for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    jpeg_start_compress(&c, TRUE);
    Bytes pixels(static_cast<size_t>(w) * h * comps);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < comps; ++k) pixels[(static_cast<size_t>(y) * w + x) * comps + k] = shade(x / 2, y, k);
    // jpeg_write_scanlines advances next_scanline, which both ends the loop and selects the next
    // row.
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = pixels.data() + static_cast<size_t>(c.next_scanline) * w * comps;
        jpeg_write_scanlines(&c, &row, 1);
    }
    // mem and size are final only after this call, so the copy follows it. The buffer is not freed
    // by jpeg_destroy_compress, hence the separate free.
    jpeg_finish_compress(&c);
    Bytes out(mem, mem + size);
    jpeg_destroy_compress(&c);
    std::free(mem);
    return out;
}

// giflib's write callback: UserData is the Bytes pointer handed to EGifOpen. It must return the
// full count, because giflib takes any other value as a failed write.
inline int append_gif(GifFileType* gif, const GifByteType* bytes, int count) {
    static_cast<Bytes*>(gif->UserData)->insert(static_cast<Bytes*>(gif->UserData)->end(), bytes, bytes + count);
    return count;
}

// giflib's encoder: 16 colours, colour 3 transparent.
inline Bytes giflib_gif(int w, int h, bool interlaced) {
    GifColorType colours[16];
    for (int i = 0; i < 16; ++i) colours[i] = {static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i * 16), static_cast<uint8_t>(i * 40)};
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, append_gif, &error);
    ColorMapObject* map = GifMakeMapObject(16, colours);
    // Selects GIF89a, the version that has the graphic control extension. It has to precede
    // EGifPutScreenDesc, which writes the signature.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, w, h, 4, 0, map);
    // Flag 1 says a transparent colour is present, the next two bytes are a delay of 0, and 3 is
    // the transparent index. The extension applies to the image that follows, so it goes before
    // the image descriptor.
    uint8_t control[4] = {1, 0, 0, 3};
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    EGifPutImageDesc(gif, 0, 0, w, h, interlaced, nullptr);
    std::vector<GifPixelType> line(w);
    for (int y = 0; y < h; ++y) {
        // Filled afresh for each row, as EGifPutLine may alter the buffer it is given. Pixels come
        // in equal pairs: row 0 starts 0, 0, 1, 1.
        for (int x = 0; x < w; ++x) line[x] = static_cast<GifPixelType>((x / 2 + y) % 16);
        EGifPutLine(gif, line.data(), w);
    }
    // Closing writes the trailer through append_gif, so out must still be alive here and is
    // complete only afterwards. giflib keeps its own copy of the colour map, so ours is freed
    // separately.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// By hand: four colours, root codes only and a clear code after every two, so that codes stay
// three bits wide; optionally a local colour table, a transparent colour and a second frame.
inline Bytes hand_gif(int w, int h, bool local, int transparent, int frames, bool interlaced) {
    // Sizes are stored low byte first. 0x81 announces a global table of four colours; with a local
    // table the flag is 0 and each frame carries its own.
    Bytes b{'G', 'I', 'F', '8', '9', 'a', static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(h),
            static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(local ? 0 : 0x81), 0, 0};
    if (!local) b.insert(b.end(), {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
    for (int f = 0; f < frames; ++f) {
        // A negative index leaves the extension out. Frames after the first add 8, disposal method
        // 2, which restores the background once the frame has been shown.
        if (transparent >= 0) b.insert(b.end(), {0x21, 0xF9, 4, static_cast<uint8_t>(1 | (f ? 8 : 0)), 5, 0, static_cast<uint8_t>(transparent), 0});
        b.insert(b.end(), {0x2C, 0, 0, 0, 0, static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(h),
                           static_cast<uint8_t>(h >> 8), static_cast<uint8_t>((interlaced ? 0x40 : 0) | (local ? 0x81 : 0))});
        if (local) b.insert(b.end(), {200, 200, 200, 0, 0, 0, 50, 100, 150, 250, 250, 0});
        // With two-bit pixels the codes 0 to 3 are colours, 4 is clear and 5 is end. After a clear
        // the first code adds no table entry and the second adds 6; a third would add 7 and widen
        // the codes to four bits, so a clear comes first.
        std::vector<int> codes{4};
        for (int i = 0; i < w * h; ++i) {
            codes.push_back((i % w + i / w + f) % 4);
            if (i % 2 == 1) codes.push_back(4);
        }
        codes.push_back(5);
        Bytes data;
        uint32_t bits = 0;
        int count = 0;
        for (int code : codes) {
            // Codes are packed from the lowest bit up. The first frame of a 6x6 image starts 4, 0,
            // 1: 4 | 0 << 3 | 1 << 6 gives the byte 0x44, and one bit carries over.
            bits |= static_cast<uint32_t>(code) << count;
            for (count += 3; count >= 8; count -= 8, bits >>= 8) data.push_back(static_cast<uint8_t>(bits));
        }
        // The last bits rarely fill a byte; without this the end code could be lost.
        if (count) data.push_back(static_cast<uint8_t>(bits));
        // The minimum code size of 2 makes decoders start with three-bit codes.
        b.push_back(2);
        // Image data travels in sub-blocks of at most 255 bytes, each led by its length; the zero
        // length pushed afterwards ends the chain.
        for (size_t i = 0; i < data.size(); i += 255) {
            const size_t n = std::min<size_t>(255, data.size() - i);
            b.push_back(static_cast<uint8_t>(n));
            b.insert(b.end(), data.begin() + i, data.begin() + i + n);
        }
        b.push_back(0);
    }
    b.push_back(0x3B);
    return b;
}

// PNG integers go highest byte first: 13 becomes 0, 0, 0, 13.
inline void put_be32(Bytes& b, uint32_t v) {
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The length counts the body alone, while the CRC covers the type and the body, which is why both
// are joined in typed first. type must have at least four characters.
inline void png_chunk(Bytes& b, const char* type, const Bytes& body) {
    put_be32(b, static_cast<uint32_t>(body.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t byte : typed) {
        crc ^= byte;
        // 0u - (crc & 1) is all ones or zero, so the polynomial is applied only when the bit
        // shifted out was set.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    b.insert(b.end(), typed.begin(), typed.end());
    put_be32(b, ~crc);
}

// A PNG from its filtered rows (each starting with its filter byte), with chunks before IDAT.
inline Bytes png(int w, int h, int depth, int type, bool interlaced, Bytes rows, const std::vector<std::pair<const char*, Bytes>>& extra = {}) {
    Bytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    put_be32(header, static_cast<uint32_t>(w));
    put_be32(header, static_cast<uint32_t>(h));
    // The two zeros are the only compression and filter methods PNG defines; the last byte is 1
    // for Adam7, else 0.
    header.insert(header.end(), {static_cast<uint8_t>(depth), static_cast<uint8_t>(type), 0, 0, static_cast<uint8_t>(interlaced)});
    png_chunk(b, "IHDR", header);
    // Chunks keep the order given, so a caller has to list PLTE before tRNS. The type here hides
    // the colour type parameter, which the header has already used.
    for (const auto& [type, body] : extra) png_chunk(b, type, body);
    int size = 0;
    // The filter bytes are compressed along with the rows. stb allocates the result, so it is
    // released with stb's own macro once copied.
    unsigned char* z = stbi_zlib_compress(rows.data(), static_cast<int>(rows.size()), &size, 8);
    png_chunk(b, "IDAT", Bytes(z, z + size));
    STBIW_FREE(z);
    png_chunk(b, "IEND", {});
    return b;
}

// rowBytes excludes the filter byte: four 16-bit RGB pixels take 24, sixteen 1-bit pixels take 2.
// The shades are stored as already filtered data, so decoded pixels differ from them in rows with
// a filter other than 0.
inline Bytes png_rows(int h, int rowBytes) {
    Bytes rows;
    for (int y = 0; y < h; ++y) {
        rows.push_back(static_cast<uint8_t>(y % 5));  // each filter type in turn
        for (int x = 0; x < rowBytes; ++x) rows.push_back(shade(x, y, 0));
    }
    return rows;
}

// Adam7: the seven passes' rows one after another.
inline Bytes png_interlaced_rows(int w, int h) {
    // Each pass is first x, first y, x step, y step. For 9x9 the first pass takes x 0 and 8 in
    // rows 0 and 8: two rows of two pixels.
    const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    Bytes rows;
    for (const auto& p : passes) {
        // A pass without pixels has no rows at all, not even filter bytes. An image four pixels
        // wide has no second pass, which starts at x 4.
        if (p[0] >= w || p[1] >= h) continue;
        for (int y = p[1]; y < h; y += p[3]) {
            rows.push_back(0);
            for (int x = p[0]; x < w; x += p[2])
                for (int k = 0; k < 3; ++k) rows.push_back(shade(x, y, k));
        }
    }
    return rows;
}

inline Bytes stb_png(int w, int h, int comps) {
    Bytes pixels(static_cast<size_t>(w) * h * comps), out;
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = shade(static_cast<int>(i), 0, 1);
    // stb hands the encoded file to the callback, which appends it to out through the context
    // pointer.
    stbi_write_png_to_func([](void* context, void* data, int size) {
        auto* bytes = static_cast<uint8_t*>(data);
        static_cast<Bytes*>(context)->insert(static_cast<Bytes*>(context)->end(), bytes, bytes + size);
    }, &out, w, h, comps, pixels.data(), w * comps);
    return out;
}

// A TGA with an identification field; `map` is a colour map of 24-bit entries.
inline Bytes tga(int type, int w, int h, int bits, const Bytes& data, int descriptor, const Bytes& map = {}) {
    const char id[] = "zelvik";
    const unsigned entries = static_cast<unsigned>(map.size() / 3);
    // The 18-byte header, low bytes first. An empty map gives flag, length and entry size 0; four
    // entries make 12 map bytes. In the descriptor 0x20 puts the first row at the top and the low
    // four bits count alpha bits.
    Bytes b{6, static_cast<uint8_t>(map.empty() ? 0 : 1), static_cast<uint8_t>(type), 0, 0, static_cast<uint8_t>(entries),
            static_cast<uint8_t>(entries >> 8), static_cast<uint8_t>(map.empty() ? 0 : 24), 0, 0, 0, 0,
            static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8),
            static_cast<uint8_t>(bits), static_cast<uint8_t>(descriptor)};
    b.insert(b.end(), id, id + 6);
    b.insert(b.end(), map.begin(), map.end());
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// Run-length packets: runs where pixels repeat, raw packets elsewhere.
inline Bytes tga_runs(const std::vector<Bytes>& pixels) {
    Bytes out;
    for (size_t i = 0; i < pixels.size();) {
        // j ends on the last equal pixel. The limit of 127 fits the seven-bit field, which holds
        // the length less one: A A B gives 0x81 A, then 0 B. Rows are unknown here, so a run may
        // cross from one into the next.
        size_t j = i;
        while (j + 1 < pixels.size() && pixels[j + 1] == pixels[i] && j - i < 127) ++j;
        if (j > i) {
            out.push_back(static_cast<uint8_t>(0x80 | (j - i)));
            out.insert(out.end(), pixels[i].begin(), pixels[i].end());
            i = j + 1;
            continue;
        }
        // The raw packet stops where the next pixel equals the current one, so it includes the
        // first pixel of that repeat: A B B gives 1 A B, then 0 B.
        size_t k = i;
        while (k + 1 < pixels.size() && pixels[k + 1] != pixels[k] && k - i < 127) ++k;
        out.push_back(static_cast<uint8_t>(k - i));
        for (size_t m = i; m <= k; ++m) out.insert(out.end(), pixels[m].begin(), pixels[m].end());
        i = k + 1;
    }
    return out;
}

// One-byte pixels hold 0 to 3 in steps of three columns, so they also serve as indices into a
// four-entry colour map. Wider pixels repeat in pairs, which gives tga_runs its runs.
inline std::vector<Bytes> tga_pixels(int w, int h, int bytes) {
    std::vector<Bytes> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Bytes p;
            for (int k = 0; k < bytes; ++k) p.push_back(bytes == 1 ? static_cast<uint8_t>(x / 3 % 4) : shade(x / 2, y, k));
            pixels.push_back(p);
        }
    return pixels;
}

inline Bytes flat(const std::vector<Bytes>& pixels) {
    Bytes out;
    for (const Bytes& p : pixels) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline std::vector<Seed> jpeg_seeds() {
    const Bytes whole = jpeg(32, 32, 3, Baseline), layered = jpeg(32, 32, 3, Progressive);
    return {{"baseline_420_16x16.jpg", jpeg(16, 16, 3, Baseline)}, {"progressive_24x16.jpg", jpeg(24, 16, 3, Progressive)},
            {"grey_8x8.jpg", jpeg(8, 8, 1, Baseline)},              {"arithmetic_16x8.jpg", jpeg(16, 8, 3, Arithmetic)},
            {"quality100_444_16x16.jpg", jpeg(16, 16, 3, FullColour)}, {"restarts_32x16.jpg", jpeg(32, 16, 3, Restarts)},
            {"cut_32x32.jpg", cut(whole, whole.size() * 85 / 100)},   {"progressive_cut_32x32.jpg", cut(layered, layered.size() * 7 / 10)}};
}

inline std::vector<Seed> gif_seeds() {
    // hand is 60 bytes long with 21 bytes of image data; cutting 9 removes the trailer, the block
    // end and 7 data bytes, so its sub-block promises more than follows.
    const Bytes whole = giflib_gif(32, 32, false), hand = hand_gif(6, 6, false, -1, 1, false);
    return {{"giflib_16x8.gif", giflib_gif(16, 8, false)},
            {"giflib_interlaced_8x16.gif", giflib_gif(8, 16, true)},
            {"giflib_cut_32x32.gif", cut(whole, whole.size() * 8 / 10)},
            {"hand_6x6.gif", hand},
            {"hand_local_transparent_6x6.gif", hand_gif(6, 6, true, 1, 1, false)},
            {"hand_interlaced_two_frames_6x6.gif", hand_gif(6, 6, false, 0, 2, true)},
            {"hand_cut_6x6.gif", cut(hand, hand.size() - 9)}};
}

inline std::vector<Seed> png_seeds() {
    // 48 bytes make 16 colours, so every 4-bit index has an entry. tRNS gives alpha for the first
    // three only; the rest stay opaque.
    Bytes palette;
    for (int i = 0; i < 48; ++i) palette.push_back(static_cast<uint8_t>(i * 5));
    return {{"rgb_8x8.png", stb_png(8, 8, 3)},
            {"rgba_6x4.png", stb_png(6, 4, 4)},
            {"grey_alpha_4x4.png", stb_png(4, 4, 2)},
            {"rgb16_4x3.png", png(4, 3, 16, 2, false, png_rows(3, 24))},
            {"grey1_16x4.png", png(16, 4, 1, 0, false, png_rows(4, 2))},
            {"palette4_8x4.png", png(8, 4, 4, 3, false, png_rows(4, 4), {{"PLTE", palette}, {"tRNS", {0, 128, 255}}})},
            {"interlaced_9x9.png", png(9, 9, 8, 2, true, png_interlaced_rows(9, 9))}};
}

inline std::vector<Seed> tga_seeds() {
    Bytes map;
    for (int i = 0; i < 4; ++i) map.insert(map.end(), {static_cast<uint8_t>(i * 60), static_cast<uint8_t>(i * 90), static_cast<uint8_t>(i * 30)});
    // The 8x4 picture packs into 16 runs of four bytes. The cut of 6 drops the last run and leaves
    // the one before it with one colour byte of three.
    const Bytes runs = tga(10, 8, 4, 24, tga_runs(tga_pixels(8, 4, 3)), 0x20);
    // by_name_seeds picks entries 4 and 7 by position, so a change of order here changes those
    // seeds too. Types 9, 10 and 11 are the run-length forms of 1, 2 and 3.
    return {{"rgb_4x4.tga", tga(2, 4, 4, 24, flat(tga_pixels(4, 4, 3)), 0x20)},
            {"rgba_2x2.tga", tga(2, 2, 2, 32, flat(tga_pixels(2, 2, 4)), 0x28)},
            {"grey_4x2.tga", tga(3, 4, 2, 8, flat(tga_pixels(4, 2, 1)), 0)},
            {"rgb16_4x2.tga", tga(2, 4, 2, 16, flat(tga_pixels(4, 2, 2)), 0)},
            {"rle24_8x4.tga", runs},
            {"rle32_bottom_up_6x4.tga", tga(10, 6, 4, 32, tga_runs(tga_pixels(6, 4, 4)), 0x08)},
            {"rle_grey_8x2.tga", tga(11, 8, 2, 8, tga_runs(tga_pixels(8, 2, 1)), 0x20)},
            {"mapped8_4x4.tga", tga(1, 4, 4, 8, flat(tga_pixels(4, 4, 1)), 0x20, map)},
            {"mapped_rle_8x2.tga", tga(9, 8, 2, 8, tga_runs(tga_pixels(8, 2, 1)), 0x20, map)},
            {"rle24_cut_8x4.tga", cut(runs, runs.size() - 6)}};
}

// The first byte picks the name (picture_by_name's order: .jpg .gif .png .tga .bmp .tmp .JPG .TGA).
inline std::vector<Seed> by_name_seeds() {
    // Puts the choice byte in front; the target strips it again before writing the file.
    const auto named = [](uint8_t pick, Bytes file) {
        file.insert(file.begin(), pick);
        return file;
    };
    // 0x46 is the file size, 70: 54 header bytes and two rows of 8, since 6 bytes of pixels are
    // padded to a multiple of four.
    Bytes bmp{'B', 'M', 0x46, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0};
    bmp.resize(54, 0);
    for (int i = 0; i < 16; ++i) bmp.push_back(static_cast<uint8_t>(i * 15));
    const Bytes tmp{0, 3, 0, 2, 0, 0, 0, 0, 0, 0, 3, 0, 0, 255, 2, 0, 255, 0, 1, 255, 0, 0};
    return {{"gif_as_png", named(2, hand_gif(6, 6, false, -1, 1, false))}, {"gif_as_TGA", named(7, giflib_gif(16, 8, false))},
            {"png_as_gif", named(1, stb_png(6, 4, 4))},                    {"png_as_tga", named(3, stb_png(8, 8, 3))},
            {"tga_as_png", named(2, tga_seeds()[4].second)},               {"tga_as_gif", named(1, tga_seeds()[7].second)},
            {"jpeg_as_tga", named(3, jpeg(8, 8, 1, Baseline))},            {"jpeg_as_JPG", named(6, jpeg(16, 16, 3, Baseline))},
            {"bmp", named(4, bmp)},                                        {"tmp", named(5, tmp)}};
}

}  // namespace picture_seeds

// With ZELVIK_FUZZ_WRITE_SEEDS set: writes the target's seeds there and ends.
inline void fuzz_write_picture_seeds(std::vector<picture_seeds::Seed> (*seeds)()) {
    // Without the variable the call returns and fuzzing goes on as usual.
    const char* folder = std::getenv("ZELVIK_FUZZ_WRITE_SEEDS");
    if (!folder) return;
    for (const auto& [name, bytes] : seeds()) {
        FILE* f = std::fopen((std::string(folder) + "/" + name).c_str(), "wb");
        // fopen creates no folders, so a missing one stops the run here.
        if (!f) __builtin_trap();
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // Ends the process inside the initialiser, before any input is run.
    std::exit(0);
}
