/*
 * Turns DXF text into scene objects in two stages. parse_dxf goes through the code and value pairs
 * once, gathers the values of the current entity, and makes vertices and faces of them when the
 * next entity begins. import_dxf_file then makes sure there is a face to import, asks the replace
 * question, and copies each mesh into an ImportBatch. The scene table changes only from the
 * batch's commit on.
 */
#include "fileio/import_dxf.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "fileio/import_common.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"

namespace {

// Diffuse colours by object number mod 6; 0.8, 0.18 and 0.4 as single-precision values.
constexpr double kDiffuseTable[6][3] = {
    {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, double(0.8f), double(0.18f)}, {1, double(0.4f), 0}};

std::string_view first_word_of(std::string_view value) {
    const size_t blank = value.find_first_of(" \t");
    return blank == std::string_view::npos ? value : value.substr(0, blank);
}

void read_double(std::string_view value, double& out) {
    double d;
    if (parse_double(value, d)) out = d;
}

// Tries a whole number first, then a decimal cut toward zero: "192.0" fails parse_int and gives
// 192. The bound of 1e15 keeps the cast within int64_t. Otherwise out is unchanged.
void read_int(std::string_view value, int64_t& out) {
    int64_t i;
    if (parse_int(value, i)) {
        out = i;
        return;
    }
    double d;  // "192.0" as some writers give flags
    if (parse_double(value, d) && std::fabs(d) < 1e15) out = static_cast<int64_t>(d);
}

// File corners count from 1 and may be negative, where the sign marks an invisible edge and is
// dropped: 3 and -3 both give 2. A 0 gives -1, which drop_bad_faces later removes with its face.
int32_t corner_of(int64_t group) {
    const int64_t c = (group < 0 ? -group : group) - 1;
    return (c >= 0 && c < INT32_MAX) ? static_cast<int32_t>(c) : -1;
}

}  // namespace

void parse_dxf(std::string_view text, DxfFile& file) {
    DxfGroupReader reader(text);
    enum class Entity { None, Polyline, Vertex, Face3d } entity = Entity::None;
    // Values a VERTEX or 3DFACE does not give keep those of the previous one.
    double vx = 0, vy = 0, vz = 0;
    int64_t flag = 0, g71 = 0, g72 = 0, g73 = 0, g74 = 0;
    double corners[4][3] = {};
    bool polyline_named = false;
    std::string first_value;

    // Turns the gathered values into geometry. An entity's groups follow its code 0 line, so it is
    // complete only when the next code 0 or the end of the text arrives. Setting entity to None
    // makes a second call do nothing.
    auto end_entity = [&] {
        switch (entity) {
        case Entity::Polyline:
            if (!polyline_named) file.meshes.back().name = first_value;
            break;
        case Entity::Vertex: {
            if (file.meshes.empty()) break;  // a VERTEX outside any POLYLINE
            DxfMesh& m = file.meshes.back();
            if (flag == 192) {
                m.vertices.push_back(Point5{vx, vy, -vz, 0, 0});
            } else if (flag == 128) {
                m.faces.push_back(ObjectFace{corner_of(g71), corner_of(g72), corner_of(g73), {}});
                // A fourth corner makes a quad, cut along the diagonal from its first corner: 1 2
                // 3 4 gives 0 1 2 and 0 2 3.
                if (g74 != 0) m.faces.push_back(ObjectFace{corner_of(g71), corner_of(g73), corner_of(g74), {}});
            }
            break;
        }
        case Entity::Face3d: {
            ++file.face_entities;
            DxfMesh& b = file.body;
            const int32_t v = static_cast<int32_t>(b.vertices.size());
            for (int k = 0; k < 3; ++k) b.vertices.push_back(Point5{corners[k][0], corners[k][1], -corners[k][2], 0, 0});
            b.faces.push_back(ObjectFace{v, v + 1, v + 2, {}});
            // A triangle has its fourth corner equal to the third. When they differ, the second
            // half reuses two vertices: with v = 8 the faces are 8 9 10 and 10 11 8.
            if (corners[3][0] != corners[2][0] || corners[3][1] != corners[2][1] || corners[3][2] != corners[2][2]) {
                b.vertices.push_back(Point5{corners[3][0], corners[3][1], -corners[3][2], 0, 0});
                b.faces.push_back(ObjectFace{v + 2, v + 3, v, {}});
            }
            break;
        }
        case Entity::None:
            break;
        }
        entity = Entity::None;
    };

    int code = 0;
    std::string_view value;
    bool first_group = false;
    bool code_page_next = false;
    while (reader.next(code, value)) {
        if (code == 9) {
            code_page_next = value == "$DWGCODEPAGE";
            continue;
        }
        if (code_page_next && code == 3) file.code_page = std::string(value);
        code_page_next = false;
        if (code == 0) {
            end_entity();
            if (value == "EOF") break;
            if (value == "POLYLINE") {
                entity = Entity::Polyline;
                file.meshes.emplace_back();
                polyline_named = false;
                first_group = true;
                first_value.clear();
            } else if (value == "VERTEX") {
                entity = Entity::Vertex;
                // A triangle may leave out group 74, so it is cleared here; a value kept from the
                // previous quad would add a second face.
                g74 = 0;
            } else if (value == "3DFACE") {
                entity = Entity::Face3d;
            }
            continue;
        }
        switch (entity) {
        case Entity::Polyline:
            // The layer names the object; a file without one gives the first group's value.
            if (first_group) first_value = std::string(first_word_of(value));
            first_group = false;
            if (code == 8 && !polyline_named) {
                file.meshes.back().name = std::string(first_word_of(value));
                polyline_named = true;
            }
            break;
        case Entity::Vertex:
            switch (code) {
            case 10: read_double(value, vx); break;
            case 20: read_double(value, vy); break;
            case 30: read_double(value, vz); break;
            case 70: read_int(value, flag); break;
            case 71: read_int(value, g71); break;
            case 72: read_int(value, g72); break;
            case 73: read_int(value, g73); break;
            case 74: read_int(value, g74); break;
            default: break;
            }
            break;
        case Entity::Face3d:
            // The tens of the code choose the axis and the units the corner: code 21 is y of
            // corner 1, counted from 0.
            if (code >= 10 && code <= 13) read_double(value, corners[code - 10][0]);
            else if (code >= 20 && code <= 23) read_double(value, corners[code - 20][1]);
            else if (code >= 30 && code <= 33) read_double(value, corners[code - 30][2]);
            break;
        case Entity::None:
            break;
        }
    }
    // Closes the last entity of a text that stops without EOF; after EOF there is nothing left to
    // close.
    end_entity();
}


