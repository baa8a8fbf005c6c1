/*
 * Maintains the links and names of limbs and of scene objects. The tree is stored twice, as child
 * slots and as parent numbers, so a linking operation has to update both sides. Numbers are
 * 1-based with 0 for none, hence the `- 1` at each array access. Dragging a limb or looking for a
 * root first runs the check over all characters, which may rename limbs and clear slots, and only
 * then reads names and parents. Scene objects use the same slots and limit but skip that check.
 */
#include "scene/limbs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "scene/field_string.h"

namespace {

// Limbs in use, never past the block whatever a reader left in the count.
int used_limbs(const Character& character) {
    if (!character.limbs) return 0;
    return std::clamp(character.limb_count, 0, kMaxLimbs);
}

// One edge of the standard body: `limb` hangs from `parent` in the given slot. The names are in
// lower case because they are compared with lower-cased limb names.
struct StandardLink {
    std::string limb;
    std::string parent;
    int slot;  // 1-based slot of the parent
};

const std::vector<StandardLink>& standard_links() {
    // Built on the first call and shared by later ones, so the references and iterators callers
    // hold stay valid.
    static const std::vector<StandardLink> links = [] {
        std::vector<StandardLink> v = {
            {"low-trunk", "hip", 3},           {"up-trunk", "low-trunk", 3},
            {"neck", "up-trunk", 3},           {"head", "neck", 3},
            {"left-up-arm", "up-trunk", 2},    {"right-up-arm", "up-trunk", 4},
            {"left-low-arm", "left-up-arm", 3}, {"left-palm", "left-low-arm", 3},
            {"right-low-arm", "right-up-arm", 3}, {"right-palm", "right-low-arm", 3},
            {"left-up-leg", "hip", 2},         {"right-up-leg", "hip", 4},
            {"left-low-leg", "left-up-leg", 3}, {"left-foot", "left-low-leg", 3},
            {"right-low-leg", "right-up-leg", 3}, {"right-foot", "right-low-leg", 3},
        };
        for (const char* hand : {"rfg", "lfg"}) {
            const std::string palm = hand[0] == 'r' ? "right-palm" : "left-palm";
            for (int f = 1; f <= 5; ++f) {
                // Each finger is a chain of three. For "rfg" and f = 2 it adds rfg-2-1 in slot 2
                // of right-palm, rfg-2-2 in slot 3 of rfg-2-1, and rfg-2-3 in slot 1 of rfg-2-2.
                const std::string base = std::string(hand) + "-" + std::to_string(f) + "-";
                v.push_back({base + "1", palm, f});
                v.push_back({base + "2", base + "1", 3});
                v.push_back({base + "3", base + "2", 1});
            }
        }
        return v;
    }();
    return links;
}

int used_child_slots(const SceneObject& limb) {
    int n = 0;
    for (int32_t c : limb.children)
        if (c != 0) ++n;
    return n;
}

// Clears the first slot of `parent` that holds `child`; true when there was one.
bool clear_child_slot(SceneObject& parent, int child) {
    for (int32_t& c : parent.children) {
        if (c == child) {
            c = 0;
            return true;
        }
    }
    return false;
}

// Does nothing when all slots are taken, so callers compare the used count with kMaxChildLimbs
// first; otherwise the child would get a parent that does not list it.
void put_in_first_free_slot(SceneObject& parent, int child) {
    for (int32_t& c : parent.children) {
        if (c == 0) {
            c = child;
            return;
        }
    }
}

void show_too_many_children() {
    char text[64];
    std::snprintf(text, sizeof text, "最多能有%d个子物体!", kMaxChildLimbs);
    message_box_ok(text);
}

// Removes the last `n` characters of a UTF-8 text (whole characters, never a part of one).
std::string_view drop_last_characters(std::string_view s, int n) {
    size_t end = s.size();
    // Each pass steps back one byte, then over continuation bytes (10xxxxxx) to the lead byte. Two
    // three-byte characters with n = 1 shrink from 6 bytes to 3.
    for (int i = 0; i < n && end > 0; ++i) {
        --end;
        while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    }
    return s.substr(0, end);
}

// The first rename of a run, with counter 2, appends four digits; later ones replace the last four
// characters. "Bob" becomes "Bob0002", and if that is taken too, "Bob0003".
void rename_character_with_counter(char (&name)[kCharacterNameSize], int counter) {
    char digits[16];
    const int digit_count = std::snprintf(digits, sizeof digits, "%04d", counter);
    std::string base = name;
    if (counter > 2) {
        const CFieldString trimmed = CFieldString::trimmed(base);
        base = std::string(drop_last_characters(trimmed, 4));
    }
    // A name too long for the field gives up its tail so that the digits fit.
    const size_t room = kCharacterNameSize - 1 - static_cast<size_t>(digit_count);
    std::string next = base.substr(0, utf8_prefix_length(base, room));
    next.append(digits, static_cast<size_t>(digit_count));
    copy_to_field(name, next);
}

}  // namespace

