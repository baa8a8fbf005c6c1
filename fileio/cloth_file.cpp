/*
 * Stores garments as binary records and loads them back, for single garment files, the cloth part
 * of a scene and sequences of replay frames. RecordReader parses a record into a ParsedRecord,
 * then commit_record hands its tables to a garment and binds seams and attachments. Parsing writes
 * straight to globals (settings, winds, the current panel), so callers take save_state first and
 * use restore_state when they give a record up. write_garment and RecordReader must keep the same
 * field order. ClothSetRead splits a whole set into parse, which leaves the store's garments
 * alone, and commit, which changes them.
 */
#include "fileio/cloth_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include "cloth/sutrel/sutrel.h"
#include "cloth/tarnet/tarnet.h"
#include "fileio/object_records.h"
#include "fileio/view_state.h"
#include "scene/cloth_store.h"
#include "garment/panel_grids.h"
#include "garment/simulation_setup.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "scene/drawing_switch.h"
#include "imaging/texture_store.h"
#include "scene/lights_winds.h"

namespace {

// Smallest byte sizes of the record's parts, to weigh each count against the bytes left.
constexpr size_t kPointBytes = 4 * 8;                       // layout x, y, grid x, y
// 24 + 12 = 36 bytes for a panel without outline points.
constexpr size_t kPanelGeometryBytes = 3 * 8 + 3 * 4;       // + outline points
// The flag, 15 colour values and 3 surface values, the shape byte, 6 more doubles, two text
// lengths and the texture flag: 4 + 144 + 1 + 48 + 12 = 209 bytes. It must follow read_panel_state
// when a field is added there.
constexpr size_t kPanelMaterialBytes = 4 + 18 * 8 + 1 + 6 * 8 + 4 + 4 + 4;
constexpr size_t kLineBytes = 2 * 4;                        // + points
// 8 + 16 = 24 bytes, for two lines without points.
constexpr size_t kSeamBytes = 2 * 4 + 2 * kLineBytes;
constexpr size_t kAttachmentBytes = 4 + kLineBytes + 3 * 8;
// Initial position, kind, position with u and v, velocity: 24 + 4 + 40 + 24 = 92 bytes.
constexpr size_t kParticleBytes = 3 * 8 + 4 + 5 * 8 + 3 * 8;

// Line points further than this many grid cells from the origin cannot come from a drawing and
// would overflow the libraries' node arithmetic.
constexpr double kMaxLineCells = 1e9;

// The choice also decides the names: Frame takes the stored panel names, the other two number the
// panels anew.
enum class Placement {
    Frame,    // exact tables replace the garment's own
    Replace,  // fresh full-capacity tables replace the garment's own
    Append,   // after the garment's existing panels, in its full-capacity tables
};

// The cloth store's surroundings that reading a record changes before it is known to be whole:
// the simulation settings, the wind table, the cursors. Restored when a read fails.
struct SavedState {
    // Same order and length as kSettings.
    double settings[10];
    int32_t object_collision_on, cloth_collision_on, in_step;
    std::unique_ptr<WindTable> winds;
    WindSource* current_wind;
    ClothSet* cloth_set;
    Garment* garment;
    ClothPanel* panel;
};

// This order is the file's order: write_garment writes and RecordReader::read reads by walking
// this table. Moving an entry changes the format, and adding one also needs a longer
// SavedState::settings.
double* const kSettings[10] = {&g_air_viscosity,  &g_air_viscosity_scaled,
                               &g_gravity,        &g_sim_time,
                               &g_time_step,      &g_base_time_step,
                               &g_cloth_self_distance, &g_cloth_self_friction,
                               &g_object_collision_distance, &g_object_collision_friction};

// Copies the wind table by value but the cursors as bare pointers, so the set, garment and panel
// they name must still exist when restore_state runs.
SavedState save_state() {
    SavedState s;
    for (int i = 0; i < 10; ++i) s.settings[i] = *kSettings[i];
    s.object_collision_on = g_object_collision_on;
    s.cloth_collision_on = g_cloth_collision_on;
    s.in_step = g_sim_in_step;
    s.winds = std::make_unique<WindTable>();
    std::memcpy(s.winds.get(), &g_wind_table, sizeof(WindTable));
    s.current_wind = g_current_wind;
    s.cloth_set = g_current_cloth_set;
    s.garment = g_current_garment;
    s.panel = g_current_panel;
    return s;
}

// The cursors go back before the rebinding at the end, because bind_tarnet_data takes no argument
// and works from the current panel.
void restore_state(const SavedState& s) {
    for (int i = 0; i < 10; ++i) *kSettings[i] = s.settings[i];
    g_object_collision_on = s.object_collision_on;
    g_cloth_collision_on = s.cloth_collision_on;
    g_sim_in_step = s.in_step;
    std::memcpy(&g_wind_table, s.winds.get(), sizeof(WindTable));
    g_current_wind = s.current_wind;
    g_current_cloth_set = s.cloth_set;
    g_current_garment = s.garment;
    g_current_panel = s.panel;
    // Tarnet may still hold a temporary panel of the failed read.
    bind_tarnet_data();
}

// All or nothing: when row 2 of 3 cannot be made, rows 0 and 1 and the row table are freed and
// null is returned. Elements start zeroed.
template <typename T>
T** new_rows(int rows, int columns) {
    T** table = new (std::nothrow) T*[rows]();
    if (!table) return nullptr;
    for (int r = 0; r < rows; ++r) {
        table[r] = new (std::nothrow) T[columns]();
        if (!table[r]) {
            for (int k = 0; k < r; ++k) delete[] table[k];
            delete[] table;
            return nullptr;
        }
    }
    return table;
}

// `rows` must be the number the table was made with, since the table does not store it. The
// pointer is nulled, so a second call does nothing.
template <typename T>
void delete_rows(T**& table, int rows) {
    if (!table) return;
    for (int r = 0; r < rows; ++r) delete[] table[r];
    delete[] table;
    table = nullptr;
}

// Allocation, release and panel_has_grid all walk this list, so a new per-node Point5 table added
// here is covered by all three.
Point5** ClothPanel::*const kRowArrays[] = {
    &ClothPanel::initial_positions,   &ClothPanel::previous_positions,
    &ClothPanel::positions,           &ClothPanel::previous_velocities,
    &ClothPanel::velocities,          &ClothPanel::initial_normals,
    &ClothPanel::normals,             &ClothPanel::normal_derivatives,
    &ClothPanel::internal_forces,     &ClothPanel::external_forces,
    &ClothPanel::cloth_collision_forces, &ClothPanel::object_collision_forces};

// Takes the row count from p.rows, which therefore must not change between allocation and release.
// Null tables are skipped, so a half-made or empty panel can be passed.
void release_panel_grid(ClothPanel& p) {
    delete[] p.triangles;
    p.triangles = nullptr;
    p.triangle_count = 0;
    const int rows = p.rows > 0 ? p.rows : 0;
    delete_rows(p.node_states, rows);
    delete_rows(p.node_index, rows);
    for (auto field : kRowArrays) delete_rows(p.*field, rows);
}

// Needs p.rows and p.columns set. After the first failure `ok` stays false and the remaining
// fields are set to null, which lets release_panel_grid clean up a partly made grid.
bool allocate_panel_grid(ClothPanel& p) {
    p.node_states = new_rows<int32_t>(p.rows, p.columns);
    p.node_index = new_rows<int32_t>(p.rows, p.columns);
    bool ok = p.node_states && p.node_index;
    for (auto field : kRowArrays) {
        p.*field = ok ? new_rows<Point5>(p.rows, p.columns) : nullptr;
        ok = ok && p.*field;
    }
    if (!ok) release_panel_grid(p);
    return ok;
}

// write_garment asks this both for the stored grid size and for whether particles follow; the two
// answers have to agree, or the reader would expect particles that are not there.
bool panel_has_grid(const ClothPanel& p) {
    if (p.rows < 1 || p.columns < 1 || !p.node_states) return false;
    for (auto field : kRowArrays)
        if (!(p.*field)) return false;
    return true;
}

// Holds the tiling until attach_textures runs, so that parsing a record fetches no texture.
struct TextureRef {
    bool textured = false;
    int32_t across = 0;
    int32_t down = 0;
};

// One garment record read and built in temporaries. Owns its tables until they are released
// into a garment.
struct ParsedRecord {
    std::string name;
    // The destructor releases the grids of this many panels, so it may be non-zero only while
    // `panels` is really held here or is null.
    int32_t panel_count = 0;
    ClothPanel* panels = nullptr;
    int32_t seam_count = 0;
    Seam* seams = nullptr;
    int32_t attachment_count = 0;
    Attachment* attachments = nullptr;
    std::vector<TextureRef> textures;

