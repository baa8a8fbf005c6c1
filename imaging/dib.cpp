/*
 * Device-independent bitmaps are handled here as one byte block: header, optional masks or colour
 * table, then rows. The block's parts are located from the header, the rows are decoded to
 * 0xRRGGBB pixels, and pixels can be encoded back into a block. Decoding runs from dib_header
 * through layout_of and readable_layout to one of two row decoders, and the drawing functions
 * start from that decoded picture. The file functions put a 14-byte file header before the block
 * when writing and drop it when reading. CBmpFile keeps one block whose header has been completed,
 * and it is empty after a failed load. The last chosen path and title are shared by the whole run
 * behind a mutex.
 */
#include "imaging/dib.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/image_codecs.h"
#include "platform/part_files.h"
#include "platform/paths.h"
#include "platform/regular_file.h"
#include "platform/ui_services.h"

namespace {

constexpr const char* kErrorCaption = "Error";
constexpr uint32_t kCompressionRgb = 0, kCompressionRle8 = 1, kCompressionRle4 = 2, kCompressionBitFields = 3;
// Largest picture a conversion makes: far beyond any view or thumbnail, small enough to allocate.
constexpr uint64_t kMaxPixels = uint64_t(1) << 26;
// Largest .bmp file read whole.
const long kMaxBmpFileBytes = static_cast<long>(largest_picture_file(PictureFileFormat::Bmp));

// Copied with memcpy because fields and masks can lie at offsets that are not aligned for a 32-bit
// read. The caller must have checked that four bytes are there.
uint32_t read_u32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
uint16_t read_u16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

bool is_core(const BitmapInfoHeader& h) { return h.size == kDibCoreHeaderSize; }

// Where everything of a DIB lies, checked against the block; nullopt when the header is unreadable.
struct Layout {
    // For a core header this is a widened copy whose remaining fields are zero; its size still
    // says how many bytes the block's own header takes.
    BitmapInfoHeader h;
    uint32_t entries;     // colour table entries
    uint32_t entry_size;  // 4, or 3 after a core header
    uint32_t table;       // offset of the colour table
    bool masks;           // three 32-bit masks follow the header (bit fields)
    uint32_t mask[3];
    uint64_t rows;        // offset of the rows
    // Length of one stored row including its padding to a multiple of four bytes. It has no
    // meaning for run-length coded rows, which vary in length.
    uint64_t row_bytes;
    // Height without its sign; the sign is kept in top_down.
    uint32_t row_count;
    bool top_down;
};

// Only the header and the masks are checked against the block here. The table and rows may still
// lie beyond its end, so a caller must compare l.table or l.rows with dib.size() before it reads
// there.
std::optional<Layout> layout_of(const DibBlock& dib) {
    const std::optional<BitmapInfoHeader> header = dib_header(dib);
    if (!header) return std::nullopt;
    Layout l{};
    l.h = *header;
    l.entry_size = is_core(l.h) ? 3 : 4;
    l.entries = dib_colour_count(dib);
    l.table = l.h.size;
    // The masks are looked for only at 16 and 32 bits. A bit-field header of another depth leaves
    // this false, and readable_layout then refuses it.
    l.masks = !is_core(l.h) && l.h.compression == kCompressionBitFields && (l.h.bit_count == 16 || l.h.bit_count == 32);
    if (l.masks) {
        if (dib.size() < uint64_t(l.h.size) + 12) return std::nullopt;
        for (int k = 0; k < 3; ++k) l.mask[k] = read_u32(dib.data() + l.h.size + 4 * k);
        l.table += 12;
    }
    // Widened to 64 bits before multiplying and adding, so that a large header size or entry count
    // cannot wrap round to a small offset that would pass the later checks.
    l.rows = uint64_t(l.table) + uint64_t(l.entries) * l.entry_size;
    // Bits are rounded up to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 + 31) >>
    // 5 is 8 words, so a row takes 32 bytes. A negative width counts as 0.
    l.row_bytes = ((uint64_t(l.h.width > 0 ? l.h.width : 0) * l.h.bit_count + 31) >> 5) * 4;
    l.top_down = l.h.height < 0;
    // Negated as a 64-bit number because the lowest 32-bit height has no positive counterpart in
    // 32 bits.
    const int64_t rows = l.h.height < 0 ? -int64_t(l.h.height) : l.h.height;
    l.row_count = static_cast<uint32_t>(std::min<int64_t>(rows, UINT32_MAX));
    return l;
}

bool is_run_length(const Layout& l) {
    return (l.h.compression == kCompressionRle8 && l.h.bit_count == 8) ||
           (l.h.compression == kCompressionRle4 && l.h.bit_count == 4);
}

// The layout of a DIB whose rows all lie in the block (or, run-length coded, start in it).
std::optional<Layout> readable_layout(const DibBlock& dib) {
    // The gate before both decoders, which index the block without further checks on width, depth
    // or table. The order matters: width and depth are proved non-zero before the division by
    // row_bytes, and l->rows is proved to be inside the block before it is subtracted from the
    // size.
    std::optional<Layout> l = layout_of(dib);
    if (!l || l->h.width <= 0 || l->row_count == 0) return std::nullopt;
    const uint16_t bits = l->h.bit_count;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::nullopt;
    if (uint64_t(l->h.width) * l->row_count > kMaxPixels || l->rows > dib.size()) return std::nullopt;
    if (is_run_length(*l)) {
        // Runs of 255 at most: a picture far larger than its runs could fill is no picture.
        const uint64_t most = 256 * (dib.size() - l->rows) + 4096;
        // With 100 bytes of runs the limit is 256 * 100 + 4096 = 29696 pixels, so a tiny block
        // cannot ask for a huge bitmap. Top-down run-length pictures are refused because
        // decode_run_length counts its rows from the bottom.
        if (l->top_down || uint64_t(l->h.width) * l->row_count > most) return std::nullopt;
        return l;
    }
    if (l->h.compression != kCompressionRgb && !l->masks) return std::nullopt;
    // Dividing the bytes that are left by the row length avoids a multiplication that might
    // overflow. A last row that is cut short makes the whole picture unreadable.
    if ((dib.size() - l->rows) / l->row_bytes < l->row_count) return std::nullopt;
    return l;
}

// A mask's value scaled to 0..255.
uint32_t masked_channel(uint32_t pixel, uint32_t mask) {
    // A zero mask means the channel is absent; it would also make max zero and the division below
    // fail.
    if (!mask) return 0;
    const int shift = std::countr_zero(mask);
    const uint32_t max = mask >> shift;
    // Adding max / 2 rounds to the nearest value. With mask 0x7C00 the shift is 10 and max is 31,
    // so a field of 16 gives (16 * 255 + 15) / 31 = 132 and a field of 31 gives 255. The 64-bit
    // product leaves room for a mask covering all 32 bits.
    return static_cast<uint32_t>((uint64_t((pixel & mask) >> shift) * 255 + max / 2) / max);
}

// Needs l.rows to be within the block, since the table ends where the rows begin. Entries are
// stored blue, green, red; the step is 3 or 4 bytes, and a fourth byte is ignored.
std::vector<uint32_t> table_colours(const DibBlock& dib, const Layout& l) {
    std::vector<uint32_t> colours(l.entries, 0);
    const uint8_t* t = dib.data() + l.table;
    for (uint32_t i = 0; i < l.entries; ++i) {
        const uint8_t* e = t + size_t(i) * l.entry_size;
        colours[i] = uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
    }
    return colours;
}

// Expects a layout passed by readable_layout. The result always has its top row first, whichever
// way the rows are stored.
PixelBitmap decode_rows(const DibBlock& dib, const Layout& l) {
    PixelBitmap out(l.h.width, static_cast<int32_t>(l.row_count));
    const std::vector<uint32_t> table = table_colours(dib, l);
    // A pixel may name an entry beyond a shortened table; such a pixel becomes black instead of
    // reading past the vector.
    const auto indexed = [&](uint32_t index) { return index < table.size() ? table[index] : 0u; };
    // The usual layouts when the block brings no masks: five bits a channel at 16 bits, eight a
    // channel at 32. Masks found in the block replace them below.
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (l.h.bit_count == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (l.masks) std::copy(l.mask, l.mask + 3, masks);
    for (uint32_t r = 0; r < l.row_count; ++r) {
        const uint8_t* row = dib.data() + l.rows + r * l.row_bytes;
        // In a bottom-up picture of 10 rows, stored row 0 goes to y = 9 and stored row 9 to y = 0.
        const int32_t y = static_cast<int32_t>(l.top_down ? r : l.row_count - 1 - r);
        for (int32_t x = 0; x < l.h.width; ++x) {
            uint32_t c = 0;
            switch (l.h.bit_count) {
            // The leftmost pixel is the highest bit of its byte: x = 10 is in byte 1, shifted
            // right by 7 - 2 = 5.
            case 1: c = indexed(row[x >> 3] >> (7 - (x & 7)) & 1); break;
            // Two pixels share a byte, the left one in the high four bits.
            case 4: c = indexed(x & 1 ? row[x >> 1] & 0xF : row[x >> 1] >> 4); break;
            case 8: c = indexed(row[x]); break;
            case 24: c = uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x]; break;
            case 16:
            case 32: {
                const uint32_t p = l.h.bit_count == 16 ? read_u16(row + 2 * x) : read_u32(row + 4 * x);
                c = masked_channel(p, masks[0]) << 16 | masked_channel(p, masks[1]) << 8 | masked_channel(p, masks[2]);
                break;
            }
            }
            out.at(x, y) = c;
        }
    }
    return out;
}

// Run-length rows (8 or 4 bits, bottom-up): runs, end of line, end of picture, moves and literal
// stretches, read as far as the block or the image size goes; what no run reaches stays black.
PixelBitmap decode_run_length(const DibBlock& dib, const Layout& l) {
    PixelBitmap out(l.h.width, static_cast<int32_t>(l.row_count));
    const std::vector<uint32_t> table = table_colours(dib, l);
    const auto colour = [&](uint32_t index) { return index < table.size() ? table[index] : 0u; };
    const bool four = l.h.bit_count == 4;
    uint64_t end = dib.size();
    // The header's image size can only shorten the stretch that is read; one that reaches past the
    // block is ignored. Zero means it was not given.
    if (l.h.image_size && l.rows + l.h.image_size < end) end = l.rows + l.h.image_size;
    const uint8_t* d = dib.data();
    uint64_t at = l.rows;
    int64_t x = 0, row = 0;  // row counted from the bottom
    // Pixels outside the picture are dropped, but x still advances. A run that is too long is
    // therefore cut at the right edge and does not wrap onto the next row.
    const auto put = [&](uint32_t index) {
        if (x < out.width && row < out.height) out.at(int32_t(x), int32_t(out.height - 1 - row)) = colour(index);
        ++x;
    };
    // Codes come in pairs of bytes, so both must be there before either is read. The loop also
    // stops once the rows have passed the top of the picture.
    while (at + 2 <= end && row < out.height) {
        const uint8_t count = d[at], value = d[at + 1];
        at += 2;
        if (count > 0) {
            // A run at 4 bits alternates between the two halves of its value byte: count 3 with
            // value 0x12 puts the indexes 1, 2, 1.
            for (int k = 0; k < count; ++k) put(four ? (k & 1 ? value & 0xF : value >> 4) : value);
            continue;
        }
        if (value == 0) {
            x = 0;
            ++row;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            // A move: the next two bytes are added to the column and to the row, the latter
            // upwards. The pixels jumped over are left as they were.
            if (at + 2 > end) break;
            x += d[at];
            row += d[at + 1];
            at += 2;
        } else {
            const uint64_t bytes = four ? (value + 1) / 2 : value;
            // A literal stretch cut off by the end of the data is dropped whole, and what was
            // decoded before it is kept.
            if (at + bytes > end) break;
            for (int k = 0; k < value; ++k) put(four ? (k & 1 ? d[at + k / 2] & 0xF : d[at + k / 2] >> 4) : d[at + k]);
            // Five literal pixels at 4 bits take 3 bytes, and the position moves on by 4. The step
            // may pass the end by one byte, which the loop condition catches.
            at += (bytes + 1) & ~uint64_t(1);  // literal stretches end on a word
        }
    }
    return out;
}

// Used when dib_from_bitmap is given no palette or an empty one. The colour cube serves 8 bits, so
// the caller is expected to ask for indexed depths only.
Palette default_palette(uint16_t bits) {
    if (bits == 1) return {{0, 0, 0, 0}, {255, 255, 255, 0}};
    if (bits == 4) {
        static const uint8_t vga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                           {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                           {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                           {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        Palette p;
        for (const auto& c : vga) p.push_back({c[0], c[1], c[2], 0});
        return p;
    }
    return make_colour_cube_palette();
}

// Nearest palette entry by squared distance; the first of equals.
class NearestEntry {
public:
    explicit NearestEntry(const Palette& palette) : palette_(palette) {}
    uint32_t operator()(uint32_t rgb) {
        const auto hit = cache_.find(rgb);
        if (hit != cache_.end()) return hit->second;
        const int r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
        uint32_t best = 0;
        int best_distance = INT32_MAX;
        for (size_t i = 0; i < palette_.size(); ++i) {
            const int dr = r - palette_[i].red, dg = g - palette_[i].green, db = b - palette_[i].blue;
            const int d = dr * dr + dg * dg + db * db;
            // The strict comparison keeps the first of equally near entries. The largest possible
            // distance is 3 * 255 * 255 = 195075, so an int is wide enough.
            if (d < best_distance) best_distance = d, best = static_cast<uint32_t>(i);
        }
        cache_.emplace(rgb, best);
        return best;
    }

private:
    const Palette& palette_;
    std::unordered_map<uint32_t, uint32_t> cache_;
};

// Any operation other than the three named is a plain copy. The inverting one is masked to 24 bits
// to keep the top byte of the pixel clear.
uint32_t apply_rop(uint32_t rop, uint32_t source, uint32_t destination) {
    switch (rop) {
    case kSrcPaint: return source | destination;
    case kSrcAnd: return source & destination;
    case kSrcInvert: return (source ^ destination) & 0xFFFFFF;
    default: return source;
    }
}

// Once ok is false nothing more is written, so a chain of calls needs one check at the end.
void write_u16(std::FILE* f, uint16_t v, bool& ok) { ok = ok && std::fwrite(&v, 2, 1, f) == 1; }
void write_u32(std::FILE* f, uint32_t v, bool& ok) { ok = ok && std::fwrite(&v, 4, 1, f) == 1; }

// Writes the 14 bytes of a .bmp file header: the two letters, the file size, two zero words and
// the offset of the rows from the start of the file.
bool write_file_header(std::FILE* f, uint32_t file_size, uint32_t bits_offset) {
    bool ok = std::fwrite("BM", 1, 2, f) == 2;
    write_u32(f, file_size, ok);
    write_u16(f, 0, ok);
    write_u16(f, 0, ok);
    write_u32(f, bits_offset, ok);
    return ok;
}

// Bytes of masks and colour table between the header and the rows.
uint32_t table_bytes(const Layout& l) { return static_cast<uint32_t>(l.rows - l.h.size); }

void show_error(const std::string& text) { ui_services().messageBox(text, MessageButtons::Ok, kErrorCaption); }

// The names the remembered chooser starts from: the last path and title chosen in this run.
std::mutex g_remembered_mutex;
// This and the title are read and written under g_remembered_mutex.
std::string g_remembered_path;
std::string g_remembered_title;

// Leaves the file at its start, so callers can read on at once. A failure gives -1, which their
// test for at least 14 bytes also catches.
long file_length(std::FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) return -1;
    const long length = std::ftell(f);
    if (std::fseek(f, 0, SEEK_SET) != 0) return -1;
    return length;
}

}  // namespace

Palette make_colour_cube_palette() {
    static const uint8_t ramp8[8] = {0, 36, 72, 109, 145, 182, 218, 255};
    static const uint8_t ramp4[4] = {0, 85, 170, 255};
    Palette p(256);
    // The low three bits of the index choose red, the next three green and the top two blue. Index
    // 74 has 2, 1 and 1 there, which gives the colour (72, 36, 85).
    for (int i = 0; i < 256; ++i) p[i] = {ramp8[i & 7], ramp8[(i >> 3) & 7], ramp4[(i >> 6) & 3], 0};
    return p;
}

// The single place where the two header forms are brought together. A core header holds 16-bit
// sizes and no compression or colour count, so those stay zero from the initialisation.
std::optional<BitmapInfoHeader> dib_header(const DibBlock& dib) {
    if (dib.size() < 4) return std::nullopt;
    const uint32_t size = read_u32(dib.data());
    BitmapInfoHeader h{};
    if (size == kDibCoreHeaderSize) {
        if (dib.size() < kDibCoreHeaderSize) return std::nullopt;
        h.size = size;
        h.width = read_u16(dib.data() + 4);
        h.height = read_u16(dib.data() + 6);
        h.planes = read_u16(dib.data() + 8);
        h.bit_count = read_u16(dib.data() + 10);
        return h;
    }
    // Later header forms (V4, V5) begin with the 40-byte one.
    if (size < kDibInfoHeaderSize || size > dib.size()) return std::nullopt;
    // Copies just the leading part of a longer header, while h.size keeps the full length, so
    // offsets reckoned from it still land behind the whole header.
    std::memcpy(&h, dib.data(), sizeof h);
    return h;
}

int32_t dib_width(const DibBlock& dib) {
    const auto h = dib_header(dib);
    return h ? h->width : 0;
}

int32_t dib_height(const DibBlock& dib) {
    const auto h = dib_header(dib);
    return h ? h->height : 0;
}

uint32_t dib_colour_count(const DibBlock& dib) {
    const auto h = dib_header(dib);
    if (!h) return 0;
    // A count given in the header wins at every depth, so even a 24-bit picture can have a table
    // that its rows must follow. It is capped at 65535 entries.
    if (!is_core(*h) && h->colours_used != 0) return std::min<uint32_t>(h->colours_used, 0xFFFF);
    switch (h->bit_count) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

uint32_t dib_palette_size(const DibBlock& dib) {
    const auto h = dib_header(dib);
    if (!h) return 0;
    return dib_colour_count(dib) * (is_core(*h) ? 3 : 4);
}

uint32_t dib_bits(const DibBlock& dib) {
    const auto h = dib_header(dib);
    return h ? h->size + dib_palette_size(dib) : 0;
}

uint32_t dib_colours_used(const DibBlock& dib) {
    const auto h = dib_header(dib);
    if (!h) return 0;
    // Looks at the low 16 bits only. A count of 0x10000 is thus taken as not given, whereas
    // dib_colour_count would cap it at 0xFFFF.
    if (!is_core(*h) && (h->colours_used & 0xFFFF) != 0) return h->colours_used & 0xFFFF;
    switch (h->bit_count) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

uint32_t dib_mask_bytes(const DibBlock& dib) {
    const auto h = dib_header(dib);
    if (!h) return 0;
    if (h->bit_count == 16 || h->bit_count == 32) return 12;
    if (h->bit_count == 24) return 0;
    return dib_colours_used(dib) * 4;
}

uint32_t dib_bits_ptr(const DibBlock& dib) {
    const auto h = dib_header(dib);
    return h ? h->size + dib_mask_bytes(dib) : 0;
}

// Size of the rows uncompressed, padding included. It is capped at the largest 32-bit value
// instead of wrapping.
uint32_t dib_image_size(const BitmapInfoHeader& h) {
    const uint64_t rows = h.height < 0 ? -int64_t(h.height) : h.height;
    return static_cast<uint32_t>(std::min<uint64_t>(uint64_t(dib_row_bytes(h)) * rows, UINT32_MAX));
}

// Takes the block by non-const reference because a missing image size is computed and stored in
// its header. A core header has no such field, so there the size is only computed.
uint32_t dib_total_size(DibBlock& dib) {
    const auto h = dib_header(dib);
    if (!h) return 0;
    uint32_t image = h->image_size;
    if (!is_core(*h) && image == 0) {
        image = dib_image_size(*h);
        std::memcpy(dib.data() + offsetof(BitmapInfoHeader, image_size), &image, 4);
    }
    if (is_core(*h)) image = dib_image_size(*h);
    return static_cast<uint32_t>(std::min<uint64_t>(uint64_t(h->size) + dib_mask_bytes(dib) + image, UINT32_MAX));
}

DibBlock copy_global_block(const DibBlock& dib) { return dib; }

// Reads core tables as well, unlike dib_palette_entries. The palette is left untouched when the
// result is false.
bool create_dib_palette(const DibBlock& dib, Palette& palette) {
    const std::optional<Layout> l = layout_of(dib);
    if (!l || l->entries == 0 || l->rows > dib.size()) return false;
    palette.clear();
    for (uint32_t rgb : table_colours(dib, *l))
        palette.push_back({uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 0});
    return true;
}

Palette create_palette_from_dib(const DibBlock& dib, uint8_t flags) { return dib_palette_entries(dib, flags); }

// Gives an empty palette for an unreadable header, a core header or a table that runs past the
// block. The flags go unchanged into each entry.
Palette dib_palette_entries(const DibBlock& dib, uint8_t flags) {
    const auto h = dib_header(dib);
    if (!h || is_core(*h)) return {};
    const uint32_t count = dib_colours_used(dib);
    if (uint64_t(h->size) + uint64_t(count) * 4 > dib.size()) return {};
    Palette p;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = dib.data() + h->size + 4 * i;
        p.push_back({e[2], e[1], e[0], flags});
    }
    return p;
}

bool set_dib_colour_mode(DibBlock& dib, const Palette& palette, int mode) {
    const auto h = dib_header(dib);
    if (!h || is_core(*h) || h->bit_count != 8) return false;
    const uint32_t count = dib_colours_used(dib);
    if (count == 0) return true;
    if (uint64_t(h->size) + uint64_t(count) * 4 > dib.size()) return false;
    uint8_t* table = dib.data() + h->size;
    if (mode == 1) {
        // Mode 1 replaces the colours with 16-bit indexes 0, 1, 2 and so on. These take two bytes
        // each and overwrite the first half of the table, so the colours must be saved beforehand
        // if they are needed again.
        for (uint32_t i = 0; i < count; ++i) {
            const uint16_t index = static_cast<uint16_t>(i);
            std::memcpy(table + 2 * i, &index, 2);
        }
        return true;
    }
    // With a palette shorter than the table, the remaining entries keep what they held.
    const uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(palette.size()));
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t* e = table + 4 * i;
        e[0] = palette[i].blue;
        e[1] = palette[i].green;
        e[2] = palette[i].red;
        e[3] = 0;
    }
    return true;
}

bool fade_out_palette(const DibBlock& dib, Palette& palette, const PaletteAnimator& animate) {
    Palette entries = dib_palette_entries(dib, kPaletteReserved);
    // 64 steps of 4 make 256, enough to bring any channel from 255 to 0. A channel at 10 goes 6,
    // 2, 0 and then stays there.
    for (int step = 0; step < 64; ++step) {
        for (PaletteEntry& e : entries) {
            e.red = static_cast<uint8_t>(std::max(0, e.red - 4));
            e.green = static_cast<uint8_t>(std::max(0, e.green - 4));
            e.blue = static_cast<uint8_t>(std::max(0, e.blue - 4));
        }
        palette = entries;
        if (animate) animate(palette);
    }
    return true;
}

bool fade_in_dib(DibBlock& dib, Palette& palette, const PaletteAnimator& animate) {
    // Must be read before the switch to indexes below, which overwrites part of the table. The
    // same copy supplies the colours written back at the end.
    const Palette targets = dib_palette_entries(dib, kPaletteReserved);
    Palette entries(targets.size(), PaletteEntry{0, 0, 0, kPaletteReserved});
    palette = entries;
    set_dib_colour_mode(dib, palette, 1);
    for (int step = 0; step < 64; ++step) {
        for (size_t i = 0; i < entries.size(); ++i) {
            // Each channel stops at its own target: 10 is reached as 4, 8, 10. A channel of 255
            // gets there in the last of the 64 steps.
            entries[i].red = static_cast<uint8_t>(std::min<int>(targets[i].red, entries[i].red + 4));
            entries[i].green = static_cast<uint8_t>(std::min<int>(targets[i].green, entries[i].green + 4));
            entries[i].blue = static_cast<uint8_t>(std::min<int>(targets[i].blue, entries[i].blue + 4));
        }
        palette = entries;
        if (animate) animate(palette);
    }
    palette = targets;
    set_dib_colour_mode(dib, palette, 0);
    return true;
}

std::optional<PixelBitmap> dib_to_ddb(const DibBlock& dib) {
    const std::optional<Layout> l = readable_layout(dib);
    if (!l) return std::nullopt;
    return is_run_length(*l) ? decode_run_length(dib, *l) : decode_rows(dib, *l);
}

std::optional<PixelBitmap> dib_to_mono_bitmap(const DibBlock& dib) {
    std::optional<PixelBitmap> picture = dib_to_ddb(dib);
    if (!picture) return std::nullopt;
    picture->monochrome = true;
    for (uint32_t& p : picture->pixels) {
        const uint32_t sum = (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF);
        // White when the average of the three channels is at least 127.5. A sum of 383 doubles to
        // 766 and passes 765; a sum of 382 gives 764 and turns black.
        p = sum * 2 >= 3 * 255 ? 0xFFFFFFu : 0u;
    }
    return picture;
}

// Takes width, height and depth from the header and sets the size, planes, compression, image size
// and colour count itself. The header must agree with the bitmap's dimensions; any mismatch or
// unsupported depth gives an empty block. A negative height is kept and makes the rows top-down.
DibBlock dib_from_bitmap(const Palette* palette, const PixelBitmap& bitmap, const BitmapInfoHeader& header) {
    BitmapInfoHeader h = header;
    const uint16_t bits = h.bit_count;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return {};
    const int64_t rows = h.height < 0 ? -int64_t(h.height) : h.height;
    if (h.width <= 0 || rows == 0 || h.width != bitmap.width || rows != bitmap.height ||
        bitmap.pixels.size() != size_t(bitmap.width) * size_t(bitmap.height) ||
        uint64_t(h.width) * uint64_t(rows) > kMaxPixels)
        return {};
    h.size = kDibInfoHeaderSize;
    h.planes = 1;
    // At 16 and 32 bits the masks are written out, matching the 12 bytes that dib_mask_bytes
    // counts for these depths.
    h.compression = bits == 16 || bits == 32 ? kCompressionBitFields : kCompressionRgb;
    h.image_size = dib_image_size(h);
    Palette table;
    if (bits <= 8) {
        const size_t most = size_t(1) << bits;
        table = palette && !palette->empty() ? *palette : default_palette(bits);
        // An index must fit in the bits of one pixel, so entries beyond 2, 16 or 256 are cut off
        // before any nearest colour is sought.
        if (table.size() > most) table.resize(most);
    }
    h.colours_used = static_cast<uint32_t>(table.size());
    const uint32_t masks[3] = {bits == 16 ? 0x7C00u : 0xFF0000u, bits == 16 ? 0x03E0u : 0xFF00u,
                               bits == 16 ? 0x001Fu : 0xFFu};
    const size_t extra = h.compression == kCompressionBitFields ? 12 : table.size() * 4;
    const size_t row_bytes = dib_row_bytes(h);
    // Filled with zeros: the 1-bit and 4-bit cases below only OR bits in, and row padding and the
    // fourth byte of each table entry are never written.
    DibBlock dib(sizeof h + extra + h.image_size, 0);
    std::memcpy(dib.data(), &h, sizeof h);
    uint8_t* p = dib.data() + sizeof h;
    if (h.compression == kCompressionBitFields) {
        std::memcpy(p, masks, 12);
    } else {
        for (size_t i = 0; i < table.size(); ++i) {
            p[4 * i] = table[i].blue;
            p[4 * i + 1] = table[i].green;
            p[4 * i + 2] = table[i].red;
        }
    }
    uint8_t* const rows_start = p + extra;
    NearestEntry nearest(table);
    for (int64_t r = 0; r < rows; ++r) {
        uint8_t* row = rows_start + size_t(r) * row_bytes;
        const int32_t y = static_cast<int32_t>(h.height < 0 ? r : rows - 1 - r);
        for (int32_t x = 0; x < h.width; ++x) {
            const uint32_t c = bitmap.at(x, y) & 0xFFFFFF;
            switch (bits) {
            case 1: row[x >> 3] |= static_cast<uint8_t>(nearest(c) << (7 - (x & 7))); break;
            case 4: row[x >> 1] |= static_cast<uint8_t>(x & 1 ? nearest(c) : nearest(c) << 4); break;
            case 8: row[x] = static_cast<uint8_t>(nearest(c)); break;
            case 16: {
                // Keeps the top five bits of each channel. 0xC86432 has the channels 200, 100 and
                // 50, which become 25, 12 and 6 and make 0x6586.
                const uint16_t v = static_cast<uint16_t>((c >> 19 & 0x1F) << 10 | (c >> 11 & 0x1F) << 5 | (c >> 3 & 0x1F));
                std::memcpy(row + 2 * x, &v, 2);
                break;
            }
            case 24:
                row[3 * x] = uint8_t(c);
                row[3 * x + 1] = uint8_t(c >> 8);
                row[3 * x + 2] = uint8_t(c >> 16);
                break;
            case 32: std::memcpy(row + 4 * x, &c, 4); break;
            }
        }
    }
    return dib;
}

// Copies without scaling. A width or height of 0 means that of the picture, and a negative one
// draws nothing. Source positions count from the top left of the decoded picture, whichever way
// the DIB stores its rows.
void blit_dib(PixelBitmap& target, int32_t x, int32_t y, int32_t width, int32_t height, const DibBlock* dib,
              int32_t source_x, int32_t source_y, uint32_t rop) {
    if (!dib) return;
    const std::optional<PixelBitmap> picture = dib_to_ddb(*dib);
    if (!picture) return;
    if (width == 0) width = picture->width;
    if (height == 0) height = picture->height;
    for (int32_t j = 0; j < height; ++j) {
        // 64-bit sums keep extreme offsets from overflowing before they are compared with the
        // edges.
        const int64_t ty = int64_t(y) + j, sy = int64_t(source_y) + j;
        if (ty < 0 || ty >= target.height || sy < 0 || sy >= picture->height) continue;
        for (int32_t i = 0; i < width; ++i) {
            const int64_t tx = int64_t(x) + i, sx = int64_t(source_x) + i;
            if (tx < 0 || tx >= target.width || sx < 0 || sx >= picture->width) continue;
            uint32_t& d = target.at(int32_t(tx), int32_t(ty));
            d = apply_rop(rop, picture->at(int32_t(sx), int32_t(sy)), d);
        }
    }
}

// Stretches by picking one source pixel for each target pixel, without blending. An empty or
// reversed rectangle draws nothing.
void paint_dib(PixelBitmap& target, const DibRect& destination, const DibBlock* dib, const DibRect& source) {
    if (!dib) return;
    const std::optional<PixelBitmap> picture = dib_to_ddb(*dib);
    if (!picture) return;
    const int64_t dw = destination.width(), dh = destination.height();
    const int64_t sw = source.width(), sh = source.height();
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    for (int64_t j = 0; j < dh; ++j) {
        const int64_t ty = destination.top + j;
        // Going from 2 source rows to 6 target rows, j = 0 to 2 take row 0 and j = 3 to 5 take row
        // 1. Clipping skips pixels but does not change this scale.
        const int64_t sy = source.top + j * sh / dh;
        if (ty < 0 || ty >= target.height || sy < 0 || sy >= picture->height) continue;
        for (int64_t i = 0; i < dw; ++i) {
            const int64_t tx = destination.left + i;
            const int64_t sx = source.left + i * sw / dw;
            if (tx < 0 || tx >= target.width || sx < 0 || sx >= picture->width) continue;
            target.at(int32_t(tx), int32_t(ty)) = picture->at(int32_t(sx), int32_t(sy));
        }
    }
}

PixelBitmap make_colour_mask(const PixelBitmap& bitmap, uint32_t colour) {
    PixelBitmap mask(bitmap.width, bitmap.height, 0, true);
    // Pixels of the given colour become white and the rest black. The top byte is left out of the
    // comparison on both sides.
    for (size_t i = 0; i < bitmap.pixels.size() && i < mask.pixels.size(); ++i)
        mask.pixels[i] = (bitmap.pixels[i] & 0xFFFFFF) == (colour & 0xFFFFFF) ? 0xFFFFFFu : 0u;
    return mask;
}

// Pixels that match the colour leave the target as it was. The result is false only for an empty
// bitmap or one whose pixel count does not fit its size; a bitmap wholly outside the target still
// gives true.
bool transparent_blit(PixelBitmap& target, int32_t x, int32_t y, const PixelBitmap& bitmap, uint32_t colour) {
    if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.pixels.size() != size_t(bitmap.width) * bitmap.height)
        return false;
    const PixelBitmap mask = make_colour_mask(bitmap, colour);
    for (int32_t j = 0; j < bitmap.height; ++j) {
        const int64_t ty = int64_t(y) + j;
        if (ty < 0 || ty >= target.height) continue;
        for (int32_t i = 0; i < bitmap.width; ++i) {
            const int64_t tx = int64_t(x) + i;
            if (tx < 0 || tx >= target.width || mask.at(i, j)) continue;
            target.at(int32_t(tx), int32_t(ty)) = bitmap.at(i, j);
        }
    }
    return true;
}

