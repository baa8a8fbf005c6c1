/*
 * Holds the simulation's shared g_state and the functions that fill it with the caller's
 * addresses. The force code reads the time step, gravity, viscosity and winds through these
 * pointers at each call, so the caller can change a value without binding again. Set_Tarnet_Data
 * and set_default_environment_data store several of the same addresses, and the later call wins.
 * The two panel tests guard the force passes: one keeps a panel within the fixed work arrays, the
 * other makes sure that its grids exist.
 */
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cloth/collision/collision.h"
#include "cloth/tarnet/tarnet_state.h"

namespace tarnet {

ModuleState g_state;

void report(const char* format, ...) {
    if (!g_state.message) return;
    // Longer messages are cut to 511 bytes plus the terminator, and the text is valid only until
    // the callback returns.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    g_state.message(text);
}

bool panel_fits_work_grids(const ClothPanel& p) {
    // The stretch and bending terms live in static arrays of kTarnetMaxGrid by kTarnetMaxGrid, so
    // a larger panel would write past their end.
    if (p.rows < 1 || p.columns < 1 || p.rows > kTarnetMaxGrid || p.columns > kTarnetMaxGrid) {
        report("面片\"%s\"的网格为 %d x %d, 必须在 1 x 1 和 %d x %d 之间, 不能计算.", p.name,
               p.rows, p.columns, kTarnetMaxGrid, kTarnetMaxGrid);
        return false;
    }
    return true;
}

bool panel_has_grid(const ClothPanel& p) {
    // Tests the row tables alone, not the single rows, and reports nothing: callers just return
    // when a grid is absent.
    return p.node_states && p.initial_positions && p.previous_positions && p.positions &&
           p.previous_velocities && p.velocities && p.initial_normals && p.normals &&
           p.normal_derivatives && p.internal_forces && p.external_forces &&
           p.cloth_collision_forces && p.object_collision_forces;
}

// Returns the stored number as it is; calculate_force_ex limits it to 0..kMaxWinds before it
// indexes the winds.
int32_t bound_wind_count() {
    if (!g_state.winds) return 0;
    int32_t count;
    // The count lies directly behind the kMaxWinds wind records, so winds must point to a block
    // that holds both and not to a bare array. memcpy reads the integer without treating those
    // bytes as a WindSource.
    std::memcpy(&count, reinterpret_cast<const char*>(g_state.winds) + kMaxWinds * sizeof(WindSource),
                sizeof count);
    return count;
}

}  // namespace tarnet

using tarnet::g_state;

extern "C" {

// The force limit factor is not among the parameters: its address comes from
// set_default_environment_data and survives this call. Without it calculate_force_ex takes the
// factor as 0, and the tangential air force vanishes.
void Set_Tarnet_Data(ClothSet* cloth_sets, int32_t* cloth_set_count, ClothSet* current_cloth_set,
                     Garment* current_garment, ClothPanel* current_panel, double* base_time_step,
                     double* time_step, double* cloth_self_distance, double* cloth_self_friction,
                     double* object_distance, double* object_friction, Character* characters,
                     Character* current_character, int32_t* character_count, double* step_count,
                     int32_t* collision_interval, double* sim_time, double* air_viscosity,
                     double* /*air_viscosity_scaled*/, double* gravity, WindSource* winds,
                     WindSource* current_wind, double* max_speed, int32_t* in_step,
                     int32_t* object_collision_on, int32_t* cloth_collision_on,
                     double* current_time, int32_t* contact_count) {
    g_state.cloth_sets = cloth_sets;
    g_state.cloth_set_count = cloth_set_count;
    g_state.cloth_set = current_cloth_set;
    g_state.garment = current_garment;
    // calculate_panel, calculate_force_ex and add_collision_force work on the panel stored here
    // and return at once when it is null.
    g_state.panel = current_panel;
    g_state.base_time_step = base_time_step;
    g_state.time_step = time_step;
    g_state.cloth_self_distance = cloth_self_distance;
    g_state.cloth_self_friction = cloth_self_friction;
    g_state.object_distance = object_distance;
    g_state.object_friction = object_friction;
    g_state.characters = characters;
    g_state.character = current_character;
    g_state.character_count = character_count;
    g_state.step_count = step_count;
    g_state.collision_interval = collision_interval;
    g_state.sim_time = sim_time;
    g_state.air_viscosity = air_viscosity;
    g_state.gravity = gravity;
    g_state.winds = winds;
    g_state.wind = current_wind;
    g_state.max_speed = max_speed;
    g_state.in_step = in_step;
    g_state.object_collision_on = object_collision_on;
    g_state.cloth_collision_on = cloth_collision_on;
    g_state.current_time = current_time;
    g_state.contact_count = contact_count;
}

// Besides binding the addresses, this overwrites the caller's values, so settings of the caller's
// own must be written afterwards. A null argument skips the write but still replaces the address
// stored before.
void set_default_environment_data(double* air_viscosity, double* force_limit_factor,
                                  double* gravity, double* cloth_self_distance,
                                  double* cloth_self_friction, double* object_distance,
                                  double* object_friction, int32_t* object_collision_on,
                                  int32_t* cloth_collision_on) {
    g_state.air_viscosity = air_viscosity;
    g_state.force_limit_factor = force_limit_factor;
    g_state.gravity = gravity;
    g_state.cloth_self_distance = cloth_self_distance;
    g_state.cloth_self_friction = cloth_self_friction;
    g_state.object_distance = object_distance;
    g_state.object_friction = object_friction;
    g_state.object_collision_on = object_collision_on;
    g_state.cloth_collision_on = cloth_collision_on;
    if (air_viscosity) *air_viscosity = 0.1;
    // Caps the tangential air force at 5 percent of the normal one: a normal force of length 2
    // allows a tangential force of at most 0.1.
    if (force_limit_factor) *force_limit_factor = 0.05;
    // Positive gravity pulls towards negative y, because the force pass subtracts mass times this
    // value from the y component.
    if (gravity) *gravity = 10.0;
    if (cloth_self_distance) *cloth_self_distance = 0.02;
    if (cloth_self_friction) *cloth_self_friction = 0.00001;
    if (object_distance) *object_distance = 0.02;
    if (object_friction) *object_friction = 0.00001;
    if (object_collision_on) *object_collision_on = 0;
    if (cloth_collision_on) *cloth_collision_on = 0;
}

void set_tarnet_message_callback(TarnetMessageCallback callback) { g_state.message = callback; }

void set_tarnet_worker_threads(int32_t count) {
    // The collision code takes its thread count through a setter of its own, so both are given the
    // same number here.
    cloth_workers::set_thread_count(count);
    set_collision_worker_threads(count);
}

}  // extern "C"
