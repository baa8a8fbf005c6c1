// Picture coding for the image classes: JPEG over libjpeg-turbo, PNG/GIF/TGA decoding over
// stb_image, GIF, PNG and palette BMP writing over giflib, stb_image_write and our own median-cut quantiser, and the
// 24-bit buffer conversions between the packed and the padded bottom-up bitmap layouts.
// Pixels passed in and out are packed rows, top row first, unless a function says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Text of the last failure of any function below.
const std::string& image_last_error();
// What a damaged picture lacks, as its loader tells it: `missing` of its `rows` rows of pixels.
std::string missing_rows_text(int missing, int rows);

// Every reading path refuses a picture whose header claims an edge above this (no texture the
// program makes is larger). A variable so that the fuzz targets can keep their pictures small.
extern int g_picture_edge_limit;  // 8192

// What a file's bytes are, whatever its name says.
enum class PictureKind { Unknown, Jpeg, Png, Gif, Tga };

// A header's claimed size, judged before anything is decoded: it fits, or an edge passes
// g_picture_edge_limit, or it needs more data than the file's bytes can hold at the format's
// largest compression ratio (the header lies, or the file is cut to almost nothing).
enum class PictureClaimVerdict { Fits, TooLarge, BeyondData };
struct PictureClaim {
    PictureKind kind = PictureKind::Unknown;
    int width = 0;
    int height = 0;
    PictureClaimVerdict verdict = PictureClaimVerdict::Fits;
};
// The verdict on a size whose data the file can (holds) or cannot hold.
PictureClaimVerdict judge_picture_size(int width, int height, bool holds);

// The formats of picture files, for the largest file each can need.
enum class PictureFileFormat { Bmp, Jpeg, Png, Gif, Tga, Dds, Raw };
// The largest file of `format` that a picture of g_picture_edge_limit on each edge can need at
// the format's widest pixels and worst coding, with room for its headers, palettes and notes.
// A larger file is refused before it is read.
uint64_t largest_picture_file(PictureFileFormat format);
// The whole picture file, refused when it is not a regular file or larger than its format can
// need; image_last_error() says why.
bool read_picture_file(const std::string& path, PictureFileFormat format, std::vector<uint8_t>& out);

// JPEG: the claim (size and verdict, without decoding); the decode into width x height
// x 3 RGB bytes (fails when the file's size differs from the one given or its claim does not
// fit). A damaged file that still decodes gives its rows and sets `damage` to what is missing.
// The encode at quality 1..100; at 100 the colour is kept at full resolution (4:4:4).
bool jpeg_read_claim(const std::string& path, PictureClaim& claim);
bool jpeg_read(const std::string& path, int width, int height, uint8_t* rgb, std::string* damage = nullptr);
bool jpeg_encode(const uint8_t* rgb, int width, int height, int quality, std::vector<uint8_t>& out);
bool jpeg_write(const std::string& path, const uint8_t* rgb, int width, int height, int quality);

// A PNG, GIF (first frame) or TGA decoded by its content, after its claim is checked. Rows top
// row first; RGB, or RGBA when the file carries alpha (channels 0), or as many as asked (3, 4).
struct DecodedPicture {
    DecodedPicture() = default;
    ~DecodedPicture() { delete[] pixels; }
    DecodedPicture(const DecodedPicture&) = delete;
    DecodedPicture& operator=(const DecodedPicture&) = delete;

    int width = 0;
    int height = 0;
    int channels = 0;          // 3 or 4
    uint8_t* pixels = nullptr; // new[]; the taker clears the pointer
    PictureClaim claim;        // filled once the header was read, also when the decode failed
    std::string damage;        // what a damaged file that still decoded lacks; empty when whole
};
bool decode_picture_file(const std::string& path, DecodedPicture& out, int channels = 0);
bool decode_picture_memory(const uint8_t* data, size_t size, DecodedPicture& out, int channels = 0);

// Median cut of RGB pixels to at most maxColours colours: palette (RGB triples) and one index a pixel.
void quantise_colours(const uint8_t* rgb, int width, int height, int maxColours,
                      std::vector<uint8_t>& palette, std::vector<uint8_t>& indices);
// 8-bit GIF of at most 256 colours.
bool gif_encode(const uint8_t* rgb, int width, int height, std::vector<uint8_t>& out);
bool gif_write(const std::string& path, const uint8_t* rgb, int width, int height);
// PNG of RGB (channels 3) or RGBA (channels 4) pixels.
bool png_encode(const uint8_t* pixels, int width, int height, int channels, std::vector<uint8_t>& out);
bool png_write(const std::string& path, const uint8_t* pixels, int width, int height, int channels);
// 8-bit uncompressed BMP with a palette of at most `colours` entries.
bool bmp_palette_encode(const uint8_t* rgb, int width, int height, int colours, std::vector<uint8_t>& out);

// Converts a JPEG file: options "-gif", or "-bmp -colors N -outfile" (N at most 256).
bool convert_jpeg(const std::string& options, const std::string& input, const std::string& output);

// Writes the bytes beside the target and renames them over it, so an existing file is replaced
// only by a complete new one and a failure leaves it as it was.
bool write_file_replacing(const std::string& path, const void* data, size_t size);

// 24-bit buffer conversions. Bytes of a 24-bit bitmap body with rows padded to 4 bytes.
size_t display_copy_size(int width, int height);
// Packed rows into rows padded to 4 bytes; gives the padded row size.
void pad_rows(const uint8_t* packed, uint8_t* padded, int width, int height, int& rowSize);
void flip_rows(uint8_t* buffer, int rowSize, int height);
void unpad_rows(const uint8_t* padded, uint8_t* packed, int width, int rowSize, int height);
// Exchanges the first and third byte of every 3-byte pixel.
void swap_red_blue(uint8_t* buffer, int width, int height);
