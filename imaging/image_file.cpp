/*
 * Loads JPEG, GIF, BMP, TGA, PNG and run-length .tmp pictures, turns them into OpenGL textures and
 * writes them as JPEG, GIF, TGA or BMP. A loaded three-byte picture is held twice: `pixels` as
 * red, green, blue with the top row first, and `displayCopy` as blue, green, red in padded rows
 * with the bottom row first. loadFile finds the file and picks a loader by extension; the loader
 * refuses unsuitable files, fills `pixels` and derives the display copy. makeTexture may hand
 * `pixels` over or consume it, while the savers read only `displayCopy`. Pictures decoded with
 * alpha have four bytes per pixel, bottom row first, and no display copy, so they cannot be saved.
 */
#include "imaging/image_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <unistd.h>

#include "platform/image_codecs.h"
#include "platform/paths.h"
#include "platform/regular_file.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "imaging/image_resample.h"
#include "imaging/texture_store.h"

CImageFile* g_texture_image_loader = nullptr;
// Null until a CImageFile is constructed. loadGif and loadWithDecoder dereference it without a
// test, which holds because they run on a constructed object.
const std::string* g_image_error_text = nullptr;

namespace {

// Larger pictures are refused as out of memory: no texture or photo comes near it, and a lying
// header must not make us allocate gigabytes.
constexpr size_t kMaxPictureBytes = size_t{1} << 28;

// Replaces the first %s as plain text rather than through printf, so percent signs inside a file
// name are not interpreted.
std::string format_text(const char* pattern, const std::string& arg) {
    std::string out = pattern;
    const auto at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, arg);
    return out;
}

std::string last_four(const std::string& name) { return name.size() >= 4 ? name.substr(name.size() - 4) : name; }

// Accepts the extension all lower or all upper case, nothing mixed: a.jpg and a.JPG match ".jpg",
// a.Jpg does not. `lower` must be four characters long, since that is all last_four keeps of a
// longer name.
bool ends_exactly(const std::string& name, const char* lower) {
    const std::string upper = upper_ascii(lower);
    const std::string tail = last_four(name);
    return tail == lower || tail == upper;
}

// The path opens as it is spelt, or with its letter case matched as Windows would; `path`
// becomes the local file found, else the local form of the name.
bool find_file(const std::string& stored, std::string& path) {
    const auto found = find_local_path(stored);
    path = found ? *found : to_local_path(stored);
    return found.has_value();
}

// A picture path that is no regular file, or a file larger than its format can need, is refused
// with its reason before any decoder reads it. True when refused.
bool refuse_picture_file(const std::string& path, PictureFileFormat format) {
    FileRefusal refusal;
    uint64_t size = 0;
    // Opened only to learn the file's kind and size, then closed at once; the loader opens it
    // again by path.
    const int fd = open_regular_file_descriptor(path, &refusal, &size);
    if (fd >= 0) ::close(fd);
    if (!refusal && size > largest_picture_file(format)) refusal = {FileRefusal::TooLarge, 0};
    // Other refusals, such as a missing or unreadable file, count as not refused here, so that the
    // loader's own read fails and gives its own message.
    if (refusal.kind != FileRefusal::NotAFile && refusal.kind != FileRefusal::TooLarge) return false;
    message_refused_file(path, refusal, path);
    return true;
}

// The whole picture file, or false after the message: `cannot_open` when it is missing or
// unreadable, the reason when it is no file or larger than its format can need.
bool read_picture(const std::string& path, PictureFileFormat format, std::vector<uint8_t>& out,
                  const std::string& cannot_open) {
    const FileRefusal refusal = read_regular_file(path, out, largest_picture_file(format));
    if (!refusal) return true;
    out.clear();
    message_refused_file(path, refusal.kind == FileRefusal::Unreadable ? FileRefusal{} : refusal, cannot_open);
    return false;
}

// The top byte is widened before the shift because a byte of 0x80 or more moved up 24 places does
// not fit a signed int; the lower three bytes do fit.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

