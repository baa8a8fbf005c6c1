/*
 * Runs the cloth simulation one step per tick, keeps its clock and writes numbered snapshots.
 * start fixes the cloth set of the run; each tick binds that set again, advances it, adds the time
 * used to finishedTime and derives framePosition from it, and a whole position not yet reached by
 * frameNumber causes a snapshot. The edit and spin methods change the same clock fields and hold
 * them in range. Apart from the run, the collision functions either bind the scene's collision
 * data or clear the forces left on the cloth.
 */
#include "simulation/simulation_driver.h"

#include "cloth/collision/collision.h"
#include "cloth/tarnet/tarnet.h"
#include "fileio/cloth_file.h"
#include "scene/cloth_store.h"
#include "garment/simulation_setup.h"
#include "platform/ui_services.h"
#include "scene/character.h"
#include "scene/scene_object.h"

#include <cmath>
#include <cstdio>

std::string simulation_crash_message() {
    // Each line is formatted with the text so far in front of it.
    const char* const lines[] = {
        "%s There may be several reasons: \n",
        "%s 1. The 2D size of the clothing is too small for the character.\n",
        "%s 2. The directions of 2D seaming or attaching lines are wrong.\n",
        "%s 3. The 2D grid size of the clothing is too small. \n",
        "%s 4. The clothing has been deformed too much by wind or collisions or your transformation.\n\n",
        "%s  Please go back 2D design Interface to check and change your 2D design, or adjust the wind and others. \n\n",
    };
    std::string text = "The dynamic clothing model crashed !\n\n";
    // Skips the two characters of the leading %s, whose place is taken by appending to text.
    for (const char* line : lines) text += std::string(line + 2);
    return text;
}

CollisionContact* bind_scene_collision() {
    bind_collision_data(&g_cloth_self_distance, &g_cloth_self_friction, g_cloth_sets, &g_cloth_set_count,
                        &g_max_speed, &g_time_step, g_scene_objects, &g_scene_object_count, g_characters,
                        &g_character_count, &g_object_collision_distance, &g_object_collision_friction,
                        &g_contact_count);
    bind_tarnet_data();
    set_collision();
    (void)get_contact_capacity();
    (void)get_obstacle_triangle_count();
    return get_contact_records();
}

// Walks the panels of every cloth set, not just the current one. Panels and rows lacking one of
// the three arrays are passed over, and nodes that are not of a particle kind keep their values.
void clear_collision_forces() {
    for (int s = 0; g_cloth_sets && s < g_cloth_set_count; ++s) {
        const ClothSet& set = g_cloth_sets[s];
        for (int n = 0; set.garments && n < set.garment_count; ++n) {
            const Garment& garment = set.garments[n];
            for (int p = 0; garment.panels && p < garment.panel_count; ++p) {
                ClothPanel& panel = garment.panels[p];
                if (!panel.node_states || !panel.cloth_collision_forces || !panel.object_collision_forces) continue;
                for (int r = 0; r < panel.rows; ++r) {
                    if (!panel.node_states[r] || !panel.cloth_collision_forces[r] || !panel.object_collision_forces[r])
                        continue;
                    for (int c = 0; c < panel.columns; ++c) {
                        if (!is_particle_kind(panel.node_states[r][c])) continue;
                        Point5& cloth = panel.cloth_collision_forces[r][c];
                        Point5& object = panel.object_collision_forces[r][c];
                        cloth.x = cloth.y = cloth.z = 0.0;
                        object.x = object.y = object.z = 0.0;
                    }
                }
            }
        }
    }
}

CSimulationRun::CSimulationRun()
    : finishedTime(static_cast<float>(g_sim_current_time)),
      clothCollision(g_cloth_collision_on),
      objectCollision(g_object_collision_on),
      generation_(g_cloth_generation) {}

void CSimulationRun::followClothStore() {
    // A store replaced during a run is not followed until a call after the run has stopped,
    // because generation_ is left unequal.
    if (running || generation_ == g_cloth_generation) return;
    generation_ = g_cloth_generation;
    finishedTime = 0.0f;
    timeLength = kFirstTimeLength;
    // One below the first frame, so that the first step, at a position between 0 and 1, saves
    // frame 0.
    frameNumber = -1;
    framePosition = 0.0f;
    g_sim_current_time = 0.0;
}

bool CSimulationRun::start() {
    if (!g_current_cloth_set || !g_cloth_sets || g_cloth_set_count < 1) return false;
    followClothStore();
    clothSet_ = g_current_cloth_set;
    // A run ends only once its time has passed the length, so starting again needs more room:
    // finished at 2.01 of 2.0, it continues to 4.0.
    if (finishedTime > timeLength) timeLength += 2.0f;
    running = true;
    stable = true;
    return true;
}

