// The scanner client over SANE's "test" backend, configured per test in a folder of its own:
// sources listed and chosen, pictures of every mode and depth arriving as DIBs of the right size,
// depth and colours, the decision hook skipping and cancelling, and a missing device, a device
// failing mid-scan, no device at all and a cancelled choice.
#include "platform/twain_client.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "imaging/dib.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

// SANE's test backend reads on a thread that a cancel or a failing scan kills; should a cancel
// still meet it, the leak checker sees its buffer lost and its stop-the-world at exit can wait
// forever on a lock the killed thread held. A process that used the backend ends without the
// leak check (each test is a process of its own under ctest; AddressSanitizer still checks).
bool g_sane_backend_used = false;
extern "C" int __lsan_is_turned_off() { return g_sane_backend_used ? 1 : 0; }

namespace {

// The test backend's settings, one "key value" line each, over these defaults.
std::map<std::string, std::string> backend_settings(std::map<std::string, std::string> changes) {
    std::map<std::string, std::string> s = {
        {"number_of_devices", "2"}, {"mode", "Color"}, {"depth", "8"}, {"hand-scanner", "false"},
        {"three-pass", "false"}, {"three-pass-order", "RGB"}, {"resolution_min", "1.0"},
        {"resolution_max", "1200.0"}, {"resolution_quant", "1.0"}, {"resolution", "50"},
        {"test-picture", "\"Solid white\""}, {"invert-endianess", "false"}, {"read-limit", "false"},
        {"read-limit-size", "1"}, {"read-delay", "false"}, {"read-delay-duration", "1000"},
        {"read-status-code", "\"Default\""}, {"fuzzy-parameters", "false"}, {"ppl-loss", "0"},
        {"non-blocking", "false"}, {"select-fd", "false"}, {"enable-test-options", "false"},
        {"geometry_min", "0.0"}, {"geometry_max", "200.0"}, {"geometry_quant", "1.0"}, {"tl_x", "0.0"},
        {"tl_y", "0.0"}, {"br_x", "50.0"}, {"br_y", "25.0"},
    };
    for (auto& [key, value] : changes) s[key] = value;
    return s;
}

// SANE reads its configuration from this folder only: the test backend, set up as given. SANE
// takes the folder's name once per process, so every test of the process writes into the first
// test's folder.
void configure_sane(const fs::path& folder, const std::string& backends,
                    const std::map<std::string, std::string>& changes = {}) {
    fs::create_directories(folder);
    std::ofstream(folder / "dll.conf") << backends << "\n";
    std::ofstream conf(folder / "test.conf");
    for (const auto& [key, value] : backend_settings(changes)) conf << key << " " << value << "\n";
    setenv("SANE_CONFIG_DIR", folder.c_str(), 1);
}

struct Received {
    DibBlock dib;
    TwImageInfo info;
};

class RecordingClient : public CTwainClient {
public:
    std::vector<Received> images;
    std::vector<int> decisions;  // answers of the decision hook, in turn; then 0
    int choice = 0;              // answer of the source choice; -2 takes the proposed one
    int proposed = -1;
    std::vector<TwIdentity> offered;

    int shouldTransfer(const TwImageInfo&) override {
        // SANE's test backend sends the picture from a thread that a cancel kills at any point;
        // killed inside the allocator it takes the allocator's lock with it and the process
        // hangs. The tests' pictures fit in the backend's pipe, so once the thread has sent
        // them it is gone: it is given the moment it needs before the client may cancel.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (decisions.empty()) return kTransferImage;
        const int d = decisions.front();
        decisions.erase(decisions.begin());
        return d;
    }
    void OnTwainImage(const DibBlock& dib, const TwImageInfo& info) override { images.push_back({dib, info}); }
    int userSelect(const std::vector<TwIdentity>& sources, int current) override {
        offered = sources;
        proposed = current;
        return choice == -2 ? current : choice;
    }
};

class TwainClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const fs::path processFolder = fresh_test_folder("twain") / "sane";
        folder = processFolder;
        g_sane_backend_used = true;
    }
    void TearDown() override { unsetenv("SANE_CONFIG_DIR"); }

    // The scan of one picture from test:0 with the backend set up so; false when none came.
    bool scan(RecordingClient& client, const std::map<std::string, std::string>& changes) {
        configure_sane(folder, "test", changes);
        int parent = 0;
        if (!client.initTwain(&parent) || !client.selectSource()) return false;
        return client.acquire(1) && !client.images.empty();
    }

    ScopedScriptedUi scripted;
    ScriptedUiServices& ui = scripted.ui;
    fs::path folder;
};

}  // namespace

