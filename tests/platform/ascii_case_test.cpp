/*
 * Checks ASCII case folding and comparison through tables of named cases, each run in a loop that
 * prints the name on failure. Folding is compared with expected lower and upper forms, and
 * equality with a yes or no.
 */
#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FoldCase {
    const char* name;
    std::string text;
    std::string lower;
    std::string upper;
};

// Only A..Z and a..z change: the bytes of GBK and UTF-8 characters (0x80 and up) must come
// through whatever the C library's locale would make of them.
TEST(AsciiCase, FoldsLettersAndLeavesMultibyteBytes) {
    // The literals are split after \xC9 because a hex escape would otherwise swallow the letter A.
    // The characters @ [ ` { border the letter ranges.
    const FoldCase cases[] = {
        {"empty", "", "", ""},
        {"file name", "Scene01.OJT", "scene01.ojt", "SCENE01.OJT"},
        {"punctuation and digits", "_-.@[`{~09", "_-.@[`{~09", "_-.@[`{~09"},
        {"gbk bytes that latin-1 would fold", "\xC1\xC9" "A", "\xC1\xC9" "a", "\xC1\xC9" "A"},
        {"utf-8 name", "贴图/Ab.JPG", "贴图/ab.jpg", "贴图/AB.JPG"},
        {"embedded zero", std::string("A\0b", 3), std::string("a\0b", 3), std::string("A\0B", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lower_ascii(c.text), c.lower) << c.name;
        EXPECT_EQ(upper_ascii(c.text), c.upper) << c.name;
    }
}

struct CompareCase {
    const char* name;
    const char* a;
    const char* b;
    bool equal;
};

TEST(AsciiCase, ComparesIgnoringAsciiCaseOnly) {
    // 0xC1 and 0xE1 differ by 0x20, just as A and a do, yet must stay unequal.
    const CompareCase cases[] = {
        {"same", "a.wav", "a.wav", true},
        {"case differs", "Sound.WAV", "sound.wav", true},
        {"prefix is not equal", "a.wa", "a.wav", false},
        {"different letters", "a.wav", "a.mp3", false},
        {"gbk bytes compared as they are", "\xC1.bmp", "\xE1.bmp", false},
    };
    for (const auto& c : cases) EXPECT_EQ(equal_ignoring_ascii_case(c.a, c.b), c.equal) << c.name;
}

}  // namespace
