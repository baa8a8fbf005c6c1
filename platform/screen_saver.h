// The screen saver, switched off while keyframe playback captures its frames so that no saver
// picture lands in them. The desktop is asked through its session bus
// (org.freedesktop.ScreenSaver.Inhibit); the request holds until the program ends, as nothing
// switches the saver on again.
#pragma once

// True once the desktop took the request (later calls ask nothing again); false without a
// session bus or a screen saver service on it. UI thread only.
bool switch_screen_saver_off();
