// The separable triangle filter against hand-computed weights and pixels, and tiling.
#include <gtest/gtest.h>

#include <cstring>

#include "imaging/image_resample.h"

TEST(ImageResample, ShrinkingWidensTheSupportAndNormalises) {
    CImageResampler r;
    const ContributionTable t = r.calcContributions(2, 4, 0.5);
    EXPECT_EQ(t.windowSize, 5);
    ASSERT_EQ(t.entries.size(), 2u);
    // Output 0 sits on input 0: raw weights 0.5, 0.25, 0.
    EXPECT_EQ(t.entries[0].first, 0);
    EXPECT_EQ(t.entries[0].last, 2);
    EXPECT_NEAR(t.entries[0].weights[0], 2.0 / 3, 1e-12);
    EXPECT_NEAR(t.entries[0].weights[1], 1.0 / 3, 1e-12);
    EXPECT_NEAR(t.entries[0].weights[2], 0.0, 1e-12);
    // Output 1, centre 2: raw weights 0, 0.25, 0.5, 0.25 (already summing to 1).
    EXPECT_EQ(t.entries[1].first, 0);
    EXPECT_EQ(t.entries[1].last, 3);
    const double expected[] = {0, 0.25, 0.5, 0.25};
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(t.entries[1].weights[i], expected[i]);

    // 0.25 x 90 + 0.5 x 180 + 0.25 x 240 = 172.5, truncated.
    const uint32_t row[4] = {0, 90, 180, 240};
    uint32_t out[2] = {};
    r.scaleRow(row, 4, out, 2, 0, t);
    EXPECT_EQ(out[1], 172u);
}

TEST(ImageResample, EnlargingMixesNeighboursAndTruncatesEachChannel) {
    // 2 x 1 to 4 x 1 through both passes: outputs 0 and 2 copy, 1 mixes half and half, 3 takes
    // input 1 alone (input 2 does not exist). Channels are kept apart and truncated.
    const uint8_t in[6] = {10, 0, 255, 201, 100, 255};
    uint8_t* out = scale_pixels(in, 2, 1, 4, 1);
    ASSERT_NE(out, nullptr);
    const uint8_t expected[12] = {10, 0, 255, 105, 50, 255, 201, 100, 255, 201, 100, 255};
    EXPECT_EQ(std::memcmp(out, expected, 12), 0);
    delete[] out;
}

TEST(ImageResample, EqualSizesCopyExactly) {
    uint8_t in[2 * 3 * 3];
    for (int i = 0; i < 18; ++i) in[i] = static_cast<uint8_t>(i * 14 + 3);
    uint8_t* out = scale_pixels(in, 2, 3, 2, 3);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::memcmp(out, in, sizeof in), 0);
    delete[] out;
}

TEST(ImageResample, TilingRepeatsThePicture) {
    uint8_t in[3 * 2 * 3];
    for (int i = 0; i < 18; ++i) in[i] = static_cast<uint8_t>(i);
    uint8_t* out = tile_pixels(in, 3, 2, 2, 2);
    ASSERT_NE(out, nullptr);
    const uint8_t* p = out + (3 * 6 + 4) * 3;  // (4, 3) in the 6 x 4 result
    const uint8_t* q = in + (1 * 3 + 1) * 3;   // (1, 1)
    EXPECT_EQ(std::memcmp(p, q, 3), 0);
    delete[] out;
}
