// The real program, as a user starts and quits it: it runs in a scratch work directory with a
// scratch profile on the test's display, is closed by File > Exit (keys sent with xdotool) or by
// the window manager's close request, must end, and must then start again.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/test_files.h"

// After every other header: Xlib's macros (None, Bool, Status) clash with them.
#include <X11/Xlib.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

void pause_briefly() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

// The output of a shell command.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

// How the program is started: the built one in <base>/work with the XDG folders under <base>,
// or (`program` given) that one as a desktop's menu starts it, in the home folder <base> with no
// XDG folders set.
struct Start {
    std::string program;
};

class RunningProgram {
public:
    explicit RunningProgram(const fs::path& base, std::vector<std::string> args = {}, Start start = {}) {
        const bool fromMenu = !start.program.empty();
        const fs::path folder = fromMenu ? base : base / "work";
        fs::create_directories(folder);
        std::vector<std::string> env;
        auto replaced = [](const std::string& entry) {
            for (const char* name : {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=", "LD_LIBRARY_PATH="})
                if (entry.rfind(name, 0) == 0) return true;
            return false;
        };
        for (char** e = environ; *e; ++e)
            if (!replaced(*e)) env.push_back(*e);
        env.push_back("HOME=" + base.string());
        if (!fromMenu) {
            env.push_back("XDG_CONFIG_HOME=" + (base / "config").string());
            env.push_back("XDG_DATA_HOME=" + (base / "data").string());
            env.push_back("XDG_CACHE_HOME=" + (base / "cache").string());
        }
        env.push_back("NO_AT_BRIDGE=1");
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string work = folder.string();
        std::string program = fromMenu ? start.program : std::string(ZELVIK_PROGRAM);
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir(work.c_str()) != 0) _exit(126);
            std::vector<char*> argv{program.data()};
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
    }
    ~RunningProgram() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // The program's main window once it shows (its title names the edition), 0 when it never
    // does; a second copy would show the "程序已在运行!" box instead.
    unsigned long MainWindow() { return WindowTitled("单机版"); }
    // A shown window of the program whose title holds `title`, waited for (30 s at most); 0 when
    // none shows.
    unsigned long WindowTitled(const std::string& title) {
        for (int tries = 0; tries < 300 && Running(); ++tries) {
            const std::string found =
                run("xdotool search --all --onlyvisible --pid " + std::to_string(pid_) + " 2>/dev/null");
            for (size_t start = 0, end; (end = found.find('\n', start)) != std::string::npos; start = end + 1) {
                const std::string id = found.substr(start, end - start);
                if (run("xdotool getwindowname " + id).find(title) != std::string::npos) return std::stoul(id);
            }
            pause_briefly();
        }
        return 0;
    }
    // Whether a library whose file name holds `name` is mapped into the program.
    bool Maps(const std::string& name) {
        return run("grep -c '" + name + "' /proc/" + std::to_string(pid_) + "/maps 2>/dev/null").rfind("0", 0) != 0;
    }

    bool Running() {
        if (ended_) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            ended_ = true;
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return !ended_;
    }

    // Does `close` until the process ends, a few seconds at most; true when it ended. A request
    // that comes while the program is still starting may be lost, so it is made again.
    template <class Close>
    bool EndsAfter(Close close) {
        for (int attempt = 0; attempt < 8; ++attempt) {
            close();
            for (int tries = 0; tries < 10; ++tries) {
                if (!Running()) return true;
                pause_briefly();
            }
        }
        return !Running();
    }

    int ExitCode() const { return exitCode_; }

private:
    pid_t pid_ = -1;
    bool ended_ = false;
    int exitCode_ = -1;
};

// What a window manager sends when the user clicks the window's close box.
void request_close(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
}

// File > Exit from the keyboard: F10 opens the first menu (文件), Up goes round to its last
// item (退出), Return chooses it; Escape first closes a menu a lost key left open.
void choose_file_exit(unsigned long window) {
    const std::string id = std::to_string(window);
    run("xdotool windowfocus --sync " + id + " 2>/dev/null");
    run("xdotool key --delay 150 Escape Escape F10 Up Return 2>/dev/null");
}

// Help > User Guide from the keyboard (F10 opens the first menu, Left goes round to the last,
// 帮助, Down takes its first item, 用户指南); the browser window once the module whose mapped
// file name holds `module` is loaded, else 0.
unsigned long open_user_guide(RunningProgram& program, unsigned long window, const std::string& module) {
    unsigned long browser = 0;
    for (int attempt = 0; attempt < 5 && !browser; ++attempt) {
        run("xdotool windowfocus --sync " + std::to_string(window) + " 2>/dev/null");
        run("xdotool key --delay 150 Escape Escape F10 Left Down Return 2>/dev/null");
        for (int tries = 0; tries < 30 && !browser; ++tries) {
            if (program.Maps(module)) browser = program.WindowTitled("浏览器");
            else pause_briefly();
        }
    }
    return browser;
}

class ProgramExit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(run("command -v xdotool").empty()) << "xdotool is missing (tools/install-deps.sh installs it)";
        char pattern[] = "/tmp/zelvik-exit-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        if (!base_.empty()) fs::remove_all(base_, ec);
    }
    fs::path base_;
};

}  // namespace

