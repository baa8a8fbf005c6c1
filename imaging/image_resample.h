// Separable two-pass rescaling of packed 3-byte pictures: every row to the new width, then every
// column of the result to the new height, each output pixel a normalised triangle-weighted sum.
#pragma once

#include <cstdint>
#include <vector>

class CResampleFilter {
public:
    virtual ~CResampleFilter() = default;
    virtual double weight(double x) const = 0;
};

class CTriangleFilter : public CResampleFilter {
public:
    explicit CTriangleFilter(double width = 1.0) : width_(width) {}
    double weight(double x) const override;

private:
    double width_;
};

// For one axis: the source pixels and weights of each output pixel.
struct ContributionTable {
    struct Entry {
        int first = 0;
        int last = -1;
        std::vector<double> weights;  // weights[i - first] for i in first..last
    };
    int windowSize = 0;
    int outputLength = 0;
    std::vector<Entry> entries;
};

class CImageResampler {
public:
    // Called with a percentage; a zero answer cancels the pass.
    using ProgressFn = int (*)(int percent);

    virtual ~CImageResampler() = default;

    ContributionTable calcContributions(int outputLength, int inputLength, double scale) const;
    void scaleRow(const uint32_t* source, int sourceWidth, uint32_t* destination, int destinationWidth,
                  int row, const ContributionTable& table) const;
    void scaleColumns(const uint32_t* source, int width, int sourceHeight, uint32_t* destination,
                      int destinationWidth, int destinationHeight);
    // Both passes: width x height values to newWidth x newHeight values. False when cancelled.
    bool scale(const uint32_t* source, int width, int height, uint32_t* destination, int newWidth,
               int newHeight);

    ProgressFn progress = nullptr;
    int cancelled = 0;
};

// One 32-bit value a pixel: first byte in bits 0-7, second in 8-15, third in 16-23.
std::vector<uint32_t> toPixelValues(const uint8_t* packed, int width, int height);
void fromPixelValues(const std::vector<uint32_t>& values, uint8_t* packed);

// The image classes' helpers. scale_pixels returns a new[] buffer of newWidth x newHeight x 3
// bytes (same byte order) or null when out of memory; tile_pixels repeats the picture
// (pixel (x, y) is source (x mod w, y mod h)) and shows "纹理内存分配失败!" when out of memory.
uint8_t* scale_pixels(const uint8_t* packed, int width, int height, int newWidth, int newHeight);
uint8_t* tile_pixels(const uint8_t* packed, int width, int height, int across, int down);
