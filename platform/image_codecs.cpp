#include "platform/image_codecs.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/regular_file.h"

#include <gif_lib.h>
#include <zlib.h>
#include <jpeglib.h>
#include <jerror.h>

// stb_image allocates with new[], so that the picture it decodes is handed on as it is: a large
// picture is not copied whole on its way to the image classes.
namespace {
void* stb_allocate(size_t n) { return new (std::nothrow) unsigned char[n > 0 ? n : 1]; }
void stb_release(void* p) { delete[] static_cast<unsigned char*>(p); }
// As realloc: the old block stays when no new one can be had.
void* stb_reallocate(void* p, size_t old_size, size_t n) {
    auto* q = static_cast<unsigned char*>(stb_allocate(n));
    if (!q) return nullptr;
    if (p) std::memcpy(q, p, std::min(old_size, n));
    stb_release(p);
    return q;
}
}  // namespace
#define STBI_MALLOC(n) stb_allocate(n)
#define STBI_FREE(p) stb_release(p)
#define STBI_REALLOC_SIZED(p, old_size, n) stb_reallocate(p, old_size, n)
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_GIF
#define STBI_ONLY_TGA
#define STBI_NO_STDIO_WARNINGS
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

std::string g_last_error;

bool fail(std::string text) {
    g_last_error = std::move(text);
    return false;
}


// libjpeg reports fatal errors through a callback; we return to the caller with longjmp. The
// first warning of a decode (damaged or cut data, which libjpeg decodes past) is kept.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    int warnings = 0;
    bool endOfFile = false;  // the first warning was the data running out
    int scan = 0;            // the scan and the image rows complete when it came
    int rowsRead = 0;
    char text[JMSG_LENGTH_MAX] = {};
};

void jpeg_error_exit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    g_last_error = text;
    std::longjmp(err->jump, 1);
}

void jpeg_note_warning(j_common_ptr cinfo, int level) {
    if (level >= 0 || !cinfo->is_decompressor) return;  // trace messages
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    if (err->warnings++ > 0) return;
    const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    err->endOfFile = cinfo->err->msg_code == JWRN_JPEG_EOF;
    err->scan = d->input_scan_number;
    err->rowsRead = static_cast<int>(std::min<uint64_t>(
        uint64_t{d->input_iMCU_row} * std::max(d->max_v_samp_factor, 1) * DCTSIZE, d->image_height));
    (*cinfo->err->format_message)(cinfo, err->text);
}

// Each scan of a progressive file passes over every block: a file of thousands of tiny scans
// would take minutes for a picture of a few kilobytes. Real files have a dozen or so.
constexpr int kMaxJpegScans = 200;
// What libjpeg may allocate (a progressive picture keeps all its coefficients): more than the
// largest accepted picture needs.
constexpr long kMaxJpegMemory = 1L << 30;

struct JpegProgress {
    jpeg_progress_mgr mgr;
    JpegError* err;
};

void jpeg_check_scans(j_common_ptr cinfo) {
    const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number <= kMaxJpegScans) return;
    g_last_error = "too many JPEG scans";
    std::longjmp(reinterpret_cast<JpegProgress*>(cinfo->progress)->err->jump, 1);
}

// Blocks of a component, as libjpeg lays them out.
uint64_t component_blocks(const j_decompress_ptr c, const jpeg_component_info& comp) {
    int hMax = 1, vMax = 1;
    for (int i = 0; i < c->num_components; ++i) {
        hMax = std::max(hMax, c->comp_info[i].h_samp_factor);
        vMax = std::max(vMax, c->comp_info[i].v_samp_factor);
    }
    const uint64_t w = (uint64_t{c->image_width} * comp.h_samp_factor + hMax - 1) / hMax;
    const uint64_t h = (uint64_t{c->image_height} * comp.v_samp_factor + vMax - 1) / vMax;
    return ((w + 7) / 8) * ((h + 7) / 8);
}

// With Huffman coding every block of a first scan that codes DC values costs a code of at
// least one bit. Arithmetic coding has no such floor (a plain 8192 x 8192 picture takes about
// 128 bytes), nor has a first scan of AC values only, which libjpeg warns about: only the edge
// limit holds for those.
PictureClaim jpeg_claim(const j_decompress_ptr c, uint64_t fileBytes) {
    PictureClaim claim;
    claim.kind = PictureKind::Jpeg;
    claim.width = static_cast<int>(std::min<JDIMENSION>(c->image_width, INT32_MAX));
    claim.height = static_cast<int>(std::min<JDIMENSION>(c->image_height, INT32_MAX));
    bool holds = true;
    if (!c->arith_code && c->Ss == 0) {
        uint64_t blocks = 0;
        for (int i = 0; i < c->comps_in_scan; ++i) blocks += component_blocks(c, *c->cur_comp_info[i]);
        holds = blocks <= fileBytes * 8;
    }
    claim.verdict = judge_picture_size(claim.width, claim.height, holds);
    return claim;
}

