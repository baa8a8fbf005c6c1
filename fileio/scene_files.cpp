#include "fileio/scene_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "animation/keyframes.h"
#include "animation/narration_keyframes.h"
#include "animation/sound_keyframes.h"
#include "fileio/characters_section.h"
#include "fileio/object_records.h"
#include "fileio/view_state.h"
#include "garment/cloth_file.h"
#include "garment/cloth_records.h"
#include "garment/simulation_setup.h"
#include "platform/paths.h"
#include "render/render_globals.h"
#include "render/texture_manager.h"
#include "scene/areas.h"
#include "scene/character.h"
#include "scene/lights_winds.h"
#include "scene/object_group.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/view_settings.h"
#include "scene/wall.h"

namespace {

// Takes every message of the check read: the real read shows them once.
class SilentUi final : public UiServices {
public:
    MessageAnswer messageBox(const std::string&, MessageButtons buttons, const std::string&) override {
        return buttons == MessageButtons::Ok || buttons == MessageButtons::OkCancel ? MessageAnswer::Ok
                                                                                    : MessageAnswer::Yes;
    }
    void infoAddLine(const std::string&) override {}
    void infoClear() override {}
    void waitSetCaption(const std::string&) override {}
    void waitSetText(const std::string&) override {}
    void waitSetLowerText(const std::string&) override {}
    void waitSetProgress(int) override {}
    void waitShow(bool) override {}
    void pumpMessages() override {}
    std::optional<std::string> askNewName(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> chooseOpenFile(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> chooseSaveFile(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    void requestRedraw() override {}
    void rebuildTree() override {}
};

// The simulation settings the cloth reader sets from a garment record.
double* const kSimulationDoubles[] = {
    &g_base_time_step,     &g_time_step,          &g_cloth_self_distance, &g_cloth_self_friction,
    &g_object_collision_distance, &g_object_collision_friction, &g_sim_step_count, &g_sim_time,
    &g_air_viscosity,      &g_air_viscosity_scaled, &g_gravity,           &g_max_speed,
    &g_sim_current_time};
int32_t* const kSimulationInts[] = {&g_collision_interval, &g_sim_in_step, &g_object_collision_on,
                                    &g_cloth_collision_on, &g_contact_count};
int32_t* const kViewInts[] = {&g_show_wireframe, &g_show_textures, &g_smooth_shading, &g_show_axes,
                              &g_show_seams,     &g_show_selected, &g_mouse_mode,     &g_measure_point_count};

template <typename T>
void swap_out(T& global, T& kept) {
    kept = std::exchange(global, T{});
}

// Everything a scene read writes, moved aside while a check read runs on empty tables and put
// back afterwards. Texture manager, perspective camera and background are lent as null, so the
// check loads no texture and leaves the camera alone.
class SceneSetAside {
public:
    SceneSetAside() {
        version_ = g_file_version;
        drawing_ = g_drawing_enabled;
        ui_ = &ui_services();
        set_ui_services(&silent_);
        swap_out(g_texture_manager, textures_);

        swap_out(g_scene_objects, objects_);
        swap_out(g_scene_object_count, object_count_);
        swap_out(g_current_object, current_object_);
        groups_.swap(g_object_groups.groups);
        std::memcpy(bounds_, g_scene_bounds, sizeof bounds_);
        std::memcpy(centre_, g_scene_centre, sizeof centre_);

        swap_out(g_characters, characters_);
        swap_out(g_character_count, character_count_);
        swap_out(g_current_character, current_character_);

        swap_out(g_cloth_sets, cloth_sets_);
        swap_out(g_cloth_set_count, cloth_set_count_);
        swap_out(g_current_cloth_set, current_cloth_set_);
        swap_out(g_current_garment, current_garment_);
        swap_out(g_current_panel, current_panel_);
        garment_number_ = g_current_garment_number;
        for (size_t i = 0; i < std::size(kSimulationDoubles); ++i) simulation_doubles_[i] = *kSimulationDoubles[i];
        for (size_t i = 0; i < std::size(kSimulationInts); ++i) simulation_ints_[i] = *kSimulationInts[i];

        swap_out(g_cloth_selection, cloth_selection_);
        swap_out(g_object_selection, object_selection_);
        swap_out(g_character_selection, character_selection_);
        swap_out(g_object_triangle_selection, object_triangles_);
        swap_out(g_character_triangle_selection, character_triangles_);

        lights_ = std::make_unique<LightTable>();
        std::memcpy(lights_.get(), &g_light_table, sizeof(LightTable));
        current_light_ = g_current_light;
        winds_ = std::make_unique<WindTable>();
        std::memcpy(winds_.get(), &g_wind_table, sizeof(WindTable));
        current_wind_ = g_current_wind;

        walls_.swap(g_walls.walls);
        wall_points_.swap(g_walls.selectedPoints);
        selected_walls_.swap(g_walls.selectedWalls);
        wall_centre_ = g_walls.selectionCentre;
        roaming_.swap(g_roaming_areas.areas);
        roaming_vertices_.swap(g_roaming_areas.selectedVertices);
        roaming_selected_.swap(g_roaming_areas.selectedAreas);
        jump_.swap(g_jump_areas.areas);
        jump_vertices_.swap(g_jump_areas.selectedVertices);
        jump_selected_.swap(g_jump_areas.selectedAreas);

        swap_out(g_perspective_camera, camera_);
        swap_out(g_perspective_background, background_);
        for (size_t i = 0; i < std::size(kViewInts); ++i) view_ints_[i] = *kViewInts[i];
        transform_speed_ = g_transform_speed;
        measured_distance_ = g_measured_distance;
        std::memcpy(axis_distances_, g_measured_axis_distances, sizeof axis_distances_);
    }

    ~SceneSetAside() {
        // What the check read built.
        free_object_table();
        free_all_characters();
        free_all_cloth_sets();
        clear_cloth_selection();
        clear_object_selection();
        clear_character_selection();
        g_walls.clear();
        g_roaming_areas.clear();
        g_jump_areas.clear();

        g_scene_objects = objects_;
        g_scene_object_count = object_count_;
        g_current_object = current_object_;
        g_object_groups.groups.swap(groups_);
        std::memcpy(g_scene_bounds, bounds_, sizeof bounds_);
        std::memcpy(g_scene_centre, centre_, sizeof centre_);

        g_characters = characters_;
        g_character_count = character_count_;
        g_current_character = current_character_;

        g_cloth_sets = cloth_sets_;
        g_cloth_set_count = cloth_set_count_;
        g_current_cloth_set = current_cloth_set_;
        g_current_garment = current_garment_;
        g_current_panel = current_panel_;
        g_current_garment_number = garment_number_;
        for (size_t i = 0; i < std::size(kSimulationDoubles); ++i) *kSimulationDoubles[i] = simulation_doubles_[i];
        for (size_t i = 0; i < std::size(kSimulationInts); ++i) *kSimulationInts[i] = simulation_ints_[i];

        g_cloth_selection = cloth_selection_;
        g_object_selection = object_selection_;
        g_character_selection = character_selection_;
        g_object_triangle_selection = object_triangles_;
        g_character_triangle_selection = character_triangles_;

        std::memcpy(&g_light_table, lights_.get(), sizeof(LightTable));
        g_current_light = current_light_;
        std::memcpy(&g_wind_table, winds_.get(), sizeof(WindTable));
        g_current_wind = current_wind_;

        g_walls.walls.swap(walls_);
        g_walls.selectedPoints.swap(wall_points_);
        g_walls.selectedWalls.swap(selected_walls_);
        g_walls.selectionCentre = wall_centre_;
        g_roaming_areas.areas.swap(roaming_);
        g_roaming_areas.selectedVertices.swap(roaming_vertices_);
        g_roaming_areas.selectedAreas.swap(roaming_selected_);
        g_jump_areas.areas.swap(jump_);
        g_jump_areas.selectedVertices.swap(jump_vertices_);
        g_jump_areas.selectedAreas.swap(jump_selected_);

        g_perspective_camera = camera_;
        g_perspective_background = background_;
        for (size_t i = 0; i < std::size(kViewInts); ++i) *kViewInts[i] = view_ints_[i];
        g_transform_speed = transform_speed_;
        g_measured_distance = measured_distance_;
        std::memcpy(g_measured_axis_distances, axis_distances_, sizeof axis_distances_);

        // The cloth reader bound the check's store to Tarnet.
        bind_tarnet_data();
        g_texture_manager = textures_;
        set_ui_services(ui_);
        g_drawing_enabled = drawing_;
        g_file_version = version_;
    }

    SceneSetAside(const SceneSetAside&) = delete;
    SceneSetAside& operator=(const SceneSetAside&) = delete;

private:
    int32_t version_ = 0;
    bool drawing_ = false;
    UiServices* ui_ = nullptr;
    SilentUi silent_;
    CTextureManager* textures_ = nullptr;

    SceneObject* objects_ = nullptr;
    int32_t object_count_ = 0;
    SceneObject* current_object_ = nullptr;
    std::vector<CObjectGroup> groups_;
    double bounds_[6] = {};
    double centre_[3] = {};

    Character* characters_ = nullptr;
    int32_t character_count_ = 0;
    Character* current_character_ = nullptr;

    ClothSet* cloth_sets_ = nullptr;
    int32_t cloth_set_count_ = 0;
    ClothSet* current_cloth_set_ = nullptr;
    Garment* current_garment_ = nullptr;
    ClothPanel* current_panel_ = nullptr;
    int32_t garment_number_ = 0;
    double simulation_doubles_[std::size(kSimulationDoubles)] = {};
    int32_t simulation_ints_[std::size(kSimulationInts)] = {};

    ClothSelection* cloth_selection_ = nullptr;
    ObjectSelection* object_selection_ = nullptr;
    CharacterSelection* character_selection_ = nullptr;
    CObjectTriangleSelection* object_triangles_ = nullptr;
    CCharacterTriangleSelection* character_triangles_ = nullptr;

    std::unique_ptr<LightTable> lights_;
    SceneLight* current_light_ = nullptr;
    std::unique_ptr<WindTable> winds_;
    WindSource* current_wind_ = nullptr;

    std::vector<CWall> walls_;
    std::vector<WallPointRef> wall_points_;
    std::vector<int> selected_walls_;
    Point5 wall_centre_{};
    std::vector<AreaPolygon> roaming_, jump_;
    std::vector<AreaVertexRef> roaming_vertices_, jump_vertices_;
    std::vector<int> roaming_selected_, jump_selected_;

    Camera* camera_ = nullptr;
    float* background_ = nullptr;
    int32_t view_ints_[std::size(kViewInts)] = {};
    double transform_speed_ = 0;
    double measured_distance_ = 0;
    double axis_distances_[3] = {};
};

// Every keyframe list of the scene: camera, objects, wall meshes, limbs.
void clear_scene_keyframes() {
    clear_camera_keyframes();
    for (int32_t i = 0; g_scene_objects && i < g_scene_object_count; ++i) free_object_keyframes(&g_scene_objects[i]);
    for (CWall& wall : g_walls.walls) free_object_keyframes(&wall.object);
    const int32_t characters = g_characters ? std::clamp(g_character_count, 0, kMaxCharacters) : 0;
    for (int32_t i = 0; i < characters; ++i) {
        Character& c = g_characters[i];
        const int32_t limbs = c.limbs ? std::clamp(c.limb_count, 0, kMaxLimbs) : 0;
        for (int32_t k = 0; k < limbs; ++k) free_object_keyframes(&c.limbs[k]);
    }
}

// Sections 9 and 10, which replace the tracks in a merge as in a replace. Read straight into
// the tracks: each load keeps its list when its own section is damaged, and the sound track is
// put back when the narration after it is.
bool read_tracks(Archive& ar) {
    const int32_t version = g_file_version;
    std::vector<SoundKeyframe> sounds;
    if (version > kSceneSoundsAfter) {
        sounds = g_sound_keyframes.keys();
        if (!g_sound_keyframes.load(ar)) return false;
    }
    if (version > kSceneNarrationsAfter && !g_narration_keyframes.load(ar)) {
        if (version > kSceneSoundsAfter) {
            g_sound_keyframes.clear();
            for (const SoundKeyframe& key : sounds) g_sound_keyframes.insert(key);
            g_sound_keyframes.loadBuffers();
        }
        return false;
    }
    return true;
}

struct MemoryOnlyObjectFields {
    int32_t cyclic, name_visible, texture1_shown, texture2_shown, texture_animation_on;
    char link_path[kObjectLinkPathSize];
};

}  // namespace

bool scene_has_content() {
    return !g_walls.walls.empty() || (g_scene_objects && g_scene_object_count > 0) ||
           (g_cloth_sets && g_cloth_set_count > 0) || (g_characters && g_character_count > 0);
}

void free_scene_contents() {
    free_object_table();
    free_all_cloth_sets();
    free_all_characters();
    clear_cloth_selection();
    clear_object_selection();
    clear_character_selection();
    g_walls.clear();
    g_roaming_areas.clear();
    g_jump_areas.clear();
}

void clear_scene_for_replace() {
    clear_scene_keyframes();
    free_scene_contents();
    if (g_texture_manager) g_texture_manager->deleteAllTextures();
}

bool read_scene_sections(Archive& ar, bool gated, const std::function<bool(Archive&)>& read_objects) {
    const int32_t version = g_file_version;
    if (!read_view_state(ar) || !read_lights_section(ar)) return false;
    if ((!gated || version > kSceneWallsAfter) && !g_walls.readSection(ar)) return false;
    if ((!gated || version > kSceneRoamingAreasAfter) && !g_roaming_areas.readSection(ar)) return false;
    if ((!gated || version > kSceneJumpAreasAfter) && !g_jump_areas.readSection(ar)) return false;
    if (!read_objects(ar)) return false;
    // Section 6 of a description loads object files, each with its own version.
    g_file_version = version;
    if (!read_characters_section(ar) || !read_cloth_set(ar)) return false;
    return ar.ok();
}

bool scene_reads_whole(const std::function<bool()>& read) {
    SceneSetAside aside;
    return read();
}

bool open_scene_file(const std::string& path) {
    g_file_version = 0;
    Archive ar = Archive::openRead(path);
    if (!ar.ok()) {
        message_box_ok(path + "该文件不存在.");
        return false;
    }
    bool replace = true;
    if (path.find(kTemporarySceneMark) == std::string::npos && scene_has_content()) {
        const MessageAnswer answer = ui_services().messageBox(
            "载入场景文件, 替换现有场景吗 ? \n 不替换将融合现有场景。", MessageButtons::YesNoCancel, "");
        if (answer == MessageAnswer::Cancel) return false;
        replace = answer == MessageAnswer::Yes;
    }
    UiServices& ui = ui_services();
    ui.waitSetCaption("载入文件'" + file_name_of(path) + "', 请等候...");
    ui.waitSetText(" ");
    ui.waitSetLowerText(" ");
    ui.waitSetProgress(0);
    ui.waitShow(true);
    auto damaged = [&] {
        ui_services().waitShow(false);
        show_damaged_file_message(path);
        return false;
    };

    // Sections 1 to 8 against an empty scene first; the tracks that follow replace the current
    // ones in any case and are read straight in.
    ar.readHeader();
    const int32_t version = g_file_version;
    const bool whole = scene_reads_whole([&] {
        g_file_version = version;
        return read_scene_sections(ar, true, read_objects_section);
    });
    g_file_version = version;
    if (!whole || !read_tracks(ar)) return damaged();

    if (replace) clear_scene_for_replace();
    Archive again = Archive::fromBytes(ar.bytes());
    again.readHeader();
    const bool read = read_scene_sections(again, true, read_objects_section);
    ui_services().waitShow(false);
    // Only memory can fail here, after the check read passed; that reader has said so.
    return read;
}

bool save_scene_file(const std::string& path) {
    Archive ar = Archive::openWrite(path);
    ar.writeHeader(kSceneFileVersion);
    write_view_state(ar);
    write_lights_section(ar);
    g_walls.writeSection(ar);
    g_roaming_areas.writeSection(ar);
    g_jump_areas.writeSection(ar);
    write_objects_section(ar);
    write_characters_section(ar);
    write_cloth_set(ar);
    g_sound_keyframes.Serialize(ar);
    g_narration_keyframes.Serialize(ar);
    if (!ar.close()) {
        message_box_ok("文件'" + path + "'不能写.");
        return false;
    }
    return true;
}

void clear_scene() {
    g_drawing_enabled = false;
    clear_scene_keyframes();
    free_scene_contents();
    g_sound_keyframes.clear();
    g_narration_keyframes.clear();
    g_drawing_enabled = true;
}

MessageAnswer show_last_error(const std::string& operation) {
    char text[512];
    std::snprintf(text, sizeof text, "%s failed: GetLastError returned %u\n", operation.c_str(),
                  static_cast<unsigned>(errno));
    return ui_services().messageBox(text, MessageButtons::Ok, "Error");
}

std::string temporary_scene_path() {
    return join_path(join_path(g_app_path, "场景"), std::string(kTemporarySceneMark) + ".scn");
}

bool compact_object_table() {
    // What the file cannot hold, in the order the objects come back: the reader drops exactly
    // the records written without vertices; characters come back slot for slot.
    std::vector<MemoryOnlyObjectFields> objects;
    for (int32_t i = 0; g_scene_objects && i < g_scene_object_count; ++i) {
        const SceneObject& o = g_scene_objects[i];
        if (!o.vertices || o.vertex_count <= 0) continue;
        MemoryOnlyObjectFields kept{o.cyclic, o.name_visible, o.texture1_shown, o.texture2_shown,
                                    o.texture_animation_on, {}};
        std::memcpy(kept.link_path, o.link_path, sizeof kept.link_path);
        objects.push_back(kept);
    }
    std::vector<std::pair<int32_t, int32_t>> characters;
    for (int32_t i = 0; g_characters && i < std::clamp(g_character_count, 0, kMaxCharacters); ++i)
        characters.emplace_back(g_characters[i].cyclic, g_characters[i].name_visible);

    const std::string path = temporary_scene_path();
    if (!save_scene_file(path)) return false;
    const bool read = open_scene_file(path);
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (!read) return false;

    for (size_t i = 0; g_scene_objects && i < objects.size() && i < size_t(g_scene_object_count); ++i) {
        SceneObject& o = g_scene_objects[i];
        const MemoryOnlyObjectFields& kept = objects[i];
        o.cyclic = kept.cyclic;
        o.name_visible = kept.name_visible;
        o.texture1_shown = kept.texture1_shown;
        o.texture2_shown = kept.texture2_shown;
        o.texture_animation_on = kept.texture_animation_on;
        std::memcpy(o.link_path, kept.link_path, sizeof o.link_path);
    }
    for (size_t i = 0; g_characters && i < characters.size() && i < size_t(g_character_count); ++i) {
        g_characters[i].cyclic = characters[i].first;
        g_characters[i].name_visible = characters[i].second;
    }
    return true;
}
