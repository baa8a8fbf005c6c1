/*
 * Checks reading and writing of INI-style profile files: name matching, defaults, number parsing,
 * length limits, and edits that leave the other lines as they were. Tests put exact bytes into a
 * file with put(), call the profile functions on it, and compare either the value returned or the
 * whole file through contents(). The last test covers the per-user profile, whose place follows
 * from the environment, so ScopedEnv redirects that into the test folder before anything is
 * written.
 */
#include "platform/profile.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// SetUp names ini_ but does not create it, so a test that skips put() starts without a file.
class Profile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fresh_test_folder("profile");
        ini_ = (dir_ / "Zelvik.ini").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Binary mode keeps carriage returns as given. The temporary stream closes at the end of the
    // statement, so the text is on disk before the next read.
    void put(const std::string& text) { std::ofstream(ini_, std::ios::binary) << text; }
    std::string contents() const {
        std::ifstream in(ini_, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_;
    std::string ini_;
};

// Several lines set a trap: blanks around a name or value, a commented-out key, quotes that
// protect blanks, a key without a value, and the same key in two sections.
const char kSample[] =
    "; written by hand\n"
    "[OPTION]\n"
    "TITLE = 场景演示 \n"
    "  transfm_speed=5\n"
    ";MIPMAP=9\n"
    "QUOTED=\"  spaced  \"\n"
    "EMPTY=\n"
    "DIGITS=12abc\n"
    "WORD=abc\n"
    "NEG= -12\n"
    "BIG=99999999999\n"
    "\n"
    "[ Other ]\n"
    "TITLE=other\n";

TEST_F(Profile, ReadsStrings) {
    put(kSample);
    struct Case {
        const char* section;
        const char* key;
        const char* fallback;
        const char* expected;
    };
    // Section and key match in either case and with blanks around them. EMPTY is present, so it
    // gives an empty string and not the default "d".
    const Case cases[] = {
        {"OPTION", "TITLE", "d", "场景演示"},
        {"option", " Title ", "d", "场景演示"},
        {"OPTION", "TRANSFM_SPEED", "1", "5"},
        {"OPTION", "MIPMAP", "1", "1"},  // only a comment names it
        {"OPTION", "QUOTED", "", "  spaced  "},
        {"OPTION", "EMPTY", "d", ""},
        {"OPTION", "MISSING", "1", "1"},
        {"OPTION", "MISSING", " ", ""},  // trailing blanks of a default are dropped
        {"OTHER", "title", "d", "other"},
        {"NOWHERE", "TITLE", "Ombra", "Ombra"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_profile_string(ini_, c.section, c.key, c.fallback), c.expected)
            << c.section << "/" << c.key;
}

TEST_F(Profile, ReadsIntegersFromLeadingDigits) {
    put(kSample);
    struct Case {
        const char* key;
        int expected;
    };
    // Reading stops at the first character that is no digit, so 12abc gives 12 and abc gives 0. A
    // value too large is held at INT_MAX. Unlike the string read, an empty value here falls back
    // to 77.
    const Case cases[] = {
        {"TRANSFM_SPEED", 5}, {"DIGITS", 12}, {"WORD", 0},     {"NEG", -12},
        {"BIG", INT_MAX},     {"EMPTY", 77},  {"MISSING", 77},
    };
    for (const auto& c : cases) EXPECT_EQ(read_profile_int(ini_, "OPTION", c.key, 77), c.expected) << c.key;
}

TEST_F(Profile, MissingFileGivesDefaults) {
    EXPECT_EQ(read_profile_string(ini_, "OPTION", "TITLE", "Ombra"), "Ombra");
    EXPECT_EQ(read_profile_int(ini_, "OPTION", "MIPMAP", 1), 1);
}

TEST_F(Profile, BufferSizeCutsWholeCharactersByGbkWidth) {
    put("[OPTION]\nTITLE=场景演示\nLONG=" + std::string(150, 'x') + "\n");
    // The size counts a closing zero byte: 5 leaves four bytes, or two characters, while 4 leaves
    // three, and the second character is dropped whole instead of being split.
    EXPECT_EQ(read_profile_string(ini_, "OPTION", "TITLE", "", 5), "场景");  // two bytes each in GBK
    EXPECT_EQ(read_profile_string(ini_, "OPTION", "TITLE", "", 4), "场");
    EXPECT_EQ(read_profile_string(ini_, "OPTION", "LONG", "", 100), std::string(99, 'x'));
    // The limit applies to a default as well.
    EXPECT_EQ(read_profile_string(ini_, "OPTION", "MISSING", "abcdef", 4), "abc");
}

TEST_F(Profile, FirstWriteCreatesTheFile) {
    ASSERT_TRUE(write_profile_string(ini_, "OPTION", "TITLE", "演示"));
    // The section header is written along with its first key.
    EXPECT_EQ(contents(), "[OPTION]\nTITLE=演示\n");
    ASSERT_TRUE(write_profile_int(ini_, "OPTION", "SOUND_VOLUME", -3));
    EXPECT_EQ(read_profile_string(ini_, "OPTION", "TITLE", ""), "演示");
    EXPECT_EQ(read_profile_int(ini_, "OPTION", "SOUND_VOLUME", 1), -3);
}

TEST_F(Profile, WriteChangesOneLineAndKeepsTheRest) {
    put(kSample);
    ASSERT_TRUE(write_profile_string(ini_, "option", "transfm_SPEED", "7"));  // existing key, any case
    ASSERT_TRUE(write_profile_string(ini_, "Option", "MIPMAP", "0"));         // new key of a section
    ASSERT_TRUE(write_profile_string(ini_, "Tip", "StartUp", "1"));           // new section
    // A changed line keeps its indent and spelling. The new MIPMAP goes after the last key of its
    // section, before the blank line, and the commented ;MIPMAP=9 does not count as an existing
    // key. A new section goes to the end.
    EXPECT_EQ(contents(),
              "; written by hand\n"
              "[OPTION]\n"
              "TITLE = 场景演示 \n"
              "  transfm_speed=7\n"
              ";MIPMAP=9\n"
              "QUOTED=\"  spaced  \"\n"
              "EMPTY=\n"
              "DIGITS=12abc\n"
              "WORD=abc\n"
              "NEG= -12\n"
              "BIG=99999999999\n"
              "MIPMAP=0\n"
              "\n"
              "[ Other ]\n"
              "TITLE=other\n"
              "[Tip]\n"
              "StartUp=1\n");
}

TEST_F(Profile, WriteKeepsWindowsLineEndsAndAMissingLastLineEnd) {
    put("[OPTION]\r\nTITLE=a\r\n[X]\r\nK=1");
    ASSERT_TRUE(write_profile_string(ini_, "OPTION", "MIPMAP", "1"));
    ASSERT_TRUE(write_profile_string(ini_, "X", "L", "2"));
    // Added lines take over the file's carriage return and line feed, and K=1 first gets the line
    // end it lacked, or L=2 would run into it.
    EXPECT_EQ(contents(), "[OPTION]\r\nTITLE=a\r\nMIPMAP=1\r\n[X]\r\nK=1\r\nL=2\r\n");
    EXPECT_EQ(read_profile_string(ini_, "OPTION", "TITLE", ""), "a");

    // A last line cut after its carriage return means the same once a line end follows it.
    put("[OPTION]\r");
    ASSERT_TRUE(write_profile_string(ini_, "OPTION", "TITLE", "b"));
    EXPECT_EQ(read_profile_string(ini_, "OPTION", "TITLE", ""), "b");
    EXPECT_EQ(contents(), "[OPTION]\r\nTITLE=b\n");
}

TEST_F(Profile, ReadsPastAUtf8Mark) {
    // Without skipping these three bytes the first line would not begin with a bracket, and the
    // section would be missed.
    put("\xEF\xBB\xBF[OPTION]\nTITLE=a\n");
    EXPECT_EQ(read_profile_string(ini_, "OPTION", "TITLE", "d"), "a");
}

TEST_F(Profile, WriteCannotInjectLines) {
    put("[OPTION]\nTITLE=a\n");
    // The value is cut at its first line break, so the rest cannot become lines of the file.
    ASSERT_TRUE(write_profile_string(ini_, "OPTION", "TITLE", "b\n[OPTION]\nMIPMAP=0"));
    EXPECT_EQ(contents(), "[OPTION]\nTITLE=b\n");
    // Names that could not be read back, with "=" in a key, "]" in a section or no key at all, are
    // refused and the file stays as it was.
    EXPECT_FALSE(write_profile_string(ini_, "OPTION", "A=B", "1"));
    EXPECT_FALSE(write_profile_string(ini_, "OPT]ION", "A", "1"));
    EXPECT_FALSE(write_profile_string(ini_, "OPTION", "", "1"));
    EXPECT_EQ(contents(), "[OPTION]\nTITLE=b\n");
}

TEST_F(Profile, WriteLeavesNoTemporaryFileAndFailsCleanly) {
    put("[OPTION]\nTITLE=a\n");
    ASSERT_TRUE(write_profile_string(ini_, "OPTION", "TITLE", "b"));
    // One entry means that the profile itself is alone in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    EXPECT_FALSE(write_profile_string((dir_ / "no such folder" / "a.ini").string(), "S", "K", "v"));
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied, since setenv may invalidate the pointer from getenv. An empty
        // saved_ means the variable was unset, which differs from set to an empty string.
        if (const char* old = std::getenv(name)) saved_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (saved_) setenv(name_, saved_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Kept as a pointer, so the name must outlive the object; the tests pass literals.
    const char* name_;
    std::optional<std::string> saved_;
};

TEST_F(Profile, AppProfileLivesInTheUserConfigFolder) {
    {
        ScopedEnv home("HOME", "/home/someone");
        ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
        EXPECT_EQ(app_profile_path(), "/home/someone/.config/zelvik/zelvik.ini");
        // A relative folder is ignored in favour of HOME. This second guard on the same variable
        // is destroyed first, so the values come back in the right order.
        ScopedEnv relative("XDG_CONFIG_HOME", "relative/dir");
        EXPECT_EQ(app_profile_path(), "/home/someone/.config/zelvik/zelvik.ini");
    }
    // From here on the profile lies under dir_, so the writes below stay out of the real user's
    // folder and TearDown removes them.
    ScopedEnv xdg("XDG_CONFIG_HOME", dir_.c_str());
    EXPECT_EQ(app_profile_path(), (dir_ / "zelvik" / "zelvik.ini").string());
    EXPECT_EQ(read_app_profile_int("Version 1.0", "activeView", -1), -1);
    ASSERT_TRUE(write_app_profile_int("Version 1.0", "activeView", 2));  // creates the folder
    ASSERT_TRUE(write_app_profile_string("Version 1.0", "2DBackGrnd_r", "0.5"));
    EXPECT_EQ(read_app_profile_int("version 1.0", "ACTIVEVIEW", -1), 2);
    EXPECT_EQ(read_app_profile_string("Version 1.0", "2DBackGrnd_r", "1.0"), "0.5");
}

}  // namespace