void relink_limb_parents(Character* character) {
    if (!character) return;
    const int count = used_limbs(*character);
    SceneObject* limbs = character->limbs;
    // Parents are cleared first so that a limb no slot lists ends as a root instead of keeping an
    // old parent.
    for (int i = 0; i < count; ++i) limbs[i].parent = 0;
    for (int n = 1; n <= count; ++n) {
        SceneObject& limb = limbs[n - 1];
        for (int s = 0; s < kMaxChildLimbs; ++s) {
            const int32_t c = limb.children[s];
            if (c == 0) continue;
            if (c < 1 || c > count) {
                limb.children[s] = 0;  // a stored number that names no limb of this body
                continue;
            }
            limbs[c - 1].parent = n;
            limb.child_attach[s] = limbs[c - 1].centre;
        }
    }
}

void normalize_body_hierarchy(Character* character) {
    if (!character) return;
    const int count = used_limbs(*character);
    SceneObject* limbs = character->limbs;
    // Both sides of every link are cleared first, so a limb with a name outside the standard list,
    // or whose standard parent is absent, ends as a root.
    for (int i = 0; i < count; ++i) {
        limbs[i].parent = 0;
        std::fill(std::begin(limbs[i].children), std::end(limbs[i].children), 0);
    }
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) names.push_back(lower_ascii(limbs[i].name));
    const auto& links = standard_links();
    for (int i = 0; i < count; ++i) {
        const auto link = std::find_if(links.begin(), links.end(),
                                       [&](const StandardLink& l) { return l.limb == names[i]; });
        if (link == links.end()) continue;
        for (int p = 0; p < count; ++p) {
            if (p == i || names[p] != link->parent) continue;
            // With "Hip" as limb 1 and "Low-Trunk" as limb 2, limb 2 gets parent 1 and slot 3 of
            // limb 1 gets 2. The first other limb carrying the parent's name is taken.
            limbs[i].parent = p + 1;
            limbs[p].children[link->slot - 1] = i + 1;
            break;
        }
    }
}

namespace {

// How many limbs of all characters carry each name.
using LimbNameCounts = std::unordered_map<std::string, int>;

// Reads g_characters without testing it, so callers check for null first. Names are counted
// exactly as stored, with upper and lower case kept apart.
LimbNameCounts count_limb_names() {
    LimbNameCounts counts;
    for (int j = 1; j <= g_character_count; ++j) {
        const Character& other = g_characters[j - 1];
        for (int q = 0; q < used_limbs(other); ++q) ++counts[other.limbs[q].name];
    }
    return counts;
}

// On entry `counts` must match the current limb names of all characters. Each limb rename updates
// it, so one table can serve a run over many characters without a recount.
void make_names_unique(int number, LimbNameCounts& counts) {
    Character& a = g_characters[number - 1];

    int counter = 2;
    // A rename starts the comparison again from the first character, because the new name may
    // match one already passed. Characters without limbs are ignored on both sides.
    for (bool renamed = true; renamed;) {
        renamed = false;
        for (int i = 1; i <= g_character_count; ++i) {
            if (i == number) continue;
            const Character& other = g_characters[i - 1];
            if (a.limb_count > 0 && other.limb_count > 0 && std::strcmp(other.name, a.name) == 0) {
                rename_character_with_counter(a.name, counter);
                ++counter;
                renamed = true;
                break;
            }
        }
    }

    // The first limb whose name another limb of any character shares takes the character's name
    // in front, and the walk starts again; a name already at the field's length cannot grow and
    // is left as it is.
    const int count = used_limbs(a);
    for (bool renamed = true; renamed;) {
        renamed = false;
        for (int p = 0; p < count && !renamed; ++p) {
            SceneObject& limb = a.limbs[p];
            const auto same = counts.find(limb.name);
            // The count includes this limb, so 1 means the name is already unique. If characters 1
            // and 2 both have "hip", renaming the first to "Ann_hip" lowers the count to 1, and
            // the second keeps its name.
            if (same == counts.end() || same->second < 2) continue;
            const std::string next = std::string(a.name) + "_" + limb.name;
            char field[kObjectNameSize];
            copy_to_field(field, next);
            if (std::strcmp(field, limb.name) == 0) continue;
            // The old name loses its count before the new one is added: the insertion below may
            // rehash the table and make `same` invalid.
            --same->second;
            std::memcpy(limb.name, field, sizeof field);
            ++counts[limb.name];
            renamed = true;
        }
    }
}

}  // namespace