    ParsedRecord() = default;
    ParsedRecord(const ParsedRecord&) = delete;
    ParsedRecord& operator=(const ParsedRecord&) = delete;
    // The members already have their empty defaults, so the swap leaves the source an empty record
    // whose destructor frees nothing.
    ParsedRecord(ParsedRecord&& o) noexcept { *this = std::move(o); }
    // Swaps and does not free: tables held here before go to the other record, whose destructor
    // releases them.
    ParsedRecord& operator=(ParsedRecord&& o) noexcept {
        std::swap(name, o.name);
        std::swap(panel_count, o.panel_count);
        std::swap(panels, o.panels);
        std::swap(seam_count, o.seam_count);
        std::swap(seams, o.seams);
        std::swap(attachment_count, o.attachment_count);
        std::swap(attachments, o.attachments);
        std::swap(textures, o.textures);
        return *this;
    }
    ~ParsedRecord() {
        if (panels)
            for (int i = 0; i < panel_count; ++i) release_panel_grid(panels[i]);
        delete[] panels;
        delete[] seams;
        delete[] attachments;
    }
};

// fail() and refuse() both fail the archive, so reading cannot go on after either result. They
// differ in whether the user has been told.
enum class ReadResult { Ok, Damaged, Refused };

std::string format_limit(const char* format, int limit) {
    char text[128];
    std::snprintf(text, sizeof text, format, limit);
    return text;
}

bool finite(double v) { return std::isfinite(v); }

// Reads in the file's fixed order: settings, winds, name, geometry of all panels, seams,
// attachments, then the state of each panel. Settings and winds go into the globals at once,
// before the record is known to be whole, so the caller must hold a SavedState.
class RecordReader {
public:
    // When appending, the target's panels come first: the record's are numbered after them and
    // lines on them are checked against their grid sizes.
    RecordReader(Archive& ar, Placement placement, const Garment* target)
        : ar_(ar), placement_(placement), target_(target) {
        // The number of panels already in the target, 0 unless appending. Panel numbers, generated
        // names and the panel limit are all shifted by it.
        existing_ = placement == Placement::Append && target && target->panels
                        ? std::min(std::max(target->panel_count, 0), kMaxPanels)
                        : 0;
    }

    ReadResult read(ParsedRecord& out) {
        for (double* v : kSettings) *v = ar_.readDouble();
        if (!ar_.ok()) return ReadResult::Damaged;
        // The switches are not in the record; reading one turns both collision kinds off.
        g_object_collision_on = 0;
        g_cloth_collision_on = 0;
        if (!read_winds_section(ar_)) return ReadResult::Damaged;
        out.name = ar_.readText();
        if (!ar_.ok()) return ReadResult::Damaged;

        if (ReadResult r = read_geometry(out); r != ReadResult::Ok) return r;
        if (ReadResult r = read_seams(out); r != ReadResult::Ok) return r;
        if (ReadResult r = read_attachments(out); r != ReadResult::Ok) return r;
        // Has to wait until here: a line may name a panel of the record, whose grid size is known
        // after read_geometry. Panel states come after it, so that no grid is built for a record
        // with unusable lines.
        if (!lines_fit(out)) return fail();
        for (int k = 0; k < out.panel_count; ++k)
            if (ReadResult r = read_panel_state(out, k); r != ReadResult::Ok) return r;
        return ReadResult::Ok;
    }

private:
    ReadResult fail() {
        ar_.fail();
        return ReadResult::Damaged;
    }
    ReadResult refuse(const std::string& message) {
        message_box_ok(message);
        ar_.fail();
        return ReadResult::Refused;
    }

    ReadResult read_geometry(ParsedRecord& out) {
        const int32_t count = ar_.readInt32();
        if (!ar_.ok() || count < 0) return fail();
        // A frame replaces the garment, so only the record's own count matters.
        if (placement_ == Placement::Frame && count > kMaxPanels)
            return refuse(format_limit("Can not load more than %d panels !", kMaxPanels));
        // Summed in 64 bits, as a count near INT32_MAX plus the existing panels would overflow an
        // int.
        if (placement_ != Placement::Frame && existing_ + int64_t(count) > kMaxPanels)
            return refuse(format_limit("面片的数目过多，最多只能有%d个!", kMaxPanels));
        // Each panel needs at least 36 + 209 = 245 bytes, so 1000 bytes left allow 4 panels.
        // Dividing the bytes avoids a product that could overflow, and the test comes before the
        // allocation it limits.
        if (size_t(count) > ar_.remaining() / (kPanelGeometryBytes + kPanelMaterialBytes))
            return fail();
        if (count > 0) {
            out.panels = new (std::nothrow) ClothPanel[count]();
            if (!out.panels) return refuse(" 没有足够的内存空间来创建面片!");
        }
        // Set only after the array exists, because the destructor of ParsedRecord walks this many
        // panels.
        out.panel_count = count;
        out.textures.resize(count);
        for (int k = 0; k < count; ++k) {
            ClothPanel& p = out.panels[k];
            p.grid_size = ar_.readDouble();
            p.width = ar_.readDouble();
            p.height = ar_.readDouble();
            p.rows = ar_.readInt32();
            p.columns = ar_.readInt32();
            const int32_t points = ar_.readCount(kMaxOutlinePoints, kPointBytes);
            // Written as !(size > 0) so that NaN is rejected too. Zero rows or columns are allowed
            // and mean a panel stored without a grid.
            if (points < 0 || !(p.grid_size > 0.0) || !finite(p.grid_size) || p.rows < 0 ||
                p.columns < 0)
                return fail();
            p.outline_count = points;
            for (int i = 0; i < points; ++i) {
                p.layout_outline[i].x = ar_.readDouble();
                p.layout_outline[i].y = ar_.readDouble();
                p.grid_outline[i].x = ar_.readDouble();
                p.grid_outline[i].y = ar_.readDouble();
            }
            if (!ar_.ok() || !outline_fits(p)) return fail();
        }
        return ReadResult::Ok;
    }

