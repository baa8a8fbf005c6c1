/*
 * Pins down the behaviour of CFieldString, a string whose text is read as fields split at the
 * global g_field_delimiter, together with its sorting, searching, number and IPv4 helpers. Most
 * tests walk a table, build a fresh object for each row and compare the returned text with the
 * expected one. Calls made on const objects return a changed copy, while replaceAll, keepDigits,
 * keepNumberChars and parseIpv4 work on the object itself. The separator and the numeric locale
 * are shared by the whole process, so a test that changes either one puts it back. The multibyte
 * tests at the end hold the same calls to whole UTF-8 characters.
 */
#include "scene/field_string.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/text_codec.h"

namespace {

// "東" and "億" are 0x96 0x7C and 0x83 0x7C in GBK: their trail byte is the separator '|'.
const std::string kDong = "\xE6\x9D\xB1";  // 東
const std::string kYi = "\xE5\x84\x84";    // 億
const std::string kZhong = "\xE4\xB8\xAD"; // 中

// Fields count from 0 and both ends of the range are included. With a non-negative last, a valid
// range yields last - first separators whatever the text holds: "a|b" with 0..3 gives a, b and two
// empty fields, joined by three separators. A negative first or a reversed range gives an empty
// result.
TEST(FieldStringFields, GetFields) {
    struct Case {
        const char* text;
        int first, last;
        const char* expected;
    } cases[] = {
        {"a|b", 0, 3, "a|b||"},   // fields past the end read as empty
        {"a|b", 1, 1, "b"},
        {"a|b", 5, 5, ""},
        {"a|b", 5, 7, "||"},
        {"a|b|", 2, 2, ""},
        {"|a", 0, 0, ""},
        {"|a", 0, 1, "|a"},
        {"||a", 0, 1, "|"},
        {"", 0, 0, ""},
        {"", 0, 2, "||"},
        {"a|b|c", 1, -1, "b|c"},  // negative last: up to the last field
        {"a|b|c", 0, -1, "a|b|c"},
        {"a|b|c", 2, 1, ""},
        {"a|b|c", -1, 2, ""},
        {"a|b|c", 0, 1, "a|b"},
        {"a|b|c", 2, 2, "c"},
        {"a|b|c", 1, 4, "b|c||"},
        {"a||c", 1, 1, ""},
        {"a|", 1, 2, "|"},
    };
    for (const Case& c : cases) {
        // All rows share one expectation line, so the trace is what tells which row failed.
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" " << c.first << ".." << c.last);
        EXPECT_EQ(c.expected, CFieldString(c.text).getFields(c.first, c.last));
    }
    // A negative index, like a missing field, reads as empty, so the result alone cannot tell an
    // absent field from an empty one.
    EXPECT_EQ("", CFieldString("a|b").getField(-1));
    EXPECT_EQ("", CFieldString("").getField(0));
    EXPECT_EQ(0, CFieldString("").countChar(g_field_delimiter));
}

// The separator argument must hold for one call only. If '/' stayed in the global afterwards,
// later field calls in the process would split at the wrong character, so the global is checked
// after each kind of call.
TEST(FieldStringFields, WithSeparatorRestoresTheSeparator) {
    // An assertion rather than an expectation: if '|' is not in force at the start, the
    // comparisons after the calls prove nothing.
    ASSERT_EQ('|', g_field_delimiter);
    EXPECT_EQ("4", CFieldString("3/4/5").getFieldWithSeparator(1, '/'));
    EXPECT_EQ('|', g_field_delimiter);
    EXPECT_EQ("3/4", CFieldString("3/4/5").getFieldsWithSeparator(0, 1, '/'));
    EXPECT_EQ('|', g_field_delimiter);
    // A last of -1 takes everything behind the leading "v", however many values follow.
    EXPECT_EQ("1 2", CFieldString("v 1 2").getFieldsWithSeparator(1, -1, ' '));
}

