/*
 * Keeps the addresses lent by Set_Sutrel_Data in one shared g_state, through which the other
 * functions reach the garment. Binding comes first, then the conversion of the drawn lines, then
 * check_sutrel_garment, which judges the particle lists that the conversion filled. Bad seams
 * found here go into reported_seams, the record that the seaming step consults before it reports a
 * seam itself.
 */
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "cloth/sutrel/sutrel_state.h"

namespace sutrel {

ModuleState g_state;

void report(const char* format, ...) {
    if (!g_state.message) return;
    // vsnprintf cuts a longer message to 511 bytes plus the terminator. The buffer is on the
    // stack, so a callback must copy text that it wants to keep.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    g_state.message(text);
}

ClothPanel* garment_panel(int32_t panel_number) {
    Garment* g = g_state.garment;
    // Numbers count from 1: with panel_count 3, numbers 1 to 3 give indices 0 to 2, while 0 and 4
    // give null.
    if (!g || !g->panels || panel_number < 1 || panel_number > g->panel_count) return nullptr;
    return &g->panels[panel_number - 1];
}

double wave_speed(const ClothPanel& p) {
    return std::sqrt(p.stretch_divisor * p.elasticity / p.density);
}

Vec3 total_force(const ClothPanel& p, int r, int c) {
    const Point5& a = p.internal_forces[r][c];
    const Point5& b = p.external_forces[r][c];
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

}  // namespace sutrel

using sutrel::g_state;

extern "C" {

// The message callback and the reported seams are not part of a binding and survive a new one.
void Set_Sutrel_Data(ClothSet* current_cloth_set, Garment* current_garment,
                     ClothPanel* current_panel, double* time_step, Character* characters,
                     Character* current_character, int32_t* character_count, int32_t* in_step) {
    g_state.cloth_set = current_cloth_set;
    g_state.garment = current_garment;
    g_state.panel = current_panel;
    g_state.time_step = time_step;
    g_state.characters = characters;
    g_state.character = current_character;
    g_state.character_count = character_count;
    g_state.in_step = in_step;
}

void set_sutrel_message_callback(SutrelMessageCallback callback) { g_state.message = callback; }

int32_t check_sutrel_garment() {
    Garment* g = g_state.garment;
    if (!g) return 1;
    // A fault clears this but does not end the loops, so one call reports the faults of several
    // seams and attachments.
    int32_t ready = 1;
    for (int i = 0; g->seams && i < g->seam_count; ++i) {
        const Seam& s = g->seams[i];
        if (s.active != 1) continue;
        if (sutrel::garment_panel(s.particles1.panel_number) &&
            sutrel::garment_panel(s.particles2.panel_number))
            continue;
        sutrel::report("%s", sutrel::kWrongPanelMessage);
        // The step passes over this seam silently from now on.
        bool known = false;
        // Repeated checks would otherwise add the same garment and seam index again and again.
        for (const auto& r : g_state.reported_seams)
            if (r.garment == g && r.seam == i) known = true;
        if (!known) g_state.reported_seams.push_back({g, i});
        ready = 0;
    }
    for (int i = 0; g->attachments && i < g->attachment_count; ++i) {
        const Attachment& a = g->attachments[i];
        if (a.active != 1 || a.particles.particle_count != 1) continue;
        sutrel::report("吸附线 %d 只落在一个粒子上, 不能围成腰环.\n请检查2D设计.", i + 1);
        ready = 0;
    }
    return ready;
}

}  // extern "C"