void check_limb_child_links() {
    if (!g_characters) return;
    LimbNameCounts counts = count_limb_names();
    for (int a = 1; a <= g_character_count; ++a) {
        make_names_unique(a, counts);
        Character& character = g_characters[a - 1];
        const int count = used_limbs(character);
        SceneObject* limbs = character.limbs;
        for (int j = 1; j <= count; ++j) {
            // `kept` spans the slots of all limbs, so the first listing in limb order, then slot
            // order, is the one that stays.
            bool kept = false;
            for (int i = 1; i <= count; ++i) {
                for (int32_t& slot : limbs[i - 1].children) {
                    if (slot != j) continue;
                    if (i == j) {
                        slot = 0;
                    } else if (!kept) {
                        kept = true;
                    } else {
                        slot = 0;
                        limbs[j - 1].parent = 0;
                    }
                }
            }
        }
    }
}

bool link_limb_as_child(const char* dragged, const char* target) {
    check_limb_child_links();
    if (!g_characters || !dragged) return false;
    int drag_character = 0, drag_limb = 0, target_character = 0, target_limb = 0;
    for (int a = 1; a <= g_character_count; ++a) {
        const Character& character = g_characters[a - 1];
        for (int n = 1; n <= used_limbs(character); ++n) {
            const char* name = character.limbs[n - 1].name;
            if (std::strcmp(name, dragged) == 0) {
                // Later matches overwrite earlier ones, and both ends of the link come from this
                // one walk.
                drag_character = a;
                drag_limb = n;
            }
            if (target && std::strcmp(name, target) == 0) {
                target_character = a;
                target_limb = n;
            }
        }
    }
    if (!drag_limb) return false;
    Character& character = g_characters[drag_character - 1];
    SceneObject& limb = character.limbs[drag_limb - 1];
    const int count = used_limbs(character);
    const bool has_parent = limb.parent >= 1 && limb.parent <= count;

    if (target_limb) {
        // Slots hold only a limb number and no character, so a link across characters could not be
        // expressed.
        if (target_character != drag_character) {
            message_box_ok("角色间子物体不能交叉!");
            return false;
        }
        SceneObject& parent = character.limbs[target_limb - 1];
        parent.link_counter = used_child_slots(parent);
        if (parent.link_counter >= kMaxChildLimbs) {
            show_too_many_children();
            return false;
        }
        // Reached only after both refusals, so a refused drop leaves the former link in place. The
        // old slot is emptied so that the limb is not listed under two parents.
        if (has_parent) clear_child_slot(character.limbs[limb.parent - 1], drag_limb);
        put_in_first_free_slot(parent, drag_limb);
        limb.parent = target_limb;
        check_limb_child_links();
        return true;
    }

    // A target name that matches no limb ends here as well as a null target: the limb becomes a
    // root. The result is true only if a slot was really cleared.
    const int former = limb.parent;
    limb.parent = 0;
    return has_parent && clear_child_slot(character.limbs[former - 1], drag_limb);
}

int find_root_limb(Character* character) {
    if (!character) return 0;
    // This can change names and links in every character, not just in the one passed.
    check_limb_child_links();
    const int count = used_limbs(*character);
    for (int n = 1; n <= count; ++n) {
        g_current_object = &character->limbs[n - 1];
        if (character->limbs[n - 1].parent == 0) return n;
    }
    return 0;
}

bool link_object_as_child(const char* child, const char* parent) {
    if (!g_scene_objects || !child) return false;
    const int count = std::clamp(g_scene_object_count, 0, kMaxSceneObjects);
    int child_number = 0, parent_number = 0;
    for (int n = 1; n <= count; ++n) {
        const char* name = g_scene_objects[n - 1].name;
        // The last object with the exact name wins, for the child as for the parent.
        if (std::strcmp(name, child) == 0) child_number = n;
        if (parent && std::strcmp(name, parent) == 0) parent_number = n;
    }
    if (!child_number) return false;
    SceneObject& object = g_scene_objects[child_number - 1];
    if (parent_number) {
        SceneObject& p = g_scene_objects[parent_number - 1];
        p.link_counter = used_child_slots(p);
        if (p.link_counter >= kMaxChildLimbs) {
            show_too_many_children();
            return false;
        }
        put_in_first_free_slot(p, child_number);
        object.parent = parent_number;
        return true;
    }
    const int former = object.parent;
    object.parent = 0;
    // The stored parent number is range-checked before it indexes the table; a stale number gives
    // false, though the parent is already reset to 0.
    return former >= 1 && former <= count && clear_child_slot(g_scene_objects[former - 1], child_number);
}


void make_character_names_unique(int number) {
    if (!g_characters || number < 1 || number > g_character_count) return;
    // A fresh count covers all characters, since the limbs of this one are compared with
    // everyone's; only this character's names are changed.
    LimbNameCounts counts = count_limb_names();
    make_names_unique(number, counts);
}
