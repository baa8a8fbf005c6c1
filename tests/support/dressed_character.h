// Measures of a garment hung on a character: where its waist lines are against the waist ring,
// whether any particle is inside a limb, how far its hem hangs and how fast it still moves.
// The limbs are taken as convex closed meshes (the sample character's are).
#pragma once

#include "scene/cloth_store.h"
#include "scene/character.h"

#include <filesystem>

struct DrapeMeasure {
    int particles = 0;
    int waistParticles = 0;     // particles of the attachment lines
    double waistLow = 0.0;      // lowest and highest y of those
    double waistHigh = 0.0;
    int insideLimbs = 0;        // particles deeper than `depth` inside a limb
    double lowest = 0.0;        // lowest y of any particle
    double fastest = 0.0;       // largest particle speed
};

// The shipped work directory (data/ of the source tree).
const std::filesystem::path& shipped_data_dir();

// True when p lies deeper than `depth` inside the convex limb mesh.
bool inside_limb(const SceneObject& limb, const Point5& p, double depth);
// The waist ring's height at the character's centre (the ring's plane, untilted).
double waist_ring_height(const Character& c);
// Every garment of the first cloth set on the character.
DrapeMeasure measure_drape(const Character& c, double depth = 0.5);

// The checks of a garment on the character: before a run, every particle outside the limbs and
// the waist lines at the ring's height; after one, every waist-line particle within 3 units of
// the ring's height, none inside a limb, the hem well below the waist and no particle faster
// than 10 units a second.
void expect_round_the_waist(const Character& c);
void expect_draped_at_the_waist(const Character& c);
