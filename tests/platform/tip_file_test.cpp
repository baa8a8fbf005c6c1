/*
 * Writes small tip files and reads them back through TipFile, which hands out one usable line at a
 * time, turned from GBK into UTF-8, and starts again from the top after the last. A file has to be
 * opened before tips can be read, and its byte position can be stored and given to another reader
 * to go on from there. The tests also pin down how reading ends when no line is usable, and the
 * last one goes through the tips file in the data folder.
 */
#include "platform/text_codec.h"
#include "platform/tip_file.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Binary mode keeps line ends and byte offsets exactly as given. The temporary stream closes at
// the end of its statement, so the file is complete before its path is returned; an existing file
// is replaced.
std::string write_text(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

// The tips one gets by reading n times from the start.
std::vector<std::string> tips(TipFile& file, int n) {
    std::vector<std::string> out;
    std::string tip;
    for (int i = 0; i < n; ++i) {
        // ASSERT macros can't be used in a function that returns a value, so after a failed read
        // the previous text is added again.
        EXPECT_EQ(file.next_tip(tip), TipFile::Read::Tip) << i;
        out.push_back(tip);
    }
    return out;
}

}  // namespace

TEST(TipFile, CommentsAndEmptyLinesNeverShowAndReadingGoesRound) {
    const auto folder = fresh_test_folder("tip_file");
    // LF and CRLF files; the last line a tip without its line end.
    for (const std::string end : {"\n", "\r\n"}) {
        // Lines that begin with a semicolon, a space or a tab are skipped, as are empty ones. That
        // leaves three tips, and the five reads below run past the end and round to the first two.
        const std::string text = "; comment" + end + " indented" + end + "\ttabbed" + end + end + "first" + end +
                                 utf8_to_gbk("第二条") + end + "last";
        TipFile file;
        ASSERT_TRUE(file.open(write_text(folder / "kw.tip", text)));
        EXPECT_EQ(tips(file, 5), (std::vector<std::string>{"first", "第二条", "last", "first", "第二条"}));
    }
}

TEST(TipFile, SeekResumesAtTheStoredOffsetAndRefusesOnesOutsideTheFile) {
    const auto folder = fresh_test_folder("tip_file");
    const std::string path = write_text(folder / "kw.tip", "one\ntwo\nthree\n");
    TipFile file;
    ASSERT_TRUE(file.open(path));
    std::string tip;
    file.next_tip(tip);
    const long offset = file.position();
    // "one" and its line end are four bytes, so the position after a read is the start of the next
    // line.
    EXPECT_EQ(offset, 4);

    TipFile again;
    ASSERT_TRUE(again.open(path));
    ASSERT_TRUE(again.seek(offset));
    EXPECT_EQ(tips(again, 1), std::vector<std::string>{"two"});
    // The reader stands after "two" here, so position 0 below shows that a refusal moves it back.
    // The file has 14 bytes, which puts 1000 well outside.
    EXPECT_FALSE(again.seek(-1));
    EXPECT_FALSE(again.seek(1000));
    EXPECT_EQ(again.position(), 0);  // a refused offset leaves reading at the start
}

TEST(TipFile, AFileWithoutUsableTipsEndsTheReadingWithItsReason) {
    const auto folder = fresh_test_folder("tip_file");
    struct Case {
        const char* name;
        std::string text;
        TipFile::Read expected;
    };
    // Going round must stop when a whole pass finds nothing. Lines passed over as comments give
    // NoTips, but undecodable lines give NotGbk even with a comment beside them.
    const std::vector<Case> cases = {
        {"empty", "", TipFile::Read::NoTips},
        {"comments only", "; one\n  two\n\n", TipFile::Read::NoTips},
        // 0xFF begins no GBK character, and a lead byte needs a trail byte.
        {"not gbk", "; ok\n\xFFtip\nend\x81\n", TipFile::Read::NotGbk},
    };
    for (const Case& c : cases) {
        TipFile file;
        ASSERT_TRUE(file.open(write_text(folder / "kw.tip", c.text))) << c.name;
        std::string tip = "unchanged";
        EXPECT_EQ(file.next_tip(tip), c.expected) << c.name;
        // The caller's string is written only when there is a tip.
        EXPECT_EQ(tip, "unchanged") << c.name;
    }
    // A bad line among good ones is passed over.
    TipFile mixed;
    ASSERT_TRUE(mixed.open(write_text(folder / "mixed.tip", "\xFF\xFF bad\ngood\n")));
    EXPECT_EQ(tips(mixed, 2), (std::vector<std::string>{"good", "good"}));
}

TEST(TipFile, MissingFileOrFolderDoesNotOpenAndStampsFollowTheWriteTime) {
    const auto folder = fresh_test_folder("tip_file");
    TipFile file;
    EXPECT_FALSE(file.open((folder / "none.tip").string()));
    EXPECT_FALSE(file.open(folder.string()));
    std::string tip;
    // With no file open, reading reports Trouble instead of NoTips, and the position is -1.
    EXPECT_EQ(file.next_tip(tip), TipFile::Read::Trouble);
    EXPECT_EQ(file.position(), -1);

    const std::string path = write_text(folder / "kw.tip", "tip\n");
    // Set two days back so that the rewrite below gets a clearly different time, even if the stamp
    // is coarse.
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));
    ASSERT_TRUE(file.open(path));
    const std::string old_stamp = file.time_stamp();
    EXPECT_FALSE(old_stamp.empty());
    EXPECT_EQ(old_stamp.find('\n'), std::string::npos);
    write_text(folder / "kw.tip", "newer\n");
    ASSERT_TRUE(file.open(path));
    EXPECT_NE(file.time_stamp(), old_stamp);
}

TEST(TipFile, TheShippedTipsFileIsGbkWithTipsOnly) {
    TipFile file;
    ASSERT_TRUE(file.open((std::filesystem::path(ZELVIK_FIXTURES).parent_path().parent_path() / "data/文档/Kw.tip").string()));
    std::string first;
    ASSERT_EQ(file.next_tip(first), TipFile::Read::Tip);
    std::string tip;
    int count = 1;
    // Reading never runs out by itself, so the first tip coming round again ends the loop. A file
    // with a single tip stops at once with a count of 1 and fails the check below.
    while (file.next_tip(tip) == TipFile::Read::Tip && tip != first) {
        // These bytes are U+FFFD, which would show that part of a line could not be decoded from
        // GBK.
        EXPECT_EQ(tip.find("\xEF\xBF\xBD"), std::string::npos) << tip;
        ++count;
    }
    EXPECT_GT(count, 1);
}
