/*
 * Carries edits between the light and wind pages and the scene's tables, and sets gravity, air
 * viscosity and the background music path. Selecting a page copies a record into a values struct;
 * the writers and spins look the record up again by values.number and copy fields back, returning
 * false when that number is not live. Numbers are 1-based, and 0 marks a page without a record.
 * Changing a count fills the newly opened slots with defaults before the count is stored.
 */
#include "scene/environment_edits.h"

#include "scene/simulation_parameters.h"
#include "platform/paths.h"
#include "platform/sound.h"
#include "platform/ui_services.h"
#include "scene/lights_winds.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

SceneLight* g_current_light_page = nullptr;

namespace {

// Serves positions as well as colours; the remaining members of the Point5 keep their values.
void set_rgb(Point5& p, double r, double g, double b) {
    p.x = r;
    p.y = g;
    p.z = b;
}

// The live count of a table, never beyond its capacity (a damaged count must not widen it).
int live_lights() { return std::clamp(static_cast<int>(g_light_count), 0, kMaxLights); }
int live_winds() { return std::clamp(static_cast<int>(g_wind_count), 0, kMaxWinds); }

// The page shows z with its sign turned: a stored z of 50 appears as -50. write_light_position
// turns it back, so both places must change together. Colours are not loaded, as the page values
// are filled only with position, switches and type.
void load_light(const SceneLight& light, LightPageValues& values) {
    values.x = static_cast<float>(light.position.x);
    values.y = static_cast<float>(light.position.y);
    values.z = static_cast<float>(-light.position.z);
    values.on = light.on;
    values.casts_shadows = light.casts_shadows;
    values.makes_highlights = light.makes_highlights;
    values.type = light.type;
}

// Unlike a light's, a wind's z is shown with its stored sign.
void load_wind(const WindSource& wind, WindPageValues& values) {
    values.end_time = static_cast<float>(wind.end_time);
    values.speed = static_cast<float>(wind.speed);
    values.start_time = static_cast<float>(wind.start_time);
    values.x = static_cast<float>(wind.position.x);
    values.y = static_cast<float>(wind.position.y);
    values.z = static_cast<float>(wind.position.z);
    values.type = wind.type;
}

}  // namespace

// ---- Gravity and air ------------------------------------------------------------------------

void set_gravity_switch(bool on) { g_gravity = on ? kGravityOn : 0.0; }

bool gravity_switch() { return g_gravity > 0.0; }

// The scaled copy is derived here, so a direct write to g_air_viscosity would leave the two out of
// step. The result is the value really stored, which may differ from the argument; a caller should
// show that one.
double set_air_viscosity(double value) {
    // NaN fails every comparison: it is taken as the least value too.
    if (!(value >= kMinAirViscosity)) value = kMinAirViscosity;
    g_air_viscosity = value;
    g_air_viscosity_scaled = value * 0.005;
    return value;
}

// Stepping down stops at kMinAirViscosity through the clamp in set_air_viscosity; there is no
// upper limit.
double spin_air_viscosity(double value, int direction) { return set_air_viscosity(value + direction * 0.001); }

int background_view_for(int activeViewIndex) {
    // 2 perspective, 3 front, 5 top keep their own; the 2D view and the right view take the right.
    return activeViewIndex == 2 || activeViewIndex == 3 || activeViewIndex == 5 ? activeViewIndex : 4;
}

// The checks run from cheap to costly: extension, then existence, then a full decode whose sound
// is used only as a test. A failure shows its message and gives no value; success gives the path
// in stored form.
std::optional<std::string> check_background_music(const std::string& localPath) {
    const std::string extension = extension_of(localPath);
    if (extension != ".wav" && extension != ".mp3") {
        message_box_ok("出错: 音频文件: '" + localPath + "' 不是'.wav或.mp3'格式!");
        return std::nullopt;
    }
    std::error_code ec;
    // With the error code overload a file system error counts as "not a regular file" instead of
    // throwing, and the decoder is then not called.
    if (!std::filesystem::is_regular_file(localPath, ec) ||
        !decode_sound_file(localPath, extension == ".wav" ? SoundFileKind::Wav : SoundFileKind::Mp3)) {
        message_box_ok("出错: 不能载入音频文件!");
        return std::nullopt;
    }
    return to_stored_path(localPath);
}

// ---- Lights ---------------------------------------------------------------------------------

