/*
 * Exercises the global sound key list with small WAV files written into a scratch folder, covering
 * its byte format, editing, loading, playback, file copying and end time. Playback is judged by
 * the events the shared sound device records, stamped with a clock that the test sets by hand.
 * Messages to the user are caught by a scripted UI, so the tests can compare their texts. As list,
 * device, current folder and switches are globals, the fixture sets them up before a test and
 * clears or restores what would otherwise leak into the next one.
 */
#include "animation/sound_keyframes.h"

#include "fileio/archive.h"
#include "platform/paths.h"
#include "platform/sound.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Writes a mono 16-bit WAV of `seconds` at 8000 Hz.
void write_wav(const fs::path& path, double seconds) {
    fs::create_directories(path.parent_path());
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    std::vector<short> s(static_cast<size_t>(seconds * 8000));
    // A rising ramp from -8000 to 7600 that repeats after 40 samples, so the file holds a 200 Hz
    // tone and not silence.
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<short>((i % 40) * 400 - 8000);
    sf_write_short(f, s.data(), static_cast<sf_count_t>(s.size()));
    sf_close(f);
}

// Binary mode keeps the bytes as they are, which the comparisons of copied files need. A file that
// cannot be opened reads as an empty string.
std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Each test gets an empty list, a scratch folder as g_current_folder, the sound switch on and
// the shared device recording against the test's clock.
class SoundKeyframes : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder;
        // a leftover from an earlier process with the same id is removed first.
        dir = fs::temp_directory_path() / ("zelvik_soundkeys_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        savedFolder = g_current_folder;
        g_current_folder = dir.string();
        g_background_sound_on = 1;
        g_delete_time = 0;
        g_sound_keyframes.clear();
        // There may be no device yet, since adding a key can be what creates it. Tests that need
        // the recording call startRecording() after their keys are in.
        if (g_sound_device) {
            g_sound_device->clearEvents();
            g_sound_device->setRecording(true, &clock);
        }
    }
    void TearDown() override {
        g_sound_keyframes.clear();
        // The device was given the address of this fixture's clock, so recording has to stop
        // before the fixture goes away.
        if (g_sound_device) g_sound_device->setRecording(false);
        g_current_folder = savedFolder;
        fs::remove_all(dir);
    }
    // The default of 8 seconds outlasts the windows used in the playback test, so a stop there
    // comes from the list and not from the end of the file.
    std::string wav(const std::string& name, double seconds = 8.0) {
        fs::path p = dir / name;
        write_wav(p, seconds);
        return p.string();
    }
    std::vector<double> times() const {
        std::vector<double> t;
        for (const SoundKeyframe& k : g_sound_keyframes.keys()) t.push_back(k.time);
        return t;
    }
    // Called once the keys are added: it drops events from loading and also covers a device that
    // did not exist during SetUp().
    void startRecording() {
        ASSERT_NE(g_sound_device, nullptr);
        g_sound_device->clearEvents();
        g_sound_device->setRecording(true, &clock);
    }

    ScopedScriptedUi ui;
    fs::path dir;
    std::string savedFolder;
    double clock = 0.0;
};

}  // namespace

TEST_F(SoundKeyframes, RoundTripKeepsEveryField) {
    SoundKeyframe a;
    a.time = 1.25;
    a.volume = 7.5;
    a.length = 3.0;
    a.loop = 1;
    std::strcpy(a.path, "D:\\音效\\雷声.wav");
    SoundKeyframe b;
    b.time = 0.5;
    b.volume = 10.0;
    b.length = 0.75;
    std::strcpy(b.path, "beep.mp3");
    // The later key goes in first, so the list has to reorder them; that is why keys[0] is
    // compared with b below.
    g_sound_keyframes.insert(a);
    g_sound_keyframes.insert(b);

    Archive out = Archive::toMemory();
    g_sound_keyframes.Serialize(out);
    g_sound_keyframes.clear();
    Archive in = Archive::fromBytes(out.bytes());
    ASSERT_TRUE(g_sound_keyframes.load(in));
    EXPECT_EQ(in.remaining(), 0u);

    const auto& keys = g_sound_keyframes.keys();
    ASSERT_EQ(keys.size(), 2u);
    for (auto [got, want] : {std::pair{keys[0], b}, std::pair{keys[1], a}}) {
        EXPECT_EQ(got.time, want.time);
        EXPECT_EQ(got.volume, want.volume);
        EXPECT_EQ(got.length, want.length);
        EXPECT_EQ(got.loop, want.loop);
        EXPECT_STREQ(got.path, want.path);
        // load() brings the keys back even when their sound files cannot be found, and merely
        // leaves them unloaded.
        EXPECT_EQ(got.loaded, 0);  // neither file exists here
    }
}

