/*
 * Resizes and tiles packed 3-byte pictures. For one axis, a table lists the input pixels and
 * weights behind each output pixel; the row pass uses one table to fill a middle picture of new
 * width and old height, and the column pass builds a second to fill the result. Between the passes
 * a pixel travels as one 32-bit value with a byte for each channel. scale_pixels drives the two
 * passes itself instead of calling CImageResampler::scale, so a change to their order or tables
 * concerns both.
 */
#include "imaging/image_resample.h"

#include <cmath>
#include <cstring>
#include <new>

#include "platform/ui_services.h"

// A tent shape: the weight is width_ at x = 0 and falls in a straight line to zero at distance
// width_ on either side.
double CTriangleFilter::weight(double x) const {
    x = std::fabs(x);
    return x < width_ ? width_ - x : 0.0;
}

// scale is output length divided by input length. Reducing 8 pixels to 4 gives scale 0.5 and
// support 2: output 1 is centred on input 2, spans inputs 0 to 4 and gets the weights 0, 0.25,
// 0.5, 0.25, 0.
ContributionTable CImageResampler::calcContributions(int outputLength, int inputLength, double scale) const {
    const CTriangleFilter filter(1.0);
    double support = 1.0, weightScale = 1.0;
    // When shrinking, the tent is stretched by 1 / scale so that the input pixels between two
    // centres still count; at a quarter size the centres lie 4 apart, and a reach of 1 would skip
    // them.
    if (scale < 1.0) {
        support = 1.0 / scale;
        weightScale = scale;
    }
    ContributionTable table;
    table.windowSize = 2 * static_cast<int>(std::ceil(support)) + 1;
    table.outputLength = outputLength;
    table.entries.resize(outputLength > 0 ? outputLength : 0);
    for (int u = 0; u < outputLength; ++u) {
        const double centre = u / scale;  // output pixel 0 sits on input pixel 0
        int first = static_cast<int>(std::floor(centre - support));
        // Cutting the span at the picture's edges loses weight, which the division by sum
        // restores. Enlarging 2 pixels to 4, output 3 is centred at 1.5 and ends up as input 1
        // alone, 0.5 / 0.5.
        if (first < 0) first = 0;
        int last = static_cast<int>(std::ceil(centre + support));
        if (last >= inputLength - 1) last = inputLength - 1;
        // Rounding both ends outward can give one pixel too many. With support 1 and centre 1.5
        // the span is 0 to 3, four pixels against a window of 3; input 0 is dropped, and at
        // distance 1.5 it weighed nothing.
        if (last - first + 1 > table.windowSize) {
            if (first < inputLength) ++first;
            else --last;
        }
        auto& e = table.entries[u];
        e.first = first;
        e.last = last;
        double sum = 0;
        for (int i = first; i <= last; ++i) {
            const double w = filter.weight((centre - i) * weightScale) * weightScale;
            e.weights.push_back(w);
            sum += w;
        }
        // Weights that add up to 1 keep a flat area at its own value and hold the sums within a
        // byte for pack_sums. The test avoids dividing by zero.
        if (sum > 0)
            for (double& w : e.weights) w /= sum;
    }
    return table;
}

namespace {

// Truncated toward zero, low 8 bits kept: the weights are normalised so no sum leaves 0..255.
inline uint32_t pack_sums(double s0, double s1, double s2) {
    const auto byte = [](double s) { return static_cast<uint32_t>(static_cast<int64_t>(s)) & 0xFF; };
    return byte(s0) | (byte(s1) << 8) | (byte(s2) << 16);
}

}  // namespace

// The same row number is applied to both buffers. The table must have been built for
// destinationWidth outputs from sourceWidth inputs, because its indices are used unchecked.
void CImageResampler::scaleRow(const uint32_t* source, int sourceWidth, uint32_t* destination,
                               int destinationWidth, int row, const ContributionTable& table) const {
    const uint32_t* src = source + static_cast<size_t>(row) * sourceWidth;
    uint32_t* dst = destination + static_cast<size_t>(row) * destinationWidth;
    for (int x = 0; x < destinationWidth; ++x) {
        const auto& e = table.entries[x];
        double s0 = 0, s1 = 0, s2 = 0;
        for (int i = e.first; i <= e.last; ++i) {
            const double w = e.weights[i - e.first];
            const uint32_t v = src[i];
            s0 += w * (v & 0xFF);
            s1 += w * ((v >> 8) & 0xFF);
            s2 += w * ((v >> 16) & 0xFF);
        }
        dst[x] = pack_sums(s0, s1, s2);
    }
}