// Reads the header (and, when rgb is set, the pixels) of a JPEG file in memory.
bool jpeg_decode(const std::vector<uint8_t>& file, PictureClaim& claim, int width, int height, uint8_t* rgb,
                 std::string* damage) {
    if (file.empty()) return fail("empty JPEG file");
    jpeg_decompress_struct cinfo;
    JpegError err;
    JpegProgress progress;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_error_exit;
    err.mgr.emit_message = jpeg_note_warning;
    // Nothing below the setjmp that longjmp skips owns a resource besides cinfo.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxJpegMemory;
    progress.mgr.progress_monitor = jpeg_check_scans;
    progress.err = &err;
    cinfo.progress = &progress.mgr;
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    claim = jpeg_claim(&cinfo, file.size());
    if (!rgb) {
        jpeg_destroy_decompress(&cinfo);
        return true;
    }
    if (claim.verdict != PictureClaimVerdict::Fits) {
        jpeg_destroy_decompress(&cinfo);
        return fail("JPEG size refused");
    }
    if (claim.width != width || claim.height != height) {
        jpeg_destroy_decompress(&cinfo);
        return fail("JPEG size differs from the buffer");
    }
    const bool multiScan = jpeg_has_multiple_scans(&cinfo);
    err.warnings = 0;  // those of the header do not say that pixels are missing
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const size_t stride = static_cast<size_t>(width) * 3;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = rgb + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    if (damage) {
        damage->clear();
        if (err.warnings > 0 && err.endOfFile && !multiScan)
            *damage = missing_rows_text(height - err.rowsRead, height);
        else if (err.warnings > 0 && err.endOfFile)
            *damage = "第 " + std::to_string(err.scan) + " 遍扫描从第 " + std::to_string(err.rowsRead + 1) +
                      " 行起缺失 (共 " + std::to_string(height) + " 行)";
        else if (err.warnings > 0)
            *damage = err.text;
    }
    return true;
}

bool jpeg_decode_file(const std::string& path, PictureClaim& claim, int width, int height, uint8_t* rgb,
                      std::string* damage) {
    std::vector<uint8_t> file;
    return read_picture_file(path, PictureFileFormat::Jpeg, file) && jpeg_decode(file, claim, width, height, rgb, damage);
}

int gif_append(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    return count;
}