TEST_F(SoundKeyframes, ReadsTheSectionByteForByte) {
    // One key: time 2.0, volume 5.0, length 1.5, loop 1, path "\音.wav" in GBK.
    const uint8_t bytes[] = {
        1, 0, 0, 0,                                     // count
        0, 0, 0, 0, 0, 0, 0, 0x40,                      // 2.0
        0, 0, 0, 0, 0, 0, 0x14, 0x40,                   // 5.0
        0, 0, 0, 0, 0, 0, 0xF8, 0x3F,                   // 1.5
        1, 0, 0, 0,                                     // loop
        7, 0, 0, 0, '\\', 0xD2, 0xF4, '.', 'w', 'a', 'v'  // "\音.wav"
    };
    Archive in = Archive::fromBytes({std::begin(bytes), std::end(bytes)});
    ASSERT_TRUE(g_sound_keyframes.load(in));
    ASSERT_EQ(g_sound_keyframes.keys().size(), 1u);
    const SoundKeyframe& k = g_sound_keyframes.keys()[0];
    EXPECT_EQ(k.time, 2.0);
    EXPECT_EQ(k.volume, 5.0);
    EXPECT_EQ(k.length, 1.5);
    EXPECT_EQ(k.loop, 1);
    // The stored length of 7 counts GBK bytes: the one Chinese character takes two, the other five
    // characters one each.
    EXPECT_STREQ(k.path, "\\音.wav");

    Archive out = Archive::toMemory();
    g_sound_keyframes.Serialize(out);
    EXPECT_EQ(out.bytes(), std::vector<uint8_t>(std::begin(bytes), std::end(bytes)));
}

TEST_F(SoundKeyframes, AFailedLoadLeavesTheListAsItWas) {
    // A real file and a time of 4.0, unlike the 1.0 in the broken sections, so a key taken from
    // one of those would be noticed.
    g_sound_keyframes.add(4.0, 0, 1.0, 10.0, wav("keep.wav").c_str());
    ASSERT_EQ(g_sound_keyframes.keys().size(), 1u);

    // Builds a section with one key whose count and path length may disagree with the bytes that
    // follow. With 1, 5, 5 it is well formed, so a case fails just because of the value it
    // changes.
    auto section = [](int32_t count, int32_t pathLength, size_t pathBytes) {
        Archive a = Archive::toMemory();
        a.writeInt32(count);
        a.writeDouble(1.0);
        a.writeDouble(5.0);
        a.writeDouble(2.0);
        a.writeInt32(0);
        a.writeInt32(pathLength);
        a.writeBytes(std::string(pathBytes, 'a').data(), pathBytes);
        return a.bytes();
    };
    std::vector<uint8_t> cut = section(1, 5, 5);
    // 20 bytes hold the count, the time and the volume (4 + 8 + 8), so the data ends right before
    // the key's length.
    cut.resize(20);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"negative count", section(-1, 5, 5)},
        {"count beyond the data", section(1000000, 5, 5)},
        {"path longer than the data", section(1, 500, 5)},
        {"negative path length", section(1, -3, 5)},
        {"cut inside a key", cut},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Archive in = Archive::fromBytes(c.bytes);
        EXPECT_FALSE(g_sound_keyframes.load(in));
        ASSERT_EQ(g_sound_keyframes.keys().size(), 1u);
        EXPECT_EQ(g_sound_keyframes.keys()[0].time, 4.0);
    }
}

// The cases cover an insert at the end, at the front, in the middle and at a time already taken.
TEST_F(SoundKeyframes, InsertKeepsTimeOrderAndReplacesEqualTimes) {
    struct Case {
        std::vector<double> inserted;
        std::vector<double> expect;
    } cases[] = {
        {{2.0, 5.0, 5.0}, {2.0, 5.0}},
        {{5.0, 2.0}, {2.0, 5.0}},
        {{1.0, 3.0, 2.0}, {1.0, 2.0, 3.0}},
        {{1.0, 3.0, 4.0}, {1.0, 3.0, 4.0}},
    };
    for (const Case& c : cases) {
        g_sound_keyframes.clear();
        for (double t : c.inserted) {
            SoundKeyframe k;
            k.time = t;
            std::snprintf(k.path, sizeof k.path, "%g", t);
            g_sound_keyframes.insert(k);
        }
        EXPECT_EQ(times(), c.expect);
    }
    // The replacing key is the one kept.
    g_sound_keyframes.clear();
    SoundKeyframe k;
    k.time = 5.0;
    std::strcpy(k.path, "old.wav");
    g_sound_keyframes.insert(k);
    // The time stays at 5.0 and just the path changes, so the second insert meets the first key
    // and must replace it.
    std::strcpy(k.path, "new.wav");
    g_sound_keyframes.insert(k);
    EXPECT_STREQ(g_sound_keyframes.keys()[0].path, "new.wav");
}

