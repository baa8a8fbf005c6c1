/*
 * Turns spacenavd input into motions of a view or a selection. open_space_mouse hands out a source
 * only when the daemon's socket exists, the library has loaded and the connection has opened. Its
 * poll then yields pending events one at a time until it returns false. The two translation
 * functions are plain arithmetic on an event and the caller's axis switches, and a component whose
 * switch is off stays zero.
 */
#include "platform/space_mouse.h"

#include <spnav.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/loadable_module.h"

namespace {

// The scale of the device's turns in the views' motions, and one degree as the views take it.
constexpr double kTurnScale = 0.2;
constexpr double kOneDegree = 0.01745331111111111;

// libspnav, loaded only when a spacenavd daemon's socket is there to connect to: without the
// daemon the program starts without the library. Null when it cannot be loaded.
struct SpnavLibrary {
    decltype(&::spnav_open) open = nullptr;
    decltype(&::spnav_close) close = nullptr;
    decltype(&::spnav_poll_event) poll_event = nullptr;
};

// Loads on the first call and keeps the outcome, failure included. Null unless all three functions
// were found, so no caller meets a half-filled table.
const SpnavLibrary* spnav_library() {
    static const SpnavLibrary library = [] {
        SpnavLibrary l;
        void* handle = open_system_library("libspnav.so.0");
        take_module_function(handle, "spnav_open", l.open);
        take_module_function(handle, "spnav_close", l.close);
        take_module_function(handle, "spnav_poll_event", l.poll_event);
        return l;
    }();
    return library.open && library.close && library.poll_event ? &library : nullptr;
}

// The socket libspnav connects to: $SPNAV_SOCKET, else the daemon's default.
std::string daemon_socket() {
    const char* path = std::getenv("SPNAV_SOCKET");
    return path && *path ? path : "/var/run/spnav.sock";
}

// The one connection libspnav keeps per process.
class SpnavSource : public SpaceMouseSource {
public:
    // A source is made only after open_space_mouse got the library and an open connection, so the
    // pointer is not null here.
    ~SpnavSource() override { spnav_library()->close(); }

    // Skips events of other types until a motion or a button comes or the queue is empty. On
    // false, event is left as it was.
    bool poll(SpaceMouseEvent& event) override {
        spnav_event raw;
        while (spnav_library()->poll_event(&raw) != 0) {
            if (raw.type == SPNAV_EVENT_MOTION) {
                // Clears what the caller's event may still hold from an earlier one, such as a
                // button number.
                event = {};
                event.kind = SpaceMouseEvent::kMotion;
                event.tx = raw.motion.x;
                event.ty = raw.motion.y;
                event.tz = -raw.motion.z;
                event.rx = raw.motion.rx;
                event.ry = raw.motion.ry;
                event.rz = -raw.motion.rz;
                return true;
            }
            if (raw.type == SPNAV_EVENT_BUTTON) {
                event = {};
                event.kind = SpaceMouseEvent::kButton;
                // libspnav counts buttons from 0: its 0 becomes button 1, its 30 the fit button
                // 31.
                event.button = raw.button.bnum + 1;
                event.pressed = raw.button.press != 0;
                return true;
            }
            // Device and configuration notices move nothing.
        }
        return false;
    }
};

bool on(const int32_t axes[6], SpaceMouseAxis axis) { return axes[axis] != 0; }

}  // namespace

std::unique_ptr<SpaceMouseSource> open_space_mouse() {
    std::error_code ec;
    // This overload reports errors through ec instead of throwing; a path that cannot be examined
    // counts as no daemon.
    if (!std::filesystem::exists(daemon_socket(), ec)) return nullptr;  // no daemon to talk to
    const SpnavLibrary* spnav = spnav_library();
    if (!spnav || spnav->open() == -1) return nullptr;
    return std::make_unique<SpnavSource>();
}

std::string space_mouse_button_text(int button, bool pressed) {
    const std::string state = pressed ? "Pressed " : "Released";
    if (button >= 1 && button <= 8) return "Button " + std::to_string(button) + " " + state;
    if (button == 31) return "Fit Button " + state;
    return "Button ? " + state;
}

// The turn about z has no effect here. With lookAtLength 100 and rx 50 the eye rises by sin(1
// degree) * 100 * 50 * 0.2, about 17.45; ry 50 turns the heading by 10 degrees.
SpaceMouseViewMotion space_mouse_view_motion(const SpaceMouseEvent& event, const int32_t axes[6],
                                             double lookAtLength, double transformSpeed) {
    SpaceMouseViewMotion m;
    if (on(axes, kTurnX)) m.eyeRise = std::sin(kOneDegree) * lookAtLength * event.rx * kTurnScale;
    if (on(axes, kMoveX)) m.pivot[0] = transformSpeed * -event.tx;
    if (on(axes, kMoveY)) m.pivot[1] = transformSpeed * -event.ty;
    // Not negated like x and y: poll has already changed the sign of tz.
    if (on(axes, kMoveZ)) m.pivot[2] = transformSpeed * event.tz;
    if (on(axes, kTurnY)) m.yaw = kTurnScale * event.ry;
    return m;
}

// Moves stay in device counts, with no speed applied; turns are scaled, so rx 50 gives 10 degrees.
SpaceMouseSelectionMotion space_mouse_selection_motion(const SpaceMouseEvent& event, const int32_t axes[6]) {
    SpaceMouseSelectionMotion m;
    if (on(axes, kMoveX)) m.move[0] = -event.tx;
    if (on(axes, kMoveY)) m.move[1] = -event.ty;
    if (on(axes, kMoveZ)) m.move[2] = event.tz;
    if (on(axes, kTurnX)) m.turn[0] = kTurnScale * event.rx;
    if (on(axes, kTurnY)) m.turn[1] = kTurnScale * event.ry;
    if (on(axes, kTurnZ)) m.turn[2] = kTurnScale * event.rz;
    return m;
}
