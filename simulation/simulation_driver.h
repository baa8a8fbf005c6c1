// The run of a cloth simulation behind the Compute Simulation window: its time, snapshot and
// frame-file settings with their editing rules, and one tick at a time of the step loop. The
// window calls tick() from its idle handler, so the user interface is served between any two
// steps and a Stop takes effect before the next one. Frame files are written by the .3d writer,
// which puts each file in place only once it is whole.
#pragma once

#include <cstdint>
#include <string>

struct ClothSet;
struct CollisionContact;

// The output name that writes no frame files.
inline constexpr const char* kNoFrameOutput = "NON";
// The time length a run starts with, in seconds.
inline constexpr float kFirstTimeLength = 4.0f;

// What one tick did.
enum class SimulationTick {
    Idle,      // not running: nothing done
    Stepped,   // one step
    Snapped,   // one step that crossed a snap interval: frame files written, the view to repaint
    Finished,  // the time length was reached: the run ended ("仿真完成.")
    Crashed,   // the previous step reported instability: the run ended with the crash message
};

// The message shown when the cloth model reported instability.
std::string simulation_crash_message();

// Binds the collision library to the scene and prepares it for the switches that are on, then
// binds Tarnet again; returns the library's contact table.
CollisionContact* bind_scene_collision();
// Every collision force of every particle of every cloth set back to zero.
void clear_collision_forces();

class CSimulationRun {
public:
    CSimulationRun();

    std::string outputName = kNoFrameOutput;
    int frameNumber = -1;
    float timeLength = kFirstTimeLength;  // seconds
    float finishedTime = 0.0f;  // seconds, from g_sim_current_time
    float snapInterval = 0.04f; // seconds
    int clothCollision = 0;     // from g_cloth_collision_on
    int objectCollision = 0;    // from g_object_collision_on
    bool running = false;
    bool stable = true;
    float framePosition = 0.0f; // finished time / snap interval
    int32_t clothHits = 0, objectHits = 0;
    long stepCount = 0;         // steps taken since the run was made

    // Start: false (nothing done) without a current cloth set. Another garment than the one run
    // so far starts a new run (startAfresh); a finished time already past the time length first
    // lengthens the run by 2 s.
    bool start();
    // The run of a garment built or read since the last step: finished time 0, no frame yet, the
    // first time length, and the wind clock at 0. Nothing while the garment is the same.
    void followClothStore();
    // One pass of the step loop; see SimulationTick.
    SimulationTick tick();
    // Ends the run before the next step.
    void stop() { running = false; }

    // The edits' rules, each given the value typed.
    void setOutputName(const std::string& name);
    void editTimeLength(float value);
    void editFinishedTime(float value);
    void editSnapInterval(float value);
    // The spins' rules, direction +1 (up) or -1 (down).
    void spinSnapInterval(int direction);
    void spinTimeLength(int direction);
    void spinFinishedTime(int direction);

    // The check boxes: the switches into g_cloth_collision_on / g_object_collision_on; with one
    // on the collision library is bound (its contact table returned), with both off every
    // collision force is cleared (null returned). Nothing without a cloth set table.
    CollisionContact* applyCollisionSwitches();

private:
    // Finished time moved: the wind clock, frame position and frame number follow it.
    void followFinishedTime();
    void updateFramePosition();
    void saveFrameFiles();

    ClothSet* clothSet_ = nullptr;  // the cloth set the run was started on
    uint64_t generation_ = 0;       // g_cloth_generation of the garment run
};
