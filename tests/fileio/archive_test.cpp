// The native archive's byte encoding, its bounds checks and its safe replacement of files.
#include "fileio/archive.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::vector<uint8_t> bytes_of(std::initializer_list<int> v) {
    std::vector<uint8_t> out;
    for (int b : v) out.push_back(static_cast<uint8_t>(b));
    return out;
}

std::filesystem::path temp_dir() { return fresh_test_folder("archive"); }

}  // namespace

TEST(Archive, EncodesLittleEndianValuesWithoutPadding) {
    Archive a = Archive::toMemory();
    a.writeInt32(-2);
    a.writeDouble(1.5);
    a.writeFloat(2.0f);
    a.writeText("ab");
    EXPECT_EQ(a.bytes(), bytes_of({0xFE, 0xFF, 0xFF, 0xFF,                          // -2
                                   0, 0, 0, 0, 0, 0, 0xF8, 0x3F,                    // 1.5
                                   0, 0, 0, 0x40,                                   // 2.0f
                                   2, 0, 0, 0, 'a', 'b'}));                         // text
}

TEST(Archive, TextsAreGbkOnDiskAndUtf8InMemory) {
    // "中" is D6 D0 in GBK.
    Archive a = Archive::fromBytes(bytes_of({2, 0, 0, 0, 0xD6, 0xD0}));
    EXPECT_EQ(a.readText(), "中");
    EXPECT_TRUE(a.ok());

    Archive w = Archive::toMemory();
    w.writeText("中");
    EXPECT_EQ(w.bytes(), bytes_of({2, 0, 0, 0, 0xD6, 0xD0}));
}

TEST(Archive, RoundTripsExtremeValues) {
    Archive w = Archive::toMemory();
    const double values[] = {0.0, -0.0, std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(), -123.456};
    for (double d : values) w.writeDouble(d);
    w.writeInt32(std::numeric_limits<int32_t>::min());
    Archive r = Archive::fromBytes(w.bytes());
    for (double d : values) EXPECT_EQ(r.readDouble(), d);
    EXPECT_EQ(r.readInt32(), std::numeric_limits<int32_t>::min());
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(Archive, ShortReadsFailStickilyAndYieldZeros) {
    Archive a = Archive::fromBytes(bytes_of({1, 0, 0}));
    EXPECT_EQ(a.readInt32(), 0);
    EXPECT_FALSE(a.ok());
    // Once failed, even reads that would fit yield nothing.
    Archive b = Archive::fromBytes(bytes_of({1, 0, 0, 0, 5, 0, 0}));
    EXPECT_EQ(b.readDouble(), 0.0);
    EXPECT_FALSE(b.ok());
    EXPECT_EQ(b.readInt32(), 0);
}

TEST(Archive, RejectsLyingTextLengths) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t limit;
    };
    const Case cases[] = {
        {"negative", bytes_of({0xFF, 0xFF, 0xFF, 0xFF, 'a'}), Archive::kMaxText},
        {"beyond the data", bytes_of({9, 0, 0, 0, 'a', 'b'}), Archive::kMaxText},
        {"beyond the field", bytes_of({3, 0, 0, 0, 'a', 'b', 'c'}), 2},
    };
    for (const auto& c : cases) {
        Archive a = Archive::fromBytes(c.bytes);
        EXPECT_EQ(a.readText(c.limit), "") << c.what;
        EXPECT_FALSE(a.ok()) << c.what;
    }
}

TEST(Archive, CountsAreCheckedAgainstLimitAndData) {
    struct Case {
        int32_t count;
        int32_t max;
        size_t item;
        size_t payload;
        int32_t expected;
    };
    const Case cases[] = {
        {3, 10, 4, 12, 3},     // fits exactly
        {3, 10, 4, 11, -1},    // data too short for three items
        {11, 10, 0, 0, -1},    // above the table's limit
        {-1, 10, 0, 0, -1},    // negative
        {0, 10, 100, 0, 0},    // nothing to read
    };
    for (const auto& c : cases) {
        Archive w = Archive::toMemory();
        w.writeInt32(c.count);
        std::vector<uint8_t> bytes = w.bytes();
        bytes.resize(bytes.size() + c.payload);
        Archive r = Archive::fromBytes(bytes);
        EXPECT_EQ(r.readCount(c.max, c.item), c.expected) << c.count << " of max " << c.max;
        EXPECT_EQ(r.ok(), c.expected >= 0);
    }
}

