/*
 * Checks the conversions between GBK and UTF-8 and the byte-limited copying that must not split a
 * character. The conversions report no error: what can't be decoded becomes U+FFFD and what can't
 * be encoded becomes a question mark, so the tables spell out how many such marks each bad input
 * gives. Hand-picked cases cover the edges, and a sweep over the two-byte codes covers the mapping
 * itself.
 */
#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// U+FFFD, the replacement character, as its three UTF-8 bytes.
const std::string kFffd = "\xEF\xBF\xBD";

struct DecodeCase {
    const char* name;
    std::string gbk;
    std::string utf8;
};

TEST(TextCodec, DecodesGbk) {
    // Some literals are split because a hex escape swallows every hex digit after it: "\xD0b"
    // would be read as one escape. The embedded zero needs an explicit length, or the string would
    // end at it.
    const DecodeCase cases[] = {
        {"empty", "", ""},
        {"ascii", "abc.ojt", "abc.ojt"},
        {"chinese", "\xD6\xD0\xCE\xC4", "中文"},
        {"mixed", "a\xD6\xD0" "b\xCE\xC4" "c", "a中b文c"},
        {"euro of code page 936", "\x80", "€"},
        {"lead byte cut off at the end", "ab\xD6", "ab" + kFffd},
        {"lone lead byte keeps the next ascii", "\xD6" "1x", kFffd + "1x"},
        {"invalid lead byte", "a\xFF" "b", "a" + kFffd + "b"},
        {"unmapped pair is one character", "\xA2\xA0z", kFffd + "z"},
        {"embedded zero kept", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(gbk_to_utf8(c.gbk), c.utf8) << c.name;
}

struct EncodeCase {
    const char* name;
    std::string utf8;
    std::string gbk;
};

TEST(TextCodec, EncodesGbk) {
    // A valid character missing from GBK costs one question mark however long it is, as the
    // four-byte emoji shows; malformed input costs one for each byte, so the three-byte surrogate
    // gives three.
    const EncodeCase cases[] = {
        {"empty", "", ""},
        {"ascii", "Zelvik.ini", "Zelvik.ini"},
        {"mixed", "a中b文c", "a\xD6\xD0" "b\xCE\xC4" "c"},
        {"hangul is not in gbk", "x한y", "x?y"},
        {"emoji outside the bmp", "😀中", "?\xD6\xD0"},
        {"invalid utf-8 byte", "a\xFF" "b", "a?b"},
        {"truncated utf-8 at the end", "中\xE6\x96", "\xD6\xD0??"},
        {"encoded surrogate is malformed", "\xED\xA0\x80", "???"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_to_gbk(c.utf8), c.gbk) << c.name;
}

// Every mapped two-byte code of GBK survives decoding and encoding again.
TEST(TextCodec, EveryGbkPairRoundTrips) {
    int mapped = 0;
    // 126 lead bytes by 190 trail bytes, without 0x7F, make 23940 pairs to try.
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            std::string utf8 = gbk_to_utf8(pair);
            // An unmapped pair must decode to exactly one replacement character; anything more
            // would go on to the round trip and fail there.
            if (utf8 == kFffd) continue;
            ++mapped;
            ASSERT_EQ(utf8_to_gbk(utf8), pair) << std::hex << lead << " " << trail;
        }
    }
    EXPECT_GT(mapped, 20000);  // GBK proper, not GB2312 alone
}

struct FieldCase {
    const char* name;
    size_t size;
    std::string text;
    std::string stored;
};

TEST(TextCodec, CopiesIntoFieldOnCharacterBoundary) {
    // The size includes the closing zero. "ab中" is five bytes, so size 6 holds it all, while size
    // 5 leaves room for four and the three-byte character is dropped whole.
    const FieldCase cases[] = {
        {"fits", 8, "abc", "abc"},
        {"exactly full", 4, "abc", "abc"},
        {"one too long", 3, "abc", "ab"},
        {"size one holds only the zero", 1, "abc", ""},
        {"cuts before a split character", 5, "ab中", "ab"},
        {"keeps a whole character", 6, "ab中", "ab中"},
        {"empty text", 4, "", ""},
    };
    for (const auto& c : cases) {
        char field[16];
        // The filler shows which bytes were written. The sizes stay below 16, so field[c.size] is
        // still inside the array.
        std::memset(field, 'X', sizeof field);
        size_t n = copy_to_field(field, c.size, c.text);
        EXPECT_EQ(n, c.stored.size()) << c.name;
        EXPECT_EQ(std::string(field), c.stored) << c.name;
        // The whole rest of the field must be zeroed, not just the byte after the text.
        for (size_t i = n; i < c.size; ++i) EXPECT_EQ(field[i], '\0') << c.name << " byte " << i;
        EXPECT_EQ(field[c.size], 'X') << c.name << ": wrote past the field";
    }
}

TEST(TextCodec, CopyToFieldOfSizeZeroWritesNothing) {
    char field = 'X';
    // There is no room even for the closing zero, so nothing may be stored.
    EXPECT_EQ(copy_to_field(&field, 0, "abc"), 0u);
    EXPECT_EQ(field, 'X');
}

TEST(TextCodec, PrefixLengthTreatsMalformedBytesAsCharacters) {
    // Each character takes three bytes: a limit of 5 holds one of them, a limit of 2 none.
    EXPECT_EQ(utf8_prefix_length("中文", 5), 3u);
    EXPECT_EQ(utf8_prefix_length("中文", 2), 0u);
    EXPECT_EQ(utf8_prefix_length("\xFF\xFF\xFF", 2), 2u);
    EXPECT_EQ(utf8_prefix_length("a\xE4\xB8", 2), 2u);  // a cut-off sequence is bytes of its own
}

}  // namespace
