// Values written byte by byte to a C stream: their bytes, read back, and a stream that ends
// inside a value.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "fileio/stream_values.h"

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// A null from tmpfile gives an empty File, which never calls fclose, so callers must test it
// before use.
File temporary() { return File(std::tmpfile(), &std::fclose); }

// The first rewind is also what C requires between writing to an update stream and reading from
// it; the last leaves the caller at the first byte. c is an int so that a 0xFF byte is not taken
// for EOF.
std::vector<unsigned char> bytes_of(std::FILE* f) {
    std::rewind(f);
    std::vector<unsigned char> out;
    for (int c; (c = std::fgetc(f)) != EOF;) out.push_back(static_cast<unsigned char>(c));
    std::rewind(f);
    return out;
}

}  // namespace

TEST(StreamValues, WriteEachValueInItsWidthLowByteFirstAndReadItBack) {
    File f = temporary();
    ASSERT_TRUE(f);
    const double three[3] = {1.0, -2.5, 1e300};
    ASSERT_TRUE(write_stream_float(f.get(), 1.0f));
    ASSERT_TRUE(write_stream_int16(f.get(), -2));
    ASSERT_TRUE(write_stream_int32(f.get(), 0x01020304));
    ASSERT_TRUE(write_stream_double(f.get(), 2.0));
    ASSERT_TRUE(write_stream_doubles3(f.get(), three));
    ASSERT_TRUE(write_stream_char(f.get(), 'z'));

    const std::vector<unsigned char> b = bytes_of(f.get());
    ASSERT_EQ(b.size(), size_t{4 + 2 + 4 + 8 + 24 + 1});
    EXPECT_EQ(std::vector<unsigned char>(b.begin(), b.begin() + 4), (std::vector<unsigned char>{0, 0, 0x80, 0x3F}));
    EXPECT_EQ(std::vector<unsigned char>(b.begin() + 4, b.begin() + 6), (std::vector<unsigned char>{0xFE, 0xFF}));
    EXPECT_EQ(std::vector<unsigned char>(b.begin() + 6, b.begin() + 10), (std::vector<unsigned char>{4, 3, 2, 1}));
    // The double starts at 4 + 2 + 4 = 10, so its top byte is at 17.
    EXPECT_EQ(b[17], 0x40);  // 2.0: only its top byte is not zero
    EXPECT_EQ(b.back(), 'z');

    float fl = 0;
    int16_t s = 0;
    int32_t i = 0;
    double d = 0, back[3] = {};
    char c = 0;
    // Nothing in the stream marks a value's type, so the reads must come in the order of the
    // writes.
    EXPECT_TRUE(read_stream_float(f.get(), fl) && read_stream_int16(f.get(), s) && read_stream_int32(f.get(), i) &&
                read_stream_double(f.get(), d) && read_stream_doubles3(f.get(), back) && read_stream_char(f.get(), c));
    EXPECT_EQ(fl, 1.0f);
    EXPECT_EQ(s, -2);
    EXPECT_EQ(i, 0x01020304);
    EXPECT_EQ(d, 2.0);
    EXPECT_EQ(back[0], three[0]);
    EXPECT_EQ(back[1], three[1]);
    EXPECT_EQ(back[2], three[2]);
    EXPECT_EQ(c, 'z');
    // All 43 bytes are used up, so this read fails and c keeps its 'z'.
    EXPECT_FALSE(read_stream_char(f.get(), c));
    EXPECT_EQ(c, 'z');
}

// Reading three doubles is all or nothing: with 23 bytes two of them are complete, yet three[0]
// must still be 7.
TEST(StreamValues, AStreamEndingInsideAValueLeavesTheValueAsItWas) {
    // Bytes short of each value's width.
    for (int have = 0; have < 24; ++have) {
        File f = temporary();
        ASSERT_TRUE(f);
        for (int k = 0; k < have; ++k) std::fputc(0x11, f.get());
        std::rewind(f.get());
        double three[3] = {7, 8, 9};
        EXPECT_FALSE(read_stream_doubles3(f.get(), three)) << have;
        EXPECT_EQ(three[0], 7) << have;
        EXPECT_EQ(three[2], 9) << have;
        // rewind also clears the end-of-file mark left by the failed read.
        std::rewind(f.get());
        int32_t i = 5;
        // From 4 bytes on an int32 is complete and would be read, so only 0 to 3 are tried.
        if (have < 4) {
            EXPECT_FALSE(read_stream_int32(f.get(), i)) << have;
            EXPECT_EQ(i, 5);
        }
        std::rewind(f.get());
        int16_t s = 6;
        if (have < 2) {
            EXPECT_FALSE(read_stream_int16(f.get(), s)) << have;
            EXPECT_EQ(s, 6);
        }
    }
}