    // The rasteriser snaps outline points to nodes: they must lie inside the grid frame.
    static bool outline_fits(const ClothPanel& p) {
        // Without a rasterised grid nothing is snapped to nodes, so any outline passes.
        if (!rasterised(p)) return true;
        // Rows run along x and columns along y: 10 rows of size 2.5 allow x from 0 to 25.
        const double w = p.rows * p.grid_size, h = p.columns * p.grid_size;
        for (int i = 0; i < p.outline_count; ++i) {
            const Point2& v = p.grid_outline[i];
            // The negated form also turns away NaN, which fails every comparison.
            if (!(v.x >= 0.0 && v.x <= w && v.y >= 0.0 && v.y <= h)) return false;
        }
        return true;
    }

    // Panels with a grid that Tarnet's work grids hold; others keep the kinds they were given.
    static bool rasterised(const ClothPanel& p) {
        return p.rows >= 1 && p.columns >= 1 && p.rows <= kTarnetMaxGrid &&
               p.columns <= kTarnetMaxGrid;
    }

    // Used for both lines of a seam and for attachments. When appending to a garment of 3 panels,
    // the record's panel 2 becomes panel 5. A false result leaves it to the caller to fail the
    // record.
    bool read_line(PatternLine& line) {
        line.panel_number = ar_.readInt32();
        const int32_t points = ar_.readCount(kMaxLinePoints, kPointBytes);
        if (points < 0) return false;
        line.point_count = points;
        for (int i = 0; i < points; ++i) {
            line.layout_points[i].x = ar_.readDouble();
            line.layout_points[i].y = ar_.readDouble();
            line.grid_points[i].x = ar_.readDouble();
            line.grid_points[i].y = ar_.readDouble();
        }
        // The stored numbers count from the record's first panel.
        if (placement_ == Placement::Append && line.panel_number >= 1 &&
            line.panel_number <= panel_count_)
            line.panel_number += existing_;
        return ar_.ok();
    }

    ReadResult read_seams(ParsedRecord& out) {
        // read_line needs this to tell the record's own panel numbers, so seams have to be read
        // before attachments.
        panel_count_ = out.panel_count;
        const int32_t count = ar_.readCount(kMaxSeams, kSeamBytes);
        if (count < 0) return fail();
        if (count > 0) {
            out.seams = new (std::nothrow) Seam[count]();
            if (!out.seams) return refuse("内存空间不足，不能再为缝合线分配空间 !");
        }
        // Set before the lines are read; the array is zeroed, so a record abandoned halfway still
        // holds plain values.
        out.seam_count = count;
        for (int i = 0; i < count; ++i) {
            Seam& s = out.seams[i];
            s.tag = ar_.readInt32();
            s.active = ar_.readInt32();
            if (!read_line(s.line1) || !read_line(s.line2)) return fail();
        }
        return ReadResult::Ok;
    }

    ReadResult read_attachments(ParsedRecord& out) {
        const int32_t count = ar_.readCount(kMaxAttachments, kAttachmentBytes);
        if (count < 0) return fail();
        if (count > 0) {
            out.attachments = new (std::nothrow) Attachment[count]();
            if (!out.attachments) return refuse("内存空间不足，不能再为缝合线分配空间 !");
        }
        out.attachment_count = count;
        for (int i = 0; i < count; ++i) {
            Attachment& a = out.attachments[i];
            a.active = ar_.readInt32();
            if (!read_line(a.line)) return fail();
            a.start_angle = ar_.readDouble();
            a.end_angle = ar_.readDouble();
            a.height = ar_.readDouble();
        }
        // The three doubles of the last attachments are not tested inside the loop, so a short
        // file shows up here.
        return ar_.ok() ? ReadResult::Ok : fail();
    }

    // Grid size of the panel that garment panel number n will be, or 0 for none.
    double grid_size_of(const ParsedRecord& out, int n) const {
        // Garment panels count from 1. With 3 existing panels, number 3 is the target's panels[2]
        // and number 5 the record's panels[1].
        if (n >= 1 && n <= existing_) return target_->panels[n - 1].grid_size;
        if (n > existing_ && n <= existing_ + out.panel_count)
            return out.panels[n - existing_ - 1].grid_size;
        return 0.0;
    }

    bool line_fits(const ParsedRecord& out, const PatternLine& line) const {
        // A size of 0 means the line names no panel; its points are then only tested for being
        // finite.
        const double a = grid_size_of(out, line.panel_number);
        for (int i = 0; i < line.point_count; ++i) {
            const Point2& v = line.grid_points[i];
            if (!finite(v.x) || !finite(v.y)) return false;
            // Measured in cells, not in length units: with a grid size of 0.5 a coordinate may
            // reach 5e8.
            if (a > 0.0 && (std::fabs(v.x / a) > kMaxLineCells || std::fabs(v.y / a) > kMaxLineCells))
                return false;
        }
        return true;
    }

    bool lines_fit(const ParsedRecord& out) const {
        for (int i = 0; i < out.seam_count; ++i)
            if (!line_fits(out, out.seams[i].line1) || !line_fits(out, out.seams[i].line2))
                return false;
        for (int i = 0; i < out.attachment_count; ++i)
            if (!line_fits(out, out.attachments[i].line)) return false;
        return true;
    }