void import_dxf_file(const std::string& path) {
    MappedBytes text;
    if (!text.read(path, text_mesh_file_limit)) {
        message_unread_text_mesh_file(path, text.refusal(), format_message(kCannotOpenMessage, path));
        return;
    }
    DxfFile file;
    parse_dxf(text.view(), file);
    // The text is read in place, so a file cut short shows only after parsing; what was parsed is
    // then thrown away.
    if (!text.readWhole()) {
        message_unread_text_mesh_file(path, text.refusal(), format_message(kCannotOpenMessage, path));
        return;
    }
    text.release();
    const bool any_face = file.face_entities > 0 ||
                          std::any_of(file.meshes.begin(), file.meshes.end(), [](const DxfMesh& m) { return !m.faces.empty(); });
    if (!any_face) {
        // Lines, points or entities this reader does not take: nothing to make an object of.
        message_box_ok(format_message(kNoFacesMessage, path));
        return;
    }
    const ReplaceAnswer answer = ask_replace_objects();
    if (answer == ReplaceAnswer::Cancel) return;

    // The body goes last; the copy loop below knows it by that position and by face_entities,
    // which stays as counted.
    if (file.face_entities > 0) {
        file.body.name = "Body";
        file.meshes.push_back(std::move(file.body));
    }
    ImportBatch batch(answer == ReplaceAnswer::Replace);
    if (static_cast<int64_t>(file.meshes.size()) > batch.room()) {
        message_box_ok(format_message(kTooManyObjectsMessage, batch.existingCount()));
        return;
    }
    for (size_t j = 0; j < file.meshes.size(); ++j) {
        DxfMesh& m = file.meshes[j];
        const int32_t nv = static_cast<int32_t>(std::min<size_t>(m.vertices.size(), kMaxImportedElements));
        int32_t nf = static_cast<int32_t>(std::min<size_t>(m.faces.size(), kMaxImportedElements));
        // Faces are checked against the capped vertex count, so none kept can point at a vertex
        // that is not copied. nf comes back as the number kept, and the arrays below are sized by
        // it.
        m.bad_faces = drop_bad_faces(m.faces.data(), nf, nv);
        SceneObject& o = batch.add();
        // Names are in the code page the header gives; without one, as other tools write them.
        copy_to_field(o.name, file.code_page == "ANSI_936" ? gbk_to_utf8(m.name) : text_from_model(m.name));
        // The first mesh (j = 0) takes row 1, green; the sixth (j = 5) wraps to row 0, red.
        const double* rgb = kDiffuseTable[(j + 1) % 6];
        set_imported_material(o, rgb[0], rgb[1], rgb[2]);
        if (!allocate_mesh_arrays(o, nv, nf, true)) {
            message_box_ok(kNoRoomMessage);
            return;
        }
        std::copy(m.vertices.begin(), m.vertices.begin() + nv, o.vertices);
        std::copy(m.faces.begin(), m.faces.begin() + nf, o.faces);
        const bool body = file.face_entities > 0 && j + 1 == file.meshes.size();
        if (nv > 0 && !body) o.centre = o.vertices[0];  // as its SEQEND leaves it
        if (m.bad_faces > 0)
            ui_services().infoAddLine(format_message("警示: 物体'%s'中有面片的顶点序号超出范围,已略去。", m.name));
        m = DxfMesh();
    }
    int32_t first = 0;
    if (!batch.commit(&first)) return;
    // Every record of the table is finished again, those present before the import too.
    for (int32_t i = 0; i < g_scene_object_count; ++i) {
        g_current_object = &g_scene_objects[i];
        finish_imported_record(*g_current_object);
    }
    compute_scene_bounds();
    make_imported_names_unique(2, g_scene_object_count);
    // The new records are the end of the table, so its count is also the number of the last one.
    add_import_group(path, first, g_scene_object_count);
}
