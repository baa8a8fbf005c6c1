// Properties in the file tree: the desktop file manager's own window, asked for on the session
// bus (a bus of the test's own, served by a stand-in file manager on a thread of its own), and
// the information box where no file manager answers.
#include "app/tree_file_ctrl.h"

#include "app_fixture.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <gio/gio.h>

#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A private session bus: a dbus-daemon of the test's own, ended with the object.
class PrivateBus {
public:
    // Starts the daemon as a child and reads its address through a pipe. The read waits until the
    // daemon has printed the address. When the pipe or the program cannot be had, the address
    // stays empty, which the tests can check.
    PrivateBus() {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            // With --nofork the daemon keeps the child's process id, so the destructor ends the
            // daemon itself. Descriptor 1 is the pipe by now, so the address goes to the parent.
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr);
            // Reached only when the program could not be started. _exit leaves without running the
            // exit handlers and stream buffers copied from the test process.
            _exit(127);
        }
        // The parent gives up its writing end, otherwise the read below would not see the end of
        // the pipe if the child died without printing.
        close(out[1]);
        char line[512] = {};
        FILE* in = fdopen(out[0], "r");
        if (in && std::fgets(line, sizeof line, in)) address_ = line;
        if (in) std::fclose(in);
        while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\r')) address_.pop_back();
    }
    ~PrivateBus() {
        // Without a child pid_ is -1, and kill with -1 would signal every process the user may
        // signal. Waiting after the signal collects the child so that no zombie is left.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
};

// The signature here, an array of strings and a string, has to agree with the format "(as&s)" that
// OnCall unpacks.
constexpr const char* kFileManagerXml =
    "<node><interface name='org.freedesktop.FileManager1'>"
    "<method name='ShowItemProperties'><arg type='as' direction='in'/><arg type='s' direction='in'/></method>"
    "</interface></node>";

// A stand-in file manager on the bus: it records the URIs it is asked to show.
class FileManagerStandIn {
public:
    explicit FileManagerStandIn(const std::string& address) {
        std::mutex ready;
        ready.lock();
        thread_ = std::thread([this, address, &ready] {
            context_ = g_main_context_new();
            // GDBus delivers calls on an object in the context that was the thread's default when
            // the object was registered. The push must therefore come before the registration for
            // OnCall to run on this thread.
            g_main_context_push_thread_default(context_);
            loop_ = g_main_loop_new(context_, FALSE);
            GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
                address.c_str(), GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                      G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, nullptr);
            if (bus) {
                GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kFileManagerXml, nullptr);
                static const GDBusInterfaceVTable table = {&FileManagerStandIn::OnCall, nullptr, nullptr, {}};
                // The object is registered before the name is requested, so whoever finds the name
                // on the bus also finds the object.
                g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1", node->interfaces[0], &table,
                                                  this, nullptr, nullptr);
                GVariant* owned = g_dbus_connection_call_sync(
                    bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                    g_variant_new("(su)", "org.freedesktop.FileManager1", 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
                    nullptr, nullptr);
                // True when the bus replied to the request within the five seconds allowed; it
                // stays false when the connection or the call failed.
                serving_ = owned != nullptr;
                if (owned) g_variant_unref(owned);
                g_dbus_node_info_unref(node);
            }
            ready.unlock();
            if (bus) g_main_loop_run(loop_);
            if (bus) g_object_unref(bus);
            g_main_context_pop_thread_default(context_);
        });
        ready.lock();  // until the name is owned
        ready.unlock();
    }
    ~FileManagerStandIn() {
        // The loop runs on the other thread, so the request to quit is handed to its context. The
        // thread is joined before the loop and context are released, as it uses both until its
        // end.
        g_main_context_invoke(context_, [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        }, loop_);
        thread_.join();
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }
    bool Serving() const { return serving_; }
    // Returns a copy made under the lock, because OnCall fills the list on the bus thread.
    std::vector<std::string> Shown() {
        std::lock_guard<std::mutex> hold(lock_);
        return shown_;
    }

private:
    static void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
        auto* me = static_cast<FileManagerStandIn*>(self);
        if (std::string(method) == "ShowItemProperties") {
            GVariantIter* uris = nullptr;
            const gchar* startup = nullptr;
            // The iterator is allocated and must be freed, while the "&s" strings point into the
            // parameters and must not be. Each URI is copied into shown_ while the parameters
            // still live.
            g_variant_get(parameters, "(as&s)", &uris, &startup);
            const gchar* uri = nullptr;
            std::lock_guard<std::mutex> hold(me->lock_);
            while (g_variant_iter_next(uris, "&s", &uri)) me->shown_.push_back(uri);
            g_variant_iter_free(uris);
        }
        // Sends an empty reply, as the method has no output. The URIs are stored before this, so a
        // caller that has its reply can already find them in Shown.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    std::thread thread_;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    bool serving_ = false;
    std::mutex lock_;
    std::vector<std::string> shown_;
};

