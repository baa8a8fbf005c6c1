#include "fileio/archive.h"

#include "platform/text_codec.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

int32_t g_file_version = 0;

Archive Archive::fromBytes(std::vector<uint8_t> bytes) {
    Archive a(Mode::Load);
    a.data_ = std::move(bytes);
    return a;
}

Archive Archive::toMemory() { return Archive(Mode::Store); }

Archive Archive::openRead(const std::string& path) {
    Archive a(Mode::Load);
    a.path_ = path;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        a.ok_ = false;
        return a;
    }
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0) {
        a.ok_ = false;
        return a;
    }
    in.seekg(0, std::ios::beg);
    a.data_.resize(static_cast<size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(a.data_.data()), size)) a.ok_ = false;
    return a;
}

Archive Archive::openWrite(const std::string& path) {
    Archive a(Mode::Store);
    a.path_ = path;
    a.data_.reserve(4096);
    return a;
}

Archive::~Archive() = default;

bool Archive::need(size_t n) {
    if (!ok_ || mode_ != Mode::Load || n > data_.size() - pos_) {
        ok_ = false;
        return false;
    }
    return true;
}

int32_t Archive::readInt32() {
    if (!need(4)) return 0;
    const uint8_t* p = data_.data() + pos_;
    pos_ += 4;
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return static_cast<int32_t>(v);
}

double Archive::readDouble() {
    if (!need(8)) return 0.0;
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | data_[pos_ + i];
    pos_ += 8;
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
}

float Archive::readFloat() {
    uint32_t v = static_cast<uint32_t>(readInt32());
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

std::string Archive::readText(size_t max_bytes) {
    int32_t n = readInt32();
    if (!ok_) return {};
    if (n < 0 || static_cast<size_t>(n) > max_bytes || !need(static_cast<size_t>(n))) {
        ok_ = false;
        return {};
    }
    std::string_view raw(reinterpret_cast<const char*>(data_.data() + pos_), static_cast<size_t>(n));
    pos_ += static_cast<size_t>(n);
    return gbk_to_utf8(raw);
}

bool Archive::readBytes(void* out, size_t n) {
    if (!need(n)) return false;
    if (n) std::memcpy(out, data_.data() + pos_, n);
    pos_ += n;
    return true;
}

bool Archive::skip(size_t n) {
    if (!need(n)) return false;
    pos_ += n;
    return true;
}

int32_t Archive::readCount(int32_t max, size_t min_item_bytes) {
    int32_t n = readInt32();
    if (!ok_) return -1;
    if (n < 0 || n > max ||
        (min_item_bytes && static_cast<size_t>(n) > remaining() / min_item_bytes)) {
        ok_ = false;
        return -1;
    }
    return n;
}

void Archive::writeInt32(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
    writeBytes(b, 4);
}

void Archive::writeDouble(double d) {
    uint64_t v;
    std::memcpy(&v, &d, sizeof v);
    uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = uint8_t(v >> (8 * i));
    writeBytes(b, 8);
}

void Archive::writeFloat(float f) {
    uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    writeInt32(static_cast<int32_t>(v));
}

void Archive::writeText(std::string_view utf8) {
    std::string gbk = utf8_to_gbk(utf8);
    writeInt32(static_cast<int32_t>(gbk.size()));
    writeBytes(gbk.data(), gbk.size());
}

void Archive::writeBytes(const void* data, size_t n) {
    if (mode_ != Mode::Store) {
        ok_ = false;
        return;
    }
    const uint8_t* p = static_cast<const uint8_t*>(data);
    data_.insert(data_.end(), p, p + n);
}

bool Archive::close() {
    if (mode_ != Mode::Store || path_.empty()) return ok_;
    if (closed_) return ok_;
    closed_ = true;
    if (!ok_) return false;
    std::string tmp = path_ + ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return ok_ = false;
        if (!data_.empty()) out.write(reinterpret_cast<const char*>(data_.data()), data_.size());
        out.flush();
        if (!out) {
            out.close();
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            return ok_ = false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path_, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return ok_ = false;
    }
    return true;
}

void Archive::readHeader() {
    g_file_version = 0;
    if (data_.size() - pos_ >= 7 && std::memcmp(data_.data() + pos_, "ver", 3) == 0) {
        pos_ += 3;
        g_file_version = readInt32();
    }
}

void Archive::writeHeader(int32_t version) {
    writeBytes("ver", 3);
    writeInt32(version);
    g_file_version = version;
}
