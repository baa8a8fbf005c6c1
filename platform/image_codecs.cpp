#include "platform/image_codecs.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gif_lib.h>
#include <jpeglib.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_GIF
#define STBI_ONLY_TGA
#define STBI_NO_STDIO_WARNINGS
#include <stb/stb_image.h>

namespace {

std::string g_last_error;

bool fail(std::string text) {
    g_last_error = std::move(text);
    return false;
}

// libjpeg reports fatal errors through a callback; we return to the caller with longjmp.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void jpeg_error_exit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    g_last_error = text;
    std::longjmp(err->jump, 1);
}

void jpeg_quiet(j_common_ptr, int) {}

struct FileCloser {
    FILE* f;
    ~FileCloser() { if (f) std::fclose(f); }
};

// Reads the header (and, when rgb is set, the pixels) of a JPEG file.
bool jpeg_decode(const std::string& path, int& width, int& height, uint8_t* rgb) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return fail("cannot open " + path);
    FileCloser closer{f};
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_error_exit;
    err.mgr.emit_message = jpeg_quiet;
    // Nothing below the setjmp that longjmp skips owns a resource besides cinfo and the file.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    if (!rgb) {
        width = static_cast<int>(cinfo.image_width);
        height = static_cast<int>(cinfo.image_height);
        jpeg_destroy_decompress(&cinfo);
        return true;
    }
    if (static_cast<int>(cinfo.image_width) != width || static_cast<int>(cinfo.image_height) != height) {
        jpeg_destroy_decompress(&cinfo);
        return fail("JPEG size differs from the buffer");
    }
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const size_t stride = static_cast<size_t>(width) * 3;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = rgb + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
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

bool valid_size(int width, int height) {
    return width > 0 && height > 0 && width <= 65535 && height <= 65535;
}

}  // namespace

const std::string& image_last_error() { return g_last_error; }

bool jpeg_read_size(const std::string& path, int& width, int& height) {
    return jpeg_decode(path, width, height, nullptr);
}

bool jpeg_read(const std::string& path, int width, int height, uint8_t* rgb) {
    if (!rgb) return fail("no buffer");
    return jpeg_decode(path, width, height, rgb);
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
    jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);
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

bool gif_read_size(const std::string& path, int& width, int& height) {
    int comp = 0;
    if (!stbi_info(path.c_str(), &width, &height, &comp)) return fail(stbi_failure_reason() ? stbi_failure_reason() : "bad GIF");
    return true;
}

bool gif_read(const std::string& path, int width, int height, uint8_t* rgb) {
    int w = 0, h = 0, comp = 0;
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &comp, 3);
    if (!data) return fail(stbi_failure_reason() ? stbi_failure_reason() : "bad GIF");
    const bool same = w == width && h == height && rgb;
    if (same) std::memcpy(rgb, data, static_cast<size_t>(w) * h * 3);
    stbi_image_free(data);
    return same ? true : fail("GIF size differs from the buffer");
}

static bool take_stb(stbi_uc* data, int w, int h, int comp, DecodedPicture& out) {
    if (!data) return fail(stbi_failure_reason() ? stbi_failure_reason() : "cannot decode picture");
    out.width = w;
    out.height = h;
    out.channels = comp;
    out.pixels.assign(data, data + static_cast<size_t>(w) * h * comp);
    stbi_image_free(data);
    return true;
}

// The alpha question decides the channel count: grey+alpha and RGBA files give 4, the rest 3.
bool decode_picture_file(const std::string& path, DecodedPicture& out) {
    int w = 0, h = 0, comp = 0;
    if (!stbi_info(path.c_str(), &w, &h, &comp)) return fail(stbi_failure_reason() ? stbi_failure_reason() : "cannot decode picture");
    const int want = (comp == 2 || comp == 4) ? 4 : 3;
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &comp, want);
    return take_stb(data, w, h, want, out);
}

bool decode_picture_memory(const uint8_t* data, size_t size, DecodedPicture& out) {
    if (size > static_cast<size_t>(INT32_MAX)) return fail("picture too large");
    int w = 0, h = 0, comp = 0;
    const int len = static_cast<int>(size);
    if (!stbi_info_from_memory(data, len, &w, &h, &comp)) return fail("cannot decode picture");
    const int want = (comp == 2 || comp == 4) ? 4 : 3;
    return take_stb(stbi_load_from_memory(data, len, &w, &h, &comp, want), w, h, want, out);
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
    int w = 0, h = 0;
    if (!jpeg_read_size(input, w, h)) return false;
    if (!valid_size(w, h)) return fail("bad JPEG size");
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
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
