// The texture manager's reader of S3TC-compressed DDS files: the blocks of every mip level are
// kept as stored and handed to OpenGL unchanged.
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/regular_file.h"
#include "platform/ui_services.h"
#include "imaging/texture_store.h"

namespace {

void dds_error(const char* pattern, const std::string& path) {
    std::string text = pattern;
    const auto at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, path);
    ui_services().messageBox(text, MessageButtons::Ok, "ERROR");
}

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

}  // namespace

uint64_t dds_chain_size(uint32_t format, uint64_t width, uint64_t height, int mipCount, uint64_t limit) {
    const uint64_t block = format == kTextureFormatDxt1 ? 8 : 16;
    uint64_t total = 0;
    for (int level = 0; level < mipCount && total <= limit; ++level) {
        const uint64_t w = width ? width : 1, h = height ? height : 1;
        total += ((w + 3) / 4) * ((h + 3) / 4) * block;
        width /= 2;
        height /= 2;
    }
    return total;
}

TextureImage* CTextureManager::loadDDSTextureFile(const std::string& path) {
    if (!g_texture_compression_supported) return nullptr;
    FileRefusal refusal;
    FILE* file = open_regular_file(path, &refusal);
    if (!file) {
        if (refusal.kind == FileRefusal::NotAFile) message_refused_file(path, refusal, path);
        else dds_error("loadDDSTextureFile couldn't find, or failed to load \"%s\"", path);
        return nullptr;
    }
    uint8_t magic[4], header[124];
    if (std::fread(magic, 1, 4, file) != 4 || std::memcmp(magic, "DDS ", 4) != 0 ||
        std::fread(header, 1, 124, file) != 124) {
        dds_error("The file \"%s\" doesn't appear to be a valid .dds file!", path);
        std::fclose(file);
        return nullptr;
    }
    // Header offsets are from the start of the file; header[] starts at 4.
    const uint32_t height = le32(header + 8);
    const uint32_t width = le32(header + 12);
    const uint32_t linearSize = le32(header + 16);
    const uint32_t mips = le32(header + 24);
    const uint8_t* fourCC = header + 80;
    uint32_t format = 0;
    if (std::memcmp(fourCC, "DXT1", 4) == 0) format = kTextureFormatDxt1;
    else if (std::memcmp(fourCC, "DXT3", 4) == 0) format = kTextureFormatDxt3;
    else if (std::memcmp(fourCC, "DXT5", 4) == 0) format = kTextureFormatDxt5;
    if (!format) {
        dds_error("The file \"%s\" doesn't appear to be compressed using DXT1, DXT3, or DXT5!", path);
        std::fclose(file);
        return nullptr;
    }
    if (linearSize == 0) {
        dds_error("dwPitchOrLinearSize is 0!", path);
        std::fclose(file);
        return nullptr;
    }
    // The buffer holds exactly the chain the upload walks, and the file must hold all of it:
    // a header that claims more levels or a larger picture than its data is not a valid file.
    long end = 0;
    const bool sized = std::fseek(file, 0, SEEK_END) == 0 && (end = std::ftell(file)) >= 128 &&
                       std::fseek(file, 128, SEEK_SET) == 0;
    const uint64_t available = sized ? static_cast<uint64_t>(end - 128) : 0;
    const int mipCount = mips == 0 ? 1 : (mips > 64 ? 65 : static_cast<int>(mips));  // 0 is one level
    const uint64_t bytes = dds_chain_size(format, width, height, mipCount, available);
    // A picture of no pixels is no texture.
    if (!sized || width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF || mips > 64 ||
        bytes > available) {
        dds_error("The file \"%s\" doesn't appear to be a valid .dds file!", path);
        std::fclose(file);
        return nullptr;
    }
    auto* image = new (std::nothrow) TextureImage;
    uint8_t* pixels = image ? new (std::nothrow) uint8_t[bytes] : nullptr;
    if (!pixels || std::fread(pixels, 1, bytes, file) != bytes) {
        std::fclose(file);
        delete[] pixels;
        delete image;
        dds_error("loadDDSTextureFile couldn't find, or failed to load \"%s\"", path);
        return nullptr;
    }
    std::fclose(file);
    image->pixels = pixels;
    image->format = format;
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    image->mipCount = mipCount;
    image->components = format == kTextureFormatDxt1 ? 3 : 4;
    return image;
}
