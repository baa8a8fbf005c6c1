/*
 * Keeps the frame numbers of a replay consistent after an edit, loads its frames into cloth sets
 * and steps through them. The edit rules change a ReplaySeries in place, and load takes its frame
 * numbers from the result. load fills a table of its own, swaps it into the global cloth store and
 * leaves in sets_ a map from series place to set number. setForFrame and replay_tick divide by the
 * step to find a place in that map, so they need the same first frame and step that were loaded.
 */
#include "simulation/replay_series.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>

#include "cloth/tarnet/tarnet.h"
#include "fileio/cloth_file.h"
#include "scene/cloth_store.h"
#include "garment/simulation_setup.h"
#include "platform/ui_services.h"
#include "scene/drawing_switch.h"

namespace {

// The upper bound is raised to the lower one when they cross, because std::clamp requires lower <=
// upper. Spinning the step of a one-frame series asks for 1..0 and gets 1.
int held(int v, int lower, int upper) { return std::clamp(v, lower, std::max(lower, upper)); }

int step_of(const ReplaySeries& s) { return std::max(1, s.frame_step); }

// The missing files of a load are listed in one message, so that a wrong prefix does not bring
// one box per frame; the list is cut after this many names.
constexpr int kListedMissingFiles = 10;

}  // namespace

void replay_first_frame_typed(ReplaySeries& s) {
    s.first_frame = held(s.first_frame, 0, kReplayFrameLimit);
    if (s.first_frame > s.last_frame) s.first_frame = s.last_frame;
}

void replay_first_frame_spun(ReplaySeries& s, int direction) {
    s.first_frame = held(s.first_frame + direction, 0, s.last_frame);
}

namespace {

// The last frame onto the series first + n x step, n from `span` / step; a step longer than
// the series becomes its length (a one-frame series keeps step 1).
void land_last_frame(ReplaySeries& s, int span) {
    s.frame_step = step_of(s);
    if (s.frame_step != 1) {
        // A typed last frame arrives with a span one larger than the distance, so a value one
        // short of a series frame rounds up: with first 0 and step 3, typing 11 gives 12 / 3 = 4
        // and last frame 12, while typing 10 gives 11 / 3 = 3 and last frame 9.
        int n = span / s.frame_step;
        if (n == 0) {
            s.frame_step = std::max(1, s.last_frame - s.first_frame);
            n = s.last_frame > s.first_frame ? 1 : 0;
        }
        s.last_frame = s.first_frame + n * s.frame_step;
        // The rounding can pass the limit: first 0, step 73 and a typed 10000 give 10001 / 73 =
        // 137 and last frame 10001, which drops back to 9928.
        if (s.last_frame > kReplayFrameLimit) s.last_frame -= s.frame_step;
    }
    s.current_frame = std::min(s.current_frame, s.last_frame);
}

}  // namespace

void replay_last_frame_typed(ReplaySeries& s) {
    s.last_frame = held(s.last_frame, s.first_frame, kReplayFrameLimit);
    land_last_frame(s, s.last_frame - s.first_frame + 1);
}

void replay_last_frame_spun(ReplaySeries& s, int direction) {
    // One step of the series per click: a single frame would land back where it was.
    s.frame_step = step_of(s);
    s.last_frame = held(s.last_frame + direction * s.frame_step, std::max(s.first_frame, 1), kReplayFrameLimit);
    land_last_frame(s, s.last_frame - s.first_frame);
}

void replay_frame_step_typed(ReplaySeries& s) {
    s.frame_step = held(s.frame_step, 1, kReplayFrameLimit);
    if (s.frame_step == 1) return;
    int n = (s.last_frame - s.first_frame) / s.frame_step;
    if (n == 0) {
        s.frame_step = s.last_frame - s.first_frame;
        n = 1;
        if (s.frame_step < 1) {
            s.frame_step = 1;
            return;
        }
    }
    // The last frame ends up one past the final series frame: 0..10 with step 4 gives n = 2 and
    // last frame 9, for frames 0, 4 and 8. The extra one does not change the count, since 9 / 4 +
    // 1 is still 3.
    s.last_frame = std::min(n * s.frame_step + s.first_frame + 1, kReplayFrameLimit);
}

void replay_frame_step_spun(ReplaySeries& s, int direction) {
    s.frame_step = held(step_of(s) + direction, 1, s.last_frame - s.first_frame);
}

ReplayRulerRange replay_ruler_range(const ReplaySeries& s) {
    const int start = s.first_frame / 10 * 10;
    int end = (s.last_frame / 10 + 1) * 10;
    if (end == 0) end = 10;
    return {start, end};
}

std::string frame_prefix_of(const std::string& path) {
    std::string stem = path;
    const size_t slash = stem.find_last_of('/');
    const size_t dot = stem.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) stem.erase(dot);
    // Two "_<digits>" groups at the end: the garment and the frame number.
    size_t end = stem.size();
    for (int group = 0; group < 2; ++group) {
        size_t k = end;
        while (k > 0 && stem[k - 1] >= '0' && stem[k - 1] <= '9') --k;
        // Both groups must be present or neither is cut: run_2_15 gives run, but run_15 comes back
        // whole.
        if (k == end || k == 0 || stem[k - 1] != '_') return stem;
        end = k - 1;
    }
    return stem.substr(0, end);
}

int replay_frame_count(const ReplaySeries& s) {
    if (s.last_frame < s.first_frame) return 0;
    return (s.last_frame - s.first_frame) / step_of(s) + 1;
}

