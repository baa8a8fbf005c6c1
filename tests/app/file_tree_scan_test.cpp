// Which files a resource folder lists, the thumbnail cache names, and the checks that keep the
// file tree's operations on plain names inside the work folder.
#include "app/file_tree_form.h"
#include "app/tree_file_ctrl.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One row of the table below. The label also becomes part of the test's name, so it must differ
// from row to row and hold only letters, digits and spaces.
struct ScanCase {
    const char* label;
    const char* folder;  // below the test folder; its path carries the category words
    std::vector<std::string> files;
    std::vector<std::string> listed;  // in any order, repeats counted
};

class ResourceScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ResourceScanTest, ListsTheCategoryFilesOnce_PerCategoryWord) {
    const ScanCase& c = GetParam();
    const fs::path folder = fresh_test_folder("file_tree_scan") / fs::u8path(c.folder);
    fs::create_directories(folder);
    // Three arbitrary bytes stand in for a model, picture or sound, so a file is expected in the
    // list for its name alone.
    for (const std::string& name : c.files) write_file(folder / fs::u8path(name), {1, 2, 3});
    // Folders and hidden files are never listed, whatever their names.
    fs::create_directories(folder / "folder.ojt");
    // Both extras end in .ojt, so they test the exclusion only in rows that admit .ojt, such as
    // 物体; in 音效 the extension alone would drop them.
    write_file(folder / ".hidden.ojt", {1});

    std::vector<std::string> names = scan_resource_folder(folder.string(), folder.string());
    std::vector<std::string> expected = c.listed;
    // Directory order is unspecified, so both sides are sorted. Sorted vectors, unlike sets, still
    // show a name that is listed twice.
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Categories, ResourceScanTest,
    ::testing::Values(
        ScanCase{"objects", "物体/家具",
                 {"chair.ojt", "box.3DS", "mesh.obj", "plan.dxf", "note.txt", "chair_sm.jpg", "m.m2s"},
                 {"chair.ojt", "box.3DS", "mesh.obj", "plan.dxf", "m.m2s"}},
        ScanCase{"textures", "贴图",
                 {"wood.jpg", "stone.BMP", "sky.png", "a.gif", "b.tga", "wood_sm.jpg", "stone_SM.JPG", "c.dds"},
                 {"wood.jpg", "stone.BMP", "sky.png", "a.gif", "b.tga"}},
        ScanCase{"scene and objects", "场景/物体",
                 {"room.obj", "shape.m2s", "a.scn", "b.ojt", "c.dsc"},
                 {"room.obj", "room.obj", "shape.m2s", "shape.m2s", "a.scn", "b.ojt", "c.dsc"}},
        ScanCase{"characters", "角色", {"man.bdy", "walk.kfm", "walk.ofm"}, {"man.bdy", "walk.kfm"}},
        ScanCase{"motions", "动作", {"spin.ofm", "walk.kfm"}, {"spin.ofm"}},
        ScanCase{"sounds", "音效", {"bell.wav", "song.MP3", "tune.ogg"}, {"bell.wav", "song.MP3"}},
        // The works' pictures are listed; the animation folder has no category word.
        ScanCase{"pictures", "图片", {"photo.jpg", "button.BMP", "chair.ojt", "photo_sm.jpg"}, {"photo.jpg", "button.BMP"}},
        ScanCase{"no category word", "动画", {"run1.jpg", "chair.ojt"}, {}}),
    [](const ::testing::TestParamInfo<ScanCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "no category word"
        // becomes no_category_word.
        std::string name = info.param.label;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(ThumbnailCachePath, ReplacesTheExtensionWithSmJpg) {
    EXPECT_EQ(thumbnail_cache_path("/w/物体/chair.ojt"), "/w/物体/chair_sm.jpg");
    EXPECT_EQ(thumbnail_cache_path("/w/贴图/wood.JPG"), "/w/贴图/wood_sm.jpg");
    // With no extension to replace, nothing of the short name survives: the result is the bare
    // suffix, not abc_sm.jpg.
    EXPECT_EQ(thumbnail_cache_path("abc"), "_sm.jpg");
}

TEST(FileMask, MatchesEachWildcardWithoutCase) {
    // A mask may hold several patterns split by semicolons, and one match is enough. The mask *.*
    // also takes a name without a dot, such as noext.
    struct Case {
        const char* name;
        const char* mask;
        bool matches;
    } cases[] = {
        {"chair.ojt", "*.*", true},       {"chair.OJT", "*.ojt", true},     {"chair.ojt", "*.bdy", false},
        {"bell.wav", "*.mp3;*.wav", true}, {"song.MP3", "*.mp3;*.wav", true}, {"clip.avi", "*.mp3;*.wav", false},
        {"noext", "*.*", true},
    };
    for (const Case& c : cases) EXPECT_EQ(matches_file_mask(c.name, c.mask), c.matches) << c.name << " " << c.mask;
}

TEST(PlainFileName, RefusesSeparatorsAndParentParts) {
    for (const char* good : {"table.ojt", "椅子", "a b.c"}) EXPECT_TRUE(is_plain_file_name(good)) << good;
    // The names "." and ".." hold no separator, so looking for slashes alone would let them
    // through.
    for (const char* bad : {"", ".", "..", "a/b", "../x", "/abs"}) EXPECT_FALSE(is_plain_file_name(bad)) << bad;
}

TEST(PathInside, FollowsParentPartsAndLinks) {
    const fs::path dir = fresh_test_folder("file_tree_scan");
    const fs::path work = dir / "work";
    fs::create_directories(work / "物体");
    fs::create_directories(dir / "outside");
    // The target comes first, then the link: work/link leads to the sibling folder outside.
    fs::create_directory_symlink(dir / "outside", work / "link");
    // None of the files asked about exists, so the check must also work for a path that is yet to
    // be created.
    EXPECT_TRUE(path_is_inside((work / "物体" / "a.ojt").string(), work.string()));
    EXPECT_TRUE(path_is_inside((work / "new.ojt").string(), work.string() + "/"));
    // This path and the next two begin with the text of the work folder's path, so a plain prefix
    // comparison would wrongly accept them; workmore shows that the match must end at a whole
    // folder name.
    EXPECT_FALSE(path_is_inside((work / ".." / "outside" / "a.ojt").string(), work.string()));
    EXPECT_FALSE(path_is_inside((work / "link" / "a.ojt").string(), work.string()));
    EXPECT_FALSE(path_is_inside((dir / "workmore" / "a").string(), work.string()));
    EXPECT_FALSE(path_is_inside("", work.string()));
}

}  // namespace
