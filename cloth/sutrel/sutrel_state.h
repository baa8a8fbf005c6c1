// Sutrel's module state: the caller's addresses from Set_Sutrel_Data, one instance per process,
// used from the caller's user-interface thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "cloth/sutrel/sutrel.h"

namespace sutrel {

struct ModuleState {
    ClothSet* cloth_set = nullptr;     // stored, not used
    Garment* garment = nullptr;
    ClothPanel* panel = nullptr;       // Sutrel's own copy; moves while it works
    double* time_step = nullptr;
    Character* characters = nullptr;   // stored, not used
    Character* character = nullptr;
    int32_t* character_count = nullptr;  // stored, not used
    int32_t* in_step = nullptr;          // stored, not used
    SutrelMessageCallback message = nullptr;
    // Seams whose wrong panel number has been reported, so that the step does not repeat it;
    // a garment's entries go when its lines are converted again.
    struct Reported {
        const Garment* garment;
        int seam;
    };
    std::vector<Reported> reported_seams;
};

extern ModuleState g_state;

inline constexpr const char* kWrongPanelMessage =
    "Error: Panel number is wrong in seaming_two_line();";

// Sends a printf-style message to the installed callback, if any.
void report(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The bound garment's panel of a 1-based number, or null when the number is not one of its
// panels (or nothing is bound).
ClothPanel* garment_panel(int32_t panel_number);

// Wave speed c = sqrt(stretch_divisor * elasticity / density) of a panel.
double wave_speed(const ClothPanel& p);

// Total force F = internal + external of particle (r, c), x, y and z.
struct Vec3 {
    double x, y, z;
};
Vec3 total_force(const ClothPanel& p, int r, int c);

// Converts one drawn line into the grid nodes it crosses (fills list from line).
void seam_line_to_particles(const PatternLine& line, LineParticles& list);

}  // namespace sutrel
