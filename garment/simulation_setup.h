// The two bindings that hand the cloth libraries the simulation settings by address
// (scene/simulation_parameters.h) together with the current cloth cursors.
#pragma once

#include <cstdint>

#include "scene/simulation_parameters.h"

// Set_Tarnet_Data with the cloth store, the current cursors, the character table, the winds and
// the simulation settings. Call again after moving any cursor. Also routes Tarnet's messages to the
// user.
void bind_tarnet_data();
// Set_Sutrel_Data with the current cloth set, garment, panel and character, the time step, the
// character table and count and the in-step flag. Also routes Sutrel's messages to the user.
void bind_sutrel_data();
