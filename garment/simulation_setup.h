// The simulation settings that the program lends the cloth libraries by address, and the two
// bindings that hand them over together with the current cloth cursors. The variables stay at
// fixed places for the whole run, as the libraries keep their addresses.
#pragma once

#include <cstdint>

extern double g_base_time_step;            // seconds; set by calcul_parameter
extern double g_time_step;                 // seconds; the step used and adapted
extern double g_cloth_self_distance;       // cloth-cloth detecting distance
extern double g_cloth_self_friction;
extern double g_object_collision_distance; // cloth-object detecting distance
extern double g_object_collision_friction;
extern double g_sim_step_count;            // steps since the last collision detection
extern int32_t g_collision_interval;       // detection runs once the counter exceeds it
extern double g_sim_time;                  // the caller's time value of the last step
extern double g_air_viscosity;
extern double g_air_viscosity_scaled;      // Tarnet's force-limit factor
extern double g_gravity;
extern double g_max_speed;                 // raised by the collision library during detection
extern int32_t g_sim_in_step;              // 0 during a step's first seam pass, 1 after it
extern int32_t g_object_collision_on;
extern int32_t g_cloth_collision_on;
extern double g_sim_current_time;          // whole seconds of finished simulation time
extern int32_t g_contact_count;

// Set_Tarnet_Data with the cloth store, the current cursors, the character table, the winds and
// the settings above. Call again after moving any cursor. Also routes Tarnet's messages to the
// user.
void bind_tarnet_data();
// Set_Sutrel_Data with the current cloth set, garment, panel and character, the time step, the
// character table and count and the in-step flag. Also routes Sutrel's messages to the user.
void bind_sutrel_data();
