// What the environment sheet writes into the scene: gravity and air viscosity of the cloth
// simulation, the light and wind tables, the target of a background colour and the background
// music choice. Each edit goes straight into the globals; the sheet only reads its controls and
// redraws. A page keeps a light or wind by its number, and every write resolves that number
// against the live count first, so a record that another command removed is never written.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct SceneLight;
struct WindSource;

// The light the lights page edits (null when there are no lights).
extern SceneLight* g_current_light_page;

inline constexpr double kMinAirViscosity = 0.00001;
inline constexpr double kGravityOn = 20.0;

// ---- Gravity and air ------------------------------------------------------------------------

// g_gravity = 20 when on, else 0.
void set_gravity_switch(bool on);
bool gravity_switch();
// The viscosity kept at kMinAirViscosity or more, stored in g_air_viscosity and (x 0.005) in
// g_air_viscosity_scaled; returns what was stored.
double set_air_viscosity(double value);
// One spin step of 0.001 (+1 up, -1 down) from `value`, then stored as above.
double spin_air_viscosity(double value, int direction);

// The view whose background the colour choice changes, by the active view index (1 2D,
// 2 perspective, 3 front, 4 right, 5 top): the active one when it is the perspective, front or
// top view, else the right view.
int background_view_for(int activeViewIndex);

// The background music file chosen at `localPath`: a ".wav" or ".mp3" file that exists and
// decodes. Its stored form for the settings key; nullopt after a message saying why not.
std::optional<std::string> check_background_music(const std::string& localPath);

// ---- Lights ---------------------------------------------------------------------------------

// The values the lights page shows; z is the record's z with its sign flipped.
struct LightPageValues {
    int number = 0;
    int count = 0;
    float x = 0, y = 0, z = 0;
    int on = 0;
    int casts_shadows = 0;
    int makes_highlights = 0;
    int type = 0;
};

// Light n (1-based) while n is within the live count, else null.
SceneLight* light_by_number(int n);
// Light `number` made current and loaded: with no lights the number becomes 0 and nothing more;
// a number above the count or below 1 becomes 1. Returns the number taken.
int select_light_page(int number, LightPageValues& values);
// The number spin: number + direction, wrapping past either end; then selected.
int spin_light_number(int number, int direction, LightPageValues& values);
// A new light count: clamped to 1..8; slots above the old count become new lights ("光源 %d",
// grey diffuse, white specular, point, on), the spin also switching both photo flags on. With
// no current light (or one beyond the new count), light 1 becomes current. Returns the count.
int set_light_count(int count, bool fromSpin, LightPageValues& values);
// The current light of the page, resolved against the live count; null when there is none (or
// it was removed meanwhile).
SceneLight* current_light_page(const LightPageValues& values);
// The single-field writes of the page; false (nothing written) without a live current light.
bool write_light_type(const LightPageValues& values);
bool write_light_switches(const LightPageValues& values);
bool write_light_position(const LightPageValues& values);
// Diffuse red, green, blue from a colour's bytes (/ 255).
bool write_light_colour(const LightPageValues& values, unsigned char r, unsigned char g, unsigned char b);
// A position spin: step 10 on x, y or z (axis 0, 1, 2), written at once.
bool spin_light_position(LightPageValues& values, int axis, int direction);

// ---- Winds ----------------------------------------------------------------------------------

struct WindPageValues {
    int count = 0;
    int number = 0;
    float speed = 0, start_time = 0, x = 0, y = 0, z = 0, end_time = 0;
    int type = 0;
};

WindSource* wind_by_number(int n);
// Wind `number` made current (g_current_wind) and loaded: with no winds the number becomes 0;
// above the count it becomes the count, below 1 it becomes 1.
int select_wind_page(int number, WindPageValues& values);
// The number spin: wraps past either end, then loads.
int spin_wind_number(int number, int direction, WindPageValues& values);
// A new wind count, clamped to 0..20; slots above the old count become new winds (directional,
// times, speed and position 0), named "风%d" and each name shown in a message when typed, named
// "Wind %d" silently from the spin. With no current wind (or one beyond the new count), wind 1
// becomes current (none when the count is 0).
int set_wind_count(int count, bool fromSpin, WindPageValues& values);
WindSource* current_wind_page(const WindPageValues& values);
bool write_wind_start_time(const WindPageValues& values);
bool write_wind_end_time(const WindPageValues& values);
bool write_wind_speed(const WindPageValues& values);
bool write_wind_type(const WindPageValues& values);
bool write_wind_position(const WindPageValues& values);
// The spins: start and end 0.1 (start within 0..end, end at least 0 and the start), speed 100
// (at least 0), position 50 on axis 0, 1, 2. Each writes at once.
bool spin_wind_start_time(WindPageValues& values, int direction);
bool spin_wind_end_time(WindPageValues& values, int direction);
bool spin_wind_speed(WindPageValues& values, int direction);
bool spin_wind_position(WindPageValues& values, int axis, int direction);