TEST_F(ProgramExit, EndsOnFileExitAndOnACloseRequestAndStartsAgain) {
    {
        RunningProgram program(base_);
        const unsigned long window = program.MainWindow();
        ASSERT_NE(window, 0u) << "the program never showed its window";
        EXPECT_TRUE(program.EndsAfter([&] { choose_file_exit(window); })) << "File > Exit left the program running";
        EXPECT_EQ(program.ExitCode(), 0);
    }
    // The lock went with it: the next start shows the main window again (not "程序已在运行!").
    RunningProgram again(base_);
    const unsigned long window = again.MainWindow();
    ASSERT_NE(window, 0u) << "the second start showed no main window";
    EXPECT_TRUE(again.EndsAfter([&] { request_close(window); })) << "closing the window left the program running";
    EXPECT_EQ(again.ExitCode(), 0);

    RunningProgram third(base_);
    const unsigned long thirdWindow = third.MainWindow();
    EXPECT_NE(thirdWindow, 0u);
    EXPECT_TRUE(third.EndsAfter([&] { request_close(thirdWindow); }));
    // The state the program saved on the way out.
    EXPECT_TRUE(fs::exists(base_ / "config" / "zelvik" / "zelvik.ini"));
}

// The player is a program of its own window: closing it ends the process too.
TEST_F(ProgramExit, ThePlayerEndsOnACloseRequest) {
    RunningProgram player(base_, {"--player"});
    const unsigned long window = player.MainWindow();
    ASSERT_NE(window, 0u) << "the player never showed its window";
    EXPECT_TRUE(player.EndsAfter([&] { request_close(window); })) << "closing the player left it running";
    EXPECT_EQ(player.ExitCode(), 0);
}

// The web view and its WebKitGTK are not loaded at start-up, only when a command needs them:
// Help > User Guide, chosen from the keyboard, still opens the browser window.
TEST_F(ProgramExit, TheWebViewIsLoadedWhenTheUserGuideOpens) {
    // The guide page in the work directory (the program's folder is the one it starts in).
    fs::create_directories(base_ / "work" / "文档");
    {
        FILE* page = std::fopen((base_ / "work" / "文档" / "Ombra虚拟现实系统使用说明书.mht").c_str(), "w");
        ASSERT_NE(page, nullptr);
        std::fputs("<html><body>guide</body></html>", page);
        std::fclose(page);
    }
    RunningProgram program(base_);
    const unsigned long window = program.MainWindow();
    ASSERT_NE(window, 0u) << "the program never showed its window";
    EXPECT_FALSE(program.Maps("libwebkit2gtk"));
    EXPECT_FALSE(program.Maps("libgstreamer"));
    EXPECT_NE(open_user_guide(program, window, "libzelvik_web_view"), 0u) << "Help > User Guide showed no browser window";
    EXPECT_TRUE(program.Maps("libwebkit2gtk"));
    EXPECT_TRUE(program.EndsAfter([&] { request_close(window); }));
}

namespace {

// The Exec key's program of a desktop entry, its quotes and escapes undone ("" when none).
std::string desktop_entry_program(const fs::path& entry) {
    std::ifstream in(entry);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Exec=", 0) != 0) continue;
        std::string value, program;
        for (size_t i = 5; i < line.size(); ++i) {  // the string escapes
            if (line[i] == '\\' && i + 1 < line.size()) value += line[++i];
            else value += line[i];
        }
        if (value.empty() || value[0] != '"') return value.substr(0, value.find(' '));
        for (size_t i = 1; i < value.size() && value[i] != '"'; ++i) {  // the quoting
            if (value[i] == '\\' && i + 1 < value.size()) ++i;
            program += value[i];
        }
        return program;
    }
    return {};
}

// Every file under `folder`, by its path inside it, with its size.
std::map<std::string, uintmax_t> files_under(const fs::path& folder) {
    std::map<std::string, uintmax_t> files;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(folder, ec))
        if (e.is_regular_file()) files[e.path().lexically_relative(folder).string()] = e.file_size();
    return files;
}

}  // namespace

