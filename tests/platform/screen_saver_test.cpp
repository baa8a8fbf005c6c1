/*
 * Checks that switching the screen saver off sends one Inhibit request over the D-Bus session bus,
 * and that it reports failure when there is no bus or no saver. PrivateBus starts a daemon apart
 * from the user's session, and FakeSaver connects to it and takes the screen saver's name. The
 * test points DBUS_SESSION_BUS_ADDRESS at that daemon, so the function under test reaches the
 * fake. The three stages run from least to most available, because a success is remembered while a
 * failure is not.
 */
#include "platform/screen_saver.h"

#include <gtest/gtest.h>

#include <gio/gio.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const kSaverInterface =
    "<node><interface name='org.freedesktop.ScreenSaver'>"
    "<method name='Inhibit'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='u' direction='out'/></method></interface></node>";

// A desktop's screen saver service on a private session bus of its own, answering Inhibit on
// a thread of its own and noting who asked.
class FakeSaver {
public:
    // Waits for the thread to report, so ok() is meaningful as soon as the constructor returns.
    // The thread sets m_loop before it reports, which makes the pointer visible here for the
    // destructor.
    explicit FakeSaver(const std::string& address) {
        std::promise<bool> ready;
        std::future<bool> registered = ready.get_future();
        m_thread = std::thread([this, address, &ready] { run(address, ready); });
        m_ok = registered.get();
    }
    ~FakeSaver() {
        // Ending the loop lets run() clean up and return, so that join() can finish. Without a
        // loop the registration failed and the thread ends by itself.
        if (m_loop) g_main_loop_quit(m_loop);
        m_thread.join();
    }
    bool ok() const { return m_ok; }
    std::vector<std::string> applications() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_applications;
    }

private:
    void run(const std::string& address, std::promise<bool>& ready) {
        GMainContext* context = g_main_context_new();
        // GDBus delivers calls for an object in the context that was the thread's default when the
        // object was registered. This one is pushed first, so Inhibit is answered by the loop run
        // below.
        g_main_context_push_thread_default(context);
        GError* error = nullptr;
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        GDBusNodeInfo* node = bus ? g_dbus_node_info_new_for_xml(kSaverInterface, &error) : nullptr;
        // Static because GDBus keeps using the table after registration.
        static const GDBusInterfaceVTable table = {
            [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
               GDBusMethodInvocation* invocation, void* self) {
                const char *application = nullptr, *reason = nullptr;
                // "&s" lends pointers into the parameters without copying; push_back then makes
                // the copy that outlives the call.
                g_variant_get(parameters, "(&s&s)", &application, &reason);
                auto* saver = static_cast<FakeSaver*>(self);
                // The list is filled on this thread and read by the test's thread in
                // applications().
                std::lock_guard<std::mutex> lock(saver->m_mutex);
                saver->m_applications.push_back(application);
                g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 7u));
            },
            nullptr, nullptr, {}};
        bool ok = node && g_dbus_connection_register_object(bus, "/org/freedesktop/ScreenSaver",
                                                            node->interfaces[0], &table, this, nullptr, &error) != 0;
        // The name is requested after the object is registered, so a client that finds the name
        // also finds something to answer it.
        GVariant* name = ok ? g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                          "org.freedesktop.DBus", "RequestName",
                                                          g_variant_new("(su)", "org.freedesktop.ScreenSaver", 0u),
                                                          G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                                                          &error)
                            : nullptr;
        ok = name != nullptr;
        if (name) g_variant_unref(name);
        g_clear_error(&error);
        if (ok) m_loop = g_main_loop_new(context, FALSE);
        // The constructor is blocked on this value, so it is set on failure too, and before the
        // loop starts, since running the loop does not return until it is told to quit.
        ready.set_value(ok);
        if (ok) g_main_loop_run(m_loop);
        if (m_loop) g_main_loop_unref(m_loop);
        if (node) g_dbus_node_info_unref(node);
        if (bus) g_object_unref(bus);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_applications;
    GMainLoop* m_loop = nullptr;
    bool m_ok = false;
};

// A private session bus: dbus-daemon started for the test, ended by its process id.
struct PrivateBus {
    PrivateBus() {
        // With --fork the daemon goes on in the background and the started command exits, so
        // pclose() does not wait for the daemon's whole life. The address comes on the first line,
        // the process id on the second.
        std::FILE* out = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        if (!out) return;
        char line[512];
        if (std::fgets(line, sizeof line, out)) address = std::string(line, std::strcspn(line, "\n"));
        if (std::fgets(line, sizeof line, out)) pid = std::atoi(line);
        pclose(out);
    }
    ~PrivateBus() {
        // A pid of 0 would send the signal to the test's own process group.
        if (pid > 0) kill(pid, SIGTERM);
    }
    std::string address;
    int pid = 0;
};

TEST(ScreenSaver, TheDesktopIsAskedOnceOverTheSessionBus) {
    const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied before setenv and unsetenv can invalidate the pointer.
    const std::string saved = old ? old : "";
    // No session: nothing to ask.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_FALSE(switch_screen_saver_off());

    PrivateBus bus;
    ASSERT_FALSE(bus.address.empty()) << "dbus-daemon did not start";
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str(), 1);
    // A bus without a screen saver on it.
    EXPECT_FALSE(switch_screen_saver_off());
    {
        // The inner block ends the saver while its bus is still running.
        FakeSaver saver(bus.address);
        ASSERT_TRUE(saver.ok());
        EXPECT_TRUE(switch_screen_saver_off());
        // Succeeds again without a second request, as the single entry in the list shows.
        EXPECT_TRUE(switch_screen_saver_off());
        EXPECT_EQ(saver.applications(), std::vector<std::string>{"Zelvik"}) << "asked once";
    }
    if (old) setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
    else unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