bool save_dib_file(DibBlock& dib, std::FILE* file) {
    const std::optional<Layout> l = layout_of(dib);
    if (!l || l->h.size != kDibInfoHeaderSize || !file) return false;
    uint32_t image = l->h.image_size;
    // For uncompressed rows the size follows from the dimensions, so it is recomputed and stored
    // in the caller's block. The length of run-length data cannot be derived that way, and the
    // header's own value is kept.
    if (l->h.compression != kCompressionRle8 && l->h.compression != kCompressionRle4) {
        image = dib_image_size(l->h);
        std::memcpy(dib.data() + offsetof(BitmapInfoHeader, image_size), &image, 4);
    }
    const uint64_t dib_size = l->rows + image;
    // Checked before the first write, so a block that is too short or too large leaves the file
    // untouched. The 14 bytes are the file header.
    if (dib_size > dib.size() || dib_size + 14 > UINT32_MAX) return false;
    if (!write_file_header(file, static_cast<uint32_t>(dib_size + 14), 14 + l->h.size + table_bytes(*l))) return false;
    return std::fwrite(dib.data(), 1, size_t(dib_size), file) == size_t(dib_size);
}

// Measures the file and reads it from its start, wherever it was positioned. An empty block stands
// for any failure, and closing the file is left to the caller.
DibBlock read_dib_file(std::FILE* file) {
    if (!file) return {};
    const long length = file_length(file);
    if (length < 14 || length > kMaxBmpFileBytes) return {};
    uint8_t header[14];
    if (std::fread(header, 1, 14, file) != 14 || header[0] != 'B' || header[1] != 'M') return {};
    DibBlock dib(size_t(length - 14), 0);
    if (std::fread(dib.data(), 1, dib.size(), file) != dib.size()) return {};
    return dib;
}