TEST(FieldStringFields, TypedGetters) {
    // Field 3 is the empty one between the two adjacent separators, field 4 starts with a blank,
    // and field 5 is the last, so index 9 asks for a field that does not exist.
    const CFieldString s("1.5|7|x|| 2.5e1|-3");
    // Exact comparison is fine here because 1.5 and 25 have exact binary forms.
    EXPECT_EQ(1.5, s.getFieldDouble(0));
    EXPECT_EQ(25.0, s.getFieldDouble(4));  // leading blanks skipped, as atof does
    EXPECT_EQ(7, s.getFieldInt(1));
    EXPECT_EQ(-3, s.getFieldInt(5));
    EXPECT_EQ(0, s.getFieldInt(9));        // a missing field
    EXPECT_EQ(0.0, s.getFieldDouble(2));   // not a number
    EXPECT_EQ('x', s.getFieldChar(2));
    EXPECT_EQ('\0', s.getFieldChar(3));    // an empty field
    // Any non-zero number such as 7 reads as true, and an empty field reads as false.
    EXPECT_TRUE(s.getFieldBool(1));
    EXPECT_FALSE(s.getFieldBool(3));
}

// Writing past the end first adds the missing separators: "a" with index 2 needs two of them and
// becomes "a||x". A negative index returns the text unchanged. The value goes in as it is, so the
// number of fields can grow.
TEST(FieldStringFields, SetField) {
    struct Case {
        const char* text;
        int n;
        const char* value;
        const char* expected;
    } cases[] = {
        {"a", 2, "x", "a||x"},
        {"", 0, "x", "x"},
        {"", 1, "x", "|x"},
        {"a|b|c", 1, "x", "a|x|c"},
        {"a|b|c", 0, "x", "x|b|c"},
        {"a|b|c", 2, "x", "a|b|x"},
        {"a|b", -1, "x", "a|b"},
        {"a|b", 3, "x", "a|b||x"},
        {"a||c", 1, "x", "a|x|c"},
        {"a|b", 1, "x|y", "a|x|y"},  // a value holding the separator adds a field
        {"a|bb|c", 1, "", "a||c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" field " << c.n);
        EXPECT_EQ(c.expected, CFieldString(c.text).setField(c.n, c.value));
    }
}

// The source is const, so each line starts again from "a|b" and does not see the change made
// before it.
TEST(FieldStringFields, TypedSetters) {
    const CFieldString s("a|b");
    EXPECT_EQ("a|0.5", s.setFieldDouble(1, 0.5));
    // Doubles are written with six significant digits. 1234567 becomes 1.23457e+06, which reads
    // back as 1234570, so storing a double in a field can lose precision.
    EXPECT_EQ("1.23457e+06|b", s.setFieldDouble(0, 1234567.0));
    EXPECT_EQ("-42|b", s.setFieldInt(0, -42));
    EXPECT_EQ("a|z", s.setFieldChar(1, 'z'));
    EXPECT_EQ("a|1", s.setFieldBool(1, true));
    // "a|b" has no field 2, so the typed setters extend the text just as setField does.
    EXPECT_EQ("a|b|0", s.setFieldBool(2, false));
}

// The result is the index of the first matching field, or -1 when none matches. "a|b|c|b" gives 1,
// not 3.
TEST(FieldStringFields, FindField) {
    EXPECT_EQ(1, CFieldString("a|b|c|b").findField("b"));
    EXPECT_EQ(-1, CFieldString("a|b|c").findField("d"));
    EXPECT_EQ(-1, CFieldString("a|b|c").findField("B"));  // case-sensitive
    EXPECT_EQ(1, CFieldString("a||c").findField(""));
    EXPECT_EQ(2, CFieldString("a|b|").findField(""));     // the empty last field is searched too
    EXPECT_EQ(1, CFieldString("1|2.5|3").findFieldDouble(2.5));
    EXPECT_EQ(-1, CFieldString("1|2.5|3").findFieldDouble(2.4));
    EXPECT_EQ(1, CFieldString("4|5").findFieldInt(5));
    EXPECT_EQ(-1, CFieldString("4|5").findFieldInt(9));
    // A match on the field's first character is enough: "yz" is found by 'y'.
    EXPECT_EQ(1, CFieldString("x|yz").findFieldChar('y'));
    // Fields are compared by truth value, not by the text "1", so 3 is the first match for true.
    EXPECT_EQ(2, CFieldString("0|0|3").findFieldBool(true));
}

// Stars take the fields of the list from left to right, and filling ends when either the stars or
// the filled fields run out. For "*-*-*" with "a||c" the first star becomes a, the empty field 1
// ends the work, and c is never used. The byte A7 followed by a quote stands for a literal star;
// behind C2 the same byte is the second half of U+00A7 and must stay.
TEST(FieldStringFields, FillPlaceholders) {
    struct Case {
        const char* text;
        const char* list;
        const char* expected;
    } cases[] = {
        {"* + *", "1|2", "1 + 2"},
        {"*-*-*", "a||c", "a-*-*"},          // stops at the first empty field
        {"no stars", "1|2", "no stars"},
        {"*", "1|2", "1"},                   // more fields than stars
        {"*=\xA7\"", "5", "5=*"},            // the escaped star is restored afterwards
        {"\xC2\xA7\"", "5", "\xC2\xA7\""},   // U+00A7 followed by a quote is text, not the escape
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected, CFieldString(c.text).fillPlaceholders(CFieldString(c.list)));
    }
}

