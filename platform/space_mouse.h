// The 3D mouse: events from the spacenavd daemon through libspnav, and their translation into the
// motions the 3D views make of them.
//
// Events keep the device's frame of the original driver: x right, y up, z towards the user, and
// turns about those axes. libspnav's own z points into the screen, so its z and its turn about z
// change sign on the way in. Without a daemon there is no source: nothing is polled and nothing
// is said.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct SpaceMouseEvent {
    enum Kind { kNone, kMotion, kButton };
    Kind kind = kNone;
    int tx = 0, ty = 0, tz = 0;  // translations
    int rx = 0, ry = 0, rz = 0;  // rotations
    int button = 0;              // 1-based; 31 is the fit button
    bool pressed = false;
};

// Where events come from: the daemon, or a test's own list.
class SpaceMouseSource {
public:
    virtual ~SpaceMouseSource() = default;
    // The next pending event; false when there is none now (never waits).
    virtual bool poll(SpaceMouseEvent& event) = 0;
};

// A connection to the daemon; null when there is none (no daemon, no device).
std::unique_ptr<SpaceMouseSource> open_space_mouse();

// "Button 1 Pressed " ... "Button 8 Pressed ", "Fit Button Pressed " (button 31), otherwise
// "Button ? Pressed "; released: the same with "Released" and no trailing blank.
std::string space_mouse_button_text(int button, bool pressed);

// The axis switches, as the space-ball windows keep them: move x, y, z, turn x, y, z.
enum SpaceMouseAxis { kMoveX, kMoveY, kMoveZ, kTurnX, kTurnY, kTurnZ };

// The perspective view moved by the device: the camera-space eye rises by eyeRise, the pivot
// moves by pivot (camera space), and the heading turns by yaw degrees.
struct SpaceMouseViewMotion {
    double eyeRise = 0;
    double pivot[3] = {0, 0, 0};
    double yaw = 0;
};
SpaceMouseViewMotion space_mouse_view_motion(const SpaceMouseEvent& event, const int32_t axes[6],
                                             double lookAtLength, double transformSpeed);

// The selection moved by the device: a translation in camera space and turns in degrees about the
// view's x, y and z axes.
struct SpaceMouseSelectionMotion {
    double move[3] = {0, 0, 0};
    double turn[3] = {0, 0, 0};
};
SpaceMouseSelectionMotion space_mouse_selection_motion(const SpaceMouseEvent& event, const int32_t axes[6]);