TEST_F(TwainClientTest, SourcesAreListedAndChosen) {
    configure_sane(folder, "test");
    RecordingClient client;
    EXPECT_FALSE(client.initTwain(nullptr));
    EXPECT_FALSE(client.selectSource());  // no manager yet
    int parent = 0;
    ASSERT_TRUE(client.initTwain(&parent));
    EXPECT_TRUE(client.initTwain(&parent));  // already running
    EXPECT_EQ(client.appIdentity().productName, "Twain Test");
    EXPECT_EQ(client.appIdentity().version.majorNum, 3);
    EXPECT_EQ(client.appIdentity().version.minorNum, 5);

    client.choice = 1;
    ASSERT_TRUE(client.selectSource());
    ASSERT_EQ(client.offered.size(), 2u);
    EXPECT_EQ(client.offered[0].productName, "test:0");
    EXPECT_EQ(client.offered[1].productName, "test:1");
    EXPECT_EQ(client.offered[0].manufacturer, "Noname");
    EXPECT_EQ(client.proposed, 0);  // the default: the first device
    EXPECT_EQ(client.sourceIdentity().productName, "test:1");
    // The next choice proposes the source chosen before.
    client.choice = -2;
    ASSERT_TRUE(client.selectSource());
    EXPECT_EQ(client.proposed, 1);
    EXPECT_TRUE(ui.texts("message").empty());
}

TEST_F(TwainClientTest, EveryModeArrivesAsADibOfItsDepth) {
    struct Case {
        const char* mode;
        const char* depth;
        const char* threePass;
        const char* picture;
        int bits;
        int16_t pixelType;
        uint32_t pixel;  // every pixel, 0xRRGGBB
    };
    const Case cases[] = {
        {"Color", "8", "false", "\"Solid white\"", 24, TWPT_RGB, 0xFFFFFF},
        {"Color", "16", "false", "\"Solid white\"", 24, TWPT_RGB, 0xFFFFFF},
        {"Color", "8", "true", "\"Solid white\"", 24, TWPT_RGB, 0xFFFFFF},
        {"Gray", "8", "false", "\"Solid white\"", 8, TWPT_GRAY, 0xFFFFFF},
        {"Gray", "16", "false", "\"Solid black\"", 8, TWPT_GRAY, 0x000000},
        {"Gray", "1", "false", "\"Solid white\"", 1, TWPT_BW, 0xFFFFFF},
        {"Gray", "1", "false", "\"Solid black\"", 1, TWPT_BW, 0x000000},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.mode) + " " + c.depth + (c.threePass[0] == 't' ? " 3-pass " : " ") + c.picture;
        RecordingClient client;
        ASSERT_TRUE(scan(client, {{"mode", c.mode}, {"depth", c.depth}, {"three-pass", c.threePass},
                                  {"test-picture", c.picture}}))
            << what << ": " << testing::PrintToString(ui.texts("message"));
        ASSERT_EQ(client.images.size(), 1u) << what;
        const Received& r = client.images.front();
        const auto header = dib_header(r.dib);
        ASSERT_TRUE(header) << what;
        EXPECT_EQ(header->bit_count, c.bits) << what;
        EXPECT_EQ(r.info.bitsPerPixel, c.bits) << what;
        EXPECT_EQ(r.info.pixelType, c.pixelType) << what;
        // 50 dpi over 50 x 25 mm, as the device reports it.
        EXPECT_EQ(header->width, r.info.imageWidth) << what;
        EXPECT_EQ(header->height, r.info.imageLength) << what;
        EXPECT_NEAR(header->width, 98, 3) << what;
        EXPECT_NEAR(header->height, 49, 3) << what;
        EXPECT_NEAR(r.info.xResolution, 50.0f, 0.01f) << what;
        const auto picture = dib_to_ddb(r.dib);
        ASSERT_TRUE(picture) << what;
        int wrong = 0;
        for (uint32_t p : picture->pixels) wrong += p != c.pixel;
        EXPECT_EQ(wrong, 0) << what;
        EXPECT_TRUE(ui.texts("message").empty()) << what;
        // The source is closed once the picture is through; the choice stays.
        EXPECT_FALSE(client.sourceOpen()) << what;
        EXPECT_TRUE(client.sourceChosen()) << what;
    }
}

TEST_F(TwainClientTest, PatternsMatchWhatScanimageReads) {
    if (std::system("command -v scanimage > /dev/null 2>&1") != 0) GTEST_SKIP() << "scanimage (sane-utils) is not installed";
    for (const char* mode : {"Color", "Gray"}) {
        RecordingClient client;
        ASSERT_TRUE(scan(client, {{"test-picture", "\"Color pattern\""}, {"mode", mode}})) << mode;
        const auto picture = dib_to_ddb(client.images.front().dib);
        ASSERT_TRUE(picture);
        // SANE's own front end reads the same device with the same settings. Its test backend
        // can deadlock in its own reader thread as it ends (seen in scanimage alone), so each
        // try is bounded and a try that did not finish is made again.
        std::vector<uint8_t> pnm;
        for (int attempt = 0; attempt < 3; ++attempt) {
            FILE* pipe = popen("timeout -s KILL 30 scanimage -d test:0 --format=pnm 2> /dev/null", "r");
            ASSERT_NE(pipe, nullptr);
            pnm.clear();
            uint8_t buffer[4096];
            for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) pnm.insert(pnm.end(), buffer, buffer + n);
            const int status = pclose(pipe);
            if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) break;
        }
        // "P6" or "P5", a comment line, "width height", "255", then the samples top row first.
        size_t at = 0;
        std::vector<std::string> lines;
        while (lines.size() < 4 && at < pnm.size()) {
            const size_t end = std::find(pnm.begin() + long(at), pnm.end(), '\n') - pnm.begin();
            lines.emplace_back(pnm.begin() + long(at), pnm.begin() + long(end));
            at = end + 1;
        }
        ASSERT_EQ(lines.size(), 4u) << mode;
        const int samples = lines[0] == "P6" ? 3 : 1;
        int w = 0, h = 0;
        ASSERT_EQ(std::sscanf(lines[2].c_str(), "%d %d", &w, &h), 2) << lines[2];
        ASSERT_EQ(w, picture->width) << mode;
        ASSERT_EQ(h, picture->height) << mode;
        ASSERT_GE(pnm.size(), at + size_t(w) * size_t(h) * samples) << mode;
        int wrong = 0;
        std::set<uint32_t> shades;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* s = pnm.data() + at + (size_t(y) * w + x) * samples;
                const uint32_t expected = samples == 3 ? uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 | s[2]
                                                       : uint32_t(s[0]) * 0x010101u;
                wrong += picture->at(x, y) != expected;
                shades.insert(expected);
            }
        EXPECT_EQ(wrong, 0) << mode;
        EXPECT_GT(shades.size(), 2u) << mode;  // a pattern, not one shade
    }
}