    // Reads everything about panel k that follows the lines and, if it has a grid, builds that
    // grid and fills in the particles. It makes panel k the current panel on the way, and
    // g_current_panel then points into the temporary record.
    ReadResult read_panel_state(ParsedRecord& out, int k) {
        ClothPanel& p = out.panels[k];
        p.simulate = ar_.readInt32();
        Point5* colours[] = {&p.ambient, &p.diffuse, &p.specular, &p.emission, &p.transparency};
        for (Point5* c : colours) {
            c->x = ar_.readDouble();
            c->y = ar_.readDouble();
            c->z = ar_.readDouble();
        }
        p.shininess = ar_.readDouble();
        p.material_factor = ar_.readDouble();
        p.fuzziness = ar_.readDouble();
        char shape = 0;
        ar_.readBytes(&shape, 1);
        p.shape = shape;
        p.thickness = ar_.readDouble();
        p.upright_angle = ar_.readDouble();
        p.round_angle = ar_.readDouble();
        p.density = ar_.readDouble();
        p.elasticity = ar_.readDouble();
        p.stretch_divisor = ar_.readDouble();
        const std::string name = ar_.readText();
        const std::string texture_path = ar_.readText();
        const int32_t textured = ar_.readInt32();
        // Any flag but 0 or 1 is damage. Tiling numbers follow only after a 1, so a wrong flag
        // would leave the position of the next field unknown.
        if (!ar_.ok() || (textured != 0 && textured != 1)) return fail();
        if (textured == 1) {
            out.textures[k].textured = true;
            out.textures[k].across = ar_.readInt32();
            out.textures[k].down = ar_.readInt32();
            if (!ar_.ok()) return fail();
        }
        if (placement_ == Placement::Frame) {
            copy_to_field(p.name, name);
        } else {
            char numbered[32];
            // With 3 existing panels the record's first one is called "面片-4". The stored name has
            // been read only to get past it.
            std::snprintf(numbered, sizeof numbered, "面片-%d", existing_ + k + 1);
            copy_to_field(p.name, numbered);
        }
        copy_to_field(p.texture_path, texture_path);
        p.rebuild = 0;

        // A panel saved before its grid was built has no particles: it is built on next use.
        if (p.rows == 0 || p.columns == 0) {
            // Either one may have been non-zero; both are cleared so that later code sees one form
            // of a panel without a grid.
            p.rows = p.columns = 0;
            p.rebuild = 1;
            return ReadResult::Ok;
        }
        // Beyond the work grids Tarnet keeps the kinds as allocated (every node a particle),
        // so every node's particle must be in the file before the grid is allocated.
        if (!rasterised(p) &&
            size_t(p.rows) > ar_.remaining() / kParticleBytes / size_t(p.columns))
            return fail();
        // The bytes were weighed above only for grids beyond Tarnet's size. Smaller ones are
        // bounded by kTarnetMaxGrid in both directions and are checked once their particles are
        // known.
        if (!allocate_panel_grid(p)) return refuse(" 没有足够的内存空间来创建面片!");

        // The calls below take no argument and work on the bound panel, so the cursor must be set
        // and bound before them, and the grid allocated before that.
        g_current_panel = &p;
        bind_tarnet_data();
        calcul_parameter();
        calcul_key_matrix();
        cal_plg_index();

        // The file stores no particle count. It follows from the node kinds as they stand after
        // the calls above, so the geometry read earlier decides how many particle records are
        // expected.
        size_t particles = 0;
        for (int i = 0; i < p.rows; ++i)
            for (int j = 0; j < p.columns; ++j) particles += is_particle_kind(p.node_states[i][j]);
        // Checked as one sum before any particle is read: 80 particles need 80 * 92 = 7360 bytes.
        if (particles > ar_.remaining() / kParticleBytes) return fail();

        // Columns outside, rows inside: the particles have no index of their own in the file, so
        // write_garment must walk the nodes in this same order.
        for (int j = 0; j < p.columns; ++j)
            for (int i = 0; i < p.rows; ++i) {
                if (!is_particle_kind(p.node_states[i][j])) continue;
                Point5& initial = p.initial_positions[i][j];
                initial.x = ar_.readDouble();
                initial.y = ar_.readDouble();
                initial.z = ar_.readDouble();
                const int32_t kind = ar_.readInt32();
                // The writer writes only particles; any other kind is not from it.
                if (!is_particle_kind(kind)) return fail();
                // The stored kind replaces the computed one. As both are particle kinds, the set
                // of nodes visited by this loop does not change under it.
                p.node_states[i][j] = kind;
                Point5& pos = p.positions[i][j];
                pos.x = ar_.readDouble();
                pos.y = ar_.readDouble();
                pos.z = ar_.readDouble();
                pos.u = ar_.readDouble();
                pos.v = ar_.readDouble();
                Point5& vel = p.velocities[i][j];
                vel.x = ar_.readDouble();
                vel.y = ar_.readDouble();
                vel.z = ar_.readDouble();
                // The velocity is read in any case to keep the position in the file, then dropped
                // for a panel that is not simulated.
                if (p.simulate == 0) vel = Point5{};
                p.previous_velocities[i][j] = vel;
            }
        if (!ar_.ok()) return fail();

        // Run last, when all positions are in place. Like the calls before the loop, these work on
        // the current panel.
        calcul_normal_o();
        calcul_normal_dnormal();
        build_panel_triangles();
        get_panel_center_minmax();
        return ReadResult::Ok;
    }

    Archive& ar_;
    Placement placement_;
    const Garment* target_;
    int existing_ = 0;
    int panel_count_ = 0;
};

ReadResult parse_record(Archive& ar, Placement placement, const Garment* target, ParsedRecord& out) {
    RecordReader reader(ar, placement, target);
    return reader.read(out);
}

// Full-capacity tables for a garment that a record replaces.
struct FullTables {
    std::unique_ptr<ClothPanel[]> panels;
    std::unique_ptr<Seam[]> seams;
    std::unique_ptr<Attachment[]> attachments;

