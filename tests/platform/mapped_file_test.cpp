// A file read in place: its bytes as they are, refusals as the shared open gives them, and a
// file cut short while mapped read on as zero bytes, with the loss told, instead of killing the
// process.
#include "platform/mapped_file.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct MappedFileTest : ::testing::Test {
    std::filesystem::path dir = fresh_test_folder("mapped-file");
    std::string write_text(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }
};

TEST_F(MappedFileTest, FilesAreTheirBytesOrRefusedAsTheOpenTellsIt) {
    const std::string text = "v 1 2 3\n" + std::string(100000, 'x');
    const struct {
        std::string path;
        bool opened;
        FileRefusal::Kind refusal;
        std::string bytes;
    } cases[] = {
        {write_text("text.obj", text), true, FileRefusal::NotRefused, text},
        {write_text("empty.obj", ""), true, FileRefusal::NotRefused, ""},
        {(dir / "absent.obj").string(), false, FileRefusal::Missing, ""},
        {dir.string(), false, FileRefusal::NotAFile, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CMappedFile f;
        FileRefusal refusal;
        EXPECT_EQ(f.open(c.path, &refusal), c.opened);
        EXPECT_EQ(refusal.kind, c.refusal);
        EXPECT_EQ(f.view(), c.bytes);
        EXPECT_TRUE(f.intact());
    }
}

TEST_F(MappedFileTest, AFileCutShortWhileMappedReadsOnAsZerosAndIsNoLongerIntact) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const std::string text(8 * page, 'a');
    const std::string path = write_text("cut.obj", text);
    CMappedFile f;
    ASSERT_TRUE(f.open(path));
    ASSERT_EQ(f.view()[0], 'a');
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(2 * page)), 0);
    const std::string_view v = f.view();
    ASSERT_EQ(v.size(), text.size());
    EXPECT_EQ(v.substr(0, 2 * page), text.substr(0, 2 * page));
    EXPECT_EQ(v.substr(2 * page), std::string(6 * page, '\0'));
    EXPECT_FALSE(f.intact());
    // The next file mapped starts whole again.
    CMappedFile g;
    ASSERT_TRUE(g.open(write_text("whole.obj", "f 1 2 3\n")));
    EXPECT_EQ(g.view(), "f 1 2 3\n");
    EXPECT_TRUE(g.intact());
}

}  // namespace
