#include "render/gl_text.h"

#include <GL/gl.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <tuple>
#include <unordered_map>

unsigned g_bitmap_font_base = 0;
CGLText* g_gl_text = nullptr;

namespace {

constexpr const char* kDebianFontPath = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

// One FreeType library for the process; the text is drawn on the user-interface thread only.
FT_Library freetype() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return library;
}

// The face of the collection whose family name is `family`, else its first face; null when the
// file cannot be opened.
FT_Face open_face(const std::string& path, const char* family) {
    FT_Library library = freetype();
    if (!library || path.empty()) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), -1, &face) != 0) return nullptr;
    const long count = face->num_faces;
    FT_Done_Face(face);
    for (long i = 0; i < count; ++i) {
        if (FT_New_Face(library, path.c_str(), i, &face) != 0) continue;
        if (face->family_name && std::strcmp(face->family_name, family) == 0) return face;
        FT_Done_Face(face);
    }
    return FT_New_Face(library, path.c_str(), 0, &face) == 0 ? face : nullptr;
}

// A face of a font file by its index in the collection; null when it cannot be opened.
FT_Face open_face_at(const std::string& path, int index) {
    FT_Library library = freetype();
    FT_Face face = nullptr;
    if (!library || path.empty() || FT_New_Face(library, path.c_str(), index, &face) != 0) return nullptr;
    return face;
}

// What fontconfig gives for a face name: the file, the face in it, and whether that face is
// already bold or slanted (then it is not emboldened or sheared again).
struct FaceMatch {
    std::string path;
    int index = 0;
    bool bold = false, italic = false;
};

// The outline face fontconfig matches to a face name. The name is one family, never parsed as a
// pattern: names come from scene files. A Chinese face name ("宋体", "黑体") asks for a face
// with Chinese glyphs, as Windows maps such names to Chinese fonts; so does `chinese`. Empty
// when nothing matches.
FaceMatch match_face(const std::string& family, bool bold, bool italic, bool chinese = false) {
    FaceMatch found;
    if (!FcInit()) return found;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return found;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    if (chinese || std::any_of(family.begin(), family.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        if (FcLangSet* langs = FcLangSetCreate()) {
            FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("zh-cn"));
            FcPatternAddLangSet(pattern, FC_LANG, langs);
            FcLangSetDestroy(langs);
        }
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* file = nullptr;
        FcBool outline = FcFalse;
        int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        // Only an outline font scales to every size the views ask for.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetBool(match, FC_OUTLINE, 0, &outline) == FcResultMatch && outline) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(match, FC_SLANT, 0, &slant);
            found.path = reinterpret_cast<const char*>(file);
            found.index = index;
            // fontconfig asks to embolden or shear a face that is neither bold nor slanted itself.
            FcBool embolden = FcFalse;
            FcMatrix* shear = nullptr;
            FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
            found.bold = weight >= FC_WEIGHT_DEMIBOLD && !embolden;
            found.italic = slant != FC_SLANT_ROMAN && FcPatternGetMatrix(match, FC_MATRIX, 0, &shear) != FcResultMatch;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

// Decodes UTF-8; a byte that starts no valid sequence stands for itself (Latin-1).
std::vector<char32_t> decode_utf8(std::string_view s) {
    static constexpr unsigned char kLeadMask[4] = {0x7F, 0x1F, 0x0F, 0x07};
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int extra = b >= 0xC2 && b < 0xE0 ? 1 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xF0 && b < 0xF5 ? 3 : 0;
        char32_t cp = b & kLeadMask[extra];
        bool valid = i + extra < s.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            valid = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!valid || (b >= 0x80 && extra == 0)) {
            out.push_back(b);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// A rendered glyph: its coverage (1 = ink) in rows from the top, placed at the pen position.
struct Glyph {
    int advance = 0;
    int left = 0, top = 0;  // bitmap origin relative to the pen on the baseline
    int width = 0, rows = 0;
    std::vector<uint8_t> ink;
};

// Copies the rendered slot bitmap (mono or grey) into `g`.
void take_slot_bitmap(FT_GlyphSlot slot, Glyph& g) {
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    g.ink.assign(static_cast<size_t>(g.width) * g.rows, 0);
    for (int r = 0; r < g.rows; ++r) {
        const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
        for (int x = 0; x < g.width; ++x) {
            bool on = false;
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO) on = row[x >> 3] & (0x80 >> (x & 7));
            else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) on = row[x] >= 128;
            g.ink[static_cast<size_t>(r) * g.width + x] = on ? 1 : 0;
        }
    }
}

// Renders code point cp of the face at its current size, emboldened and slanted as asked.
Glyph render_glyph(FT_Face face, char32_t cp, bool bold, bool italic) {
    Glyph g;
    const bool transform = bold || italic;
    FT_Int32 flags = FT_LOAD_TARGET_MONO | (transform ? FT_LOAD_NO_BITMAP : 0);
    if (FT_Load_Char(face, cp, flags) != 0) return g;
    FT_GlyphSlot slot = face->glyph;
    FT_Pos extra = 0;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (bold) {
            extra = std::max<FT_Pos>(64, face->size->metrics.y_ppem * 64 / 16);
            FT_Outline_EmboldenXY(&slot->outline, extra, 0);
        }
        if (italic) {
            FT_Matrix shear{0x10000, 0x3800, 0, 0x10000};  // about 12 degrees
            FT_Outline_Transform(&slot->outline, &shear);
        }
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return g;
    take_slot_bitmap(slot, g);
    g.advance = static_cast<int>((slot->advance.x + extra + 32) >> 6);
    return g;
}

}  // namespace