std::string size_text(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

// A header whose size no reading path accepts: told, and nothing is decoded. True when refused.
bool refuse_claim(const std::string& path, int width, int height, PictureClaimVerdict verdict) {
    if (verdict == PictureClaimVerdict::TooLarge) {
        message_box_ok("图形文件 " + path + " 的尺寸 " + size_text(width, height) + " 太大, 不能超过 " +
                       size_text(g_picture_edge_limit, g_picture_edge_limit) + "!");
        return true;
    }
    if (verdict == PictureClaimVerdict::BeyondData) {
        message_box_ok("图形文件 " + path + " 已损坏: 文件头声称 " + size_text(width, height) +
                       " 像素, 文件里没有这么多数据!");
        return true;
    }
    return false;
}
// False means that no message was shown, so loadGif and loadWithDecoder then show the decoder's
// error text instead. Each failure thus gives one message.
bool refuse_claim(const std::string& path, const PictureClaim& claim) {
    return refuse_claim(path, claim.width, claim.height, claim.verdict);
}

// A damaged file that still decoded: the information window says what it lacks.
void report_damage(const std::string& path, const std::string& damage) {
    if (!damage.empty()) ui_services().infoAddLine("图形文件 " + path + " 已损坏 (" + damage + "), 只读入了能解码的部分");
}

void put_le16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}
// Lowest byte first whatever the machine's byte order: 54 becomes 36 00 00 00 in hexadecimal.
void put_le32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back((v >> (8 * i)) & 0xFF);
}

}  // namespace

CImageFile::CImageFile() { g_image_error_text = &image_last_error(); }

CImageFile::~CImageFile() { freeImage(); }

// Both pointers are nulled, so repeated calls do no harm; loadFile and the loader it calls both
// make one. Width, height and format keep their old values, so test the pointers to learn whether
// a picture is held.
void CImageFile::freeImage() {
    delete[] pixels;
    delete[] displayCopy;
    pixels = nullptr;
    displayCopy = nullptr;
}

// The old buffer goes first, so a failure leaves `pixels` null. At three bytes per pixel the limit
// of 268435456 bytes admits 9459 x 9459 (268418043 bytes) but not 9460 x 9460 (268474800). The new
// bytes are uninitialised, and the display copy is left alone.
bool CImageFile::allocatePixels(size_t bytes) {
    delete[] pixels;
    pixels = nullptr;
    if (bytes == 0 || bytes > kMaxPictureBytes) return false;
    pixels = new (std::nothrow) uint8_t[bytes];
    return pixels != nullptr;
}

// Expects `pixels` as red, green, blue with the top row first. On failure it shows `message` and
// drops the whole picture, so callers need only return false.
bool CImageFile::displayFromRgb(const char* message) {
    const size_t size = display_copy_size(width, height);
    delete[] displayCopy;
    displayCopy = size ? new (std::nothrow) uint8_t[size] : nullptr;
    if (!displayCopy) {
        message_box_ok(message);
        freeImage();
        return false;
    }
    // The swap is done in place to spare a second full-size buffer, and is undone once the display
    // copy is filled. A return added between the two swaps would leave red and blue exchanged in
    // `pixels`.
    swap_red_blue(pixels, width, height);
    pad_rows(pixels, displayCopy, width, height, rowSize);
    flip_rows(displayCopy, rowSize, height);
    swap_red_blue(pixels, width, height);
    return true;
}

// The counterpart of displayFromRgb for pixels in BMP order (blue, green, red, bottom row first).
// Failure leaves `pixels` allocated and is reported only by a null `displayCopy`, which loadBmp
// therefore tests.
void CImageFile::buildDisplayBitmap() {
    const size_t size = display_copy_size(width, height);
    delete[] displayCopy;
    displayCopy = size ? new (std::nothrow) uint8_t[size] : nullptr;
    if (!displayCopy) {
        message_box_ok("没有足够的内存空间来打开一个图形文件.");
        return;
    }
    pad_rows(pixels, displayCopy, width, height, rowSize);
    // The display copy serves as scratch space: turned top row first, it is written back to
    // `pixels`, which then get red first. The last flip returns the copy to bottom row first, the
    // order that saveBmp writes unchanged.
    flip_rows(displayCopy, rowSize, height);
    unpad_rows(displayCopy, pixels, width, rowSize, height);
    swap_red_blue(pixels, width, height);
    flip_rows(displayCopy, rowSize, height);
}

