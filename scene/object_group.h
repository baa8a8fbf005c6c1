// Named sets of scene objects, held by the objects' names: one group per loaded or imported file.
#pragma once

#include <string>
#include <vector>

class CObjectGroup {
public:
    CObjectGroup();
    virtual ~CObjectGroup();
    CObjectGroup(const CObjectGroup&) = default;
    CObjectGroup& operator=(const CObjectGroup&) = default;

    void setName(std::string name);
    std::string getName() const;
    void addMember(const std::string& name);

    // Open to the users of the group: walked in order, entries replaced or removed in place.
    // Duplicates are allowed and nothing checks them against the object table.
    std::vector<std::string> members;

private:
    std::string m_name;
};

class CObjectGroupList {
public:
    CObjectGroupList();
    virtual ~CObjectGroupList();

    void clear();
    // Renames the caller's group until its name is free, then appends a copy of it.
    void addGroup(CObjectGroup& group);
    void makeUniqueName(CObjectGroup& group);

    std::vector<CObjectGroup> groups;  // in the order added
};

extern CObjectGroupList g_object_groups;