namespace {

// The CJK font: the face fontconfig gives for Chinese, else the Debian file (index -1: its face
// is found by family name). An empty path when there is neither.
const FaceMatch& cjk_face() {
    static const FaceMatch face = [] {
        std::error_code ec;
        FaceMatch found = match_face("WenQuanYi Zen Hei", false, false, true);
        if (!found.path.empty() && std::filesystem::exists(found.path, ec)) return found;
        found = FaceMatch{};
        if (std::filesystem::exists(kDebianFontPath, ec)) {
            found.path = kDebianFontPath;
            found.index = -1;
        }
        return found;
    }();
    return face;
}

FT_Face open_cjk_face() {
    const FaceMatch& cjk = cjk_face();
    return cjk.index < 0 ? open_face(cjk.path, "WenQuanYi Zen Hei") : open_face_at(cjk.path, cjk.index);
}

}  // namespace

std::string find_cjk_font_file() { return cjk_face().path; }

// --- The bitmap font --------------------------------------------------------------------------

namespace {

constexpr int kGlyphCount = 95;
constexpr int kGlyphRows = 13;
constexpr int kGlyphBaselineRow = 2;  // the origin row: two rows below it for descenders

// Glyphs of codes 32..126, rows bottom first, rasterised once from the monospaced face.
const std::array<uint8_t, kGlyphCount * kGlyphRows>& bitmap_glyphs() {
    static const auto table = [] {
        std::array<uint8_t, kGlyphCount * kGlyphRows> t{};
        FT_Face face = open_face(find_cjk_font_file(), "WenQuanYi Zen Hei Mono");
        if (!face) return t;
        // 13 pixels to the em: capitals fill the 11 rows above the baseline row, descenders
        // the two below it.
        FT_Set_Pixel_Sizes(face, 0, 13);
        for (int k = 0; k < kGlyphCount; ++k) {
            const Glyph g = render_glyph(face, static_cast<char32_t>(32 + k), false, false);
            const int x0 = std::max(0, g.left) + std::max(0, (8 - std::max(g.advance, g.width)) / 2);
            for (int r = 0; r < g.rows; ++r) {
                const int row = kGlyphBaselineRow + g.top - 1 - r;  // bottom-up row of this ink row
                if (row < 0 || row >= kGlyphRows) continue;
                for (int x = 0; x < g.width; ++x) {
                    const int px = x0 + x;
                    if (px < 8 && g.ink[static_cast<size_t>(r) * g.width + x])
                        t[static_cast<size_t>(k) * kGlyphRows + row] |= static_cast<uint8_t>(0x80 >> px);
                }
            }
        }
        FT_Done_Face(face);
        return t;
    }();
    return table;
}

}  // namespace