void put_le16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}
void put_le32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back((v >> (8 * i)) & 0xFF);
}
uint32_t be32(const uint8_t* p) { return (uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
unsigned le16(const uint8_t* p) { return p[0] | (p[1] << 8); }

bool valid_size(int width, int height) {
    return width > 0 && height > 0 && width <= 65535 && height <= 65535;
}

// The kinds stb_image tells apart, in the order it tries them.
PictureKind stb_kind(const uint8_t* d, size_t n) {
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (n >= 8 && std::memcmp(d, png, 8) == 0) return PictureKind::Png;
    if (n >= 6 && std::memcmp(d, "GIF8", 4) == 0 && (d[4] == '7' || d[4] == '9') && d[5] == 'a')
        return PictureKind::Gif;
    return PictureKind::Tga;  // stb's TGA test is its last resort; its info call decides
}

// Deflate codes at most 258 bytes in two bits, so a PNG's filtered rows (one filter byte and
// the packed pixels a row) can be at most 1032 times its bytes.
bool png_data_holds(const uint8_t* d, size_t n, int width, int height) {
    size_t at = 8;
    for (int chunk = 0; chunk < 2 && at + 8 <= n; ++chunk) {
        const uint32_t length = be32(d + at);
        if (std::memcmp(d + at + 4, "IHDR", 4) == 0) {
            if (at + 18 > n) return false;
            const int depth = d[at + 16];
            const int type = d[at + 17];
            const int channels = type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1;
            const uint64_t rowBytes = 1 + (uint64_t(width) * depth * channels + 7) / 8;
            return rowBytes * uint64_t(height) <= uint64_t{1032} * n;
        }
        if (std::memcmp(d + at + 4, "CgBI", 4) != 0) break;  // stb's only chunk before the header
        at += 12 + uint64_t{length};
    }
    return false;
}

// The PNG's chunks as stb_image may take them. stb grows its data buffer to an IDAT chunk's
// length before reading it, so a chunk passing the end of the file (which stb then refuses as cut)
// is refused here first. And stb copies an IDAT chunk of no bytes before the first with data into
// a buffer it has not made yet (memcpy from a null pointer): such chunks carry nothing and are
// left out (`out` then holds the file without them).
bool png_chunks_usable(const uint8_t* d, size_t n, std::vector<uint8_t>& out) {
    bool empty = false;
    for (size_t at = 8; at + 8 <= n; at += 12 + size_t{be32(d + at)}) {
        const bool data = std::memcmp(d + at + 4, "IDAT", 4) == 0;
        if (data && at + 12 + uint64_t{be32(d + at)} > n) return fail("Corrupt PNG: data cut short");
        empty = empty || (data && be32(d + at) == 0);
        if (std::memcmp(d + at + 4, "IEND", 4) == 0) break;
    }
    if (!empty) return true;
    out.assign(d, d + 8);
    size_t at = 8;
    while (at + 12 <= n) {
        const uint64_t length = be32(d + at);
        const size_t end = static_cast<size_t>(std::min<uint64_t>(n, at + 12 + length));
        if (length != 0 || std::memcmp(d + at + 4, "IDAT", 4) != 0) out.insert(out.end(), d + at, d + end);
        at = end;
    }
    out.insert(out.end(), d + at, d + n);
    return true;
}

void put_be32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void put_png_chunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t n) {
    put_be32(out, static_cast<uint32_t>(n));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (n) out.insert(out.end(), data, data + n);
    put_be32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// Bytes of the filtered rows a PNG header claims: one filter byte and the packed pixels a row,
// for each of the seven passes of an interlaced picture. 0 for a header we cannot use.
uint64_t png_filtered_bytes(const uint8_t* ihdr) {
    const uint64_t w = be32(ihdr), h = be32(ihdr + 4);
    const int depth = ihdr[8], type = ihdr[9], interlace = ihdr[12];
    const int channels = type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1;
    const auto rows = [&](uint64_t pw, uint64_t ph) { return pw && ph ? ph * (1 + (pw * channels * depth + 7) / 8) : 0; };
    if (interlace != 1) return rows(w, h);
    static const int kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    uint64_t total = 0;
    for (const auto& p : kPass)
        total += rows((w + p[2] - 1 - p[0]) / p[2], (h + p[3] - 1 - p[1]) / p[3]);
    return total;
}

// A PNG whose data ends early (cut short) made whole: the compressed rows are inflated as far as
// they go, the missing rest is filled with zeros (black, or the first palette colour) and the
// whole is stored again in one data chunk. False when the file is not cut or holds no rows.
bool repair_cut_png(const uint8_t* d, size_t n, std::vector<uint8_t>& out, std::string& damage) {
    if (n < 8 + 25 || std::memcmp(d + 12, "IHDR", 4) != 0 || be32(d + 8) != 13) return false;
    const uint8_t* ihdr = d + 16;
    const uint64_t expected = png_filtered_bytes(ihdr);
    if (expected == 0 || expected > (uint64_t(1) << 31)) return false;
    // Cut: the chunks run past the file's end or stop before the end chunk. Only then is
    // anything inflated here.
    bool whole = false;
    for (size_t at = 8; at + 8 <= n; at += 12 + size_t{be32(d + at)}) {
        if (at + 12 + uint64_t{be32(d + at)} > n) break;
        if (std::memcmp(d + at + 4, "IEND", 4) == 0) {
            whole = true;
            break;
        }
    }
    if (whole) return false;
    std::vector<uint8_t> head(d, d + 8), compressed;
    bool ended = false;
    for (size_t at = 8; at + 8 <= n && !ended;) {
        const uint64_t length = be32(d + at);
        const uint8_t* type = d + at + 4;
        const size_t have = static_cast<size_t>(std::min<uint64_t>(length, n - at - 8));
        if (std::memcmp(type, "IDAT", 4) == 0) compressed.insert(compressed.end(), d + at + 8, d + at + 8 + have);
        else if (std::memcmp(type, "IEND", 4) == 0) ended = true;
        else if (compressed.empty() && have == length) put_png_chunk(head, reinterpret_cast<const char*>(type), d + at + 8, have);
        at += 12 + length;
    }
    if (compressed.empty()) return false;
    std::vector<uint8_t> rows(static_cast<size_t>(expected), 0);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = compressed.data();
    z.avail_in = static_cast<uInt>(compressed.size());
    z.next_out = rows.data();
    z.avail_out = static_cast<uInt>(rows.size());
    const int result = inflate(&z, Z_SYNC_FLUSH);
    const uint64_t got = z.total_out;
    inflateEnd(&z);
    if ((result == Z_STREAM_END || got == expected) || got == 0) return false;  // whole, or nothing at all
    const uint64_t w = be32(ihdr), h = be32(ihdr + 4);
    if (ihdr[12] != 1) {
        const uint64_t stride = expected / h;
        damage = missing_rows_text(static_cast<int>(h - got / stride), static_cast<int>(h));
    } else {
        damage = "交错的像素数据缺少 " + std::to_string((expected - got) * 100 / expected) + "% (共 " +
                 std::to_string(w) + " x " + std::to_string(h) + " 像素)";
    }
    // Rows the data ended in: the filter byte of a row never reached stays 0 (none).
    std::vector<uint8_t> packed(compressBound(static_cast<uLong>(rows.size())));
    uLongf packedSize = static_cast<uLongf>(packed.size());
    if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), 1) != Z_OK) return false;
    out = std::move(head);
    put_png_chunk(out, "IDAT", packed.data(), packedSize);
    put_png_chunk(out, "IEND", nullptr, 0);
    return true;
}