bool CImageFile::loadFile(const std::string& fileName) {
    freeImage();
    // 6407 marks three bytes per pixel and 6408 four with alpha. The reset belongs here because
    // the loaders do not do it: they only raise the value to 6408, so one called directly keeps
    // the format of the previous picture.
    format = 6407;
    std::string path;
    bool found = find_file(fileName, path);
    if (!found) {
        // Scene files may carry a full path from another folder. The part from the texture
        // folder's name onwards is tried under the current folder, and after that the bare file
        // name there.
        const auto texFolder = fileName.find("贴图");
        if (texFolder != std::string::npos)
            found = find_file(join_path(g_current_folder, fileName.substr(texFolder)), path);
    }
    if (!found) found = find_file(join_path(g_current_folder, file_name_of(fileName)), path);
    if (!found) {
        // `path` now holds the last spelling tried. A missing _sm.jpg is passed over silently, and
        // so is any path with an underscore in it; other missing files give a message.
        const std::string tail = lower_ascii(path.size() >= 7 ? path.substr(path.size() - 7) : path);
        if (tail == "_sm.jpg") return false;
        // A missing picture only costs its own texture; the rest of the scene still draws.
        if (path.find('_') == std::string::npos) message_box_ok(format_text(" %s文件不存在", path));
        return false;
    }
    // The extension is taken from the name as asked for, not from the local file found, whose
    // letter case may differ.
    if (ends_exactly(fileName, ".jpg")) return loadJpeg(path);
    if (ends_exactly(fileName, ".gif")) return loadGif(path);
    if (ends_exactly(fileName, ".bmp")) return loadBmp(path);
    if (ends_exactly(fileName, ".tga")) return loadTga(path);
    if (ends_exactly(fileName, ".png")) return loadPng(path);
    if (ends_exactly(fileName, ".tmp")) return loadImg(path);
    message_box_ok(format_text("不支持的图像格式! %s", fileName));
    return false;
}

// The key has no effect on a picture that already arrived with alpha, because addColourKeyAlpha
// leaves format 6408 untouched.
bool CImageFile::loadColourKeyed(const std::string& fileName, int red, int green, int blue) {
    if (!loadFile(fileName)) return false;
    addColourKeyAlpha(red, green, blue);
    return true;
}

bool CImageFile::loadJpeg(const std::string& fileName) {
    freeImage();
    if (refuse_picture_file(fileName, PictureFileFormat::Jpeg)) return false;
    // The size is read and judged before anything is allocated, and the same width and height are
    // then given to jpeg_read, so the buffer and the decoder agree on w * h * 3 bytes.
    PictureClaim claim;
    if (!jpeg_read_claim(fileName, claim) || claim.width <= 0 || claim.height <= 0) {
        message_box_ok("错误的JPG图形文件!");
        return false;
    }
    if (refuse_claim(fileName, claim)) return false;
    const int w = claim.width, h = claim.height;
    width = w;
    height = h;
    if (!allocatePixels(static_cast<size_t>(w) * h * 3)) {
        ui_services().messageBox("No more memory for loading jpg file.", MessageButtons::Ok, "");
        return false;
    }
    std::string damage;
    if (!jpeg_read(fileName, w, h, pixels, &damage)) {
        message_box_ok("打开JPG文件失败!");
        freeImage();
        return false;
    }
    if (!displayFromRgb("没有足够的空间打开一个jpg图像文件.")) return false;
    report_damage(fileName, damage);
    return true;
}