const uint8_t* bitmap_font_glyph(int c) {
    static const std::array<uint8_t, kGlyphRows> empty{};
    if (c < 32 || c > 126) return empty.data();
    return bitmap_glyphs().data() + static_cast<size_t>(c - 32) * kGlyphRows;
}

void build_bitmap_font() {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    g_bitmap_font_base = glGenLists(128);
    for (int k = 0; k < kGlyphCount; ++k) {
        glNewList(g_bitmap_font_base + 32 + k, GL_COMPILE);
        glBitmap(8, kGlyphRows, 0, kGlyphBaselineRow, 10, 0, bitmap_font_glyph(32 + k));
        glEndList();
    }
}

void draw_bitmap_text(const char* text) {
    if (!text) return;
    glPushAttrib(GL_LIST_BIT);
    glListBase(g_bitmap_font_base);
    glCallLists(static_cast<GLsizei>(std::strlen(text)), GL_UNSIGNED_BYTE, text);
    glPopAttrib();
}

// --- CGLText ----------------------------------------------------------------------------------

bool TextBitmap::pixel(int x, int row_from_bottom) const {
    if (x < 0 || x >= rounded_width || row_from_bottom < 0 || row_from_bottom >= height) return false;
    const size_t stride = static_cast<size_t>(rounded_width) / 8;
    return bits[static_cast<size_t>(row_from_bottom) * stride + x / 8] & (0x80 >> (x % 8));
}

struct CGLText::Impl {
    // One size of a face with the glyphs rendered so far: labels choose their font anew for
    // every label of every frame, so the font and its glyphs are kept once made.
    struct Font {
        FT_Face face = nullptr;
        // The CJK face at the same size, for the characters the asked face has no glyph for.
        FT_Face fallback = nullptr;
        bool fallback_opened = false;
        FT_Size_RequestRec request{};
        int cell_height = 0;
        int ascent = 0;
        bool bold = false, italic = false, underline = false, strike_out = false;
        std::unordered_map<char32_t, Glyph> glyphs;
    };
    using Key = std::tuple<std::string, int, bool, bool, bool, bool>;

    std::string path = find_cjk_font_file();
    std::map<Key, Font> fonts;
    Font* current = nullptr;
    // What the bits were last rendered from.
    const Font* last_font = nullptr;
    std::string last_text;

    ~Impl() {
        for (auto& [key, font] : fonts) {
            if (font.face) FT_Done_Face(font.face);
            if (font.fallback) FT_Done_Face(font.fallback);
        }
    }

    // An empty face name is the default font: the CJK face.
    Font* select(const std::string& name, int height, int weight, bool italic, bool underline, bool strike_out) {
        const bool bold = weight >= 600;
        Key key{name, height, bold, italic, underline, strike_out};
        auto it = fonts.find(key);
        if (it != fonts.end()) return current = &it->second;
        Font font;
        FaceMatch match = name.empty() ? FaceMatch{} : match_face(name, bold, italic);
        if (!match.path.empty()) font.face = open_face_at(match.path, match.index);
        if (!font.face) {
            match = FaceMatch{};
            font.face = open_cjk_face();
        }
        if (!font.face) return current = nullptr;
        // A face that is bold or slanted itself is drawn as it is.
        font.bold = bold && !match.bold;
        font.italic = italic && !match.italic;
        font.underline = underline;
        font.strike_out = strike_out;
        // Height 0 is the default font's 16 pixels.
        const int h = height == 0 ? 16 : std::abs(height);
        const double units = static_cast<double>(font.face->ascender - font.face->descender);
        FT_Size_RequestRec& request = font.request;
        request.type = height > 0 || height == 0 ? FT_SIZE_REQUEST_TYPE_CELL : FT_SIZE_REQUEST_TYPE_NOMINAL;
        request.height = static_cast<FT_Long>(h) * 64;
        FT_Request_Size(font.face, &request);
        if (request.type == FT_SIZE_REQUEST_TYPE_CELL) {
            font.cell_height = h;
            font.ascent = units > 0 ? static_cast<int>(std::lround(h * font.face->ascender / units)) : h;
        } else {
            font.ascent = static_cast<int>((font.face->size->metrics.ascender + 63) >> 6);
            font.cell_height = font.ascent + static_cast<int>((-font.face->size->metrics.descender + 63) >> 6);
        }
        return current = &fonts.emplace(std::move(key), std::move(font)).first->second;
    }