// Both strings stay as they were when the user cancels. The path also goes in as the name the
// chooser starts from.
bool choose_bmp_file(bool open, std::string& path, std::string& title) {
    FileChooserRequest request;
    request.filter = "bitmaps (*.bmp)|*.bmp|All Files (*.*)|*.*||";
    request.fileName = path;
    const std::optional<FileChoice> choice =
        open ? ui_services().chooseFileToOpen(request) : ui_services().chooseFileToSave(request);
    if (!choice) return false;
    path = choice->path;
    // Must come before the title is taken from the path, so that the title shows the added
    // extension.
    if (!open && extension_of(path).empty()) path += ".bmp";
    title = file_name_of(path);
    return true;
}

bool choose_bmp_file_remembered(std::string& title, std::string& path) {
    {
        std::lock_guard<std::mutex> lock(g_remembered_mutex);
        title = g_remembered_title;
        path = g_remembered_path;
    }
    // The lock is not held while the chooser is open, so another thread is not kept waiting on the
    // user. The path and title are stored only after a choice is made.
    if (!choose_bmp_file(true, path, title)) return false;
    std::lock_guard<std::mutex> lock(g_remembered_mutex);
    g_remembered_title = title;
    g_remembered_path = path;
    return true;
}

// Either pointer may be null, and the strings behind them change only on success. Without asking,
// the file named by *path is opened. Failures after the chooser show a message and give an empty
// block.
DibBlock open_bmp_file(std::string* title, std::string* path, bool ask) {
    std::string local_title = title ? *title : std::string();
    std::string local_path = path ? *path : std::string();
    if (ask && !choose_bmp_file_remembered(local_title, local_path)) return {};
    FileRefusal refusal;
    std::FILE* f = open_regular_file(local_path, &refusal);
    if (!f) {
        show_error(refusal.kind == FileRefusal::NotAFile ? "Not a file" : "Cannot open file");
        return {};
    }
    uint8_t header[14];
    if (std::fread(header, 1, 14, f) != 14) {
        std::fclose(f);
        show_error("Could not read file");
        return {};
    }
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(local_path, error);
    if (error || size < 14) {
        std::fclose(f);
        show_error("Could not get file info");
        return {};
    }
    DibBlock dib;
    try {
        // A file over the limit is sent down the same path as a failed allocation, so closing and
        // reporting are written once.
        if (size > uintmax_t(kMaxBmpFileBytes)) throw std::bad_alloc();
        dib.assign(size_t(size - 14), 0);
    } catch (const std::bad_alloc&) {
        std::fclose(f);
        show_error("Could allocate memory");
        return {};
    }
    const bool whole = std::fread(dib.data(), 1, dib.size(), f) == dib.size();
    std::fclose(f);
    if (!whole) {
        show_error("Could not read bits");
        return {};
    }
    // Core headers are turned away here although the decoders can read them.
    if (dib.size() >= 4 && read_u32(dib.data()) == kDibCoreHeaderSize) {
        show_error("OS/2 bitmap");
        return {};
    }
    if (title) *title = local_title;
    if (path) *path = local_path;
    return dib;
}