// The most pixels the LZW data of `bytes` bytes can give stb's GIF decoder. After a clear code,
// codes start one bit wide (the narrowest a file can choose) and widen as stb's table grows;
// each code adds an entry one pixel longer than the longest so far; a table holds 8192 entries.
uint64_t gif_most_pixels(uint64_t bytes) {
    struct Run {
        uint64_t bits = 0, pixels = 0;
    };
    const uint64_t budget = bytes * 8;
    // Bits and pixels of the codes of one run from a clear code, stopping at `limit` bits.
    auto run = [](uint64_t limit) {
        Run r;
        int width = 1;
        uint64_t longest = 0;
        for (uint32_t avail = 3; avail <= 8192; ++avail) {
            if (r.bits + width > limit) break;
            r.bits += width;
            r.pixels += ++longest;
            if ((avail & ((1u << width) - 1)) == 0 && avail <= 0xFFF) ++width;
        }
        return r;
    };
    static const Run whole = run(UINT64_MAX);
    const uint64_t perRun = whole.bits + 12;  // and the clear code that starts the next one
    const uint64_t runs = budget / perRun;
    return runs * whole.pixels + run(budget - runs * perRun).pixels;
}

struct TgaLayout {
    bool valid = false;
    bool rle = false;
    int bytesPerPixel = 0;  // stored: an index, or the pixel itself
    uint64_t dataStart = 0;
};

// Where a TGA's pixels start and how they are stored, read as stb_image reads them.
TgaLayout tga_layout(const uint8_t* d, size_t n) {
    TgaLayout t;
    if (n < 18) return t;
    const bool indexed = d[1] == 1;
    const int type = d[2];
    t.rle = type >= 8;
    t.bytesPerPixel = (d[16] + 7) / 8;
    t.dataStart = 18 + uint64_t{d[0]};
    if (indexed) t.dataStart += le16(d + 3) + uint64_t{le16(d + 5)} * ((d[7] + 7) / 8);
    t.valid = t.bytesPerPixel > 0;
    return t;
}

// Pixels a TGA's data covers (stopping at `total`), walking its run-length packets.
uint64_t tga_pixels_present(const uint8_t* d, size_t n, const TgaLayout& t, uint64_t total) {
    if (t.dataStart >= n) return 0;
    const uint64_t bpp = static_cast<uint64_t>(t.bytesPerPixel);
    if (!t.rle) return std::min(total, (n - t.dataStart) / bpp);
    uint64_t at = t.dataStart, covered = 0;
    while (covered < total && at < n) {
        const uint8_t packet = d[at++];
        const uint64_t count = 1 + (packet & 127);
        if (packet & 128) {
            if (at + bpp > n) break;
            at += bpp;
            covered += count;
        } else {
            const uint64_t present = std::min(count, (n - at) / bpp);
            covered += present;
            at += present * bpp;
            if (present < count) break;
        }
    }
    return std::min(covered, total);
}

// The first frame of a GIF as stb_image reads it. When the file ends inside the frame's data,
// the last sub-block is cut to the bytes present and closed, so that stb stops where the data
// does instead of reading zeros as codes. False when the file holds no frame data at all.
bool gif_close_frame_data(std::vector<uint8_t>& d) {
    size_t at = 13;
    if (d.size() < at) return false;
    if (d[10] & 0x80) at += size_t{3} << ((d[10] & 7) + 1);
    while (at < d.size()) {
        const uint8_t tag = d[at++];
        if (tag == 0x21) {
            if (at >= d.size()) return false;
            const uint8_t label = d[at++];
            if (label == 0xF9 && at < d.size() && d[at] != 4) {  // stb skips it and reads a tag next
                at += 1 + size_t{d[at]};
                continue;
            }
            while (at < d.size() && d[at] != 0) at += 1 + size_t{d[at]};
            ++at;
        } else if (tag == 0x2C) {
            if (at + 9 > d.size()) return false;
            const uint8_t flags = d[at + 8];
            at += 9;
            if (flags & 0x80) at += size_t{3} << ((flags & 7) + 1);
            ++at;  // the LZW code size
            if (at > d.size()) return false;
            while (true) {
                if (at >= d.size()) {
                    d.push_back(0);
                    return true;
                }
                if (d[at] == 0) return true;
                if (at + 1 + d[at] > d.size()) {
                    d[at] = static_cast<uint8_t>(d.size() - at - 1);
                    d.push_back(0);
                    return true;
                }
                at += 1 + size_t{d[at]};
            }
        } else {
            return false;
        }
    }
    return false;
}

