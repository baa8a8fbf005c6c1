// Tarnet, the cloth dynamics library: the particle-grid physics of cloth panels. It owns no
// cloth data: the program lends it the addresses of its cloth sets, cursors, bodies, wind table
// and simulation settings (Set_Tarnet_Data, set_default_environment_data), and every worker acts
// on the "current" cloth set, garment or panel of the last binding. Tarnet allocates nothing the
// caller frees and frees nothing of the caller's.
#pragma once

#include <cstdint>

#include "records/cloth_records.h"
#include "records/lights_winds.h"

struct Character;

#define TARNET_API __attribute__((visibility("default")))

// The largest panel grid the work grids hold, in rows and in columns.
inline constexpr int kTarnetMaxGrid = 500;

// Tarnet has no user interface; it reports refusals (UTF-8 text) through this callback.
typedef void (*TarnetMessageCallback)(const char* text);

extern "C" {

// Binding. Pointer-valued arguments (the tables and the current records) are stored as given, so
// the caller binds again whenever it moves one of its own cursors; every other argument is the
// address of the caller's variable, read and written in place. air_viscosity_scaled is not
// stored: it reaches Tarnet only through set_default_environment_data.
TARNET_API void Set_Tarnet_Data(ClothSet* cloth_sets, int32_t* cloth_set_count,
                                ClothSet* current_cloth_set, Garment* current_garment,
                                ClothPanel* current_panel, double* base_time_step,
                                double* time_step, double* cloth_self_distance,
                                double* cloth_self_friction, double* object_distance,
                                double* object_friction, Character* characters,
                                Character* current_character, int32_t* character_count,
                                double* step_count, int32_t* collision_interval, double* sim_time,
                                double* air_viscosity, double* air_viscosity_scaled,
                                double* gravity, WindSource* winds, WindSource* current_wind,
                                double* max_speed, int32_t* in_step,
                                int32_t* object_collision_on, int32_t* cloth_collision_on,
                                double* current_time, int32_t* contact_count);

// Binds the nine environment values and writes their defaults through them: air viscosity 0.1,
// force-limit factor 0.05, gravity 10.0, both distances 0.02, both frictions 0.00001, both
// collision switches 0.
TARNET_API void set_default_environment_data(double* air_viscosity, double* force_limit_factor,
                                             double* gravity, double* cloth_self_distance,
                                             double* cloth_self_friction, double* object_distance,
                                             double* object_friction,
                                             int32_t* object_collision_on,
                                             int32_t* cloth_collision_on);

// Installs the message callback; null (the default) drops the messages.
TARNET_API void set_tarnet_message_callback(TarnetMessageCallback callback);

// The threads (the caller's included) over which the loops of large panels are shared out; 0
// (the default) takes the machine's cores, at most 8. The result is the same for every count.
TARNET_API void set_tarnet_worker_threads(int32_t count);

// Rasterisation and fabric constants of the current panel.
TARNET_API void calcul_key_matrix();
TARNET_API void cal_plg_index();
TARNET_API void calcul_parameter();

// Normals: rest and current normals of the current panel; normals and their rates; the latter
// for every panel of every bound cloth set.
TARNET_API void calcul_normal_o();
TARNET_API void calcul_normal_dnormal();
TARNET_API void calcul_all_cloth_normal();

// Forces of the current panel: internal (stretch and bending), external (gravity, wind, air),
// and the collision forces added to the external ones.
TARNET_API void calculate_panel();
TARNET_API void calculate_force_ex();
TARNET_API void add_collision_force();

// Time step over the current cloth set (*stable = 1 stable, 0 unstable) and integration of the
// current panel: the explicit position and velocity updates with an acceleration that is
// implicit in the stretch and shear damping and the bending stiffness (explicit in the rest), so
// that the cloth stays stable at its base step; where those terms vanish it is F / m exactly.
TARNET_API void adapte_delta_flexible(int32_t* stable);
TARNET_API void calculat_new_position_velocity();

// Prepares the collision library for the collision switches that are on; run after the program
// has bound the library (bind_collision_data).
TARNET_API void set_collision();

// One step of every simulated panel of the current cloth set: forces, collision detection and
// response (every (interval + 1)-th step while a switch is on), seams and attachments, the
// adaptive time step (capped near contacts) and the integration, then the second seam pass.
// Writes the time step used and, in steps that detect, the hit count of each kind that is on
// (-1 for both while both switches are off); copies *time_value into the bound time slot.
// Returns 1 when the step stayed stable, 0 when not (the step is still completed).
TARNET_API int32_t animate_cloth(double* time_step_used, int32_t* cloth_hits,
                                 int32_t* object_hits, double* time_value);

// Centre and six extreme points of the current panel, garment (over its panels) or cloth set
// (over its garments), from the particles of kinds 0..10. A record without particles gets
// kEmptyBoundsMark in x, y, z of its six points and keeps its centre.
TARNET_API void get_panel_center_minmax();
TARNET_API void get_garment_center_minmax();
TARNET_API void get_cloth_center_minmax();

}  // extern "C"
