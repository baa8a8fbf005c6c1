#include "platform/screen_saver.h"

#include <gio/gio.h>

#include <cstdlib>

namespace {

// The bus the request was made on: the desktop keeps it while this connection lives.
GDBusConnection* g_inhibit_bus = nullptr;

}  // namespace

bool switch_screen_saver_off() {
    if (g_inhibit_bus) return true;
    // Without an address there is no desktop session; the bus is never launched for this.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address) return false;
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return false;
    }
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "Inhibit",
        g_variant_new("(ss)", "Zelvik", "保存动画帧"), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000,
        nullptr, &error);
    if (!reply) {
        g_clear_error(&error);
        g_object_unref(bus);
        return false;
    }
    g_variant_unref(reply);
    g_inhibit_bus = bus;
    return true;
}