// Decodes the first frame and says how many rows of the frame the data left unwritten.
uint8_t* gif_decode_frame(const uint8_t* data, size_t size, int channels, int& width, int& height,
                          int& rowsMissing, int& frameRows) {
    stbi__context s;
    stbi__start_mem(&s, data, static_cast<int>(size));
    stbi__gif g;
    std::memset(&g, 0, sizeof g);
    int comp = 0;
    stbi_uc* frame = stbi__gif_load_next(&s, &g, &comp, 4, nullptr);
    if (frame == reinterpret_cast<stbi_uc*>(&s)) frame = nullptr;  // the end marker: no frame
    uint8_t* out = nullptr;
    if (frame) {
        width = g.w;
        height = g.h;
        const int x0 = g.start_x / 4, x1 = g.max_x / 4;
        const int y0 = g.line_size ? g.start_y / g.line_size : 0, y1 = g.line_size ? g.max_y / g.line_size : 0;
        frameRows = y1 - y0;
        rowsMissing = 0;
        size_t pixelsWritten = 0;
        for (int y = y0; y < y1; ++y) {
            const stbi_uc* written = g.history + static_cast<size_t>(y) * g.w;
            const size_t row = static_cast<size_t>(std::count(written + x0, written + x1, 1));
            pixelsWritten += row;
            if (row < static_cast<size_t>(x1 - x0)) ++rowsMissing;
        }
        const size_t count = static_cast<size_t>(g.w) * g.h;
        if (x1 > x0 && y1 > y0 && pixelsWritten == 0) {
            g_last_error = "Corrupt GIF: no pixels";  // a frame whose data gave nothing holds no picture
        } else if (!(out = new (std::nothrow) uint8_t[count * channels])) {
            g_last_error = "Out of memory";
        } else {
            for (size_t i = 0; i < count; ++i) std::memcpy(out + i * channels, frame + i * 4, channels);
        }
    } else {
        g_last_error = stbi_failure_reason() ? stbi_failure_reason() : "Corrupt GIF";
    }
    STBI_FREE(g.out);
    STBI_FREE(g.history);
    STBI_FREE(g.background);
    return out;
}

}  // namespace

int g_picture_edge_limit = 8192;

uint64_t largest_picture_file(PictureFileFormat format) {
    const uint64_t edge = static_cast<uint64_t>(std::max(g_picture_edge_limit, 1));
    const uint64_t pixels = edge * edge;
    constexpr uint64_t kNotes = uint64_t(16) << 20;  // headers, palettes, metadata chunks
    switch (format) {
    case PictureFileFormat::Bmp: return 4 * pixels + kNotes;                  // 32 bits a pixel
    case PictureFileFormat::Jpeg: return 6 * pixels + kNotes;                 // above libjpeg's worst coding
    case PictureFileFormat::Png: return 8 * pixels + pixels / 64 + edge * 8 + kNotes;  // 16-bit RGBA, stored
    case PictureFileFormat::Gif: return 2 * pixels + kNotes;                  // 12-bit codes in sub-blocks
    case PictureFileFormat::Tga: return 4 * pixels + pixels / 32 + kNotes;    // 32 bits, raw packets
    case PictureFileFormat::Dds: return 6 * pixels + kNotes;                  // 32 bits with its mip levels
    case PictureFileFormat::Raw: return 4 * pixels + kNotes;                  // a 4-byte run a pixel
    }
    return kNotes;
}

bool read_picture_file(const std::string& path, PictureFileFormat format, std::vector<uint8_t>& out) {
    const FileRefusal refusal = read_regular_file(path, out, largest_picture_file(format));
    if (!refusal) return true;
    out.clear();
    return fail(refused_file_text(path, refusal, "cannot open " + path));
}

PictureClaimVerdict judge_picture_size(int width, int height, bool holds) {
    if (width > g_picture_edge_limit || height > g_picture_edge_limit) return PictureClaimVerdict::TooLarge;
    return holds ? PictureClaimVerdict::Fits : PictureClaimVerdict::BeyondData;
}

const std::string& image_last_error() { return g_last_error; }

std::string missing_rows_text(int missing, int rows) {
    return "缺少 " + std::to_string(missing) + " 行像素 (共 " + std::to_string(rows) + " 行)";
}

bool jpeg_read_claim(const std::string& path, PictureClaim& claim) {
    return jpeg_decode_file(path, claim, 0, 0, nullptr, nullptr);
}

bool jpeg_read(const std::string& path, int width, int height, uint8_t* rgb, std::string* damage) {
    if (!rgb) return fail("no buffer");
    PictureClaim claim;
    return jpeg_decode_file(path, claim, width, height, rgb, damage);
}

bool jpeg_encode(const uint8_t* rgb, int width, int height, int quality, std::vector<uint8_t>& out) {
    if (!rgb || !valid_size(width, height)) return fail("no picture to encode");
    jpeg_compress_struct cinfo;
    JpegError err;
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_error_exit;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(mem);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &mem, &memSize);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    quality = std::clamp(quality, 1, 100);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // The defaults halve the colour both ways (4:2:0), which smears sharp colour edges; the
    // best quality keeps every pixel's colour.
    if (quality == 100)
        for (int i = 0; i < cinfo.num_components; ++i) cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = static_cast<size_t>(width) * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(rgb) + stride * cinfo.next_scanline;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    out.assign(mem, mem + memSize);
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    return true;
}