// Here width is also the row stride of source, so it must be the width the row pass wrote.
void CImageResampler::scaleColumns(const uint32_t* source, int width, int sourceHeight, uint32_t* destination,
                                   int destinationWidth, int destinationHeight) {
    const ContributionTable table =
        calcContributions(destinationHeight, sourceHeight, static_cast<double>(destinationHeight) / sourceHeight);
    for (int x = 0; x < width && x < destinationWidth; ++x) {
        // This pass reports the second half of the work: column 50 of 200 gives 62. A zero answer
        // leaves this column and those after it unwritten in destination.
        if (progress && !progress(50 + static_cast<int>(static_cast<double>(x) / width * 50))) {
            cancelled = 1;
            return;
        }
        for (int y = 0; y < destinationHeight; ++y) {
            const auto& e = table.entries[y];
            double s0 = 0, s1 = 0, s2 = 0;
            for (int i = e.first; i <= e.last; ++i) {
                const double w = e.weights[i - e.first];
                const uint32_t v = source[static_cast<size_t>(i) * width + x];
                s0 += w * (v & 0xFF);
                s1 += w * ((v >> 8) & 0xFF);
                s2 += w * ((v >> 16) & 0xFF);
            }
            destination[static_cast<size_t>(y) * destinationWidth + x] = pack_sums(s0, s1, s2);
        }
    }
}

bool CImageResampler::scale(const uint32_t* source, int width, int height, uint32_t* destination, int newWidth,
                            int newHeight) {
    // The passes only ever set this flag, so it is cleared here or an earlier cancel would make
    // this run report failure.
    cancelled = 0;
    std::vector<uint32_t> middle(static_cast<size_t>(newWidth) * height);
    const ContributionTable table = calcContributions(newWidth, width, static_cast<double>(newWidth) / width);
    for (int y = 0; y < height; ++y) {
        if (progress && !progress(static_cast<int>(static_cast<double>(y) / height * 50))) {
            cancelled = 1;
            return false;
        }
        scaleRow(source, width, middle.data(), newWidth, y, table);
    }
    scaleColumns(middle.data(), newWidth, height, destination, newWidth, newHeight);
    return !cancelled;
}

// Bytes 10, 20, 30 become 0x1E140A; bits 24 to 31 stay zero.
std::vector<uint32_t> toPixelValues(const uint8_t* packed, int width, int height) {
    std::vector<uint32_t> values(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < values.size(); ++i) {
        const uint8_t* p = packed + 3 * i;
        values[i] = p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16);
    }
    return values;
}

void fromPixelValues(const std::vector<uint32_t>& values, uint8_t* packed) {
    for (size_t i = 0; i < values.size(); ++i) {
        packed[3 * i] = values[i] & 0xFF;
        packed[3 * i + 1] = (values[i] >> 8) & 0xFF;
        packed[3 * i + 2] = (values[i] >> 16) & 0xFF;
    }
}

uint8_t* scale_pixels(const uint8_t* packed, int width, int height, int newWidth, int newHeight) {
    if (!packed || width <= 0 || height <= 0 || newWidth <= 0 || newHeight <= 0) return nullptr;
    try {
        // Row by row into the narrow middle picture, so that a large picture is never held
        // again in the resampler's four bytes a pixel.
        CImageResampler resampler;
        // The horizontal table depends only on the two widths, so one serves every row.
        const ContributionTable table =
            resampler.calcContributions(newWidth, width, static_cast<double>(newWidth) / width);
        std::vector<uint32_t> middle(static_cast<size_t>(newWidth) * height);
        for (int y = 0; y < height; ++y) {
            const std::vector<uint32_t> row = toPixelValues(packed + static_cast<size_t>(y) * width * 3, width, 1);
            // Both pointers already stand at the start of their row, hence row 0.
            resampler.scaleRow(row.data(), width, middle.data() + static_cast<size_t>(y) * newWidth, newWidth, 0, table);
        }
        std::vector<uint32_t> result(static_cast<size_t>(newWidth) * newHeight);
        resampler.scaleColumns(middle.data(), newWidth, height, result.data(), newWidth, newHeight);
        // Allocated after the last step that can throw, so running out of memory earlier leaves no
        // buffer behind. The caller releases it with delete[].
        auto* out = new uint8_t[result.size() * 3];
        fromPixelValues(result, out);
        return out;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

uint8_t* tile_pixels(const uint8_t* packed, int width, int height, int across, int down) {
    if (!packed || width <= 0 || height <= 0 || across <= 0 || down <= 0) return nullptr;
    const size_t outWidth = static_cast<size_t>(width) * across;
    const size_t outHeight = static_cast<size_t>(height) * down;
    auto* out = new (std::nothrow) uint8_t[outWidth * outHeight * 3];
    if (!out) {
        message_box_ok("纹理内存分配失败!");
        return nullptr;
    }
    for (size_t y = 0; y < outHeight; ++y) {
        // The modulo starts the picture again after its last row; with height 2, output rows 0, 2
        // and 4 all copy source row 0.
        const uint8_t* srcRow = packed + (y % height) * width * 3;
        uint8_t* dst = out + y * outWidth * 3;
        for (int t = 0; t < across; ++t) std::memcpy(dst + static_cast<size_t>(t) * width * 3, srcRow, static_cast<size_t>(width) * 3);
    }
    return out;
}
