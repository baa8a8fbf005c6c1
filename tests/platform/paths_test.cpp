/*
 * Checks how stored paths, written with backslashes and sometimes a drive letter, turn into local
 * paths and back, and how a stored path is matched to a real file on disk. The conversion tests
 * compare strings and depend on g_app_path, so they set it through ScopedAppPath first. The lookup
 * tests build a small folder tree in SetUp, point g_app_path at it and compare the result with
 * names in that tree. Because g_app_path is a shared global, it has to be put back before the next
 * test runs.
 */
#include "platform/paths.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>


namespace fs = std::filesystem;

namespace {

// Sets g_app_path for one test and puts the old value back.
class ScopedAppPath {
public:
    // The old value is copied in the initialiser, before the body overwrites the global.
    explicit ScopedAppPath(std::string path) : saved_(g_app_path) { g_app_path = std::move(path); }
    ~ScopedAppPath() { g_app_path = saved_; }

private:
    std::string saved_;
};

struct Conversion {
    const char* from;
    const char* to;
};

TEST(Paths, StoredToLocal) {
    ScopedAppPath app("/w");
    // A single leading backslash stands for the work folder, so "\" alone gives "/w". A drive
    // letter is dropped and the rest starts at the root, so "c:a.bmp" gives "/a.bmp".
    const Conversion cases[] = {
        {"\\物体\\英文字体\\QOT3DFont.ojt", "/w/物体/英文字体/QOT3DFont.ojt"},
        {"\\", "/w"},
        {"C:\\Zelvik\\贴图\\a.bmp", "/Zelvik/贴图/a.bmp"},
        {"c:a.bmp", "/a.bmp"},
        {"Z:\\home\\u\\a.bmp", "/home/u/a.bmp"},
        {"\\\\server\\share\\a.bmp", "/server/share/a.bmp"},
        {"/w\\Zelvik.ini", "/w/Zelvik.ini"},           // g_app_path + "\Zelvik.ini"
        {"/w\\\\sound\\a.mp3", "/w/sound/a.mp3"},      // work folder + "\" + a name with its own
        {"贴图\\a.bmp", "贴图/a.bmp"},
        {"/home/u/a.bmp", "/home/u/a.bmp"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(to_local_path(c.from), c.to) << c.from;
}

// An empty work folder must not turn "\Zelvik.ini" into a path at the root. The other way round,
// no path counts as lying under it, so /w/a.bmp gets the Z: form.
TEST(Paths, WorkRelativeWithoutWorkDirectoryStaysRelative) {
    ScopedAppPath app("");
    EXPECT_EQ(to_local_path("\\Zelvik.ini"), "Zelvik.ini");
    EXPECT_EQ(to_stored_path("/w/a.bmp"), "Z:\\w\\a.bmp");
}

TEST(Paths, LocalToStoredAndBack) {
    // The work folder with and without a trailing slash has to give the same stored paths.
    for (const char* app_path : {"/w", "/w/"}) {
        ScopedAppPath app(app_path);
        const Conversion cases[] = {
            {"/w/贴图/a.bmp", "\\贴图\\a.bmp"},
            {"/w", "\\"},
            {"/wx/a.bmp", "Z:\\wx\\a.bmp"},  // a longer name is not under /w
            {"/home/u/a.bmp", "Z:\\home\\u\\a.bmp"},
            {"rel/a.bmp", "rel\\a.bmp"},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(to_stored_path(c.from), c.to) << app_path << " " << c.from;
            EXPECT_EQ(to_local_path(to_stored_path(c.from)), c.from) << app_path << " " << c.from;
        }
    }
}

TEST(Paths, NameFolderExtensionJoin) {
    EXPECT_EQ(file_name_of("C:\\a\\b.BMP"), "b.BMP");
    EXPECT_EQ(file_name_of("/a/b\\c.ojt"), "c.ojt");
    EXPECT_EQ(file_name_of("plain"), "plain");
    EXPECT_EQ(file_name_of("a\\"), "");

    EXPECT_EQ(folder_of("C:\\a\\b.bmp"), "C:\\a");
    EXPECT_EQ(folder_of("/a/b.bmp"), "/a");
    // The root keeps its slash; an empty result means a bare name, as in the next check.
    EXPECT_EQ(folder_of("/b.bmp"), "/");
    EXPECT_EQ(folder_of("b.bmp"), "");

    EXPECT_EQ(extension_of("A\\B.OJT"), ".ojt");
    EXPECT_EQ(extension_of("a.tar.GZ"), ".gz");
    EXPECT_EQ(extension_of("dir.d\\noext"), "");  // a dot in a folder is not an extension

    EXPECT_EQ(join_path("/a", "b"), "/a/b");
    // One separator stands at the joint even when both sides bring their own.
    EXPECT_EQ(join_path("/a/", "\\b"), "/a/b");
    EXPECT_EQ(join_path("", "b"), "b");
    EXPECT_EQ(join_path("/", "b"), "/b");
    EXPECT_EQ(join_path("/a", ""), "/a");
}

class PathLookup : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fresh_test_folder("paths");
        // Dup and dup are two folders on a case-sensitive file system, which the tie-break cases
        // below rely on.
        for (const char* f : {"物体/英文字体/QOT3DFont.ojt", "Textures/Wood.BMP", "贴图/stone.jpg",
                              "Dup/a.txt", "dup/a.txt", "other/lost.bmp"})
            touch(f);
        app_.emplace(root_.string());
    }
    void TearDown() override {
        app_.reset();
        fs::remove_all(root_);
    }
    void touch(const std::string& relative) {
        fs::path p = root_ / relative;
        // An ofstream does not create folders, so the parents are made first.
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }
    std::string at(const std::string& relative) const { return (root_ / relative).string(); }

    fs::path root_;
    // Optional because the path it sets is not known until SetUp has made root_.
    std::optional<ScopedAppPath> app_;
};

TEST_F(PathLookup, FindsExactAndCaseInsensitiveNames) {
    const Conversion cases[] = {
        {"\\物体\\英文字体\\QOT3DFont.ojt", "物体/英文字体/QOT3DFont.ojt"},
        {"\\textures\\wood.bmp", "Textures/Wood.BMP"},
        {"\\TEXTURES\\WOOD.bmp", "Textures/Wood.BMP"},
        {"\\贴图\\STONE.JPG", "贴图/stone.jpg"},
        {"\\dup\\A.TXT", "dup/a.txt"},  // an exact folder name wins over a case-folded one
        {"\\DUP\\a.txt", "Dup/a.txt"},  // of several case-folded ones, the first in byte order
        {"\\Textures", "Textures"},
    };
    for (const auto& c : cases) {
        auto found = find_local_path(c.from);
        ASSERT_TRUE(found) << c.from;
        EXPECT_EQ(*found, at(c.to)) << c.from;
    }
    // A path built on the work folder with the stored separator.
    EXPECT_EQ(find_local_path(root_.string() + "\\textures\\WOOD.bmp"), at("Textures/Wood.BMP"));
}

TEST_F(PathLookup, MissingAbsolutePathIsLookedUpByNameInFolders) {
    const std::string stored = "D:\\old machine\\textures\\LOST.bmp";
    EXPECT_FALSE(find_local_path(stored));
    EXPECT_FALSE(find_local_path(stored, {at("Textures")}));
    // Textures holds no match for LOST.bmp, while other holds lost.bmp, found with case ignored.
    EXPECT_EQ(find_local_path(stored, {at("Textures"), at("other"), at("贴图")}), at("other/lost.bmp"));
}

TEST_F(PathLookup, MissingFileIsNotFound) {
    EXPECT_FALSE(find_local_path("\\贴图\\none.jpg"));
    EXPECT_FALSE(find_local_path("\\nowhere\\stone.jpg"));
    EXPECT_FALSE(find_local_path(""));
    EXPECT_FALSE(find_local_path("\\贴图\\stone.jpg\\deeper"));  // a file is no folder
}

}  // namespace
