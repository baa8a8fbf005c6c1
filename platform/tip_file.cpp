#include "platform/tip_file.h"

#include "platform/regular_file.h"
#include "platform/text_codec.h"

#include <sys/stat.h>

#include <ctime>

namespace {

// The tips reader took lines through a 1000-character buffer.
constexpr int kLineBuffer = 1000;

bool valid_gbk(const std::string& text) {
    // The decoder turns every bad sequence into U+FFFD, which no GBK character maps to.
    return gbk_to_utf8(text).find("\xEF\xBF\xBD") == std::string::npos;
}

std::string strip_line_end(std::string line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

}  // namespace

bool is_tip_line(const std::string& line) {
    if (line.empty()) return false;
    const char c = line[0];
    // A CRLF file's empty line starts with '\r' here.
    return c != '\t' && c != '\n' && c != '\r' && c != ' ' && c != ';';
}

TipFile::~TipFile() { close(); }

void TipFile::close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
    m_stamp.clear();
}

bool TipFile::open(const std::string& path) {
    close();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    m_file = open_regular_file(path);
    if (!m_file) return false;
    const std::time_t written = info.st_mtime;
    m_stamp = strip_line_end(std::ctime(&written));
    return true;
}

long TipFile::position() const { return m_file ? std::ftell(m_file) : -1; }

bool TipFile::seek(long offset) {
    if (!m_file || offset < 0) return false;
    if (std::fseek(m_file, 0, SEEK_END) != 0) return false;
    const long size = std::ftell(m_file);
    if (offset > size) {
        std::rewind(m_file);
        return false;
    }
    return std::fseek(m_file, offset, SEEK_SET) == 0;
}

TipFile::Read TipFile::next_tip(std::string& tip) {
    if (!m_file) return Read::Trouble;
    bool sawTipLine = false;
    int ends = 0;
    char buffer[kLineBuffer];
    for (;;) {
        if (!std::fgets(buffer, kLineBuffer, m_file)) {
            if (std::ferror(m_file)) return Read::Trouble;
            // The second end in one call means the whole file was read without a tip: going
            // round again would never end.
            if (++ends == 2) return sawTipLine ? Read::NotGbk : Read::NoTips;
            if (std::fseek(m_file, 0, SEEK_SET) != 0) return Read::Trouble;
            continue;
        }
        const std::string line = buffer;
        if (!is_tip_line(line)) continue;
        sawTipLine = true;
        const std::string text = strip_line_end(line);
        if (!valid_gbk(text)) continue;
        tip = gbk_to_utf8(text);
        return Read::Tip;
    }
}