bool ReplayFrames::load(const std::string& prefix, int garments, const ReplaySeries& series) {
    // Cleared before the first check, so after a false return loaded() is false even though the
    // cloth store is unchanged.
    sets_.clear();
    const int frames = replay_frame_count(series);
    if (frames <= 0 || garments < 1 || garments > kMaxGarments) return false;

    // The frames are read beside the store; a frame that does not read gives its slot to the next.
    ClothSet* table = new (std::nothrow) ClothSet[size_t(frames)]();
    if (!table) {
        message_box_ok(" 没有足够的内存空间来创建布料!");
        return false;
    }
    ClothSet* const keepSet = g_current_cloth_set;
    Garment* const keepGarment = g_current_garment;
    ClothPanel* const keepPanel = g_current_panel;
    // free_cloth_set takes no argument and works through the current-set cursor, so this moves the
    // cursor; the failure path must put the saved cursors back afterwards.
    auto free_table = [&](int used) {
        for (int m = 0; m < used; ++m) {
            g_current_cloth_set = &table[m];
            free_cloth_set();
        }
        delete[] table;
    };

    std::vector<int> sets(size_t(frames), 0);
    std::vector<std::string> missing;
    int missingCount = 0;
    int loaded = 0;
    for (int m = 0; m < frames; ++m) {
        ClothSet& set = table[loaded];
        set.garments = new (std::nothrow) Garment[kMaxGarments]();
        if (!set.garments) {
            message_box_ok(" 没有足够的内存空间来创建布料!");
            break;
        }
        set.garment_count = garments;
        g_current_cloth_set = &set;
        const int frame = series.first_frame + m * step_of(series);
        bool read = true;
        // The first garment that fails ends the frame, so a frame adds at most one name to the
        // missing list.
        for (int i = 1; i <= garments && read; ++i) {
            const std::string name = frame_file_name(prefix, i, frame);
            std::error_code ec;
            if (!std::filesystem::is_regular_file(name, ec)) {
                if (++missingCount <= kListedMissingFiles) missing.push_back(name);
                read = false;
            } else {
                // A damaged file is reported by the frame reader.
                read = open_garment_frame(name, i);
            }
        }
        if (!read) {
            free_cloth_set();
            continue;
        }
        bind_tarnet_data();
        get_cloth_center_minmax();
        // Raised before it is stored, which makes set numbers 1-based and leaves 0 for a frame
        // that did not read: three frames with the middle one missing give 1, 0, 2.
        sets[size_t(m)] = ++loaded;
    }

    if (!missing.empty()) {
        std::string text;
        for (const std::string& name : missing) text += (text.empty() ? "" : "\n") + name + "该文件不存在.";
        if (missingCount > kListedMissingFiles) text += "\n...";
        message_box_ok(text);
    }
    if (loaded == 0) {
        free_table(loaded + 1);
        g_current_cloth_set = keepSet;
        g_current_garment = keepGarment;
        g_current_panel = keepPanel;
        return false;
    }

    // Slots past the loaded frames hold nothing, so the store frees its table whole.
    const bool drawing = g_drawing_enabled;
    // The old store goes only now, with at least one frame read, because no return after this
    // point can bring it back. The cursors are then moved to the new table so that none keeps
    // pointing into the freed sets.
    free_all_cloth_sets();
    g_cloth_sets = table;
    g_cloth_set_count = loaded;
    g_current_cloth_set = &table[0];
    g_current_garment = table[0].garments;
    g_current_panel = nullptr;
    g_drawing_enabled = drawing;
    bind_tarnet_data();
    sets_ = std::move(sets);
    return true;
}

int ReplayFrames::setOfIndex(int m) const {
    return m >= 0 && m < frameCount() ? sets_[size_t(m)] : 0;
}

int ReplayFrames::setForFrame(const ReplaySeries& s, int frame) const {
    if (sets_.empty()) return 0;
    // A number between two series frames falls to the earlier one, and one outside is held to the
    // nearest end. With first 0, step 2 and sets 1, 0, 2, frame 3 gives place 1, which is empty,
    // so the search goes back to set 1.
    const int m = std::clamp((frame - s.first_frame) / step_of(s), 0, frameCount() - 1);
    for (int k = m; k >= 0; --k)
        if (sets_[size_t(k)]) return sets_[size_t(k)];
    for (int k = m + 1; k < frameCount(); ++k)
        if (sets_[size_t(k)]) return sets_[size_t(k)];
    return 0;
}

ReplayTick replay_tick(ReplaySeries& s, ReplayPlayback& p, const ReplayFrames& frames) {
    ReplayTick tick;
    const bool pastEnd = s.current_frame > s.last_frame;
    if (pastEnd || s.current_frame < s.first_frame) {
        // The wrapping tick shows no set; the frame it wraps to is drawn by the next tick.
        s.current_frame = pastEnd ? s.first_frame : s.last_frame;
        if (!p.repeat) {
            p.play_state = 0;
            tick.stop = true;
        }
        p.bmp_output = 0;
        return tick;
    }
    // The current frame need not lie on the series. Playing 0..9 with step 4 backwards starts at 9
    // and visits 9, 5 and 1, which the division turns into places 2, 1 and 0.
    const int m = (s.current_frame - s.first_frame) / step_of(s);
    tick.shown_set = frames.setOfIndex(m);
    if (tick.shown_set && p.bmp_output) tick.picture = m;
    if (p.play_state == 1) s.current_frame += step_of(s);
    else if (p.play_state == 2) s.current_frame -= step_of(s);
    return tick;
}