// Decoded by content, as every stb_image path is: a PNG or TGA named .gif loads as what it is.
bool CImageFile::loadGif(const std::string& fileName) {
    freeImage();
    if (refuse_picture_file(fileName, PictureFileFormat::Gif)) return false;
    // The last argument asks for three channels, which the three-byte layout of displayFromRgb
    // relies on.
    DecodedPicture picture;
    if (!decode_picture_file(fileName, picture, 3) || picture.width <= 0 || picture.height <= 0) {
        if (!refuse_claim(fileName, picture.claim)) message_box_ok(*g_image_error_text);
        return false;
    }
    width = picture.width;
    height = picture.height;
    pixels = picture.pixels;
    // The buffer passes to this object, which frees it with delete[]; nulling the source leaves it
    // a single owner.
    picture.pixels = nullptr;
    if (!displayFromRgb("没有足够的内存空间来打开一个图形文件")) return false;
    report_damage(fileName, picture.damage);
    return true;
}

bool CImageFile::loadBmp(const std::string& fileName) {
    freeImage();
    if (refuse_picture_file(fileName, PictureFileFormat::Bmp)) return false;
    std::vector<uint8_t> file;
    if (!read_picture(fileName, PictureFileFormat::Bmp, file, "不能打开一个正在读取的文件:\n" + fileName)) return false;
    // A header, palette or pixel block that the file does not hold is not a BMP we can read.
    const char* const kInvalid = "不是一个合法的BMP文件";
    // The length is tested before the two letters so that an empty file is not indexed. At least
    // 54 bytes (a 14-byte file header and a 40-byte info header) make every fixed offset read
    // below valid.
    if (file.size() < 2 || file[0] != 'B' || file[1] != 'M' || file.size() < 54) {
        message_box_ok(kInvalid);
        return false;
    }
    const uint8_t* h = file.data();
    const uint32_t pixelOffset = le32(h + 10);
    const int32_t w = static_cast<int32_t>(le32(h + 18));
    const int32_t ht = static_cast<int32_t>(le32(h + 22));
    const int bits = le16(h + 28);
    const uint32_t compression = le32(h + 30);
    const uint32_t used = le32(h + 46);
    if (compression != 0) {
        message_box_ok("这是一个压缩文件\n放弃");
        return false;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) {
        message_box_ok(kInvalid);
        return false;
    }
    const bool paletted = bits <= 8;
    // A colour count of 0 means the full table for the depth. With 8 bits that is 256 entries, so
    // the pixels may start no earlier than 54 + 4 * 256 = 1078.
    const uint64_t colours = used ? used : (uint64_t{1} << bits);
    const uint64_t consumed = 54 + (paletted ? 4 * colours : 0);
    if (pixelOffset < consumed) {
        message_box_ok("调色板没准备好");
        return false;
    }
    // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8 words, 32
    // bytes. The sums are 64-bit so that a huge claimed size cannot wrap round and pass the length
    // test. Negative heights (top-down files) are refused.
    const uint64_t rowBytes = ((static_cast<uint64_t>(w > 0 ? w : 0) * bits + 31) / 32) * 4;
    if (w <= 0 || ht <= 0 || pixelOffset + rowBytes * static_cast<uint64_t>(ht) > file.size()) {
        message_box_ok(kInvalid);
        return false;
    }
    if (refuse_claim(fileName, w, ht, judge_picture_size(w, ht, true))) return false;
    // Indices past the file's palette select black, never memory outside it.
    std::vector<uint8_t> palette(paletted ? 4 * std::max<uint64_t>(colours, 256) : 0, 0);
    // This copy stays inside the file because the colour table ends at or before pixelOffset, and
    // pixelOffset was just shown to lie within the file.
    if (paletted) std::memcpy(palette.data(), h + 54, 4 * colours);
    width = w;
    height = ht;
    if (!allocatePixels(static_cast<size_t>(w) * ht * 3)) {
        message_box_ok("内存分配失败");
        return false;
    }
    for (int y = 0; y < ht; ++y) {
        const uint8_t* row = h + pixelOffset + rowBytes * y;
        uint8_t* out = pixels + static_cast<size_t>(y) * w * 3;
        // Both branches leave blue, green, red with the bottom row first, which buildDisplayBitmap
        // expects. Table entries are stored in that order too, with a fourth byte that is dropped.
        if (bits == 24) {
            std::memcpy(out, row, static_cast<size_t>(w) * 3);
            continue;
        }
        const int perByte = 8 / bits;
        const int mask = (1 << bits) - 1;
        for (int x = 0; x < w; ++x) {
            // The leftmost pixel sits in the highest bits. With 4 bits, x = 0 gives shift 4 and x
            // = 1 gives shift 0; with 1 bit, x = 0 gives shift 7. With 8 bits the shift is 0 and
            // the mask 255.
            const int shift = 8 - bits * (x % perByte + 1);
            const int index = (row[x / perByte] >> shift) & mask;
            std::memcpy(out + 3 * x, &palette[4 * index], 3);
        }
    }
    buildDisplayBitmap();
    if (!displayCopy) {
        freeImage();
        return false;
    }
    return true;
}