// The sorted fields come back joined without a separator. "10|9|2.5" sorts as text to 10, 2.5, 9,
// as numbers to 2.5, 9, 10, as integers to 2, 9, 10 and by first character to 1, 9, 2 in the order
// 1, 2, 9. The integer and character forms also shorten what they print. In the numeric forms b
// and a are read as 0 and come out as 0, so their text is lost.
TEST(FieldStringSort, SortsAndConcatenates) {
    struct Case {
        const char* text;
        const char* fields;
        const char* numeric;
        const char* ints;
        const char* chars;
    } cases[] = {
        {"3|1|2", "123", "123", "123", "123"},
        {"10|9|2.5", "102.59", "2.5910", "2910", "129"},
        {"b|-3|a", "-3ab", "-300", "-300", "-ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CFieldString s(c.text);
        EXPECT_EQ(c.fields, s.sortFields());
        EXPECT_EQ(c.numeric, s.sortFieldsNumeric());
        EXPECT_EQ(c.ints, s.sortFieldsInt());
        EXPECT_EQ(c.chars, s.sortFieldsChar());
    }
    // First bytes compare as signed chars: a lead byte of UTF-8 sorts before ASCII.
    EXPECT_EQ("\xE6" "ab", CFieldString("b|" + kDong + "|a").sortFieldsChar());
}

// Literals, std::string and CFieldString can be mixed in one call. The longest call passes sixteen
// arguments, which gives fifteen separators and none at either end.
TEST(FieldStringJoin, JoinsWithCurrentSeparator) {
    EXPECT_EQ("a|b", CFieldString::join("a", "b"));
    EXPECT_EQ("a|b|c", CFieldString::join("a", std::string("b"), CFieldString("c")));
    EXPECT_EQ("1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16",
              CFieldString::join("1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15",
                                 "16"));
    // join reads the global at the time of the call, and an empty argument keeps its place, hence
    // the two commas in a row.
    g_field_delimiter = ',';
    const CFieldString joined = CFieldString::join("a", "", "c");
    // Put back before the comparison, so that later tests do not start with ',' in force.
    g_field_delimiter = '|';
    EXPECT_EQ("a,,c", joined);
}

// After a match the search goes on behind it, so "aaa" holds "aa" once and "aaaa" twice. An empty
// search text counts as 0 instead of matching at every position.
TEST(FieldStringText, CountAndFind) {
    EXPECT_EQ(2, CFieldString("aaaa").countSubstring("aa"));  // not overlapping
    EXPECT_EQ(1, CFieldString("aaa").countSubstring("aa"));
    EXPECT_EQ(2, CFieldString("abcabc").countSubstring("bc"));
    EXPECT_EQ(0, CFieldString("abc").countSubstring(""));
    EXPECT_EQ(3, CFieldString("a b  c").countChar(' '));
    EXPECT_EQ(6, CFieldString("Hello World").findNoCase("WORLD"));
    EXPECT_EQ(-1, CFieldString("abc").findNoCase("x"));
    EXPECT_EQ(2, CFieldString("abC").findCharNoCase('c'));
    EXPECT_EQ(-1, CFieldString("abC").findCharNoCase('d'));

    // Occurrences count from 1. The separators of "a|b|c" are at 1 and 3, and a third one gives
    // -1. The 0 returned for n = 0 is the start of the text, not a match, since 'a' stands there.
    struct Nth {
        int n, expected;
    } nth[] = {{0, 0}, {1, 1}, {2, 3}, {3, -1}};
    for (const Nth& c : nth) EXPECT_EQ(c.expected, CFieldString("a|b|c").findNthChar('|', c.n)) << c.n;
}

TEST(FieldStringText, RangesAndCuts) {
    const CFieldString abc("abc"), abcde("abcde");
    // Valid insert positions run from 0 to the length, so 3 appends to "abc". Any position outside
    // that range returns the text unchanged.
    EXPECT_EQ("Xabc", abc.insertAt("X", 0));
    EXPECT_EQ("abcX", abc.insertAt("X", 3));
    EXPECT_EQ("abc", abc.insertAt("X", 4));
    EXPECT_EQ("abc", abc.insertAt("X", -1));

    // Unlike getFields, the range leaves out its last position: 1..3 drops b and c and keeps d. A
    // last beyond the end is cut to the length, so 2..99 leaves "ab".
    EXPECT_EQ("ade", abcde.eraseRange(1, 3));
    EXPECT_EQ("abcde", abcde.eraseRange(1, -1));  // negative last counts as first
    EXPECT_EQ("abcde", abcde.eraseRange(-1, 2));
    EXPECT_EQ("abcde", abcde.eraseRange(3, 2));
    EXPECT_EQ("ab", abcde.eraseRange(2, 99));

    EXPECT_EQ("abXc", abc.replaceRange("X", 2, 1));  // nothing erased, X inserted
    // The same half-open range applies here: b and c give way to XY, while d stays.
    EXPECT_EQ("aXYde", abcde.replaceRange("XY", 1, 3));

    // Positions and counts outside the text are clamped instead of failing. In midCount a negative
    // start moves to 0 but the count is not reduced for it, so -1 with 2 gives "ab" and not "a".
    struct Cut {
        const char* what;
        CFieldString got;
        const char* expected;
    } cuts[] = {
        {"left 2", abcde.left(2), "ab"},
        {"left -1", abcde.left(-1), ""},
        {"left 9", abcde.left(9), "abcde"},
        {"mid 3", abcde.mid(3), "de"},
        {"mid -2", abcde.mid(-2), "abcde"},
        {"mid 9", abcde.mid(9), ""},
        {"midCount 1 2", abcde.midCount(1, 2), "bc"},
        {"midCount -1 2", abcde.midCount(-1, 2), "ab"},
        {"midCount 3 9", abcde.midCount(3, 9), "de"},
        {"midCount 1 -1", abcde.midCount(1, -1), ""},
        {"midCount 9 1", abcde.midCount(9, 1), ""},
    };
    for (const Cut& c : cuts) EXPECT_EQ(c.expected, c.got) << c.what;
}

// Removing all occurrences repeats until none is left: "aabb" loses its inner "ab", the outer
// letters meet to form another, and that goes too. The replaceFirst calls take the replacement
// before the search text.
TEST(FieldStringText, RemoveAndReplace) {
    struct Case {
        const char* what;
        CFieldString got;
        const char* expected;
    } cases[] = {
        {"removeFirst", CFieldString("a-b-c").removeFirst("-"), "ab-c"},
        {"removeFirst none", CFieldString("abc").removeFirst("x"), "abc"},
        {"removeFirstNoCase", CFieldString("xAbyab").removeFirstNoCase("ab"), "xyab"},
        {"removeFirstChar", CFieldString("a-b-").removeFirstChar('-'), "ab-"},
        {"removeFirstCharNoCase", CFieldString("xAa").removeFirstCharNoCase('a'), "xa"},
        {"removeAll joins new occurrences", CFieldString("aabb").removeAll("ab"), ""},
        {"removeAll empty search", CFieldString("ab").removeAll(""), "ab"},
        {"removeAllNoCase", CFieldString("AaBb").removeAllNoCase("ab"), ""},
        {"removeChar", CFieldString(" a b ").removeChar(' '), "ab"},
        {"removeCharNoCase", CFieldString("aAbA").removeCharNoCase('a'), "b"},
        {"replaceFirst", CFieldString("abab").replaceFirst("X", "ab"), "Xab"},
        {"replaceFirst none", CFieldString("abc").replaceFirst("X", "d"), "abc"},
        {"replaceFirstNoCase", CFieldString("xaBab").replaceFirstNoCase("X", "AB"), "xXab"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, c.got) << c.what;
}

// Unlike removeAll, the scan continues behind the inserted text, otherwise replacing "a" by "aa"
// would never end. With "aaa" and search "aa" the first two letters become b, the single a left
// over does not match, and the result is "ba" with a count of 1.
TEST(FieldStringText, ReplaceAllInPlace) {
    struct Case {
        const char* text;
        const char* replacement;
        const char* search;
        bool no_case;
        const char* expected;
        int count;
    } cases[] = {
        {"a/b/c", "\\", "/", false, "a\\b\\c", 2},
        {"a\\b", "/", "\\", false, "a/b", 1},
        {"abc", "\\", "/", false, "abc", 0},
        {"aa", "aa", "a", false, "aaaa", 2},  // inserted text is not searched again
        {"aaa", "b", "aa", false, "ba", 1},
        {"abc", "x", "", false, "abc", 0},
        {"xAByAbz", "-", "ab", true, "x-y-z", 2},
        {"Xaby", "-", "AB", true, "X-y", 1},  // the kept parts keep their case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CFieldString s(c.text);
        // The replacement comes first and the search text second. Both are strings, so swapped
        // arguments would still compile.
        const int count = c.no_case ? s.replaceAllNoCase(c.replacement, c.search) : s.replaceAll(c.replacement, c.search);
        EXPECT_EQ(c.count, count);
        EXPECT_EQ(c.expected, s);
    }
}

// A tab advances to the next multiple of the width and so adds at least one blank. With width 4,
// "a" is followed by three blanks, "abcd" already ends on a stop and gets four, and two tabs after
// "a" give 3 + 4 = 7. A width of 0 leaves tabs alone. padRight never shortens: "abcd" stays whole
// at width 2.
TEST(FieldStringText, PaddingTabsAndCase) {
    EXPECT_EQ("ab  ", CFieldString("ab").padRight(4));
    EXPECT_EQ("abcd", CFieldString("abcd").padRight(2));
    EXPECT_EQ("a   b", CFieldString("a\tb").expandTabs(4));
    EXPECT_EQ("    ", CFieldString("\t").expandTabs(4));
    EXPECT_EQ("abcd    e", CFieldString("abcd\te").expandTabs(4));
    EXPECT_EQ("a       b", CFieldString("a\t\tb").expandTabs(4));
    EXPECT_EQ("a\tb", CFieldString("a\tb").expandTabs(0));
    EXPECT_EQ("ABC1" + kZhong, CFieldString("aBc1" + kZhong).upperCopy());
    EXPECT_EQ("a b", CFieldString::trimmed(" \t a b \r\n"));
    EXPECT_EQ("", CFieldString::trimmed("  "));
}

// keepDigits and keepNumberChars edit the object and report whether anything was dropped, so a
// second call on the reduced text returns false.
TEST(FieldStringText, DigitsAndNumbers) {
    CFieldString s("a1b2");
    EXPECT_TRUE(s.keepDigits());
    EXPECT_EQ("12", s);
    EXPECT_FALSE(s.keepDigits());
    CFieldString t("v1.5x");
    EXPECT_TRUE(t.keepNumberChars());
    EXPECT_EQ("1.5", t);
    EXPECT_FALSE(t.keepNumberChars());
    EXPECT_TRUE(CFieldString("1.5").isNumber());
    // An empty text passes as a number and a leading minus does not, so callers that need a value
    // must check for empty text themselves.
    EXPECT_TRUE(CFieldString("").isNumber());
    EXPECT_FALSE(CFieldString("1a").isNumber());
    EXPECT_FALSE(CFieldString("-1").isNumber());
    // The width is the length of the text and the precision is the number of digits behind the
    // point: "12.345" has six characters and three decimals.
    EXPECT_EQ("%6.3lf", CFieldString("12.345").formatOfNumber());
    EXPECT_EQ("%2.0lf", CFieldString("12").formatOfNumber());
}

// Two forms are accepted: four groups divided by dots, or exactly twelve digits cut into threes,
// so "010001002003" reads as 10, 1, 2, 3. Leading zeros do not make a group octal or too long, but
// a group above 255 fails in both forms. Eleven digits, or twelve characters that are not all
// digits, fail as well.
TEST(FieldStringText, ParseIpv4) {
    // The first group sits in the highest byte, which makes this 0x0A010203 on any machine.
    const uint32_t ten_one_two_three = (10u << 24) + (1u << 16) + (2u << 8) + 3u;
    struct Case {
        const char* text;
        bool ok;
        uint32_t value;
    } cases[] = {
        {" 10.1.2.3 ", true, ten_one_two_three},
        {"010001002003", true, ten_one_two_three},
        {"255.255.255.255", true, 0xFFFFFFFFu},
        {"1.2..4", true, 0x01020004u},  // an empty group counts 0
        {"0001.2.3.4", true, 0x01020304u},
        {"1.2.3", false, 0},
        {"1.2.3.256", false, 0},
        {"1.2.3.4.5", false, 0},
        {"1.2.3.x", false, 0},
        {"1.2.3.-4", false, 0},
        {"12345678901", false, 0},
        {"1234567890ab", false, 0},
        {"256001002003", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CFieldString s(c.text);
        // Starting from 99 shows that a failing call also writes the output and sets it to 0.
        uint32_t out = 99;
        EXPECT_EQ(c.ok, s.parseIpv4(out));
        EXPECT_EQ(c.value, out);
    }
    CFieldString s(" 10.1.2.3\t");
    uint32_t out;
    s.parseIpv4(out);
    EXPECT_EQ("10.1.2.3", s);  // trimmed in place
}

TEST(FieldStringFormat, Numbers) {
    struct Case {
        CFieldString got;
        const char* expected;
    } cases[] = {
        {CFieldString::fromInt(-5), "-5"},
        {CFieldString::fromUnsigned(4000000000u), "4000000000"},
        {CFieldString::fromDouble(0.1), "0.1"},
        {CFieldString::fromDouble(1e-5), "1e-05"},
        {CFieldString::fromDouble(100.0), "100"},
        {CFieldString::fromDouble(-2.5), "-2.5"},
        {CFieldString::fromDouble(1234567.0), "1.23457e+06"},
        {CFieldString::fromDouble(0.1 + 0.2), "0.3"},
        {CFieldString::fromDoubleFixed(3.14159, 2), "3.14"},
        {CFieldString::fromDoubleFixed(1.0, 3), "1.000"},
        {CFieldString::fromDoubleFixed(-0.5, 0), "-0"},
        {CFieldString::fromDoubleFixed(1e20, 1), "100000000000000000000.0"},
        {CFieldString::fromDoubleFixed(1.5, -1), "1.500000"},
        {CFieldString::fromResource(61192), "Cannot load bitmap file"},
        {CFieldString::fromResource(1), ""},
        {CFieldString::repeatChar('x', 3), "xxx"},
        {CFieldString::repeatChar('x', 0), ""},
        {CFieldString::repeatString("ab", 2), "abab"},
        {CFieldString::repeatString("ab", -1), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, c.got);
}

TEST(FieldStringFormat, IndependentOfTheProcessLocale) {
    const char* saved = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the buffer that the first call
    // returned.
    const std::string restore = saved ? saved : "C";
    bool comma_locale = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name)) {
            comma_locale = true;
            break;
        }
    }
    // A failed setlocale call changes nothing, so there is no locale to restore on this way out.
    if (!comma_locale) GTEST_SKIP() << "no locale with a decimal comma is installed";
    // The four results are computed while the decimal comma is in force. Parsing tied to the
    // locale would stop at the point and read 1 instead of 1.5.
    const double value = CFieldString("x|1.5").getFieldDouble(1);
    const CFieldString text = CFieldString::fromDouble(2.25);
    const CFieldString fixed = CFieldString::fromDoubleFixed(2.25, 1);
    const CFieldString sorted = CFieldString("2.5|1.5").sortFieldsNumeric();
    // Restored before the comparisons, so the rest of the process does not go on with a decimal
    // comma.
    std::setlocale(LC_NUMERIC, restore.c_str());
    EXPECT_EQ(1.5, value);
    EXPECT_EQ("2.25", text);
    // 2.25 is exactly halfway in binary, and the tie goes to the even digit, hence 2.2 and not
    // 2.3.
    EXPECT_EQ("2.2", fixed);
    EXPECT_EQ("1.52.5", sorted);
}

// Texts are UTF-8: a separator or search text matches only whole characters.
TEST(FieldStringMultibyte, SeparatorNeverSplitsACharacter) {
    // Each byte of a multibyte UTF-8 character is 0x80 or above, so the byte of '|' cannot occur
    // inside 東 or 億.
    const CFieldString s(kDong + "|" + kYi + kDong + "|a");
    EXPECT_EQ(2, s.countChar('|'));
    EXPECT_EQ(kDong, s.getField(0));
    EXPECT_EQ(kYi + kDong, s.getField(1));
    EXPECT_EQ("a", s.getField(2));
    EXPECT_EQ(kDong + "|x|a", s.setField(1, "x"));
    EXPECT_EQ(kDong + kYi + kDong + "a", s.removeChar('|'));
    // Positions are byte offsets, not character counts: 東 takes three bytes, so the first
    // separator is at 3.
    EXPECT_EQ(kDong.size(), static_cast<size_t>(s.findNthChar('|', 1)));
}

TEST(FieldStringMultibyte, TextReadFromGbk) {
    // GBK bytes 96 7C | 7C | 83 7C | 7C | 61: read byte by byte there would be four separators.
    const std::string gbk = "\x96\x7C|\x83\x7C|a";
    // Two of the four are trail bytes. Text in GBK therefore has to be converted before any field
    // call, because splitting first would cut both characters in half.
    ASSERT_EQ(4, CFieldString(gbk).countChar('|'));
    const CFieldString s(gbk_to_utf8(gbk));
    ASSERT_EQ(kDong + "|" + kYi + "|a", s);
    EXPECT_EQ(2, s.countChar('|'));
    EXPECT_EQ(kDong, s.getField(0));
    EXPECT_EQ(kYi, s.getField(1));
    EXPECT_EQ("a", s.getField(2));
    EXPECT_EQ(1, s.findField(kYi));
    // 'a' is 0x61, 億 starts with 0xE5 and 東 with 0xE6. sortFieldsChar compares signed and would
    // put the two characters before 'a'.
    EXPECT_EQ("a" + kYi + kDong, s.sortFields());  // bytes compare unsigned
    // replaceAll edits its object, so it needs a copy of the const text.
    CFieldString copy = s;
    EXPECT_EQ(2, copy.replaceAll("/", "|"));
    EXPECT_EQ(kDong + "/" + kYi + "/a", copy);
}

// Matching has to start and end on character borders. Removing only E4 B8 would leave a stray AD
// and make the text invalid UTF-8, so such a search finds nothing and the text comes back
// unchanged.
TEST(FieldStringMultibyte, SearchesMatchOnlyWholeCharacters) {
    // 中 is E4 B8 AD: its inner bytes are no text of their own.
    const CFieldString s("x" + kZhong + "y");
    EXPECT_EQ(0, s.countSubstring("\xB8\xAD"));
    EXPECT_EQ(-1, s.findNoCase("\xAD"));
    EXPECT_EQ(s, s.removeFirst("\xE4\xB8"));
    EXPECT_EQ(s, s.removeAll("\xB8"));
    EXPECT_EQ(1, s.findNoCase(kZhong));
    EXPECT_EQ("xy", s.removeFirst(kZhong));
    // A separator byte that is no whole character never splits.
    EXPECT_EQ(s, s.getFieldWithSeparator(0, '\xB8'));
    EXPECT_EQ(s, s.getFieldWithSeparator(0, '\xE4'));  // not even the character's lead byte
    EXPECT_EQ(0, s.countChar('\xB8'));
    EXPECT_EQ(0, s.countChar('\xE4'));
    EXPECT_EQ(-1, s.findNthChar('\xAD', 1));
    // Without regard to case only ASCII letters fold; the character stays as it is.
    EXPECT_EQ(kZhong, CFieldString(kZhong + "aA").removeCharNoCase('a'));
}

}  // namespace