TEST(Archive, HeaderSetsTheFileVersionOrRewinds) {
    Archive w = Archive::toMemory();
    w.writeHeader(20111125);
    w.writeInt32(7);
    Archive r = Archive::fromBytes(w.bytes());
    g_file_version = -1;
    r.readHeader();
    EXPECT_EQ(g_file_version, 20111125);
    EXPECT_EQ(r.readInt32(), 7);

    Archive bare = Archive::fromBytes(bytes_of({7, 0, 0, 0}));
    g_file_version = -1;
    bare.readHeader();
    EXPECT_EQ(g_file_version, 0);
    EXPECT_EQ(bare.readInt32(), 7);

    // "ver" with version 0 is read as version 0 from byte 0, unless the reader carries on after
    // the tag (cloth and body files).
    for (bool rewind : {true, false}) {
        SCOPED_TRACE(rewind);
        Archive zero = Archive::fromBytes(bytes_of({'v', 'e', 'r', 0, 0, 0, 0, 9, 0, 0, 0}));
        g_file_version = -1;
        zero.readHeader(rewind);
        EXPECT_EQ(g_file_version, 0);
        EXPECT_EQ(zero.position(), rewind ? 0u : 7u);
    }
}

TEST(Archive, BulkValuesAndLargeWritesKeepTheirBytes) {
    const std::string dir = temp_dir().string();
    const std::string path = dir + "/big.bin";
    std::vector<double> values(300000);
    for (size_t i = 0; i < values.size(); ++i) values[i] = double(i) * 0.5 - 7;
    for (bool to_file : {false, true}) {
        SCOPED_TRACE(to_file);
        Archive w = to_file ? Archive::openWrite(path) : Archive::toMemory();
        w.writeInt32(-3);
        w.writeDoubles(values.data(), values.size());  // larger than one buffer chunk
        w.writeFloat(1.5f);
        for (size_t i = 0; i < 1000; ++i) w.writeDouble(values[i]);
        std::vector<uint8_t> bytes = w.bytes();
        if (to_file) {
            ASSERT_TRUE(w.close());
            Archive file = Archive::openRead(path);
            ASSERT_TRUE(file.ok());
            bytes = file.bytes();
        }
        ASSERT_EQ(bytes.size(), 4 + 8 * values.size() + 4 + 8 * 1000);
        Archive r = Archive::fromBytes(bytes);
        EXPECT_EQ(r.readInt32(), -3);
        std::vector<double> back(values.size());
        ASSERT_TRUE(r.readDoubles(back.data(), back.size()));
        EXPECT_EQ(back, values);
        EXPECT_EQ(r.readFloat(), 1.5f);
        for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(r.readDouble(), values[i]);
        EXPECT_EQ(r.remaining(), 0u);
        double past[2] = {1, 1};
        EXPECT_FALSE(r.readDoubles(past, 2));
        EXPECT_EQ(past[0], 0.0);
        EXPECT_FALSE(r.ok());
    }
    std::filesystem::remove_all(dir);
}