bool CImageFile::loadWithDecoder(const std::string& fileName, PictureFileFormat kind) {
    freeImage();
    if (refuse_picture_file(fileName, kind)) return false;
    DecodedPicture picture;
    if (!decode_picture_file(fileName, picture) || picture.width <= 0 || picture.height <= 0) {
        if (!refuse_claim(fileName, picture.claim)) message_box_ok("图形文件 " + fileName + " 不能打开: " + *g_image_error_text);
        return false;
    }
    width = picture.width;
    height = picture.height;
    // Four-channel pictures return early without a display copy, so saveFile, saveTga and saveBmp
    // refuse them and resize ignores them.
    if (picture.channels == 4) {
        format = 6408;
        flip_rows(picture.pixels, width * 4, height);  // bottom row first, as the texture takes it
        pixels = picture.pixels;
        picture.pixels = nullptr;
        report_damage(fileName, picture.damage);
        return true;
    }
    // Without alpha the picture is an ordinary RGB one, so it can become a texture and be saved.
    pixels = picture.pixels;
    picture.pixels = nullptr;
    if (!displayFromRgb("没有足够的内存空间来打开一个图形文件.")) return false;
    report_damage(fileName, picture.damage);
    return true;
}

bool CImageFile::loadTga(const std::string& fileName) { return loadWithDecoder(fileName, PictureFileFormat::Tga); }
bool CImageFile::loadPng(const std::string& fileName) { return loadWithDecoder(fileName, PictureFileFormat::Png); }

