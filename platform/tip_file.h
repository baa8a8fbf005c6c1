// The tips file of the Tip of the Day: GBK text, one tip a line; lines starting with a tab, a
// blank or ';' and empty lines are comments. Reading goes round: after the last tip comes the first.
#pragma once

#include <cstdio>
#include <string>

class TipFile {
public:
    enum class Read {
        Tip,        // a tip was read
        NoTips,     // the whole file holds no tip line
        NotGbk,     // it holds tip lines, but none is GBK text
        Trouble,    // the file could not be read or rewound
    };

    TipFile() = default;
    ~TipFile();
    TipFile(const TipFile&) = delete;
    TipFile& operator=(const TipFile&) = delete;

    // False when the file does not open (any file held before is closed first).
    bool open(const std::string& path);
    void close();
    bool is_open() const { return m_file != nullptr; }

    // When the file was last written, as ctime() gives it without the line end: a replaced
    // file gets a new stamp. Empty when there is no file.
    const std::string& time_stamp() const { return m_stamp; }

    // Byte offset of the next line to read; -1 without a file.
    long position() const;
    // False when the offset cannot be reached (negative, past the end, or no file).
    bool seek(long offset);

    // The next tip as UTF-8 text without its line end.
    Read next_tip(std::string& tip);

private:
    std::FILE* m_file = nullptr;
    std::string m_stamp;
};

// Whether a line read from a tips file is a tip (and not a comment or an empty line).
bool is_tip_line(const std::string& line);