bool jpeg_write(const std::string& path, const uint8_t* rgb, int width, int height, int quality) {
    std::vector<uint8_t> bytes;
    return jpeg_encode(rgb, width, height, quality, bytes) && write_file_replacing(path, bytes.data(), bytes.size());
}

bool decode_picture_file(const std::string& path, DecodedPicture& out, int channels) {
    std::vector<uint8_t> file;
    if (!read_picture_file(path, PictureFileFormat::Png, file)) {  // the largest of the three
        out.claim = {};
        return false;
    }
    return decode_picture_memory(file.data(), file.size(), out, channels);
}

namespace {

bool decode_picture_bytes(const uint8_t* data, size_t size, DecodedPicture& out, int channels) {
    delete[] out.pixels;
    out.pixels = nullptr;
    out.claim = {};
    out.damage.clear();
    if (!data || size == 0) return fail("empty picture file");
    if (size > static_cast<size_t>(INT32_MAX)) return fail("picture too large");
    int w = 0, h = 0, comp = 0;
    const int len = static_cast<int>(size);
    if (!stbi_info_from_memory(data, len, &w, &h, &comp)) return fail("cannot decode picture");
    PictureClaim& claim = out.claim;
    claim.kind = stb_kind(data, size);
    claim.width = w;
    claim.height = h;
    const uint64_t pixels = uint64_t(w) * uint64_t(h);
    TgaLayout tga;
    bool holds = false;
    switch (claim.kind) {
    case PictureKind::Png:
        holds = png_data_holds(data, size, w, h);
        break;
    case PictureKind::Gif:
        holds = pixels <= gif_most_pixels(size);
        break;
    default:
        // A run-length packet repeats one pixel of at least one byte 128 times for two bytes.
        tga = tga_layout(data, size);
        holds = tga.valid && pixels <= uint64_t{64} * size;
        break;
    }
    claim.verdict = judge_picture_size(w, h, holds);
    if (claim.verdict != PictureClaimVerdict::Fits) return fail("picture size refused");
    const int want = channels == 3 || channels == 4 ? channels : (comp == 2 || comp == 4) ? 4 : 3;

    uint8_t* decoded = nullptr;
    if (claim.kind == PictureKind::Gif) {
        std::vector<uint8_t> file(data, data + size);
        gif_close_frame_data(file);
        int rowsMissing = 0, frameRows = 0;
        decoded = gif_decode_frame(file.data(), file.size(), want, w, h, rowsMissing, frameRows);
        if (!decoded) return false;
        if (rowsMissing > 0) out.damage = missing_rows_text(rowsMissing, frameRows);
    } else {
        const uint8_t* source = data;
        size_t sourceSize = size;
        std::vector<uint8_t> padded;
        std::vector<uint8_t> repaired;
        if (claim.kind == PictureKind::Png) {
            // A file cut short loads what it holds, as the other formats do.
            if (repair_cut_png(data, size, repaired, out.damage)) {
                source = repaired.data();
                sourceSize = repaired.size();
            } else if (!png_chunks_usable(data, size, padded)) {
                return false;
            } else if (!padded.empty()) {
                source = padded.data();
                sourceSize = padded.size();
            }
        }
        if (claim.kind == PictureKind::Tga) {
            const uint64_t present = tga_pixels_present(data, size, tga, pixels);
            if (present == 0) return fail("Corrupt TGA: no pixels");
            if (present < pixels) {
                // The rows stored first are whole; those after the data's end come out black.
                out.damage = missing_rows_text(h - static_cast<int>(present / w), h);
                // stb reads the stored rows of an uncompressed file whole or not at all.
                if (!tga.rle) {
                    padded.assign(data, data + size);
                    padded.resize(tga.dataStart + pixels * tga.bytesPerPixel, 0);
                    source = padded.data();
                    sourceSize = padded.size();
                }
            }
        }
        int got = 0;
        stbi_uc* image = stbi_load_from_memory(source, static_cast<int>(sourceSize), &w, &h, &got, want);
        if (!image) return fail(stbi_failure_reason() ? stbi_failure_reason() : "cannot decode picture");
        decoded = image;  // new[] memory, as stb allocates here
    }
    out.width = w;
    out.height = h;
    out.channels = want;
    out.pixels = decoded;
    return true;
}

}  // namespace

bool decode_picture_memory(const uint8_t* data, size_t size, DecodedPicture& out, int channels) {
    try {
        return decode_picture_bytes(data, size, out, channels);
    } catch (const std::bad_alloc&) {
        // A copy of the file's bytes (a closed GIF frame, a padded PNG or TGA) found no memory.
        delete[] out.pixels;
        out.pixels = nullptr;
        return fail("Out of memory");
    }
}