    FT_Face fallback(Font& font) {
        if (!font.fallback_opened) {
            font.fallback_opened = true;
            font.fallback = open_cjk_face();
            if (font.fallback) FT_Request_Size(font.fallback, &font.request);
        }
        return font.fallback;
    }

    const Glyph& glyph(Font& font, char32_t cp) {
        auto it = font.glyphs.find(cp);
        if (it == font.glyphs.end()) {
            FT_Face face = font.face;
            if (FT_Get_Char_Index(face, cp) == 0)
                if (FT_Face cjk = fallback(font); cjk && FT_Get_Char_Index(cjk, cp) != 0) face = cjk;
            it = font.glyphs.emplace(cp, render_glyph(face, cp, font.bold, font.italic)).first;
        }
        return it->second;
    }
};

CGLText::CGLText() : impl_(std::make_unique<Impl>()) {}

CGLText::~CGLText() = default;

bool CGLText::ok() const { return impl_->current || !impl_->path.empty(); }

void CGLText::createFont(const char* face, int height, int weight, uint8_t italic, uint8_t underline,
                         uint8_t strike_out) {
    impl_->select(face ? face : "", height, weight, italic != 0, underline != 0, strike_out != 0);
}

const TextBitmap& CGLText::render(std::string_view text) {
    Impl::Font* font = impl_->current ? impl_->current : impl_->select("", 0, 400, false, false, false);
    // Labels and subtitle outlines draw the same text in the same font several times running.
    if (font && font == impl_->last_font && text == impl_->last_text) return bits_;
    bits_ = TextBitmap{};
    impl_->last_font = font;
    impl_->last_text.assign(text);
    if (!font) return bits_;
    const std::vector<char32_t> cps = decode_utf8(text);
    int width = 0;
    for (char32_t cp : cps) width += impl_->glyph(*font, cp).advance;
    bits_.width = width;
    bits_.height = font->cell_height;
    bits_.rounded_width = (width + 31) / 32 * 32;
    const size_t stride = static_cast<size_t>(bits_.rounded_width) / 8;
    bits_.bits.assign(stride * bits_.height, 0);
    auto set = [&](int x, int row_from_top) {
        if (x < 0 || x >= width || row_from_top < 0 || row_from_top >= bits_.height) return;
        const int row = bits_.height - 1 - row_from_top;
        bits_.bits[static_cast<size_t>(row) * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    };
    int pen = 0;
    for (char32_t cp : cps) {
        const Glyph& g = impl_->glyph(*font, cp);
        for (int r = 0; r < g.rows; ++r)
            for (int x = 0; x < g.width; ++x)
                if (g.ink[static_cast<size_t>(r) * g.width + x]) set(pen + g.left + x, font->ascent - g.top + r);
        pen += g.advance;
    }
    const int thickness = std::max(1, font->cell_height / 14);
    for (int t = 0; t < thickness; ++t)
        for (int x = 0; x < width; ++x) {
            if (font->underline) set(x, std::min(font->ascent + 1 + t, bits_.height - 1));
            if (font->strike_out) set(x, font->ascent - font->ascent / 3 + t);
        }
    return bits_;
}

void CGLText::draw(const char* text) {
    render(text ? text : "");
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBitmap(bits_.rounded_width, bits_.height, 0, 2, static_cast<GLfloat>(bits_.rounded_width + 2), 0,
             bits_.bits.empty() ? nullptr : bits_.bits.data());
    glPopClientAttrib();
}

void CGLText::drawText2d(int x, int y, const char* text) {
    if (!ok()) return;
    glRasterPos2i(x, y);
    draw(text);
}

void CGLText::drawText3d(float x, float y, float z, const char* text) {
    if (!ok()) return;
    glRasterPos3f(x, y, z);
    draw(text);
}