    // A false result may leave some tables made; the unique_ptrs free them. No member is handed
    // out here, so the caller can just drop the object.
    bool allocate() {
        panels.reset(new (std::nothrow) ClothPanel[kMaxPanels]());
        if (!panels) return false;
        // Every slot gets a usable grid size, including those past the garment's panel count that
        // no record fills.
        for (int i = 0; i < kMaxPanels; ++i) panels[i].grid_size = kDefaultGridSize;
        seams.reset(new (std::nothrow) Seam[kMaxSeams]());
        attachments.reset(new (std::nothrow) Attachment[kMaxAttachments]());
        return seams && attachments;
    }
};

// Only the first panel_count panels have their grids released, so the count must cover every panel
// that owns one. The garment's name is left as it is.
void free_garment_tables(Garment& g) {
    if (g.panels) {
        const int count = std::min(std::max(g.panel_count, 0), kMaxPanels);
        for (int i = 0; i < count; ++i) release_panel_grid(g.panels[i]);
    }
    delete[] g.panels;
    delete[] g.seams;
    delete[] g.attachments;
    g.panels = nullptr;
    g.seams = nullptr;
    g.attachments = nullptr;
    g.panel_count = g.seam_count = g.attachment_count = 0;
}

void attach_textures(ClothPanel& p, const TextureRef& t) {
    // Cleared first, since the panel may end up with no image: not textured, no texture manager,
    // an empty path or a failed fetch.
    p.texture = p.texture_copy1 = p.texture_copy2 = nullptr;
    if (!t.textured || !g_texture_manager || p.texture_path[0] == 0) return;
    TextureImage* image = g_texture_manager->getTexture(p.texture_path);
    if (!image) return;
    image->tilesAcross = t.across;
    image->tilesDown = t.down;
    // All three pointers name the same image; no copy of the image is made.
    p.texture = p.texture_copy1 = p.texture_copy2 = image;
}

// Puts a whole record into garment g (current in the current cloth set) and binds its seams
// and attachments. Cannot fail: Frame takes the record's tables as they are, Replace and
// Append are handed full-capacity tables (`full`).
void commit_record(ParsedRecord& rec, Garment& g, Placement placement, FullTables* full, bool scene_section = false) {
    // The binding calls at the end take no garment and rely on this cursor.
    g_current_garment = &g;
    int first = 0;
    if (placement == Placement::Frame) {
        // The old tables are freed before the new pointers go in. Nulling the record's pointers
        // afterwards keeps its destructor from freeing what the garment now owns.
        free_garment_tables(g);
        g.panels = rec.panels;
        g.seams = rec.seams;
        g.attachments = rec.attachments;
        rec.panels = nullptr;
        rec.seams = nullptr;
        rec.attachments = nullptr;
        g.panel_count = rec.panel_count;
    } else {
        if (placement == Placement::Append && g.panels) {
            // The existing panels move into the new table with their grids.
            first = std::min(std::max(g.panel_count, 0), kMaxPanels);
            // A plain struct copy takes the grid pointers along, so each grid briefly has two
            // holders until the old array is deleted.
            for (int k = 0; k < first; ++k) full->panels[k] = g.panels[k];
            // Deletes only the array, not the grids. With the pointer null and the count 0, the
            // free_garment_tables call below cannot release the grids that have just moved.
            delete[] g.panels;
            g.panels = nullptr;
            g.panel_count = 0;
        }
        free_garment_tables(g);
        g.panels = full->panels.release();
        g.seams = full->seams.release();
        g.attachments = full->attachments.release();
        for (int k = 0; k < rec.panel_count; ++k) {
            ClothPanel& slot = g.panels[first + k];
            release_panel_grid(slot);
            slot = rec.panels[k];  // the grid moves with the record's pointers
        }
        // Only the array goes; the grids belong to the garment's slots now. With the pointer null,
        // the destructor does not touch them either.
        delete[] rec.panels;
        rec.panels = nullptr;
        g.panel_count = first + rec.panel_count;
        for (int i = 0; i < rec.seam_count; ++i) g.seams[i] = rec.seams[i];
        for (int i = 0; i < rec.attachment_count; ++i) g.attachments[i] = rec.attachments[i];
    }
    rec.panel_count = 0;
    // Set after free_garment_tables, which zeroes the counts.
    g.seam_count = rec.seam_count;
    g.attachment_count = rec.attachment_count;
    // A frame takes the stored name; a record appended from a cloth file has it read and
    // dropped, so the garment keeps its own. A scene's garments come back under their names
    // into slots that have none.
    if (placement == Placement::Frame || (scene_section && g.name[0] == 0)) copy_to_field(g.name, rec.name);

    // Only the panels of this record: with first = 3, panels[3] takes textures[0]. Panels that
    // were there before keep their images.
    for (int k = 0; k < g.panel_count - first; ++k)
        attach_textures(g.panels[first + k], rec.textures[k]);

    // The last panel becomes current, or none for an empty garment, so the cursor no longer points
    // into the parsed record.
    g_current_panel = g.panel_count > 0 ? &g.panels[g.panel_count - 1] : nullptr;
    // Garment, panel and tables are in place by now. Binding comes before the seam and attachment
    // calls, and seaming_garment runs after both info calls.
    bind_sutrel_data();
    info_seaming_garment();
    info_attach_garment();
    g_sim_in_step = 1;
    seaming_garment();
    bind_tarnet_data();
    get_garment_center_minmax();
}

// One record into garment g with everything restored when it does not read whole. A refusal
// has been shown; a damaged record is left to the caller to report.
ReadResult read_record_into(Archive& ar, Garment& g, Placement placement, bool whole_file = false) {
    // Taken before parsing, because the reader overwrites the settings and winds from its first
    // values on.
    SavedState saved = save_state();
    ParsedRecord rec;
    ReadResult r = parse_record(ar, placement, &g, rec);
    // A file holds one record: bytes after it mean the file is damaged.
    if (r == ReadResult::Ok && whole_file && ar.remaining() != 0) {
        ar.fail();
        r = ReadResult::Damaged;
    }
    if (r != ReadResult::Ok) {
        // Runs before `rec` is destroyed, so the current panel is set back while the temporary
        // panel it pointed to still exists.
        restore_state(saved);
        return r;
    }
    // Counted only once the record has read whole; a damaged record leaves the generation alone.
    ++g_cloth_generation;
    // Fresh full-capacity tables even when appending: the garment's own may be a frame's
    // exact ones, which hold no further panel.
    FullTables full;
    if (placement != Placement::Frame && !full.allocate()) {
        message_box_ok(" 没有足够的内存空间来创建面片!");
        ar.fail();
        restore_state(saved);
        return ReadResult::Refused;
    }
    commit_record(rec, g, placement, &full);
    return ReadResult::Ok;
}

// n counts from 1. It is tested against the table's capacity, not against garment_count, so a slot
// past the last garment can be asked for; the open functions then raise the count to n.
Garment* garment_of_current_set(int n) {
    ClothSet* set = g_current_cloth_set;
    if (!set || !set->garments || n < 1 || n > kMaxGarments) return nullptr;
    return &set->garments[n - 1];
}

void write_line(Archive& ar, const PatternLine& line) {
    // The clamped count is the one written, so it always agrees with the number of points that
    // follow.
    const int count = std::min(std::max(line.point_count, 0), kMaxLinePoints);
    ar.writeInt32(line.panel_number);
    ar.writeInt32(count);
    for (int i = 0; i < count; ++i) {
        ar.writeDouble(line.layout_points[i].x);
        ar.writeDouble(line.layout_points[i].y);
        ar.writeDouble(line.grid_points[i].x);
        ar.writeDouble(line.grid_points[i].y);
    }
}

// strnlen stops at the field's end, so a text filling the whole field without a terminating zero
// is not read beyond it.
std::string field_text(const char* field) { return std::string(field, strnlen(field, kClothTextSize)); }

// Opens a cloth file with its optional "ver" tag; the message when it cannot be opened.
bool open_cloth_archive(const std::string& path, Archive& ar, const char* missing_format) {
    // Stands for files without a tag and clears the version left by the file opened before.
    g_file_version = 0;
    ar = Archive::openRead(path);
    if (!ar.ok()) {
        char text[1024];
        std::snprintf(text, sizeof text, missing_format, path.c_str());
        message_refused_file(path, ar.refusal(), text);
        return false;
    }
    // A cloth file read as version 0 carries on after its tag, "ver" or not.
    ar.readHeader(false);
    return true;
}

// Names the user is asked for must end the question on Cancel or on an answer tried before.
template <typename Taken>
void ask_for_unique_name(char* field, const std::string& proposed, const std::string& caption,
                         const std::string& label, Taken taken) {
    // `taken` is asked about the field itself in each round, so the loop ends as soon as the name
    // is free. On Cancel or a repeated answer the field keeps its name, although another item has
    // it too.
    std::set<std::string> tried;
    while (taken(field_text(field))) {
        std::optional<std::string> answer = ui_services().askNewName(
            proposed, caption, label + "'" + field_text(field) + "'已存在. 请另给一个特别的名字.");
        if (!answer || !tried.insert(*answer).second) return;
        // A name that is in use is not stored; the question comes again, still quoting the old
        // one.
        if (taken(*answer)) continue;
        copy_to_field(field, kClothTextSize, *answer);
    }
}

}  // namespace