SceneLight* light_by_number(int n) { return n >= 1 && n <= live_lights() ? &g_lights[n - 1] : nullptr; }

// A number outside the live range falls back to light 1: with 3 lights, 7 selects 1. With no
// lights only values.number and the page pointer are reset; the other values stay as they were.
int select_light_page(int number, LightPageValues& values) {
    const int count = live_lights();
    if (count == 0) {
        values.number = 0;
        g_current_light_page = nullptr;
        return 0;
    }
    if (number > count || number < 1) number = 1;
    values.number = number;
    g_current_light_page = &g_lights[number - 1];
    load_light(*g_current_light_page, values);
    return number;
}

// Wraps at both ends: with 3 lights, a step up from 3 gives 1 and a step down from 1 gives 3.
int spin_light_number(int number, int direction, LightPageValues& values) {
    const int count = live_lights();
    if (count == 0) return select_light_page(0, values);
    number += direction;
    if (number > count) number = 1;
    else if (number < 1) number = count;
    return select_light_page(number, values);
}

// There is always at least one light after this call. Going from 2 to 4 gives lights 3 and 4
// defaults; going down leaves the dropped records in the table, but raising the count again
// overwrites their name, position, colours, type and on switch.
int set_light_count(int count, bool fromSpin, LightPageValues& values) {
    count = std::clamp(count, 1, kMaxLights);
    for (int n = live_lights() + 1; n <= count; ++n) {
        SceneLight& light = g_lights[n - 1];
        std::snprintf(light.name, sizeof light.name, "光源 %d", n);
        set_rgb(light.position, 0, 0, 0);
        set_rgb(light.ambient, 0, 0, 0);
        set_rgb(light.diffuse, 0.5, 0.5, 0.5);
        set_rgb(light.specular, 1, 1, 1);
        light.type = 0;
        light.on = 1;
        // Without fromSpin these two switches keep whatever the slot held before.
        if (fromSpin) light.casts_shadows = light.makes_highlights = 1;
    }
    // Stored before the lookup below, because light_by_number checks against the live count.
    g_light_count = count;
    values.count = count;
    // No current light, or one beyond the table (left over from a larger scene): light 1.
    if (!light_by_number(values.number)) select_light_page(1, values);
    return count;
}

SceneLight* current_light_page(const LightPageValues& values) {
    // By number against the live count: a light dropped by a lower count is not written.
    SceneLight* light = light_by_number(values.number);
    if (light) g_current_light_page = light;
    return light;
}

bool write_light_type(const LightPageValues& values) {
    SceneLight* light = current_light_page(values);
    if (!light) return false;
    light->type = values.type;
    return true;
}

bool write_light_switches(const LightPageValues& values) {
    SceneLight* light = current_light_page(values);
    if (!light) return false;
    light->on = values.on;
    light->casts_shadows = values.casts_shadows;
    light->makes_highlights = values.makes_highlights;
    return true;
}

// Turns the page's z back to the stored sign, the inverse of load_light.
bool write_light_position(const LightPageValues& values) {
    SceneLight* light = current_light_page(values);
    if (!light) return false;
    light->position.x = values.x;
    light->position.y = values.y;
    light->position.z = -values.z;
    return true;
}

// Maps bytes to the range 0 to 1, so 51 becomes 0.2. Only the diffuse colour changes; ambient and
// specular stay.
bool write_light_colour(const LightPageValues& values, unsigned char r, unsigned char g, unsigned char b) {
    SceneLight* light = current_light_page(values);
    if (!light) return false;
    set_rgb(light->diffuse, r * (1.0 / 255), g * (1.0 / 255), b * (1.0 / 255));
    return true;
}

// Steps the page value by 10 and stores that axis alone. On z the step is taken in page terms:
// from 0 a step up shows 10 and stores -10.
bool spin_light_position(LightPageValues& values, int axis, int direction) {
    SceneLight* light = current_light_page(values);
    if (!light || axis < 0 || axis > 2) return false;
    float& member = axis == 0 ? values.x : axis == 1 ? values.y : values.z;
    member += direction * 10.0f;
    if (axis == 0) light->position.x = member;
    else if (axis == 1) light->position.y = member;
    else light->position.z = -member;
    return true;
}

// ---- Winds ----------------------------------------------------------------------------------

WindSource* wind_by_number(int n) { return n >= 1 && n <= live_winds() ? &g_winds[n - 1] : nullptr; }