bool write_bmp_file(std::string* title, std::string* path, bool ask, DibBlock& dib) {
    std::string local_title = title ? *title : std::string();
    std::string local_path = path ? *path : std::string();
    if (ask && !choose_bmp_file(false, local_path, local_title)) return false;
    const auto h = dib_header(dib);
    // Stores a missing image size in the block, so it has to run before the block is written. The
    // header copy taken above is used later only for its presence and its size field, which this
    // does not change.
    const uint32_t total = dib_total_size(dib);
    std::FILE* f = std::fopen(local_path.c_str(), "wb");
    if (!f) {
        show_error("Could not open file");
        return false;
    }
    // A block shorter than its header says cannot be written whole.
    bool ok = h && total <= dib.size() &&
              write_file_header(f, total + 14, dib_mask_bytes(dib) + h->size + 14) &&
              std::fwrite(dib.data(), 1, total, f) == total;
    // The close comes first in the condition so that it happens even after a failed write. Its
    // result counts too, since buffered bytes may fail only then.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        show_error("Could not write header");
        return false;
    }
    if (path) *path = local_path;
    if (title) *title = local_title;
    return true;
}

CBmpFile::CBmpFile(const DibBlock& dib) {
    const std::optional<Layout> l = layout_of(dib);
    if (!l) return;
    // Header, table and rows: the rows as far as the block holds them.
    const uint64_t image = l->h.image_size ? l->h.image_size : dib_image_size(l->h);
    // Bytes after the rows are not copied, and a block shorter than its header claims is copied as
    // far as it goes.
    const uint64_t size = std::min<uint64_t>(l->rows + image, dib.size());
    take(DibBlock(dib.begin(), dib.begin() + static_cast<std::ptrdiff_t>(size)));
}