// Writes g_current_garment in the order RecordReader::read expects: geometry of all panels first,
// the state of all panels last, with seams and attachments between. Any change here needs the same
// change there.
void write_garment(Archive& ar) {
    for (double* v : kSettings) ar.writeDouble(*v);
    write_winds_section(ar);
    const Garment* g = g_current_garment;
    if (!g) {
        // No garment: an empty record that reads back as one.
        ar.writeText("");
        // The counts of panels, seams and attachments.
        for (int i = 0; i < 3; ++i) ar.writeInt32(0);
        return;
    }
    ar.writeText(field_text(g->name));
    const int panels = g->panels ? std::min(std::max(g->panel_count, 0), kMaxPanels) : 0;
    ar.writeInt32(panels);
    for (int k = 0; k < panels; ++k) {
        const ClothPanel& p = g->panels[k];
        const bool grid = panel_has_grid(p);
        ar.writeDouble(p.grid_size);
        ar.writeDouble(p.width);
        ar.writeDouble(p.height);
        // A panel without its grid yet is stored with none, so that no particles are expected.
        ar.writeInt32(grid ? p.rows : 0);
        // Rows and columns are zeroed together; the reader then marks the panel for rebuilding and
        // expects no particles.
        ar.writeInt32(grid ? p.columns : 0);
        const int points = std::min(std::max(p.outline_count, 0), kMaxOutlinePoints);
        ar.writeInt32(points);
        for (int i = 0; i < points; ++i) {
            ar.writeDouble(p.layout_outline[i].x);
            ar.writeDouble(p.layout_outline[i].y);
            ar.writeDouble(p.grid_outline[i].x);
            ar.writeDouble(p.grid_outline[i].y);
        }
    }
    const int seams = g->seams ? std::min(std::max(g->seam_count, 0), kMaxSeams) : 0;
    ar.writeInt32(seams);
    for (int i = 0; i < seams; ++i) {
        ar.writeInt32(g->seams[i].tag);
        ar.writeInt32(g->seams[i].active);
        write_line(ar, g->seams[i].line1);
        write_line(ar, g->seams[i].line2);
    }
    const int attachments =
        g->attachments ? std::min(std::max(g->attachment_count, 0), kMaxAttachments) : 0;
    ar.writeInt32(attachments);
    for (int i = 0; i < attachments; ++i) {
        const Attachment& a = g->attachments[i];
        ar.writeInt32(a.active);
        write_line(ar, a.line);
        ar.writeDouble(a.start_angle);
        ar.writeDouble(a.end_angle);
        ar.writeDouble(a.height);
    }
    for (int k = 0; k < panels; ++k) {
        const ClothPanel& p = g->panels[k];
        ar.writeInt32(p.simulate);
        for (const Point5* c : {&p.ambient, &p.diffuse, &p.specular, &p.emission, &p.transparency}) {
            ar.writeDouble(c->x);
            ar.writeDouble(c->y);
            ar.writeDouble(c->z);
        }
        ar.writeDouble(p.shininess);
        ar.writeDouble(p.material_factor);
        ar.writeDouble(p.fuzziness);
        ar.writeBytes(&p.shape, 1);
        ar.writeDouble(p.thickness);
        ar.writeDouble(p.upright_angle);
        ar.writeDouble(p.round_angle);
        ar.writeDouble(p.density);
        ar.writeDouble(p.elasticity);
        ar.writeDouble(p.stretch_divisor);
        ar.writeText(field_text(p.name));
        ar.writeText(field_text(p.texture_path));
        // The flag follows the loaded image, not the path: a panel whose texture could not be
        // fetched keeps its path in the file but gets flag 0 and no tiling.
        if (p.texture) {
            ar.writeInt32(1);
            ar.writeInt32(p.texture->tilesAcross);
            ar.writeInt32(p.texture->tilesDown);
        } else {
            ar.writeInt32(0);
        }
        if (!panel_has_grid(p)) continue;
        // The file holds no node index, so this column-first walk and the kind test have to match
        // the loop in read_panel_state.
        for (int j = 0; j < p.columns; ++j)
            for (int i = 0; i < p.rows; ++i) {
                const int32_t kind = p.node_states[i][j];
                if (!is_particle_kind(kind)) continue;
                const Point5& initial = p.initial_positions[i][j];
                ar.writeDouble(initial.x);
                ar.writeDouble(initial.y);
                ar.writeDouble(initial.z);
                ar.writeInt32(kind);
                const Point5& pos = p.positions[i][j];
                for (double v : {pos.x, pos.y, pos.z, pos.u, pos.v}) ar.writeDouble(v);
                const Point5& vel = p.velocities[i][j];
                for (double v : {vel.x, vel.y, vel.z}) ar.writeDouble(v);
            }
    }
}

// Replaces the current garment, stored name included, with tables just as large as the record
// needs. On false the garment keeps its tables.
bool read_garment(Archive& ar) {
    if (!g_current_garment) return false;
    return read_record_into(ar, *g_current_garment, Placement::Frame) == ReadResult::Ok;
}

// Adds the record's panels behind those of the current garment, which keeps its own name.
bool append_garment(Archive& ar) {
    if (!g_current_garment) return false;
    return read_record_into(ar, *g_current_garment, Placement::Append) == ReadResult::Ok;
}

void write_cloth_set(Archive& ar) {
    // While replay frames are loaded the frame on show is what the user sees: it is saved.
    ClothSet* set = nullptr;
    if (g_cloth_sets && g_cloth_set_count >= 1) {
        // The first set is the default. The current one is taken instead only if its pointer lies
        // within the table, so a stale or null cursor cannot choose the set.
        set = &g_cloth_sets[0];
        if (g_current_cloth_set >= g_cloth_sets && g_current_cloth_set < g_cloth_sets + g_cloth_set_count)
            set = g_current_cloth_set;
    }
    if (!set || !set->garments) {
        // A lone 0 marks that no set is stored; ClothSetRead::parse then takes it as an empty
        // result, not as damage.
        ar.writeInt32(0);
        return;
    }
    ar.writeInt32(1);
    g_current_cloth_set = set;
    const int count = std::min(std::max(set->garment_count, 0), kMaxGarments);
    ar.writeInt32(count);
    for (int n = 0; n < count; ++n) {
        // write_garment takes its garment from this cursor, which is left on the last garment
        // written.
        g_current_garment = &set->garments[n];
        write_garment(ar);
    }
}

struct ClothSetRead::Parsed {
    // Number, counted from 1, of the garment slot that takes the first record.
    int start = 1;
    int records = 0;
    bool empty = true;  // no cloth set stored
    // Filled only when a set is stored, so dropping an empty result restores nothing.
    std::optional<SavedState> saved;
    std::vector<ParsedRecord> parsed;
    std::vector<FullTables> tables;
};

ClothSetRead::ClothSetRead() = default;