TEST(Archive, WritingReplacesAFileOnlyWhenComplete) {
    auto dir = temp_dir();
    auto target = dir / "scene.scn";
    { std::ofstream(target) << "old content"; }

    {
        Archive abandoned = Archive::openWrite(target.string());
        abandoned.writeInt32(1);
        // destroyed without close: the old file stays
    }
    std::ifstream in(target);
    std::string old((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(old, "old content");

    Archive a = Archive::openWrite(target.string());
    a.writeInt32(0x01020304);
    ASSERT_TRUE(a.close());
    Archive r = Archive::openRead(target.string());
    EXPECT_EQ(r.readInt32(), 0x01020304);
    EXPECT_EQ(r.remaining(), 0u);
    EXPECT_FALSE(std::filesystem::exists(target.string() + ".part"));

    // A pipe under the name is replaced too, without waiting for a writer to open it.
    const auto pipe = dir / "pipe.scn";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    Archive over_pipe = Archive::openWrite(pipe.string());
    over_pipe.writeInt32(7);
    ASSERT_TRUE(over_pipe.close());
    EXPECT_TRUE(std::filesystem::is_regular_file(pipe));

    Archive missing = Archive::openRead((dir / "none.scn").string());
    EXPECT_FALSE(missing.ok());
    Archive unwritable = Archive::openWrite((dir / "no" / "such" / "dir.scn").string());
    unwritable.writeInt32(1);
    EXPECT_FALSE(unwritable.close());
    std::filesystem::remove_all(dir);
}

// A save killed mid-write leaves its part file; the next save into that folder removes it, but
// not the part file of a save still being written (held open), nor other programs' or files.
TEST(Archive, TheFirstSaveIntoAFolderRemovesPartFilesLeftByKilledSaves) {
    const auto dir = temp_dir();
    write_file(dir / "killed.scn.part", Bytes(1000, 7));
    write_file(dir / "writing.scn.part", {1});
    write_file(dir / "download.zip.part", {3});
    write_file(dir / "kept.scn", {2});
    std::FILE* writing = std::fopen((dir / "writing.scn.part").c_str(), "ab");
    ASSERT_NE(writing, nullptr);
    Archive a = Archive::openWrite((dir / "new.scn").string());
    a.writeInt32(5);
    ASSERT_TRUE(a.close());
    std::fclose(writing);
    EXPECT_FALSE(std::filesystem::exists(dir / "killed.scn.part"));
    EXPECT_TRUE(std::filesystem::exists(dir / "writing.scn.part"));
    EXPECT_TRUE(std::filesystem::exists(dir / "download.zip.part"));  // another program's
    EXPECT_TRUE(std::filesystem::exists(dir / "kept.scn"));
    EXPECT_EQ(read_file(dir / "new.scn"), bytes_of({5, 0, 0, 0}));
}

// Descriptors of this process that refer to the file with inode `inode`.
int descriptors_of(ino_t inode) {
    int found = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        struct stat st {};
        if (::stat(entry.path().c_str(), &st) == 0 && st.st_ino == inode) ++found;
    }
    return found;
}

// A large file that a save replaces is let go off the saving thread: the new bytes are in place
// at once, and the old file's last reference goes soon after (never kept open).
TEST(Archive, ALargeFileReplacedByASaveIsLetGo) {
    const std::filesystem::path dir = temp_dir();
    const std::string path = (dir / "large.scn").string();
    {
        std::ofstream out(path, std::ios::binary);
        const std::string block(1 << 20, 'x');
        for (int i = 0; i < 9; ++i) out << block;
    }
    struct stat old {};
    ASSERT_EQ(::stat(path.c_str(), &old), 0);
    Archive w = Archive::openWrite(path);
    w.writeInt32(42);
    ASSERT_TRUE(w.close());
    Archive r = Archive::openRead(path);
    EXPECT_EQ(r.readInt32(), 42);
    EXPECT_EQ(r.remaining(), 0u);
    int left = descriptors_of(old.st_ino);
    for (int tries = 0; left > 0 && tries < 1000; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        left = descriptors_of(old.st_ino);
    }
    EXPECT_EQ(left, 0);
    std::filesystem::remove_all(dir);
}

// A large file is brought in on a thread while the archive is parsed: every read, skip, count check
// and move must see the file's own bytes, and an archive dropped half way must not write on.
TEST(Archive, LargeFilesReadWhileParsedGiveTheirBytes) {
    const std::filesystem::path dir = temp_dir();
    const std::string path = (dir / "large.bin").string();
    constexpr int32_t kValues = 3 << 20;  // 12 MB of int32, past the size read on a thread
    {
        Archive w = Archive::openWrite(path);
        w.writeHeader(20240101);
        for (int32_t i = 0; i < kValues; ++i) w.writeInt32(i * 7);
        w.writeText("末尾");
        ASSERT_TRUE(w.close());
    }
    {
        Archive r = Archive::openRead(path);
        r.readHeader();
        EXPECT_EQ(g_file_version, 20240101);
        const size_t whole = r.remaining();
        EXPECT_EQ(whole, size_t(kValues) * 4 + 4 + 4);  // the values, the text's count and bytes
        EXPECT_EQ(r.readCount(INT32_MAX, 4), 0);  // the first value, checked against the whole file
        Archive moved = std::move(r);
        for (int32_t i = 1; i < kValues / 2; ++i) ASSERT_EQ(moved.readInt32(), i * 7) << i;
        ASSERT_TRUE(moved.skip(size_t(kValues / 2 - 1) * 4));
        EXPECT_EQ(moved.readInt32(), (kValues - 1) * 7);
        EXPECT_EQ(moved.readText(), "末尾");
        EXPECT_EQ(moved.remaining(), 0u);
        EXPECT_TRUE(moved.ok());
        EXPECT_EQ(moved.readInt32(), 0);
        EXPECT_FALSE(moved.ok());
    }
    {
        // Spans handed out while the file arrives hold its bytes, and stay valid after.
        Archive r = Archive::openRead(path);
        r.readHeader();
        r.readInt32();
        const uint8_t* first = r.takeSpan(4);
        const uint8_t* rest = r.takeSpan(size_t(kValues - 2) * 4);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(rest, nullptr);
        int32_t value = 0;
        std::memcpy(&value, first, 4);
        EXPECT_EQ(value, 7);
        for (int32_t i = 2; i < kValues; i += 4099) {
            std::memcpy(&value, rest + size_t(i - 2) * 4, 4);
            ASSERT_EQ(value, i * 7) << i;
        }
        // Pages released are dropped, not lost: read again they hold the file's bytes.
        r.releaseBefore(size_t(kValues) * 4);
        for (int32_t i = 2; i < kValues; i += 4099) {
            std::memcpy(&value, rest + size_t(i - 2) * 4, 4);
            ASSERT_EQ(value, i * 7) << i;
        }
        EXPECT_EQ(r.takeSpan(r.remaining() + 1), nullptr);
        EXPECT_FALSE(r.ok());
    }
    {
        Archive whole = Archive::openRead(path);
        EXPECT_EQ(whole.bytes().size(), std::filesystem::file_size(path));
        Archive dropped = Archive::openRead(path);
        dropped.readInt32();
    }  // destroyed while their threads may still read
    std::filesystem::remove_all(dir);
}

// Another program cuts a large file short in place while it is read: what it lost reads as zeros
// instead of killing the program, and the archive fails with the file refused as unreadable.
TEST(Archive, ALargeFileCutShortWhileReadFailsAsUnreadable) {
    const std::filesystem::path dir = temp_dir();
    const std::string path = (dir / "cut.bin").string();
    constexpr int32_t kValues = 3 << 20;  // 12 MB of int32
    const struct {
        const char* what;
        int32_t read_first;  // values read before the cut
        size_t keep;         // bytes the cut leaves
    } cases[] = {
        {"cut ahead of the reader", 1000, size_t(kValues) * 3},
        {"cut behind the reader", kValues / 2, size_t(kValues)},
        {"last byte gone", 0, size_t(kValues) * 4 - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            Archive w = Archive::openWrite(path);
            for (int32_t i = 0; i < kValues; ++i) w.writeInt32(i * 7);
            ASSERT_TRUE(w.close());
        }
        Archive r = Archive::openRead(path);
        for (int32_t i = 0; i < c.read_first; ++i) ASSERT_EQ(r.readInt32(), i * 7) << i;
        ASSERT_TRUE(r.ok());
        ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(c.keep)), 0);
        Archive moved = std::move(r);
        for (int32_t i = c.read_first; i < kValues; ++i) moved.readInt32();
        EXPECT_FALSE(moved.ok());
        EXPECT_EQ(moved.refusal().kind, FileRefusal::Unreadable);
        EXPECT_EQ(moved.refusal().system_error, EIO);
    }
    std::filesystem::remove_all(dir);
}
