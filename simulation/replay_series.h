// The replay of a saved simulation, without its window: the frame numbers of a series and the
// rules that keep them consistent, the loading of a series into one cloth set per frame, and the
// playback step the window's timer runs.
//
// A series is first_frame, first_frame + frame_step, ... up to last_frame, each frame a set of
// frame files "<prefix>_<garment>_<frame>.3d". A frame whose files are missing or damaged is
// reported and left out; the others load and play.
#pragma once

#include <string>
#include <vector>

// Every frame number and the step are held within 0..kReplayFrameLimit.
inline constexpr int kReplayFrameLimit = 10000;

struct ReplaySeries {
    int first_frame = 0;
    int current_frame = 0;
    int frame_step = 1;
    int last_frame = 5;
};

// The rules applied after a number was typed or spun (direction +1 up, -1 down). A step below 1
// is taken as 1 (each rule divides by it).
// First frame: at most the last frame.
void replay_first_frame_typed(ReplaySeries& s);
void replay_first_frame_spun(ReplaySeries& s, int direction);
// Last frame: at least the first; with a step other than 1 it lands on the series
// (first + n x step); the current frame is held to at most the last. The spin moves by one step.
void replay_last_frame_typed(ReplaySeries& s);
void replay_last_frame_spun(ReplaySeries& s, int direction);
// Frame step: with a step other than 1 the last frame moves to n x step + first + 1; a step
// longer than the series becomes the series' length. The spin keeps the last frame.
void replay_frame_step_typed(ReplaySeries& s);
void replay_frame_step_spun(ReplaySeries& s, int direction);

// The frame ruler's range: the first frame rounded down to a multiple of 10, to the next
// multiple of 10 above the last frame.
struct ReplayRulerRange {
    int start;
    int end;
};
ReplayRulerRange replay_ruler_range(const ReplaySeries& s);

// The prefix of the series a chosen frame file belongs to: its path without
// "_<garment>_<frame>.3d" (a name without that ending loses only its extension).
std::string frame_prefix_of(const std::string& path);

// Frames in the series: (last - first) / step + 1, every frame number up to the last.
int replay_frame_count(const ReplaySeries& s);

// The loaded series: cloth set k (1-based) of the cloth store holds the k-th frame that read.
class ReplayFrames {
public:
    // Reads every frame of the series into a cloth set of its own, each with `garments` garments,
    // beside the cloth store; the store is replaced once the series has read. Missing files are
    // reported together in one message, damaged ones by the frame reader. False when no frame
    // read: the store is then as it was.
    bool load(const std::string& prefix, int garments, const ReplaySeries& series);
    // Forgets the series (the caller frees the cloth sets).
    void forget() { sets_.clear(); }
    bool loaded() const { return !sets_.empty(); }
    // Frames of the series, read or not.
    int frameCount() const { return static_cast<int>(sets_.size()); }
    // The cloth set of series frame m (0-based), 0 when that frame did not read or m is outside.
    int setOfIndex(int m) const;
    // The cloth set that shows frame number `frame`: its series frame, held within the series;
    // a frame that did not read shows the nearest earlier one that did (else the next one).
    int setForFrame(const ReplaySeries& s, int frame) const;

private:
    std::vector<int> sets_;
};

// The playback state of the window: 0 stopped, 1 forwards, 2 backwards.
struct ReplayPlayback {
    int play_state = 0;
    int repeat = 1;
    int bmp_output = 0;
};

// What one timer tick asks of the window.
struct ReplayTick {
    bool stop = false;    // the timer stops (the end of a series played once)
    int shown_set = 0;    // the cloth set to make current and draw; 0 none
    int picture = -1;     // with BMP output: the number of the picture of that set; -1 none
};

// One playback step: past either end the current frame wraps to the start of its direction,
// BMP output ends, and without repeat playback stops; otherwise the frame's cloth set is shown
// (its picture numbered by its place in the series) and the current frame moves one step. A
// frame that did not read is passed over.
ReplayTick replay_tick(ReplaySeries& s, ReplayPlayback& p, const ReplayFrames& frames);
