/*
 * Creates the one settings record and binds a global reference to each of its fields, so a write
 * through a name and a write through the record reach the same storage.
 */
#include "scene/simulation_parameters.h"

// Defined ahead of the references because they bind to its members. Taking the address of a
// reference gives the address of the field, so a field and its reference must keep the same type,
// or the binding no longer compiles.
SimulationParameters g_simulation_parameters{};

double& g_base_time_step = g_simulation_parameters.base_time_step;
double& g_time_step = g_simulation_parameters.time_step;
double& g_cloth_self_distance = g_simulation_parameters.cloth_self_distance;
double& g_cloth_self_friction = g_simulation_parameters.cloth_self_friction;
double& g_object_collision_distance = g_simulation_parameters.object_collision_distance;
double& g_object_collision_friction = g_simulation_parameters.object_collision_friction;
double& g_sim_step_count = g_simulation_parameters.sim_step_count;
int32_t& g_collision_interval = g_simulation_parameters.collision_interval;
double& g_sim_time = g_simulation_parameters.sim_time;
double& g_air_viscosity = g_simulation_parameters.air_viscosity;
double& g_air_viscosity_scaled = g_simulation_parameters.air_viscosity_scaled;
double& g_gravity = g_simulation_parameters.gravity;
double& g_max_speed = g_simulation_parameters.max_speed;
int32_t& g_sim_in_step = g_simulation_parameters.sim_in_step;
int32_t& g_object_collision_on = g_simulation_parameters.object_collision_on;
int32_t& g_cloth_collision_on = g_simulation_parameters.cloth_collision_on;
double& g_sim_current_time = g_simulation_parameters.sim_current_time;
int32_t& g_contact_count = g_simulation_parameters.contact_count;