// Reads a 10-byte header, then 4-byte runs of a count and three colour bytes. The size is stored
// high byte first: 01 40 is a width of 320. Header bytes 4 to 9 are not used.
bool CImageFile::loadImg(const std::string& fileName) {
    freeImage();
    if (refuse_picture_file(fileName, PictureFileFormat::Raw)) return false;
    std::vector<uint8_t> file;
    if (!read_picture(fileName, PictureFileFormat::Raw, file, "不能打开文件" + fileName + ".\n")) return false;
    if (file.size() < 10) {
        message_box_ok("不能打开文件" + fileName + ".\n");
        return false;
    }
    const int w = (file[0] << 8) | file[1];
    const int h = (file[2] << 8) | file[3];
    if (w == 0 || h == 0) {
        message_box_ok("不能打开文件" + fileName + ".\n");
        return false;
    }
    // A run of 4 bytes fills at most 255 pixels.
    const uint64_t runs = (file.size() - 10) / 4;
    if (refuse_claim(fileName, w, h, judge_picture_size(w, h, uint64_t(w) * h <= 255 * runs))) return false;
    width = w;
    height = h;
    if (!allocatePixels(static_cast<size_t>(w) * h * 3)) {
        message_box_ok("打开IMG文件时内存分配失败");
        return false;
    }
    // Rows the file ends before stay black; a run past the end of its row is cut at the row's end.
    std::memset(pixels, 0, static_cast<size_t>(w) * h * 3);
    size_t at = 10;
    int wholeRows = 0;
    for (int y = 0; y < h && at < file.size(); ++y) {
        uint8_t* row = pixels + static_cast<size_t>(y) * w * 3;
        int placed = 0;
        while (placed < w) {
            if (at + 4 > file.size()) {
                // Moving to the end of the file stops the outer loop as well, so a cut-off run
                // ends decoding. The unfinished row is not counted as whole and enters the damage
                // report.
                at = file.size();
                break;
            }
            const int count = std::min(static_cast<int>(file[at]), w - placed);
            for (int i = 0; i < count; ++i) std::memcpy(row + 3 * (placed + i), &file[at + 1], 3);
            placed += count;
            // The position advances even for a count of 0, which places nothing; without that the
            // loop would not end.
            at += 4;
        }
        if (placed == w) ++wholeRows;
    }
    const size_t size = display_copy_size(w, h);
    displayCopy = new (std::nothrow) uint8_t[size];
    if (!displayCopy) {
        message_box_ok("没有足够的内存空间来打开IMG文件.");
        freeImage();
        return false;
    }
    pad_rows(pixels, displayCopy, w, h, rowSize);
    flip_rows(displayCopy, rowSize, h);
    // The display copy takes the file's byte order as it is; only `pixels` are swapped, and only
    // after the copy has been made.
    swap_red_blue(pixels, w, h);
    if (wholeRows < h)
        report_damage(fileName, missing_rows_text(h - wholeRows, h));
    return true;
}

// Turns three-byte pixels, top row first, into four-byte pixels, bottom row first, with alpha 0
// where the key matches and 255 elsewhere. The display copy is not changed, so the picture can
// still be saved, without its alpha.
void CImageFile::addColourKeyAlpha(int red, int green, int blue) {
    if (format != 6407) return;
    format = 6408;
    if (!pixels) return;
    const size_t count = static_cast<size_t>(width) * height;
    auto* rgba = new (std::nothrow) uint8_t[count * 4];
    if (!rgba) {
        message_box_ok("纹理内存分配失败");
        freeImage();
        return;
    }
    const auto keyed = [&](int r, int g, int b) {
        // Pure red, green and blue keys match by dominance, to catch shades near the key: for red,
        // (200, 180, 180) leads by 20 and matches, (200, 190, 180) leads green by only 10 and does
        // not. Every other key needs exact equality.
        if (red == 255 && green == 0 && blue == 0) return r - g > 15 && r - b > 15;
        if (red == 0 && green == 255 && blue == 0) return g - r > 15 && g - b > 15;
        if (red == 0 && green == 0 && blue == 255) return b - r > 15 && b - g > 15;
        return r == red && g == green && b == blue;
    };
    const size_t stride = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = pixels + stride * (height - 1 - y);  // bottom row first
        uint8_t* dst = rgba + static_cast<size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = src + 3 * x;
            std::memcpy(dst + 4 * x, p, 3);
            dst[4 * x + 3] = keyed(p[0], p[1], p[2]) ? 0 : 255;
        }
    }
    delete[] pixels;
    pixels = rgba;
}