// Median cut over a 5-bit-per-channel histogram: boxes of histogram cells are split at the
// pixel median of their widest channel until there are enough boxes; a box's colour is the mean.
void quantise_colours(const uint8_t* rgb, int width, int height, int maxColours,
                      std::vector<uint8_t>& palette, std::vector<uint8_t>& indices) {
    constexpr int kCells = 32 * 32 * 32;
    maxColours = std::clamp(maxColours, 1, 256);
    const size_t count = static_cast<size_t>(width) * height;
    std::vector<uint32_t> hist(kCells, 0);
    std::vector<std::array<uint64_t, 3>> sums(kCells, {0, 0, 0});
    auto cellOf = [](const uint8_t* p) { return ((p[0] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[2] >> 3); };
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = rgb + 3 * i;
        const int c = cellOf(p);
        ++hist[c];
        for (int k = 0; k < 3; ++k) sums[c][k] += p[k];
    }
    std::vector<int> cells;
    for (int c = 0; c < kCells; ++c)
        if (hist[c]) cells.push_back(c);
    auto chan = [](int cell, int k) { return (cell >> (10 - 5 * k)) & 31; };
    struct Box { size_t begin, end; };
    std::vector<Box> boxes;
    if (!cells.empty()) boxes.push_back({0, cells.size()});
    while (static_cast<int>(boxes.size()) < maxColours) {
        // Split the box with the widest channel range that still holds more than one cell.
        int best = -1, bestRange = 0, bestChan = 0;
        for (size_t b = 0; b < boxes.size(); ++b) {
            if (boxes[b].end - boxes[b].begin < 2) continue;
            for (int k = 0; k < 3; ++k) {
                int lo = 31, hi = 0;
                for (size_t i = boxes[b].begin; i < boxes[b].end; ++i) {
                    lo = std::min(lo, chan(cells[i], k));
                    hi = std::max(hi, chan(cells[i], k));
                }
                if (hi - lo > bestRange) { bestRange = hi - lo; best = static_cast<int>(b); bestChan = k; }
            }
        }
        if (best < 0) break;
        Box box = boxes[best];
        std::sort(cells.begin() + box.begin, cells.begin() + box.end,
                  [&](int a, int b) { return chan(a, bestChan) < chan(b, bestChan); });
        uint64_t total = 0;
        for (size_t i = box.begin; i < box.end; ++i) total += hist[cells[i]];
        uint64_t acc = 0;
        size_t split = box.begin + 1;
        for (size_t i = box.begin; i < box.end - 1; ++i) {
            acc += hist[cells[i]];
            split = i + 1;
            if (acc * 2 >= total) break;
        }
        boxes[best] = {box.begin, split};
        boxes.push_back({split, box.end});
    }
    palette.assign(boxes.size() * 3, 0);
    std::vector<uint8_t> cellIndex(kCells, 0);
    for (size_t b = 0; b < boxes.size(); ++b) {
        uint64_t n = 0, s[3] = {0, 0, 0};
        for (size_t i = boxes[b].begin; i < boxes[b].end; ++i) {
            n += hist[cells[i]];
            for (int k = 0; k < 3; ++k) s[k] += sums[cells[i]][k];
            cellIndex[cells[i]] = static_cast<uint8_t>(b);
        }
        for (int k = 0; k < 3; ++k) palette[3 * b + k] = static_cast<uint8_t>(n ? (s[k] + n / 2) / n : 0);
    }
    if (palette.empty()) palette.assign(3, 0);
    indices.resize(count);
    for (size_t i = 0; i < count; ++i) indices[i] = cellIndex[cellOf(rgb + 3 * i)];
}

bool gif_encode(const uint8_t* rgb, int width, int height, std::vector<uint8_t>& out) {
    if (!rgb || !valid_size(width, height)) return fail("no picture to encode");
    std::vector<uint8_t> palette, indices;
    quantise_colours(rgb, width, height, 256, palette, indices);
    GifColorType colours[256] = {};
    for (size_t i = 0; i < palette.size() / 3; ++i)
        colours[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
    out.clear();
    int error = 0;
    GifFileType* gif = EGifOpen(&out, gif_append, &error);
    if (!gif) return fail(GifErrorString(error));
    ColorMapObject* map = GifMakeMapObject(256, colours);
    bool ok = map && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < height; ++y)
        ok = EGifPutLine(gif, indices.data() + static_cast<size_t>(y) * width, width) == GIF_OK;
    if (!ok) g_last_error = GifErrorString(gif->Error);
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &error) != GIF_OK && ok) ok = fail(GifErrorString(error));
    return ok;
}

bool gif_write(const std::string& path, const uint8_t* rgb, int width, int height) {
    std::vector<uint8_t> bytes;
    return gif_encode(rgb, width, height, bytes) && write_file_replacing(path, bytes.data(), bytes.size());
}

bool png_encode(const uint8_t* pixels, int width, int height, int channels, std::vector<uint8_t>& out) {
    if (!pixels || !valid_size(width, height) || (channels != 3 && channels != 4)) return fail("no picture to encode");
    out.clear();
    const int written = stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* bytes = static_cast<std::vector<uint8_t>*>(context);
            bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, width, height, channels, pixels, width * channels);
    return written ? true : fail("the PNG could not be encoded");
}