TEST_F(TwainClientTest, TheDecisionHookSkipsOrCancels) {
    configure_sane(folder, "test");
    RecordingClient client;
    int parent = 0;
    ASSERT_TRUE(client.initTwain(&parent));
    ASSERT_TRUE(client.selectSource());
    // Cancel all: nothing arrives, and the device serves the next scan.
    client.decisions = {kCancelAll};
    EXPECT_TRUE(client.acquire(1));
    EXPECT_TRUE(client.images.empty());
    // An answer the loop does not know ends it too.
    client.decisions = {7};
    EXPECT_TRUE(client.acquire(3));
    EXPECT_TRUE(client.images.empty());
    // Skip the first of two: one arrives.
    client.decisions = {kSkipImage};
    EXPECT_TRUE(client.acquire(2));
    EXPECT_EQ(client.images.size(), 1u);
    EXPECT_EQ(client.transferCount(), 2);
    client.images.clear();
    EXPECT_TRUE(client.acquire(0));  // below 1: one picture
    EXPECT_EQ(client.images.size(), 1u);
    EXPECT_TRUE(ui.texts("message").empty());
    EXPECT_FALSE(client.sourceEnabled());
}

TEST_F(TwainClientTest, ADeviceFailingMidScanIsToldAndClosed) {
    // The device breaks off while it sends the picture.
    RecordingClient client;
    EXPECT_FALSE(scan(client, {{"read-status-code", "\"SANE_STATUS_IO_ERROR\""}}));
    EXPECT_TRUE(client.images.empty());
    const auto messages = ui.texts("message");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("扫描中断: ", 0), 0u) << messages[0];
    EXPECT_EQ(client.lastReturnCode(), TWRC_FAILURE);
    EXPECT_FALSE(client.sourceOpen());
    EXPECT_FALSE(client.sourceEnabled());
    // The wait window does not stay on the screen.
    const auto shows = [&] {
        std::vector<int> v;
        for (const auto& call : ui.calls)
            if (call.kind == "wait_show") v.push_back(call.value);
        return v;
    }();
    ASSERT_FALSE(shows.empty());
    EXPECT_EQ(shows.back(), 0);
}

TEST_F(TwainClientTest, OtherFailuresAreToldAndLeaveNoSourceOpen) {
    // A device that does not exist.
    {
        configure_sane(folder, "test");
        RecordingClient client;
        int parent = 0;
        ASSERT_TRUE(client.initTwain(&parent));
        TwIdentity missing;
        missing.productName = "test:7";
        EXPECT_FALSE(client.openSource(&missing));
        EXPECT_FALSE(client.acquire(1));
        EXPECT_FALSE(client.sourceOpen());
        const auto messages = ui.texts("message");
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages[0].rfind("不能打开扫描仪 test:7: ", 0), 0u) << messages[0];
        ui.reset();
    }
    // No device at all.
    {
        configure_sane(folder, "");
        RecordingClient client;
        int parent = 0;
        ASSERT_TRUE(client.initTwain(&parent));
        EXPECT_FALSE(client.selectSource());
        EXPECT_FALSE(client.sourceChosen());
        EXPECT_EQ(ui.texts("message"), (std::vector<std::string>{"没有找到扫描仪或相机。"}));
        EXPECT_FALSE(client.acquire(1));
        ui.reset();
    }
    // The user cancels the choice: nothing is scanned and nothing said.
    {
        configure_sane(folder, "test");
        RecordingClient client;
        int parent = 0;
        ASSERT_TRUE(client.initTwain(&parent));
        client.choice = -1;
        EXPECT_FALSE(client.selectSource());
        EXPECT_FALSE(client.sourceChosen());
        EXPECT_EQ(client.lastReturnCode(), TWRC_CANCEL);
        EXPECT_TRUE(ui.texts("message").empty());
    }
}