// Returns a new texture that the caller owns, or null. With alpha, `pixels` move into the texture
// unscaled and the tile counts are merely recorded, so a second call returns null until a picture
// is loaded again.
TextureImage* CImageFile::makeTexture(int tilesAcross, int tilesDown) {
    if (!pixels || width <= 0 || height <= 0) return nullptr;
    auto* texture = new (std::nothrow) TextureImage;
    if (!texture) {
        message_box_ok("纹理内存分配失败");
        return nullptr;
    }
    texture->tilesAcross = tilesAcross;
    texture->tilesDown = tilesDown;
    texture->format = static_cast<uint32_t>(format);
    if (format == 6408) {
        texture->width = width;
        texture->height = height;
        texture->pixels = pixels;
        pixels = nullptr;
        return texture;
    }
    if (!displayCopy) {
        delete texture;
        return nullptr;
    }
    // Red, green, blue, bottom row first: the order OpenGL takes.
    unpad_rows(displayCopy, pixels, width, rowSize, height);
    swap_red_blue(pixels, width, height);
    if (tilesAcross == 1 && tilesDown == 1) {
        texture->width = round_texture_size(width);
        texture->height = round_texture_size(height);
        // Scaled straight from the picture's pixels, which it keeps: a large picture is not
        // copied whole on the way to its texture.
        texture->pixels = scale_pixels(pixels, width, height, texture->width, texture->height);
    } else {
        // Counts below 1 or above 512 would leave no pixel per cell.
        const int across = std::clamp(tilesAcross, 1, 512);
        const int down = std::clamp(tilesDown, 1, 512);
        // Whole-number division can leave a gap: 3 tiles across give cells of 170 and a strip of
        // 510, which the last scaleImage stretches to 512.
        const int cellWidth = 512 / across;
        const int cellHeight = 512 / down;
        // scaleImage frees its input, so this consumes `pixels`, and a later makeTexture returns
        // null until they are set again. `cell` is freed separately because tileImage does not
        // take its input over.
        uint8_t* cell = scaleImage(pixels, width, height, cellWidth, cellHeight);
        uint8_t* tiled = cell ? tileImage(cell, cellWidth, cellHeight, across, down) : nullptr;
        delete[] cell;
        texture->width = 512;
        texture->height = 512;
        texture->pixels = tiled ? scaleImage(tiled, cellWidth * across, cellHeight * down, 512, 512) : nullptr;
    }
    if (!texture->pixels) {
        delete texture;
        return nullptr;
    }
    return texture;
}

// Takes ownership of `buffer` and frees it even when scaling fails. If that buffer is the picture
// itself, `pixels` is nulled first so that freeImage does not delete it twice.
uint8_t* CImageFile::scaleImage(uint8_t* buffer, int w, int h, int newWidth, int newHeight) {
    uint8_t* result = scale_pixels(buffer, w, h, newWidth, newHeight);
    if (buffer == pixels) pixels = nullptr;
    delete[] buffer;
    return result;
}

uint8_t* CImageFile::tileImage(const uint8_t* buffer, int w, int h, int across, int down) {
    return tile_pixels(buffer, w, h, across, down);
}

void CImageFile::resize(int newWidth, int newHeight) {
    if (!pixels || format != 6407 || newWidth <= 0 || newHeight <= 0) return;
    // Scaled before anything is released, so a failed scaling leaves the old picture intact. A
    // failure later, in displayFromRgb, drops the picture altogether.
    uint8_t* scaled = scale_pixels(pixels, width, height, newWidth, newHeight);
    if (!scaled) return;
    freeImage();
    width = newWidth;
    height = newHeight;
    pixels = scaled;
    displayFromRgb("没有足够的内存空间来打开一个JPG文件.");
}