TEST_F(SoundKeyframes, KeysPlayInsideTheirWindowAndStopOutside) {
    // The arguments after the time are loop, length and volume. This key's window runs from 1.0 to
    // 4.0, the next one's from 6.0 to 7.0.
    g_sound_keyframes.add(1.0, 0, 3.0, 5.0, wav("once.wav").c_str());
    g_sound_keyframes.add(6.0, 1, 1.0, 10.0, wav("loop.wav").c_str());
    ASSERT_EQ(g_sound_keyframes.keys()[0].loaded, 1);
    ASSERT_EQ(g_sound_keyframes.keys()[1].loaded, 1);
    // A key volume of 10 is full volume, 0 at the buffer; 5 comes out as -1500.
    EXPECT_EQ(g_sound_keyframes.buffer(0)->volume(), -1500);
    EXPECT_EQ(g_sound_keyframes.buffer(1)->volume(), 0);
    startRecording();

    CSoundBuffer* once = g_sound_keyframes.buffer(0);
    CSoundBuffer* loop = g_sound_keyframes.buffer(1);
    // The steps run in order on the same two buffers, so each depends on the state the one before
    // left. The last goes back to 2.0: the first key starts again, while the looping one plays on
    // even before its own start.
    struct Step {
        double t;
        bool oncePlaying;
        bool loopPlaying;
    } steps[] = {
        {1.0, false, false},  // the start itself is outside
        {1.1, true, false},
        {3.9, true, false},
        {4.0, false, false},  // start + length is outside
        {6.5, false, true},
        {9.0, false, true},   // a looping key goes on after its window
        {2.0, true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.t);
        // Moved together with the update, so that a recorded event carries the time of the step
        // that caused it.
        clock = s.t;
        g_sound_keyframes.update(s.t);
        EXPECT_EQ(once->isPlaying(), s.oncePlaying);
        EXPECT_EQ(loop->isPlaying(), s.loopPlaying);
    }
    clock = 10.0;
    // Needed for the looping key, which update() does not stop outside its window.
    g_sound_keyframes.stopAll();
    EXPECT_FALSE(loop->isPlaying());
    EXPECT_FALSE(once->isPlaying());

    using K = SoundEvent::Kind;
    std::vector<std::tuple<K, const CSoundBuffer*, double>> got;
    for (const SoundEvent& e : g_sound_device->events()) got.emplace_back(e.kind, e.buffer, e.time);
    std::vector<std::tuple<K, const CSoundBuffer*, double>> want = {
        {K::Start, once, 1.1}, {K::Stop, once, 4.0}, {K::Start, loop, 6.5},
        {K::Start, once, 2.0}, {K::Stop, once, 10.0}, {K::Stop, loop, 10.0}};
    // Both stops from stopAll() carry the time 10.0 and may come in either order. Sorting from the
    // fifth event on makes those two comparable and keeps the order of the first four under test.
    std::sort(got.begin() + 4, got.end());
    std::sort(want.begin() + 4, want.end());
    EXPECT_EQ(got, want);
}

TEST_F(SoundKeyframes, TheSoundSwitchSilencesUpdates) {
    g_sound_keyframes.add(0.0, 0, 5.0, 10.0, wav("a.wav").c_str());
    g_background_sound_on = 0;
    // 1.0 lies inside the key's window of 0 to 5, so the switch is the one thing that keeps it
    // silent.
    g_sound_keyframes.update(1.0);
    EXPECT_FALSE(g_sound_keyframes.buffer(0)->isPlaying());
}

