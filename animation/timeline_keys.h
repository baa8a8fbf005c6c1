// The sorted-by-time key lists of the timeline (sounds, narration): the operations that do not
// depend on what a key carries.
#pragma once

#include <vector>

// Inserts by time; a key at an existing time replaces it.
template <class Key>
void insert_sorted(std::vector<Key>& keys, const Key& key) {
    auto it = keys.begin();
    while (it != keys.end() && it->time < key.time) ++it;
    if (it != keys.end() && it->time == key.time) *it = key;
    else keys.insert(it, key);
}

// Removes the keys in [from, to] (to below from counts as from); with `close_gap` the later keys
// move earlier by the range's length. False for an empty list, which is left alone.
template <class Key>
bool erase_time_range(std::vector<Key>& keys, double from, double to, bool close_gap) {
    if (to < from) to = from;
    if (keys.empty()) return false;
    std::erase_if(keys, [&](const Key& k) { return from <= k.time && k.time <= to; });
    if (close_gap) {
        for (Key& k : keys)
            if (k.time >= from) k.time -= to - from;
    }
    return true;
}

// Index of the last key before t, or -1.
template <class Key>
int previous_key_index(const std::vector<Key>& keys, double t) {
    for (int i = static_cast<int>(keys.size()) - 1; i >= 0; --i)
        if (keys[static_cast<size_t>(i)].time < t) return i;
    return -1;
}

// Index of the first key after t, or -1.
template <class Key>
int next_key_index(const std::vector<Key>& keys, double t) {
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].time > t) return static_cast<int>(i);
    return -1;
}

// The key at `i`, an index from the two above, with t and index set to its time and place; null
// for -1, and t and index stay.
template <class Key>
const Key* take_key_at(const std::vector<Key>& keys, int i, double& t, int& index) {
    if (i < 0) return nullptr;
    const Key& k = keys[static_cast<size_t>(i)];
    t = k.time;
    index = i;
    return &k;
}