// Installed under a prefix (a folder name with a space and Chinese characters) and started as
// the desktop's menu starts it: the program in the home folder with no XDG folders set, its
// libraries found without LD_LIBRARY_PATH, the entry valid and naming the installed program. The
// first start makes the work directory ~/.local/share/zelvik from the installed samples and
// works in it (the window's title comes from its Zelvik.ini); a later start keeps what the user
// changed there.
TEST_F(ProgramExit, InstalledItStartsFromTheDesktopMenuInAWorkDirectoryOfItsOwn) {
    const fs::path prefix = base_ / "安装 目录";
    const std::string install = shell_quoted(ZELVIK_CMAKE) + " --install " + shell_quoted(ZELVIK_BUILD_DIR) +
                                " --prefix " + shell_quoted(prefix.string()) + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << install;
    const fs::path libraries = prefix / "lib" / "zelvik";
    for (const fs::path& f : {prefix / "bin" / "zelvik", libraries / "libtarnet.so", libraries / "libsutrel.so",
                              libraries / "libcollision.so", libraries / "libraytracer.so",
                              libraries / "libzelvik_web_view.so", libraries / "libzelvik_media.so",
                              prefix / "share" / "zelvik" / "data" / "Zelvik.ini",
                              prefix / "share" / "icons" / "hicolor" / "48x48" / "apps" / "zelvik.png",
                              prefix / "share" / "icons" / "hicolor" / "256x256" / "apps" / "zelvik.png",
                              prefix / "share" / "icons" / "hicolor" / "scalable" / "apps" / "zelvik.svg"})
        EXPECT_TRUE(fs::is_regular_file(f)) << f;

    // The entry, as the desktop reads it.
    const fs::path entry = prefix / "share" / "applications" / "zelvik.desktop";
    ASSERT_FALSE(run("command -v desktop-file-validate").empty())
        << "desktop-file-validate is missing (tools/install-deps.sh installs it)";
    EXPECT_EQ(run("desktop-file-validate " + shell_quoted(entry.string()) + " 2>&1; echo rc=$?"), "rc=0\n");
    const std::string program = desktop_entry_program(entry);
    EXPECT_EQ(program, (prefix / "bin" / "zelvik").string());

    // Every library found, ours from the prefix.
    for (const auto& e : fs::directory_iterator(libraries)) {
        const std::string found = run("env -u LD_LIBRARY_PATH ldd " + shell_quoted(e.path().string()) + " 2>&1");
        EXPECT_EQ(found.find("not found"), std::string::npos) << e.path() << "\n" << found;
    }
    const std::string found = run("env -u LD_LIBRARY_PATH ldd " + shell_quoted(program) + " 2>&1");
    EXPECT_EQ(found.find("not found"), std::string::npos) << found;
    for (const char* library : {"libtarnet.so", "libsutrel.so", "libcollision.so"})
        EXPECT_NE(found.find(std::string(library) + " => " + (prefix / "bin").string() + "/../lib/zelvik/" + library),
                  std::string::npos)
            << library << "\n" << found;

    // The title the work directory's settings give.
    std::string title;
    {
        std::ifstream settings(prefix / "share" / "zelvik" / "data" / "Zelvik.ini");
        for (std::string line; std::getline(settings, line);)
            if (line.rfind("TITLE=", 0) == 0) title = line.substr(6);
        while (!title.empty() && (title.back() == '\r' || title.back() == ' ')) title.pop_back();
    }
    ASSERT_FALSE(title.empty()) << "the sample settings give no title";
    const fs::path work = base_ / ".local" / "share" / "zelvik";
    {
        RunningProgram installed(base_, {}, Start{program});
        const unsigned long window = installed.WindowTitled(title + "(单机版");
        ASSERT_NE(window, 0u) << "the installed program showed no window with its work directory's title";
        EXPECT_TRUE(installed.Maps((libraries / "libtarnet.so").string()));
        // The window modules come from the prefix too.
        EXPECT_NE(open_user_guide(installed, window, (libraries / "libzelvik_web_view.so").string()), 0u)
            << "Help > User Guide showed no browser window";
        EXPECT_TRUE(installed.EndsAfter([&] { request_close(window); }));
        EXPECT_EQ(installed.ExitCode(), 0);
    }
    const auto samples = files_under(prefix / "share" / "zelvik" / "data");
    ASSERT_GT(samples.size(), 1u);
    const auto made = files_under(work);
    for (const auto& [name, size] : samples) {
        const auto it = made.find(name);
        EXPECT_TRUE(it != made.end() && it->second == size) << name;
    }
    EXPECT_FALSE(fs::exists(base_ / "Zelvik.ini")) << "nothing is made in the folder it started in";

    // The user's own settings and deletions stay: the work directory is made once.
    {
        std::ofstream(work / "Zelvik.ini") << "[OPTION]\nTITLE=我的展厅\n";
    }
    const fs::path removed = work / samples.rbegin()->first;
    ASSERT_TRUE(fs::remove(removed));
    RunningProgram again(base_, {}, Start{program});
    const unsigned long window = again.WindowTitled("我的展厅(单机版");
    EXPECT_NE(window, 0u) << "the second start did not work in the user's work directory";
    EXPECT_TRUE(again.EndsAfter([&] { request_close(window); }));
    EXPECT_FALSE(fs::exists(removed));
}