bool png_write(const std::string& path, const uint8_t* pixels, int width, int height, int channels) {
    std::vector<uint8_t> bytes;
    return png_encode(pixels, width, height, channels, bytes) && write_file_replacing(path, bytes.data(), bytes.size());
}

bool bmp_palette_encode(const uint8_t* rgb, int width, int height, int colours, std::vector<uint8_t>& out) {
    if (!rgb || !valid_size(width, height)) return fail("no picture to encode");
    std::vector<uint8_t> palette, indices;
    quantise_colours(rgb, width, height, colours, palette, indices);
    const uint32_t entries = static_cast<uint32_t>(palette.size() / 3);
    const uint32_t rowSize = (static_cast<uint32_t>(width) + 3) & ~3u;
    const uint32_t offset = 54 + 4 * entries;
    out.clear();
    out.reserve(offset + static_cast<size_t>(rowSize) * height);
    out.push_back('B');
    out.push_back('M');
    put_le32(out, offset + rowSize * static_cast<uint32_t>(height));
    put_le32(out, 0);
    put_le32(out, offset);
    put_le32(out, 40);
    put_le32(out, static_cast<uint32_t>(width));
    put_le32(out, static_cast<uint32_t>(height));
    put_le16(out, 1);
    put_le16(out, 8);
    put_le32(out, 0);
    put_le32(out, 0);
    put_le32(out, 2834);
    put_le32(out, 2834);
    put_le32(out, entries);
    put_le32(out, 0);
    for (uint32_t i = 0; i < entries; ++i) {
        out.push_back(palette[3 * i + 2]);
        out.push_back(palette[3 * i + 1]);
        out.push_back(palette[3 * i]);
        out.push_back(0);
    }
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = indices.data() + static_cast<size_t>(y) * width;
        out.insert(out.end(), row, row + width);
        out.insert(out.end(), rowSize - width, 0);
    }
    return true;
}

bool convert_jpeg(const std::string& options, const std::string& input, const std::string& output) {
    PictureClaim claim;
    if (!jpeg_read_claim(input, claim)) return false;
    if (claim.verdict != PictureClaimVerdict::Fits || !valid_size(claim.width, claim.height)) return fail("bad JPEG size");
    const int w = claim.width, h = claim.height;
    std::vector<uint8_t> rgb;
    try {
        rgb.resize(static_cast<size_t>(w) * h * 3);
    } catch (const std::bad_alloc&) {
        return fail("Out of memory");
    }
    if (!jpeg_read(input, w, h, rgb.data())) return false;
    std::vector<uint8_t> bytes;
    if (options == "-gif") {
        if (!gif_encode(rgb.data(), w, h, bytes)) return false;
    } else if (options.rfind("-bmp", 0) == 0) {
        int colours = 256;
        const auto at = options.find("-colors ");
        if (at != std::string::npos) colours = std::atoi(options.c_str() + at + 8);
        if (colours < 2 || colours > 256) return fail("bad colour count");
        if (!bmp_palette_encode(rgb.data(), w, h, colours, bytes)) return false;
    } else {
        return fail("unknown conversion " + options);
    }
    return write_file_replacing(output, bytes.data(), bytes.size());
}

bool write_file_replacing(const std::string& path, const void* data, size_t size) {
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return fail("cannot create a file beside " + path);
    // Keep the mode of the file being replaced; a new file gets the usual 0666 less the umask.
    struct stat st;
    mode_t mode;
    if (stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const bool written = done == size && ::close(fd) == 0;
    if (!written || std::rename(temp.c_str(), path.c_str()) != 0) {
        if (done != size) ::close(fd);
        std::remove(temp.c_str());
        return fail("cannot write " + path);
    }
    return true;
}

size_t display_copy_size(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    return ((static_cast<size_t>(width) * 3 + 3) & ~size_t{3}) * height;
}

void pad_rows(const uint8_t* packed, uint8_t* padded, int width, int height, int& rowSize) {
    rowSize = static_cast<int>((static_cast<size_t>(width) * 3 + 3) & ~size_t{3});
    const size_t stride = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        uint8_t* dst = padded + static_cast<size_t>(y) * rowSize;
        std::memcpy(dst, packed + stride * y, stride);
        std::memset(dst + stride, 0, rowSize - stride);
    }
}

void flip_rows(uint8_t* buffer, int rowSize, int height) {
    std::vector<uint8_t> tmp(rowSize);
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = buffer + static_cast<size_t>(top) * rowSize;
        uint8_t* b = buffer + static_cast<size_t>(bottom) * rowSize;
        std::memcpy(tmp.data(), a, rowSize);
        std::memcpy(a, b, rowSize);
        std::memcpy(b, tmp.data(), rowSize);
    }
}

void unpad_rows(const uint8_t* padded, uint8_t* packed, int width, int rowSize, int height) {
    const size_t stride = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        std::memcpy(packed + stride * y, padded + static_cast<size_t>(y) * rowSize, stride);
}

void swap_red_blue(uint8_t* buffer, int width, int height) {
    const size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i) std::swap(buffer[3 * i], buffer[3 * i + 2]);
}
