// The simulation settings that the program lends the cloth libraries by address. They stay at
// fixed places for the whole run, as the libraries keep their addresses; scene files and cloth
// files store them, and the environment and material edits change them.
#pragma once

#include <cstdint>

// The settings as one record at a fixed place; the names below refer into it, as the
// libraries and the readers of the cloth and scene files take their addresses.
struct SimulationParameters {
    double base_time_step = 0;  // seconds; set by calcul_parameter
    double time_step = 0;  // seconds; the step used and adapted
    double cloth_self_distance = 0;  // cloth-cloth detecting distance
    double cloth_self_friction = 0;
    double object_collision_distance = 0;  // cloth-object detecting distance
    double object_collision_friction = 0;
    double sim_step_count = 0;  // steps since the last collision detection
    int32_t collision_interval = 0;  // detection runs once the counter exceeds it
    double sim_time = 0;  // the caller's time value of the last step
    double air_viscosity = 0;
    double air_viscosity_scaled = 0;  // Tarnet's force-limit factor
    double gravity = 0;
    double max_speed = 0;  // raised by the collision library during detection
    int32_t sim_in_step = 0;  // 0 during a step's first seam pass, 1 after it
    int32_t object_collision_on = 0;
    int32_t cloth_collision_on = 0;
    double sim_current_time = 0;  // whole seconds of finished simulation time
    int32_t contact_count = 0;
};
extern SimulationParameters g_simulation_parameters;

extern double& g_base_time_step;
extern double& g_time_step;
extern double& g_cloth_self_distance;
extern double& g_cloth_self_friction;
extern double& g_object_collision_distance;
extern double& g_object_collision_friction;
extern double& g_sim_step_count;
extern int32_t& g_collision_interval;
extern double& g_sim_time;
extern double& g_air_viscosity;
extern double& g_air_viscosity_scaled;
extern double& g_gravity;
extern double& g_max_speed;
extern int32_t& g_sim_in_step;
extern int32_t& g_object_collision_on;
extern int32_t& g_cloth_collision_on;
extern double& g_sim_current_time;
extern int32_t& g_contact_count;
