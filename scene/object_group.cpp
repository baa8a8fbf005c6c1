/*
 * Keeps the global list of named groups and gives a group a free name as it is added. The renaming
 * works on the caller's own group before the copy is stored, so the caller can read the final name
 * back from it.
 */
#include "scene/object_group.h"

#include <cstdio>
#include <string_view>
#include <utility>

CObjectGroupList g_object_groups;

CObjectGroup::CObjectGroup() : m_name("no name") {}

CObjectGroup::~CObjectGroup() = default;

void CObjectGroup::setName(std::string name) { m_name = std::move(name); }

std::string CObjectGroup::getName() const { return m_name; }

void CObjectGroup::addMember(const std::string& name) { members.push_back(name); }

CObjectGroupList::CObjectGroupList() = default;

CObjectGroupList::~CObjectGroupList() = default;

void CObjectGroupList::clear() { groups.clear(); }

void CObjectGroupList::addGroup(CObjectGroup& group) {
    makeUniqueName(group);
    groups.push_back(group);
}

static std::string_view trim_blanks(std::string_view s) {
    constexpr std::string_view kBlanks = " \t\n\v\f\r";
    const size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// Each rename restarts the scan from the first group, since the new name may match one already
// passed. With "door" and "door0002" in the list, a new "door" becomes "door0002" and then
// "door0003".
void CObjectGroupList::makeUniqueName(CObjectGroup& group) {
    int counter = 2;
    bool renamed = true;
    while (renamed) {
        renamed = false;
        for (const CObjectGroup& other : groups) {
            if (other.getName() != group.getName()) continue;
            char digits[16];
            std::snprintf(digits, sizeof digits, "%04d", counter);
            std::string name = group.getName();
            if (counter > 2) {
                // From the second try on, the previous try's four digits give way to the new ones.
                std::string_view base = trim_blanks(name);
                base.remove_suffix(base.size() < 4 ? base.size() : 4);
                name = std::string(base);
            }
            group.setName(name + digits);
            ++counter;
            renamed = true;
            break;
        }
    }
}