// A set parsed but never committed has already changed the settings and winds; dropping it here
// puts them back.
ClothSetRead::~ClothSetRead() { drop(); }

void ClothSetRead::drop() {
    if (parsed_ && parsed_->saved) restore_state(*parsed_->saved);
    parsed_.reset();
}

// Reads all records into temporaries and allocates their final tables too, so that commit has
// nothing left to read. After true the globals hold the last record's settings until commit keeps
// them or drop undoes them.
bool ClothSetRead::parse(Archive& ar) {
    drop();
    const int32_t flag = ar.readInt32();
    if (!ar.ok()) {
        show_damaged_file_message(ar.path());
        return false;
    }
    auto p = std::make_unique<Parsed>();
    // No set stored: the default Parsed has `empty` true, which lets commit succeed without
    // touching the store.
    if (flag != 1) {
        parsed_ = std::move(p);
        return true;
    }
    p->empty = false;

    // Where the records go: a set without panels takes them from garment 1 on, a set with
    // garments of its own keeps them and takes the records after them.
    ClothSet* set = g_cloth_sets ? &g_cloth_sets[0] : nullptr;
    if (set && !set->garments) {
        ar.fail();
        return false;
    }
    if (set && set->garments) {
        const int count = std::min(std::max(set->garment_count, 0), kMaxGarments);
        // One garment with panels is enough to keep them all: with 3 garments of which only the
        // second has panels, start is 4. If none has panels, it stays 1 and the slots are reused.
        for (int n = 0; n < count; ++n)
            if (set->garments[n].panel_count > 0) p->start = count + 1;
    }
    const int32_t records = ar.readInt32();
    if (!ar.ok() || records < 0) {
        ar.fail();
        show_damaged_file_message(ar.path());
        return false;
    }
    // With start 4 and 8 records, 3 + 8 = 11 garments would exceed the ten slots. The 64-bit sum
    // holds for any stored count.
    if (p->start - 1 + int64_t(records) > kMaxGarments) {
        message_box_ok("打开布料的数量太多 !");
        ar.fail();
        return false;
    }
    p->records = records;

    // Taken once, before the first record: each record overwrites the same globals, and a failure
    // in any of them must go back to the state before all.
    p->saved = save_state();
    p->parsed.resize(size_t(records));
    p->tables.resize(size_t(records));
    for (int i = 0; i < records; ++i) {
        const ReadResult r = parse_record(ar, Placement::Replace, nullptr, p->parsed[size_t(i)]);
        bool ok = r == ReadResult::Ok;
        if (ok && !p->tables[size_t(i)].allocate()) {
            message_box_ok(" 没有足够的内存空间来创建面片!");
            ok = false;
        }
        if (!ok) {
            if (r == ReadResult::Damaged) show_damaged_file_message(ar.path());
            ar.fail();
            // The finished records are freed with p when it goes out of scope; parsed_ stays
            // empty, so a later commit returns false.
            restore_state(*p->saved);
            return false;
        }
    }
    parsed_ = std::move(p);
    return true;
}

bool ClothSetRead::commit() {
    if (!parsed_) return false;
    // Moved out first, so the destructor finds nothing to drop and the settings just read stay in
    // force.
    std::unique_ptr<Parsed> p = std::move(parsed_);
    if (p->empty) return true;
    const int start = p->start;
    const int records = p->records;
    if (!g_cloth_sets) {
        create_cloth_set();
        if (!g_cloth_sets || !g_cloth_sets[0].garments) {
            restore_state(*p->saved);
            return false;
        }
        ClothSet* set = &g_cloth_sets[0];
        g_current_cloth_set = set;
        set->garment_count = 1;
        char name[32];
        std::snprintf(name, sizeof name, "面片群-%d", 1);
        copy_to_field(set->garments[0].name, name);
        clear_garment(1);
    }
    // Replay frames give way to the one editing set; their records are freed, not dropped.
    for (int i = 1; i < g_cloth_set_count; ++i) {
        // free_cloth_set takes no argument and frees the current set, so the cursor has to be
        // moved on to each set in turn.
        g_current_cloth_set = &g_cloth_sets[i];
        free_cloth_set();
    }
    g_cloth_set_count = 1;
    ClothSet* set = &g_cloth_sets[0];
    g_current_cloth_set = set;
    g_current_garment = &set->garments[0];

    // Record i goes to slot start - 1 + i: with start 4, the first record fills garments[3].
    for (int i = 0; i < records; ++i)
        commit_record(p->parsed[size_t(i)], set->garments[start - 1 + i], Placement::Replace, &p->tables[size_t(i)],
                      true);
    // Never lowers the count: a set of 3 empty garments that takes 1 record still has 3.
    set->garment_count = std::max(set->garment_count, start - 1 + records);
    bind_tarnet_data();
    get_cloth_center_minmax();
    return true;
}

// When parse fails it has already put the globals back, so nothing is left to undo here.
bool read_cloth_set(Archive& ar) {
    ClothSetRead read;
    return read.parse(ar) && read.commit();
}

bool save_garment_file(const std::string& path, int n) {
    Garment* g = garment_of_current_set(n);
    if (!g) return false;
    Archive ar = Archive::openWrite(path);
    ar.writeHeader(kClothFileVersion);
    g_current_garment = g;
    write_garment(ar);
    // Write errors are looked at only here, after closing, which is why the writer itself returns
    // nothing.
    if (!ar.close()) {
        message_box_ok(path + "该文件不能写" + ar.failureReason());
        return false;
    }
    return true;
}

// Loads one file into garment n of the current set and then settles its names. The slot is looked
// up after the file is opened, so a missing file is reported even when n is out of range.
bool open_garment_file(const std::string& path, int n) {
    // Only a placeholder that open_cloth_archive replaces with the opened file.
    Archive ar = Archive::fromBytes({});
    if (!open_cloth_archive(path, ar, "找不到文件%s.")) return false;
    Garment* g = garment_of_current_set(n);
    if (!g) return false;
    g_current_garment = g;
    // Every caller means the file's garment to become garment n: it replaces what was there.
    const ReadResult r = read_record_into(ar, *g, Placement::Replace, true);
    if (r == ReadResult::Damaged) show_damaged_file_message(path);
    if (r != ReadResult::Ok) return false;
    // Filling a slot past the end makes it, and the slots before it, count as garments.
    if (g_current_cloth_set->garment_count < n) g_current_cloth_set->garment_count = n;
    ensure_unique_garment_names(n);
    return true;
}

// Unlike open_garment_file it keeps the stored names and asks no questions about them, so a
// sequence of frames loads without name dialogs.
bool open_garment_frame(const std::string& path, int n) {
    Archive ar = Archive::fromBytes({});
    if (!open_cloth_archive(path, ar, "%s该文件不存在.")) return false;
    Garment* g = garment_of_current_set(n);
    if (!g) return false;
    g_current_garment = g;
    const ReadResult r = read_record_into(ar, *g, Placement::Frame, true);
    if (r == ReadResult::Damaged) show_damaged_file_message(path);
    if (r != ReadResult::Ok) return false;
    if (g_current_cloth_set->garment_count < n) g_current_cloth_set->garment_count = n;
    return true;
}