// Undoes the display layout into a new unpadded buffer, red first and top row first. `out` is null
// on failure, otherwise the caller must delete[] it; the savers do so in both cases, since
// deleting null does nothing.
bool CImageFile::rgbFromDisplay(uint8_t*& out) const {
    out = nullptr;
    if (!displayCopy) return false;
    const size_t stride = static_cast<size_t>(width) * 3;
    out = new (std::nothrow) uint8_t[stride * height];
    if (!out) return false;
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = displayCopy + static_cast<size_t>(height - 1 - y) * rowSize;
        uint8_t* dst = out + stride * y;
        for (int x = 0; x < width; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return true;
}

bool CImageFile::saveFile(const std::string& fileName) {
    // Check that the target can be written without creating or emptying it.
    std::string folder = folder_of(fileName);
    // A bare file name has no folder part, so the working directory is tested. Both the folder and
    // an already existing file must be writable.
    if (folder.empty()) folder = ".";
    const bool exists = ::access(fileName.c_str(), F_OK) == 0;
    if (::access(folder.c_str(), W_OK) != 0 || (exists && ::access(fileName.c_str(), W_OK) != 0)) {
        message_box_ok(format_text("不能打开文件: %s ", fileName));
        return false;
    }
    if (!displayCopy) {
        message_box_ok("没有图像要保存 !");
        return false;
    }
    // Only these three extensions are served here; saveBmp and saveBmp128 have to be called
    // directly.
    if (ends_exactly(fileName, ".jpg")) return saveJpeg(fileName);
    if (ends_exactly(fileName, ".gif")) return saveGif(fileName);
    if (ends_exactly(fileName, ".tga")) return saveTga(fileName);
    message_box_ok("不支持的图像格式!");
    return false;
}

bool CImageFile::saveJpeg(const std::string& fileName) {
    uint8_t* rgb = nullptr;
    const bool ok = rgbFromDisplay(rgb) && jpeg_write(fileName, rgb, width, height, 100);
    delete[] rgb;
    if (!ok) message_box_ok("写Jpeg文件错误");
    return ok;
}

// Encoded straight from the picture: no JPEG is written (or deleted) beside the target.
bool CImageFile::saveGif(const std::string& fileName) {
    uint8_t* rgb = nullptr;
    const bool ok = rgbFromDisplay(rgb) && gif_write(fileName, rgb, width, height);
    delete[] rgb;
    return ok;
}

bool CImageFile::saveBmp128(const std::string& fileName) {
    uint8_t* rgb = nullptr;
    std::vector<uint8_t> bytes;
    // The picture is encoded completely in memory, and the target is touched only if that
    // succeeds.
    const bool ok = rgbFromDisplay(rgb) && bmp_palette_encode(rgb, width, height, 128, bytes) &&
                    write_file_replacing(fileName, bytes.data(), bytes.size());
    delete[] rgb;
    return ok;
}

// Written from the display copy, so the picture's own pixels stay as they are.
bool CImageFile::saveTga(const std::string& fileName) {
    if (!displayCopy) return false;
    std::vector<uint8_t> out;
    out.reserve(18 + static_cast<size_t>(width) * height * 3);
    // These 12 bytes, two 16-bit sizes and two single bytes make the 18-byte header; the 2 marks
    // uncompressed true colour.
    out.insert(out.end(), {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    put_le16(out, static_cast<unsigned>(width));
    put_le16(out, static_cast<unsigned>(height));
    out.push_back(24);
    out.push_back(32);  // top-left origin
    // The display copy has its bottom row first, so walking it backwards gives the top-first order
    // that the header declares. TGA also stores blue first, so rows are copied unswapped, without
    // their padding.
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = displayCopy + static_cast<size_t>(y) * rowSize;
        out.insert(out.end(), row, row + static_cast<size_t>(width) * 3);
    }
    if (!write_file_replacing(fileName, out.data(), out.size())) {
        message_box_ok("不能打开文件 :\n" + fileName);
        return false;
    }
    return true;
}

bool CImageFile::saveBmp(const std::string& fileName) {
    if (!displayCopy) return false;
    // The display copy already has BMP layout (blue first, padded rows, bottom row first), so it
    // is written whole after the 54-byte header. The positive height written below declares that
    // row order.
    const uint32_t body = static_cast<uint32_t>(height) * rowSize;
    std::vector<uint8_t> out;
    out.reserve(54 + body);
    out.push_back('B');
    out.push_back('M');
    put_le32(out, body + 54);
    put_le32(out, 0);
    put_le32(out, 54);
    put_le32(out, 40);
    put_le32(out, static_cast<uint32_t>(width));
    put_le32(out, static_cast<uint32_t>(height));
    put_le16(out, 1);
    put_le16(out, 24);
    put_le32(out, 0);
    put_le32(out, 0);
    put_le32(out, 2834);
    put_le32(out, 2834);
    put_le32(out, 0);
    put_le32(out, 0);
    out.insert(out.end(), displayCopy, displayCopy + body);
    if (!write_file_replacing(fileName, out.data(), out.size())) {
        message_box_ok(format_text("不能打开文件: %s ", fileName));
        return false;
    }
    return true;
}
