#include "platform/space_mouse.h"

#include <spnav.h>

#include <cmath>

namespace {

// The scale of the device's turns in the views' motions, and one degree as the views take it.
constexpr double kTurnScale = 0.2;
constexpr double kOneDegree = 0.01745331111111111;

// The one connection libspnav keeps per process.
class SpnavSource : public SpaceMouseSource {
public:
    ~SpnavSource() override { spnav_close(); }

    bool poll(SpaceMouseEvent& event) override {
        spnav_event raw;
        while (spnav_poll_event(&raw) != 0) {
            if (raw.type == SPNAV_EVENT_MOTION) {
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
    if (spnav_open() == -1) return nullptr;
    return std::make_unique<SpnavSource>();
}

std::string space_mouse_button_text(int button, bool pressed) {
    const std::string state = pressed ? "Pressed " : "Released";
    if (button >= 1 && button <= 8) return "Button " + std::to_string(button) + " " + state;
    if (button == 31) return "Fit Button " + state;
    return "Button ? " + state;
}

SpaceMouseViewMotion space_mouse_view_motion(const SpaceMouseEvent& event, const int32_t axes[6],
                                             double lookAtLength, double transformSpeed) {
    SpaceMouseViewMotion m;
    if (on(axes, kTurnX)) m.eyeRise = std::sin(kOneDegree) * lookAtLength * event.rx * kTurnScale;
    if (on(axes, kMoveX)) m.pivot[0] = transformSpeed * -event.tx;
    if (on(axes, kMoveY)) m.pivot[1] = transformSpeed * -event.ty;
    if (on(axes, kMoveZ)) m.pivot[2] = transformSpeed * event.tz;
    if (on(axes, kTurnY)) m.yaw = kTurnScale * event.ry;
    return m;
}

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
