/*
 * Registers the global simulation settings and the cloth cursors with the Tarnet and Sutrel
 * libraries, after pointing each library's messages at one shared message box.
 */
#include "garment/simulation_setup.h"

#include "cloth/sutrel/sutrel.h"
#include "cloth/tarnet/tarnet.h"
#include "scene/cloth_store.h"
#include "platform/ui_services.h"
#include "scene/character.h"
#include "scene/lights_winds.h"

namespace {

void show_library_message(const char* text) { message_box_ok(text); }

}  // namespace

void bind_tarnet_data() {
    // The callback goes in first, so it is in place when Set_Tarnet_Data runs.
    set_tarnet_message_callback(show_library_message);
    // Settings go by address, the cursors by their present value, which is why a moved cursor
    // needs a new call.
    Set_Tarnet_Data(g_cloth_sets, &g_cloth_set_count, g_current_cloth_set, g_current_garment,
                    g_current_panel, &g_base_time_step, &g_time_step, &g_cloth_self_distance,
                    &g_cloth_self_friction, &g_object_collision_distance,
                    &g_object_collision_friction, g_characters, g_current_character,
                    &g_character_count, &g_sim_step_count, &g_collision_interval, &g_sim_time,
                    &g_air_viscosity, &g_air_viscosity_scaled, &g_gravity, g_winds,
                    g_current_wind, &g_max_speed, &g_sim_in_step, &g_object_collision_on,
                    &g_cloth_collision_on, &g_sim_current_time, &g_contact_count);
}

void bind_sutrel_data() {
    set_sutrel_message_callback(show_library_message);
    // The time step and in-step flag are the same variables Tarnet gets.
    Set_Sutrel_Data(g_current_cloth_set, g_current_garment, g_current_panel, &g_time_step,
                    g_characters, g_current_character, &g_character_count, &g_sim_in_step);
}
