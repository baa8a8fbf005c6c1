// The roaming and jump areas sections of scene files.
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "fileio/archive.h"
#include "fileio/object_records.h"
#include "platform/text_codec.h"
#include "scene/areas.h"

namespace {

// A vertex is stored as two doubles, x then y. readCount uses the 16 bytes to refuse a count the
// file cannot hold: 10 vertices need 160 bytes left.
constexpr size_t kVertexBytes = 2 * 8;

// The writer's count and its loop both go through this, so a count outside 0..kMaxAreaVertices can
// neither index past the array nor disagree with the vertices stored.
int used(const AreaPolygon& a) { return std::clamp<int>(a.count, 0, kMaxAreaVertices); }

}  // namespace

bool CAreaSet::readAreas(Archive& ar, bool named) {
    // Areas gather here and join the set after the whole section has been read, so a damaged
    // section adds none.
    std::vector<AreaPolygon> read;
    // The smallest area is one without vertices: its int32 count, plus the int32 length of an
    // empty name when named. With 40 bytes left, at most 10 unnamed or 5 named areas pass.
    const int32_t n = ar.readCount(INT32_MAX, named ? 8 : 4);
    bool ok = n >= 0;
    for (int32_t i = 0; ok && i < n; ++i) {
        AreaPolygon area{};
        if (named) copy_to_field(area.name, ar.readText(kAreaNameSize - 1));
        const int32_t m = ar.readCount(kMaxAreaVertices, kVertexBytes);
        ok = ar.ok() && m >= 0;
        for (int32_t v = 0; ok && v < m; ++v) {
            area.vertices[v].x = ar.readDouble();
            area.vertices[v].y = ar.readDouble();
        }
        ok = ok && ar.ok();
        area.count = std::max(m, 0);
        if (ok) read.push_back(area);
    }
    if (!ok) {
        ar.fail();
        show_damaged_file_message(ar.path());
        return false;
    }
    for (const AreaPolygon& area : read) addArea(area);
    return true;
}

void CAreaSet::writeAreas(Archive& ar, bool named) const {
    ar.writeInt32(static_cast<int32_t>(areas.size()));
    for (const AreaPolygon& area : areas) {
        if (named) ar.writeText(area.name);
        ar.writeInt32(used(area));
        for (int v = 0; v < used(area); ++v) {
            ar.writeDouble(area.vertices[v].x);
            ar.writeDouble(area.vertices[v].y);
        }
    }
}

bool CAreaSet::readSection(Archive& ar) { return readAreas(ar, false); }

void CAreaSet::writeSection(Archive& ar) const { writeAreas(ar, false); }

bool CJumpAreaSet::readSection(Archive& ar) { return readAreas(ar, true); }

void CJumpAreaSet::writeSection(Archive& ar) const { writeAreas(ar, true); }