CBmpFile::CBmpFile(const std::string& path) { readFile(path); }

void CBmpFile::take(DibBlock block) {
    block_.clear();
    const std::optional<Layout> l = layout_of(block);
    // A core header is shorter than the structure written back below, which would overwrite its
    // colour table.
    if (!l || is_core(l->h)) return;
    BitmapInfoHeader h = l->h;
    // Filling in both zero fields lets later readers of the block rely on the header. The colour
    // count written is the one already used for the layout, so no offset moves.
    if (h.image_size == 0) h.image_size = dib_image_size(h);
    if (h.colours_used == 0) h.colours_used = dib_colour_count(block);
    std::memcpy(block.data(), &h, sizeof h);
    block_ = std::move(block);
}

void CBmpFile::readFile(const std::string& path) {
    // Emptied first, so every early return leaves an object without a picture, whose width and
    // height are 0.
    block_.clear();
    std::FILE* f = open_regular_file(path);
    if (!f) return;
    const long length = file_length(f);
    uint8_t header[14];
    if (length < 14 || length > kMaxBmpFileBytes || std::fread(header, 1, 14, f) != 14 || header[0] != 'B' ||
        header[1] != 'M') {
        std::fclose(f);
        message_box_ok("没有位图文件");
        return;
    }
    DibBlock dib;
    try {
        dib.resize(size_t(length - 14));
    } catch (const std::bad_alloc&) {
        std::fclose(f);
        message_box_ok("没有位图文件");
        return;
    }
    const bool whole = std::fread(dib.data(), 1, dib.size(), f) == dib.size();
    std::fclose(f);
    // A partly read file is not taken, and the object stays empty.
    if (whole) take(std::move(dib));
}