// Prefix "walk", garment 2 and frame 15 give "walk_2_15.3d".
std::string frame_file_name(const std::string& prefix, int garment, int frame) {
    return prefix + "_" + std::to_string(garment) + "_" + std::to_string(frame) + ".3d";
}

// Returns 1 when the whole range has replaced the store, 0 when nothing was replaced. Each frame
// becomes a cloth set of its own with the same number of garments.
int load_replay_frames(const std::string& prefix, int garments, int first, int last, int step) {
    if (step <= 0 || garments < 1 || garments > kMaxGarments) return 0;
    // Worked out in 64 bits, since last - first may not fit an int. First 1, last 10 and step 5
    // give 10 / 5 = 2 frames, numbers 1 and 6.
    const int64_t frames = (int64_t(last) - first + 1) / step;
    if (frames <= 0 || frames > INT32_MAX) return 0;

    // The frames are built beside the store, which stays as it was until all have read.
    ClothSet* table = new (std::nothrow) ClothSet[size_t(frames)]();
    if (!table) {
        message_box_ok(" 没有足够的内存空间来创建布料!");
        return 0;
    }
    auto free_table = [&] {
        // The loop needs the cursor for free_cloth_set, so it is kept and put back. Callers run
        // restore_state first, so what is kept points into the store and not into the table being
        // deleted.
        ClothSet* keep = g_current_cloth_set;
        for (int64_t m = 0; m < frames; ++m) {
            g_current_cloth_set = &table[m];
            free_cloth_set();
        }
        delete[] table;
        g_current_cloth_set = keep;
    };

    SavedState saved = save_state();
    for (int64_t m = 0; m < frames; ++m) {
        // Ten garment slots, as every set has, so that freeing a set never runs past them;
        // made frame by frame, so that a missing frame is found before a long range is made.
        table[m].garments = new (std::nothrow) Garment[kMaxGarments]();
        if (!table[m].garments) {
            message_box_ok(" 没有足够的内存空间来创建布料!");
            restore_state(saved);
            free_table();
            return 0;
        }
        table[m].garment_count = garments;
        const int frame = int(first + m * step);
        // open_garment_frame looks up garment i in the current set, so the set must be current
        // before the inner loop.
        g_current_cloth_set = &table[m];
        for (int i = 1; i <= garments; ++i) {
            // A missing or damaged frame has been reported by the frame reader.
            if (!open_garment_frame(frame_file_name(prefix, i, frame), i)) {
                restore_state(saved);
                free_table();
                return 0;
            }
        }
        bind_tarnet_data();
        get_cloth_center_minmax();
    }

    // The cursors already point into the new table. They and the drawing switch are kept here and
    // put back below, so they hold whatever free_all_cloth_sets does to them.
    const bool drawing = g_drawing_enabled;
    ClothSet* shown = g_current_cloth_set;
    Garment* garment = g_current_garment;
    ClothPanel* panel = g_current_panel;
    free_all_cloth_sets();
    // The store takes over the table; free_table must not run from here on.
    g_cloth_sets = table;
    g_cloth_set_count = int32_t(frames);
    g_current_cloth_set = shown;
    g_current_garment = garment;
    g_current_panel = panel;
    g_drawing_enabled = drawing;
    bind_tarnet_data();
    return 1;
}

// Copies into the working directory. Copying is attempted for each textured panel and a failure is
// not reported; a file of the same name there is overwritten.
void copy_garment_textures() {
    const Garment* g = g_current_garment;
    if (!g || !g->panels) return;
    std::error_code ec;
    const std::string folder = std::filesystem::current_path(ec).string();
    if (ec) return;
    const int count = std::min(std::max(g->panel_count, 0), kMaxPanels);
    for (int k = 0; k < count; ++k) {
        const ClothPanel& p = g->panels[k];
        if (!p.texture || p.texture_path[0] == 0) continue;
        const std::string stored = field_text(p.texture_path);
        // When the stored path leads to no file, its local form is used, and the copy then fails
        // quietly.
        const std::string source = find_local_path(stored).value_or(to_local_path(stored));
        const std::string target = join_path(folder, file_name_of(stored));
        // The texture may already be the file in the working directory, and a file is not to be
        // copied onto itself.
        if (std::filesystem::equivalent(source, target, ec)) continue;
        std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, ec);
    }
}

void copy_cloth_set_textures() {
    if (!g_cloth_sets || !g_cloth_sets[0].garments) return;
    // Takes the first set, not the one on show, and makes it current.
    ClothSet* set = &g_cloth_sets[0];
    g_current_cloth_set = set;
    const int count = std::min(std::max(set->garment_count, 0), kMaxGarments);
    for (int n = 0; n < count; ++n) {
        g_current_garment = &set->garments[n];
        copy_garment_textures();
    }
}

void ensure_unique_garment_names(int n) {
    ClothSet* set = g_current_cloth_set;
    Garment* g = garment_of_current_set(n);
    if (!set || !g) return;
    g_current_garment = g;
    // n is included even if garment_count has not reached it yet.
    const int garments = std::min(std::max(set->garment_count, n), kMaxGarments);

    char proposed[32];
    std::snprintf(proposed, sizeof proposed, "布料%d", n);
    // The garment is left out of the comparison by address, so its own name does not count as
    // taken.
    ask_for_unique_name(g->name, proposed, "设置新的布料名", "布料名: ", [&](const std::string& name) {
        for (int m = 0; m < garments; ++m)
            if (&set->garments[m] != g && field_text(set->garments[m].name) == name) return true;
        return false;
    });

    if (!g->panels) return;
    const int panels = std::min(std::max(g->panel_count, 0), kMaxPanels);
    for (int k = 0; k < panels; ++k) {
        // Panel names must differ across all garments of the set, not just within this one. The
        // garment's name is settled first because the proposal below is built from it.
        ClothPanel* self = &g->panels[k];
        auto taken = [&](const std::string& name) {
            for (int m = 0; m < garments; ++m) {
                const Garment& other = set->garments[m];
                if (!other.panels) continue;
                const int count = std::min(std::max(other.panel_count, 0), kMaxPanels);
                for (int q = 0; q < count; ++q)
                    if (&other.panels[q] != self && field_text(other.panels[q].name) == name)
                        return true;
            }
            return false;
        };
        // Garment "布料2" with panel "面片-1" proposes "布料2_面片-1".
        ask_for_unique_name(self->name, field_text(g->name) + "_" + field_text(self->name),
                            "设置新的衣片名", "衣片名: ", taken);
    }
}

// Its effect is the cursor: g_current_garment ends on the last garment of the current set, and
// stays as it was when there is none.
void walk_current_garments() {
    ClothSet* set = g_current_cloth_set;
    if (!set || !set->garments) return;
    const int count = std::min(std::max(set->garment_count, 0), kMaxGarments);
    for (int n = 0; n < count; ++n) g_current_garment = &set->garments[n];
}