TEST_F(SoundKeyframes, LoadingReportsBadAndMissingFilesAndFindsMovedOnes) {
    wav("moved.wav");
    SoundKeyframe moved, missing, wrongType;
    moved.time = 1.0;
    std::strcpy(moved.path, "E:\\旧场景\\moved.wav");  // recorded elsewhere, now beside the scene
    missing.time = 2.0;
    std::strcpy(missing.path, "gone.mp3");
    wrongType.time = 3.0;
    std::strcpy(wrongType.path, "music.ogg");
    // insert() only files the keys; their sounds are loaded by the loadBuffers() call below.
    for (const auto& k : {moved, missing, wrongType}) g_sound_keyframes.insert(k);
    ui.ui.calls.clear();
    g_sound_keyframes.loadBuffers();

    const auto& keys = g_sound_keyframes.keys();
    EXPECT_EQ(keys[0].loaded, 1);
    EXPECT_EQ(keys[1].loaded, 0);
    EXPECT_EQ(keys[2].loaded, 0);
    // The moved file gives no message, the missing one gives two, and the wrong type gives one.
    // music.ogg does not exist either, but it is reported for its format.
    std::vector<std::string> want = {
        join_path(g_current_folder, "gone.mp3") + "文件不存在",
        "出错: 不能载入音频文件!",
        "出错: 文件 music.ogg 不是'.wav或.mp3'格式!",
    };
    EXPECT_EQ(ui.ui.texts("message"), want);

    fs::path report = dir / "scene_sound.txt";
    // The report keeps the path as stored in the key, even for the file found in the current
    // folder. Numbers are list positions from 1, so the missing files appear as 2 and 3 in both
    // parts.
    report_sound_files(report.string());
    EXPECT_EQ(read_all(report),
              "\nNumber of sound File = 3\n音效文件数目 = 3\n"
              "\n1,  E:\\旧场景\\moved.wav\n\n2,  gone.mp3\n\n3,  music.ogg\n"
              "\nMissing Sound Files:\n\n找不到的音效文件:"
              "\n2,  gone.mp3\n\n3,  music.ogg\n");
}

TEST_F(SoundKeyframes, DeleteRangeWithAndWithoutClosingTheGap) {
    // With the time deleted as well, the key at 6.0 moves back by 4.0 - 2.0 to 4.0; otherwise it
    // stays. Keys exactly at either end of the range are removed.
    struct Case {
        double from, to;
        int deleteTime;
        std::vector<double> expect;
    } cases[] = {
        {2.0, 4.0, 1, {1.0, 4.0}},
        {2.0, 4.0, 0, {1.0, 6.0}},
        {4.0, 2.0, 0, {1.0, 2.0, 3.0, 6.0}},  // to below from becomes from
    };
    for (const Case& c : cases) {
        g_sound_keyframes.clear();
        for (double t : {1.0, 2.0, 3.0, 4.0, 6.0}) {
            SoundKeyframe k;
            k.time = t;
            std::strcpy(k.path, "x.wav");
            g_sound_keyframes.insert(k);
        }
        g_delete_time = c.deleteTime;
        g_sound_keyframes.deleteRange(c.from, c.to);
        EXPECT_EQ(times(), c.expect);
    }
}

TEST_F(SoundKeyframes, FindsThePreviousAndNextKeys) {
    g_sound_keyframes.add(1.0, 0, 2.0, 4.0, wav("a.wav").c_str());
    g_sound_keyframes.add(3.0, 1, 5.0, 6.0, wav("b.wav").c_str());
    double t = 3.0, length = 0, volume = 0;
    int index = -1, loop = -1;
    std::string path;
    // The time is both input and output: the search starts at 3.0 and leaves 1.0, the time of the
    // key found. The next calls go on from there.
    ASSERT_TRUE(g_sound_keyframes.findPrevious(t, index, length, loop, volume, path));
    EXPECT_EQ(t, 1.0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(length, 2.0);
    EXPECT_EQ(volume, 4.0);
    EXPECT_EQ(path, (dir / "a.wav").string());
    // 1.0 is the first key, so there is none before it; the call returns false and the time stays
    // as it was.
    EXPECT_FALSE(g_sound_keyframes.findPrevious(t, index, length, loop, volume, path));
    EXPECT_EQ(t, 1.0);
    ASSERT_TRUE(g_sound_keyframes.findNext(t, index, length, loop, volume, path));
    EXPECT_EQ(t, 3.0);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(loop, 1);
    EXPECT_FALSE(g_sound_keyframes.findNext(t, index, length, loop, volume, path));
    // The last key starts at 3.0 and lasts 5.0, which gives 8.0. An empty list ends at 0.
    EXPECT_EQ(get_sound_end(), 8.0);
    g_sound_keyframes.clear();
    EXPECT_EQ(get_sound_end(), 0.0);
}

TEST_F(SoundKeyframes, CopySoundFilesCopiesEachNamedFileOnce) {
    fs::path a = dir / "one" / "shot.wav";
    fs::path b = dir / "two" / "shot.wav";  // another file of the same name
    fs::path c = dir / "two" / "bell.wav";
    // The three files differ in length, so comparing contents tells which of them ended up under a
    // shared name.
    write_wav(a, 0.1);
    write_wav(b, 0.3);
    write_wav(c, 0.2);
    fs::path target = dir / "folder";
    fs::create_directories(target);
    // An old file in the target folder that no key has put there during this copy; it must give
    // way to the real bell.wav.
    std::ofstream(target / "bell.wav") << "stale";

    double t = 0.0;
    // The first file is named by two keys, at 0 and 3. The repeat must not be taken for a name
    // clash.
    for (const fs::path& p : {a, b, c, a}) {
        SoundKeyframe k;
        k.time = t++;
        std::strcpy(k.path, p.c_str());
        g_sound_keyframes.insert(k);
    }
    SoundKeyframe none;
    none.time = t++;
    // A key whose file exists nowhere is passed over: it adds no file to the folder and no
    // message.
    std::strcpy(none.path, "nowhere.wav");
    g_sound_keyframes.insert(none);
    ui.ui.calls.clear();
    g_sound_keyframes.copySoundFiles(target.string());

    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(target)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"bell.wav", "shot.wav"}));
    EXPECT_EQ(read_all(target / "shot.wav"), read_all(a));  // the first one, not overwritten
    EXPECT_EQ(read_all(target / "bell.wav"), read_all(c));  // an old copy is replaced
    ASSERT_EQ(ui.ui.texts("message").size(), 1u);
    // The single message is about the second shot.wav, whose name was already taken by a different
    // file from this run.
    EXPECT_NE(ui.ui.texts("message")[0].find(b.string()), std::string::npos);
}

