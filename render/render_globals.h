// The global drawing switch lives with the scene, whose edits turn it off.
#pragma once

#include "scene/drawing_switch.h"