// The session bus address for the life of the object (none when empty).
class BusAddress {
public:
    explicit BusAddress(const std::string& address) {
        // The old value is copied before the variable changes. had_ keeps "not set" apart from
        // "set but empty", so the destructor can restore either.
        if (const char* was = std::getenv("DBUS_SESSION_BUS_ADDRESS")) saved_ = was, had_ = true;
        if (address.empty()) unsetenv("DBUS_SESSION_BUS_ADDRESS");
        else setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    ~BusAddress() {
        if (had_) setenv("DBUS_SESSION_BUS_ADDRESS", saved_.c_str(), 1);
        else unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

private:
    std::string saved_;
    bool had_ = false;
};

// Builds a tree with one selected file, since the Properties command works on the selection. The
// file name holds Chinese characters and a space, so it must be escaped in a URI but appear as it
// is in the box. Its three bytes are the size the box has to tell.
class FileTreePropertiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fresh_test_folder("file_tree_properties");
        write_file(dir / "桌子 1.ojt", {1, 2, 3});
        frame = new wxFrame(nullptr, wxID_ANY, "file tree", wxDefaultPosition, wxSize(300, 500));
        tree = new CTreeFileCtrl(frame);
        tree->SetWorkFolder(dir.string());
        frame->Show();
        tree->SetRootFolder(dir.string());
        tree->Initialise();
        tree->SetSelectedPath((dir / "桌子 1.ojt").string(), false);
    }
    void TearDown() override {
        frame->Destroy();
        pump_events(2);
    }
    void Properties() {
        wxCommandEvent event(wxEVT_MENU, CTreeFileCtrl::ID_PROPERTIES);
        event.SetEventObject(tree);
        tree->ProcessWindowEvent(event);
    }

    fs::path dir;
    wxFrame* frame = nullptr;
    CTreeFileCtrl* tree = nullptr;
    ScopedScriptedUi scripted;
    ScriptedUiServices& ui = scripted.ui;
};

}  // namespace

TEST_F(FileTreePropertiesTest, TheDesktopsFileManagerShowsTheProperties) {
    // The shell's lookup returns 0 when the program is found. Checking first gives a clear message
    // instead of an empty address further down.
    ASSERT_EQ(std::system("command -v dbus-daemon >/dev/null 2>&1"), 0) << "dbus-daemon is missing";
    PrivateBus bus;
    ASSERT_FALSE(bus.Address().empty());
    FileManagerStandIn manager(bus.Address());
    ASSERT_TRUE(manager.Serving());
    // Declared last, so it goes first: the old address is back before the file manager and then
    // the bus end.
    BusAddress session(bus.Address());
    Properties();
    // The expected URI has its special bytes escaped, the space as %20 and 桌 as %E6%A1%8C. GLib
    // allocates the string, hence the g_free.
    gchar* uri = g_filename_to_uri((dir / "桌子 1.ojt").c_str(), nullptr, nullptr);
    // No events are pumped in between, so the request must have reached the file manager by the
    // time the command returns. Exactly one URI is expected.
    EXPECT_EQ(manager.Shown(), std::vector<std::string>{uri});
    g_free(uri);
    EXPECT_TRUE(ui.texts("message").empty()) << "no box besides the file manager's window";
}

TEST_F(FileTreePropertiesTest, WithoutAFileManagerABoxTellsKindSizeAndPlace) {
    struct Case {
        const char* why;
        bool bus;  // a session bus where no file manager answers
    };
    for (const Case& c : {Case{"no session bus", false}, Case{"no file manager on the bus", true}}) {
        // Clears the box of the previous round, so the count of one holds for each case.
        ui.reset();
        PrivateBus bus;
        // The bus is started in both rounds, but its address is passed on only in the second; an
        // empty one unsets the variable.
        BusAddress session(c.bus ? bus.Address() : std::string());
        Properties();
        const std::vector<std::string> boxes = ui.texts("message");
        ASSERT_EQ(boxes.size(), 1u) << c.why;
        EXPECT_NE(boxes[0].find("名称: 桌子 1.ojt"), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find("大小: 3 字节"), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find("位置: " + dir.string()), std::string::npos) << boxes[0];
    }
}
