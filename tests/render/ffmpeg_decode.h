// Videos read back by Debian's ffprobe and ffmpeg (test tools only): the streams' figures, the
// decoded pictures as RGB and the decoded sound as raw bytes. Tests skip when they are missing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/test_files.h"

inline bool ffmpeg_available() {
    static const bool found = std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") == 0;
    return found;
}

inline std::string command_output(const std::string& command) {
    std::string out;
    if (std::FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// key=value lines of ffprobe for one stream ("v:0", "a:0"); empty when there is no such stream.
inline std::map<std::string, std::string> probe_stream(const std::filesystem::path& file, const std::string& stream) {
    const std::string out = command_output(
        "ffprobe -v error -count_frames -select_streams " + stream +
        " -show_entries stream=codec_name,codec_tag_string,width,height,r_frame_rate,nb_frames,nb_read_frames,"
        "sample_rate,channels,duration -of default=nw=1 " +
        shell_quoted(file.string()) + " 2>/dev/null");
    std::map<std::string, std::string> values;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(start, end - start);
        const size_t eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
        start = end + 1;
    }
    return values;
}

inline std::vector<uint8_t> read_all_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every coded picture of the video as RGB, top row first (empty frames are not pictures).
inline std::vector<uint8_t> decode_video_rgb(const std::filesystem::path& file) {
    const std::filesystem::path raw = file.string() + ".rgb";
    std::filesystem::remove(raw);
    std::system(("ffmpeg -v error -y -i " + shell_quoted(file.string()) +
                 " -map 0:v:0 -fps_mode passthrough -f rawvideo -pix_fmt rgb24 " + shell_quoted(raw.string()) +
                 " 2>/dev/null")
                    .c_str());
    return read_all_bytes(raw);
}

// The sound track's samples as 16-bit little-endian PCM (the format of the tests' sounds).
inline std::vector<uint8_t> decode_sound_s16(const std::filesystem::path& file) {
    const std::filesystem::path raw = file.string() + ".pcm";
    std::filesystem::remove(raw);
    std::system(("ffmpeg -v error -y -i " + shell_quoted(file.string()) + " -map 0:a:0 -f s16le -c:a pcm_s16le " +
                 shell_quoted(raw.string()) + " 2>/dev/null")
                    .c_str());
    return read_all_bytes(raw);
}

// A 16-bit PCM WAV with the canonical 44-byte header (and, when `listBytes` > 0, a LIST chunk of
// that many bytes before the data chunk, so the samples do not start at byte 44).
inline std::vector<uint8_t> make_wav_bytes(uint32_t rate, uint16_t channels, const std::vector<int16_t>& samples,
                                           uint32_t listBytes = 0) {
    std::vector<uint8_t> b;
    auto u16 = [&b](uint32_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    auto tag = [&b](const char* s) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(s[i]));
    };
    const uint32_t data = uint32_t(samples.size() * 2);
    tag("RIFF");
    u32(36 + data + (listBytes ? 8 + listBytes : 0));
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * channels * 2);
    u16(channels * 2);
    u16(16);
    if (listBytes) {
        tag("LIST");
        u32(listBytes);
        b.resize(b.size() + listBytes, uint8_t(0x55));
    }
    tag("data");
    u32(data);
    for (int16_t s : samples) u16(uint16_t(s));
    return b;
}