TEST_F(SoundKeyframes, KeysBeyondTheBuffersAreKeptButNeverLoaded) {
    std::string path = wav("tick.wav", 0.05);
    // Two keys more than there are buffers, so the last two have an index for which buffer() gives
    // null.
    for (int i = 0; i < CSoundKeyframeList::kBufferCapacity + 2; ++i) {
        SoundKeyframe k;
        k.time = i;
        std::strcpy(k.path, path.c_str());
        g_sound_keyframes.insert(k);
    }
    g_sound_keyframes.loadBuffers();
    const auto& keys = g_sound_keyframes.keys();
    EXPECT_EQ(keys[CSoundKeyframeList::kBufferCapacity - 1].loaded, 1);
    EXPECT_EQ(keys[CSoundKeyframeList::kBufferCapacity].loaded, 0);
    EXPECT_EQ(g_sound_keyframes.buffer(CSoundKeyframeList::kBufferCapacity), nullptr);
    Archive out = Archive::toMemory();
    g_sound_keyframes.Serialize(out);
    Archive in = Archive::fromBytes(out.bytes());
    // The count is the first number of the section and includes the keys without a buffer, so
    // saving loses none of them.
    EXPECT_EQ(in.readInt32(), CSoundKeyframeList::kBufferCapacity + 2);
}

TEST_F(SoundKeyframes, WithoutASoundDeviceKeysAreKeptAndNothingPlays) {
    // The device below cannot open while the shared one holds the mixer.
    std::unique_ptr<CSoundDevice> holder;
    // If no shared device exists, one is opened here just to occupy the mixer; otherwise the
    // attempt made by add() below could succeed.
    if (!g_sound_device) {
        holder = std::make_unique<CSoundDevice>();
        ASSERT_EQ(holder->create(11025, 16, 0), 1);
    }
    CSoundDevice* shared = g_sound_device;
    // Only the pointer is hidden. The device stays open and keeps the mixer busy, so the list
    // finds no device and cannot create one.
    g_sound_device = nullptr;
    ui.ui.calls.clear();
    g_sound_keyframes.add(1.0, 0, 2.0, 10.0, wav("quiet.wav").c_str());
    ASSERT_EQ(g_sound_keyframes.keys().size(), 1u);
    EXPECT_EQ(g_sound_keyframes.keys()[0].loaded, 0);
    EXPECT_EQ(ui.ui.texts("message"), std::vector<std::string>{"不能建立Direct Sound !"});
    // The failed attempt must leave the pointer null, not pointing at a device that never opened.
    EXPECT_EQ(g_sound_device, nullptr);
    // 2.0 is inside the key's window of 1.0 to 3.0, so update() reaches a key that is due and has
    // to cope without a device, as does stopAll().
    g_sound_keyframes.update(2.0);
    g_sound_keyframes.stopAll();
    // Put back before TearDown(), which switches the recording off through this pointer; later
    // tests use the same device.
    g_sound_device = shared;
}
