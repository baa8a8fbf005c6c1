// Icons of the tool bar buttons (and of menu items that have one), by command id: the desktop's
// own icons for the standard actions, and small pictograms of our own for the rest.
#pragma once

#include <wx/bmpbndl.h>

// Edge in pixels the icons are designed for; their bundles scale to any other size.
inline constexpr int kCommandIconSize = 24;

// The icon of a command: the art provider's for the standard actions (open, save, new, delete,
// print, copy, undo, help ...), falling back on our own drawing of it when the desktop has
// none; our own pictogram for every other command that a tool bar shows. An invalid bundle for
// a command that has no icon.
wxBitmapBundle command_icon(int commandId);

// Our own pictogram of a command (SVG), whether or not the art provider has a standard one;
// an invalid bundle when we draw none for it.
wxBitmapBundle own_command_icon(int commandId);