void CBmpFile::writeFile(const std::string& path) {
    if (block_.empty()) return;
    // Written beside the target and renamed, so a failed write leaves any old file whole.
    const std::string part = part_file_path(path);
    remove_stale_part_files(path);
    std::FILE* f = std::fopen(part.c_str(), "wb");
    if (!f) return;
    // save_dib_file may rewrite the image size in the block it is given, so it works on a copy and
    // the held picture stays unchanged.
    DibBlock copy = block_;
    bool ok = save_dib_file(copy, f);
    // Called before ok is looked at, so the part file is finished even after a failed save.
    ok = finish_part_file(f) == 0 && ok;
    std::error_code error;
    if (ok) std::filesystem::rename(part, path, error);
    // Clears away the part file if either the writing or the renaming failed.
    if (!ok || error) std::filesystem::remove(part, error);
}

int32_t CBmpFile::width() const { return dib_width(block_); }
int32_t CBmpFile::height() const { return dib_height(block_); }

uint32_t CBmpFile::imageSize() const {
    const auto h = dib_header(block_);
    if (!h) return 0;
    return h->image_size ? h->image_size : dib_image_size(*h);
}

uint32_t CBmpFile::colourCount() const { return dib_colour_count(block_); }

// Points into the held block, so it is valid only until the block is replaced or the object goes
// away. For bit-field pictures the table begins after the three masks.
const uint8_t* CBmpFile::colourTable() const {
    const std::optional<Layout> l = layout_of(block_);
    return l && l->table <= block_.size() ? block_.data() + l->table : nullptr;
}

// First byte of the stored rows, which is the bottom row when the height is positive. It is null
// for an empty object or when the rows would begin past the block.
const uint8_t* CBmpFile::bits() const {
    const std::optional<Layout> l = layout_of(block_);
    return l && l->rows <= block_.size() ? block_.data() + l->rows : nullptr;
}