SimulationTick CSimulationRun::tick() {
    if (!running) return SimulationTick::Idle;
    if (finishedTime > timeLength) {
        // Dropped before the message box, so that a tick arriving while the box is open returns
        // Idle instead of opening another.
        running = false;
        message_box_ok("仿真完成.");
        return SimulationTick::Finished;
    }
    // Judges the step made by the previous tick; start sets stable again, which lets a crashed run
    // be restarted.
    if (!stable) {
        running = false;
        message_box_ok(simulation_crash_message());
        return SimulationTick::Crashed;
    }
    // The views' drawing walks move the cloth cursors between steps: the run's set is bound again.
    if (clothSet_) g_current_cloth_set = clothSet_;
    bind_tarnet_data();
    // animate_cloth gets a copy, and what it leaves there is not read back: the frame position
    // comes from finishedTime alone.
    double timeValue = framePosition;
    double used = 0.0;
    stable = animate_cloth(&used, &clothHits, &objectHits, &timeValue) != 0;
    ++stepCount;
    finishedTime += static_cast<float>(used);
    g_sim_current_time = std::trunc(finishedTime);
    updateFramePosition();
    // No snap interval: no snapshots (the frame position stays where it was).
    if (snapInterval > 0.0f && frameNumber < static_cast<int>(std::floor(framePosition))) {
        // Goes up by one per tick however far the position has moved, so the file numbers have no
        // gaps. At interval 0.04 and time 0.09 the position is 2.25; from frame 0 this tick saves
        // 1 and the next saves 2.
        ++frameNumber;
        saveFrameFiles();
        return SimulationTick::Snapped;
    }
    return SimulationTick::Stepped;
}

void CSimulationRun::saveFrameFiles() {
    if (outputName == kNoFrameOutput || !clothSet_) return;
    // save_garment_file is given only a name and a garment number, so the set is made current
    // first. Garments count from 1, as in ReplayFrames::load, which builds its names with the same
    // function.
    g_current_cloth_set = clothSet_;
    for (int i = 1; i <= clothSet_->garment_count; ++i)
        save_garment_file(frame_file_name(outputName, i, frameNumber), i);
}

void CSimulationRun::updateFramePosition() {
    if (snapInterval > 0.0f) framePosition = finishedTime / snapInterval;
}

// Unlike updateFramePosition, this also moves the frame number, so that an edited time causes no
// catching up: time 0.1 at interval 0.04 gives position 2.5 and frame 2, and the next snapshot is
// 3.
void CSimulationRun::followFinishedTime() {
    g_sim_current_time = std::trunc(finishedTime);
    updateFramePosition();
    if (snapInterval > 0.0f) frameNumber = static_cast<int>(std::floor(framePosition));
}

// Kept whole: a chosen path longer than the old 100-character field would send the frames to a
// cut path.
void CSimulationRun::setOutputName(const std::string& name) { outputName = name; }

void CSimulationRun::editTimeLength(float value) {
    if (value < 0.0f) value = 0.0f;
    if (value < finishedTime) value = finishedTime;
    timeLength = value;
}

void CSimulationRun::editFinishedTime(float value) {
    if (value < 0.0f) value = 0.0f;
    // A typed time beyond the length restarts at 0, whereas spinFinishedTime stops at the length.
    if (value > timeLength) value = 0.0f;
    finishedTime = value;
    followFinishedTime();
}

void CSimulationRun::editSnapInterval(float value) {
    snapInterval = value < 0.0f ? 0.0f : value;
    updateFramePosition();
}

void CSimulationRun::spinSnapInterval(int direction) {
    snapInterval += 0.01f * static_cast<float>(direction);
    // Spinning down cannot reach 0, the value that turns snapshots off; that takes a typed 0 in
    // editSnapInterval.
    if (snapInterval < 0.004f) snapInterval = 0.004f;
    updateFramePosition();
}

void CSimulationRun::spinTimeLength(int direction) {
    timeLength += 0.04f * static_cast<float>(direction);
    if (timeLength < 0.0f) timeLength = 0.0f;
    if (timeLength < finishedTime) timeLength = finishedTime;
}

void CSimulationRun::spinFinishedTime(int direction) {
    finishedTime += 0.04f * static_cast<float>(direction);
    if (finishedTime < 0.0f) finishedTime = 0.0f;
    if (finishedTime > timeLength) finishedTime = timeLength;
    followFinishedTime();
}

// The switches reach the globals only when a cloth store exists. A null result means there are no
// contact records to use; with neither switch at 1 the old forces are cleared so that they do not
// stay on the nodes.
CollisionContact* CSimulationRun::applyCollisionSwitches() {
    if (!g_cloth_sets) return nullptr;
    g_cloth_collision_on = clothCollision;
    g_object_collision_on = objectCollision;
    if (clothCollision == 1 || objectCollision == 1) return bind_scene_collision();
    clear_collision_forces();
    return nullptr;
}