// Clamps to the nearest live wind, where lights fall back to 1: with 3 winds, 7 selects 3. With
// none, only values.number changes and g_current_wind is left alone.
int select_wind_page(int number, WindPageValues& values) {
    const int count = live_winds();
    if (count == 0) {
        values.number = 0;
        return 0;
    }
    number = std::clamp(number, 1, count);
    values.number = number;
    g_current_wind = &g_winds[number - 1];
    load_wind(*g_current_wind, values);
    return number;
}

int spin_wind_number(int number, int direction, WindPageValues& values) {
    const int count = live_winds();
    if (count == 0) return select_wind_page(0, values);
    number += direction;
    if (number > count) number = 1;
    else if (number < 1) number = count;
    return select_wind_page(number, values);
}

// Unlike lights, winds may go down to 0. Lowering the count keeps the dropped records in the
// table, but raising it again resets them.
int set_wind_count(int count, bool fromSpin, WindPageValues& values) {
    count = std::clamp(count, 0, kMaxWinds);
    for (int n = live_winds() + 1; n <= count; ++n) {
        WindSource& wind = g_winds[n - 1];
        std::snprintf(wind.name, sizeof wind.name, fromSpin ? "Wind %d" : "风%d", n);
        wind.type = 1;
        wind.start_time = wind.end_time = wind.speed = 0.0;
        set_rgb(wind.position, 0, 0, 0);
        if (!fromSpin) message_box_ok(wind.name);
    }
    g_wind_count = count;
    values.count = count;
    // With a count of 0 the lookup fails for any number, and select_wind_page then sets
    // values.number to 0.
    if (!wind_by_number(values.number)) select_wind_page(1, values);
    return count;
}

WindSource* current_wind_page(const WindPageValues& values) {
    // The drawing and the file code move g_current_wind too: the page's number is what counts.
    WindSource* wind = wind_by_number(values.number);
    if (wind) g_current_wind = wind;
    return wind;
}

// Stores the time as given; the order of start and end is enforced in the two time spins, not in
// the writers.
bool write_wind_start_time(const WindPageValues& values) {
    WindSource* wind = current_wind_page(values);
    if (!wind) return false;
    wind->start_time = values.start_time;
    return true;
}

bool write_wind_end_time(const WindPageValues& values) {
    WindSource* wind = current_wind_page(values);
    if (!wind) return false;
    wind->end_time = values.end_time;
    return true;
}

bool write_wind_speed(const WindPageValues& values) {
    WindSource* wind = current_wind_page(values);
    if (!wind) return false;
    wind->speed = values.speed;
    return true;
}

bool write_wind_type(const WindPageValues& values) {
    WindSource* wind = current_wind_page(values);
    if (!wind) return false;
    wind->type = values.type;
    return true;
}

bool write_wind_position(const WindPageValues& values) {
    WindSource* wind = current_wind_page(values);
    if (!wind) return false;
    set_rgb(wind->position, values.x, values.y, values.z);
    return true;
}

bool spin_wind_start_time(WindPageValues& values, int direction) {
    if (!current_wind_page(values)) return false;
    float v = values.start_time + direction * 0.1f;
    if (v < 0.0f) v = 0.0f;
    if (v > values.end_time) v = values.end_time;
    values.start_time = v;
    return write_wind_start_time(values);
}

// The mirror case: the end cannot drop below the start. From 0.5 with a start of 0.45, a step down
// reaches 0.4 and is raised to 0.45.
bool spin_wind_end_time(WindPageValues& values, int direction) {
    if (!current_wind_page(values)) return false;
    float v = values.end_time + direction * 0.1f;
    if (v < 0.0f) v = 0.0f;
    if (v < values.start_time) v = values.start_time;
    values.end_time = v;
    return write_wind_end_time(values);
}

bool spin_wind_speed(WindPageValues& values, int direction) {
    if (!current_wind_page(values)) return false;
    // The speed cannot turn negative: a step down from 50 gives 0, not -50.
    values.speed = std::max(0.0f, values.speed + direction * 100.0f);
    return write_wind_speed(values);
}

// Steps one axis but stores all three page values, unlike spin_light_position.
bool spin_wind_position(WindPageValues& values, int axis, int direction) {
    if (!current_wind_page(values) || axis < 0 || axis > 2) return false;
    float& member = axis == 0 ? values.x : axis == 1 ? values.y : values.z;
    member += direction * 50.0f;
    return write_wind_position(values);
}
