// The user's work directory made from the installed samples: what a first start copies, what it
// leaves of the user's own, and a folder that cannot be made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/work_folder.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

std::string text_of(const fs::path& p) {
    const Bytes b = read_file(p);
    return std::string(b.begin(), b.end());
}

void write_text(const fs::path& p, const std::string& text) { write_file(p, Bytes(text.begin(), text.end())); }

}  // namespace

TEST(WorkFolder, TheFirstStartCopiesTheSamplesAndKeepsTheUsersOwnFiles) {
    const fs::path dir = fresh_test_folder("work_folder");
    const fs::path samples = dir / "share" / "data";
    write_text(samples / "Zelvik.ini", "[OPTION]\nTITLE=Zelvik Studio\n");
    write_text(samples / "场景" / "示例 1.scn", "scene");
    write_text(samples / "贴图" / "wood.bmp", "wood");
    fs::create_directories(samples / "音效");
    // Installed read-only: the user's copy is still theirs to change.
    fs::permissions(samples / "Zelvik.ini", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    // A work directory the user began without a settings file: their picture stays.
    const fs::path work = dir / "home" / ".local" / "share" / "zelvik";
    write_text(work / "贴图" / "wood.bmp", "mine");
    std::string error;
    ASSERT_TRUE(make_work_folder(samples.string(), work.string(), &error)) << error;
    EXPECT_EQ(text_of(work / "Zelvik.ini"), "[OPTION]\nTITLE=Zelvik Studio\n");
    EXPECT_EQ(text_of(work / "场景" / "示例 1.scn"), "scene");
    EXPECT_EQ(text_of(work / "贴图" / "wood.bmp"), "mine");
    EXPECT_TRUE(fs::is_directory(work / "音效"));
    EXPECT_NE(fs::status(work / "Zelvik.ini").permissions() & fs::perms::owner_write, fs::perms::none);

    // Once it holds a settings file nothing more is copied (a sample the user removed stays away).
    fs::remove(work / "场景" / "示例 1.scn");
    ASSERT_TRUE(make_work_folder(samples.string(), work.string(), &error));
    EXPECT_FALSE(fs::exists(work / "场景" / "示例 1.scn"));

    // A work directory that cannot be made (a file stands where a folder must go).
    write_text(dir / "blocked", "file");
    error.clear();
    EXPECT_FALSE(make_work_folder(samples.string(), (dir / "blocked" / "zelvik").string(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(make_work_folder((dir / "no samples").string(), (dir / "other").string(), &error));
    EXPECT_FALSE(fs::exists(dir / "other" / "Zelvik.ini"));
}

TEST(WorkFolder, TheWorkDirectoryFollowsXdgDataHome) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string restore = saved ? saved : "";
    struct Case {
        const char* xdg;  // null: unset
        std::string expected;
    };
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const Case& c : {Case{"/srv/用户 数据", "/srv/用户 数据/zelvik"}, Case{"relative", home + "/.local/share/zelvik"},
                          Case{nullptr, home + "/.local/share/zelvik"}}) {
        if (c.xdg) setenv("XDG_DATA_HOME", c.xdg, 1);
        else unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(user_work_folder(), c.expected) << (c.xdg ? c.xdg : "unset");
    }
    if (saved) setenv("XDG_DATA_HOME", restore.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    // The test program runs from its build: no installed samples beside it.
    EXPECT_EQ(installed_sample_folder(), "");
}
