/*
 * Writes whole scene files and reads them back all or nothing, by replacing the scene or merging
 * into it. read_scene_once drives a read: SceneRead prepares the global tables, the section
 * readers fill them in file order, and cloth and tracks have helpers of their own that can be
 * undone. Only when the archive has been used up exactly is the result committed; otherwise the
 * pieces are put back. The scene lives in globals, so set-up, commit and rollback depend on their
 * order. The same writer serves saving, fingerprinting and compacting the object table.
 */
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

#include "animation/motion_path.h"
#include "animation/keyframes.h"
#include "animation/narration_keyframes.h"
#include "animation/sound_keyframes.h"
#include "fileio/body_files.h"
#include "fileio/characters_section.h"
#include "fileio/object_records.h"
#include "fileio/view_state.h"
#include "fileio/cloth_file.h"
#include "scene/cloth_store.h"
#include "garment/simulation_setup.h"
#include "platform/paths.h"
#include "scene/drawing_switch.h"
#include "imaging/texture_store.h"
#include "scene/areas.h"
#include "scene/character.h"
#include "scene/lights_winds.h"
#include "scene/object_group.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/view_settings.h"
#include "scene/wall.h"

namespace {

// The simulation settings the cloth reader sets from a garment record.
double* const kSimulationDoubles[] = {
    &g_base_time_step,     &g_time_step,          &g_cloth_self_distance, &g_cloth_self_friction,
    &g_object_collision_distance, &g_object_collision_friction, &g_sim_step_count, &g_sim_time,
    &g_air_viscosity,      &g_air_viscosity_scaled, &g_gravity,           &g_max_speed,
    &g_sim_current_time};
// SceneSettings saves and restores these tables by index and sizes its arrays from them, so a
// setting added to a table is covered by both without further code.
int32_t* const kSimulationInts[] = {&g_collision_interval, &g_sim_in_step, &g_object_collision_on,
                                    &g_cloth_collision_on, &g_contact_count};
// View settings that are plain integers; the others SceneSettings keeps have fields of their own.
int32_t* const kViewInts[] = {&g_show_wireframe, &g_show_textures, &g_smooth_shading, &g_show_axes,
                              &g_show_seams,     &g_show_selected, &g_mouse_mode,     &g_measure_point_count};

// The tables a scene read fills (appending to what is there) and the texture entries it loads.
// exchange() swaps each with the scene's own, so one call sets the scene aside behind empty
// tables and a second one puts it back.
class SceneTables {
public:
    // The flag decides whether exchange() also moves the texture manager's lists. It must stay the
    // same for the life of the object, or two calls would not cancel out.
    explicit SceneTables(bool textures) : textures_(textures) {}

    // The members start out empty, so the first call leaves the globals empty and the scene in
    // here. Pointers and vectors change hands without copying, so addresses into the tables stay
    // valid. Anything a read appends to must be listed here, or a replace would mix old and new.
    void exchange() {
        std::swap(objects_, g_scene_objects);
        std::swap(object_count_, g_scene_object_count);
        std::swap(current_object_, g_current_object);
        groups_.swap(g_object_groups.groups);
        std::swap(bounds_, g_scene_bounds);
        std::swap(centre_, g_scene_centre);

        std::swap(characters_, g_characters);
        std::swap(character_count_, g_character_count);
        std::swap(current_character_, g_current_character);

        // The current set, garment and panel travel with the cloth sets, so they do not point into
        // a table that has been set aside.
        std::swap(cloth_sets_, g_cloth_sets);
        std::swap(cloth_set_count_, g_cloth_set_count);
        std::swap(current_cloth_set_, g_current_cloth_set);
        std::swap(current_garment_, g_current_garment);
        std::swap(current_panel_, g_current_panel);
        std::swap(garment_number_, g_current_garment_number);

        // Selections go along with the tables, so a read starts with nothing selected and a
        // rollback brings the old selection back.
        std::swap(cloth_selection_, g_cloth_selection);
        std::swap(object_selection_, g_object_selection);
        std::swap(character_selection_, g_character_selection);
        std::swap(object_triangles_, g_object_triangle_selection);
        std::swap(character_triangles_, g_character_triangle_selection);

        walls_.swap(g_walls.walls);
        wall_points_.swap(g_walls.selectedPoints);
        selected_walls_.swap(g_walls.selectedWalls);
        std::swap(wall_centre_, g_walls.selectionCentre);
        roaming_.swap(g_roaming_areas.areas);
        roaming_vertices_.swap(g_roaming_areas.selectedVertices);
        roaming_selected_.swap(g_roaming_areas.selectedAreas);
        jump_.swap(g_jump_areas.areas);
        jump_vertices_.swap(g_jump_areas.selectedVertices);
        jump_selected_.swap(g_jump_areas.selectedAreas);

        // The manager may be absent; its lists are then left out of the exchange.
        if (textures_ && g_texture_manager) {
            texture_entries_.swap(g_texture_manager->entries);
            required_names_.swap(g_texture_manager->requiredNames);
        }
    }

private:
    bool textures_;
    // Null tables with zero counts are the state the first exchange installs in the globals.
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

    ClothSelection* cloth_selection_ = nullptr;
    ObjectSelection* object_selection_ = nullptr;
    CharacterSelection* character_selection_ = nullptr;
    CObjectTriangleSelection* object_triangles_ = nullptr;
    CCharacterTriangleSelection* character_triangles_ = nullptr;

    std::vector<CWall> walls_;
    std::vector<WallPointRef> wall_points_;
    std::vector<int> selected_walls_;
    Point5 wall_centre_{};
    std::vector<AreaPolygon> roaming_, jump_;
    std::vector<AreaVertexRef> roaming_vertices_, jump_vertices_;
    std::vector<int> roaming_selected_, jump_selected_;

    std::vector<TextureImage*> texture_entries_;
    std::vector<std::string> required_names_;
};

// What a read overwrites in place (lights, winds, view state, simulation settings, cursors),
// copied before it starts and put back when it fails.
class SceneSettings {
public:
    // Takes the snapshot on construction, so the object has to exist before the first section is
    // read.
    SceneSettings() {
        version_ = g_file_version;
        drawing_ = g_drawing_enabled;
        for (size_t i = 0; i < std::size(kSimulationDoubles); ++i) simulation_doubles_[i] = *kSimulationDoubles[i];
        for (size_t i = 0; i < std::size(kSimulationInts); ++i) simulation_ints_[i] = *kSimulationInts[i];
        // The light and wind tables are held on the heap and copied as raw bytes in both
        // directions.
        lights_ = std::make_unique<LightTable>();
        std::memcpy(lights_.get(), &g_light_table, sizeof(LightTable));
        current_light_ = g_current_light;
        winds_ = std::make_unique<WindTable>();
        std::memcpy(winds_.get(), &g_wind_table, sizeof(WindTable));
        current_wind_ = g_current_wind;
        for (size_t i = 0; i < std::size(kViewInts); ++i) view_ints_[i] = *kViewInts[i];
        transform_speed_ = g_transform_speed;
        measured_distance_ = g_measured_distance;
        std::memcpy(axis_distances_, g_measured_axis_distances, sizeof axis_distances_);
        // The pointer is kept beside the colour, so restore() writes into the same buffer even if
        // the global has been pointed elsewhere. Null means there is no background to save.
        background_ = g_perspective_background;
        if (background_) std::memcpy(background_colour_, background_, sizeof background_colour_);
    }

    // Must run after the scene's tables are back: the binding below works on the cloth store that
    // is current at that moment.
    void restore() const {
        for (size_t i = 0; i < std::size(kSimulationDoubles); ++i) *kSimulationDoubles[i] = simulation_doubles_[i];
        for (size_t i = 0; i < std::size(kSimulationInts); ++i) *kSimulationInts[i] = simulation_ints_[i];
        std::memcpy(&g_light_table, lights_.get(), sizeof(LightTable));
        g_current_light = current_light_;
        std::memcpy(&g_wind_table, winds_.get(), sizeof(WindTable));
        g_current_wind = current_wind_;
        for (size_t i = 0; i < std::size(kViewInts); ++i) *kViewInts[i] = view_ints_[i];
        g_transform_speed = transform_speed_;
        g_measured_distance = measured_distance_;
        std::memcpy(g_measured_axis_distances, axis_distances_, sizeof axis_distances_);
        if (background_) std::memcpy(background_, background_colour_, sizeof background_colour_);
        // The cloth reader bound the read's store to Tarnet.
        bind_tarnet_data();
        // The drawing switch and file version come last, undoing what the section readers did to
        // them.
        g_drawing_enabled = drawing_;
        g_file_version = version_;
    }

private:
    int32_t version_ = 0;
    bool drawing_ = false;
    double simulation_doubles_[std::size(kSimulationDoubles)] = {};
    int32_t simulation_ints_[std::size(kSimulationInts)] = {};
    std::unique_ptr<LightTable> lights_;
    SceneLight* current_light_ = nullptr;
    std::unique_ptr<WindTable> winds_;
    WindSource* current_wind_ = nullptr;
    int32_t view_ints_[std::size(kViewInts)] = {};
    double transform_speed_ = 0;
    double measured_distance_ = 0;
    double axis_distances_[3] = {};
    float* background_ = nullptr;
    float background_colour_[3] = {};
};

// Passes everything on to the user, but the box for a damaged file only once, at the end of
// the read: several section readers show it on their way out.
class ReadUi final : public UiServices {
public:
    // The text is matched whole against the readers' message, so its wording and the path in front
    // must be exactly what they build; a differing text would pass through as an ordinary box.
    ReadUi(UiServices& ui, const std::string& path) : ui_(ui), damaged_text_(path + "该文件已损坏，不能载入.") {}
    // The damaged-file text is noted and answered with Ok without being shown. read_scene_once
    // asks damaged() afterwards and shows the box itself.
    MessageAnswer messageBox(const std::string& text, MessageButtons buttons, const std::string& caption) override {
        if (text == damaged_text_) {
            damaged_ = true;
            return MessageAnswer::Ok;
        }
        return ui_.messageBox(text, buttons, caption);
    }
    void infoAddLine(const std::string& line) override { ui_.infoAddLine(line); }
    void infoClear() override { ui_.infoClear(); }
    void waitSetCaption(const std::string& text) override { ui_.waitSetCaption(text); }
    void waitSetText(const std::string& text) override { ui_.waitSetText(text); }
    void waitSetLowerText(const std::string& text) override { ui_.waitSetLowerText(text); }
    void waitSetProgress(int percent) override { ui_.waitSetProgress(percent); }
    void waitShow(bool show) override { ui_.waitShow(show); }
    void pumpMessages() override { ui_.pumpMessages(); }
    std::optional<std::string> askNewName(const std::string& a, const std::string& b, const std::string& c) override {
        return ui_.askNewName(a, b, c);
    }
    std::optional<std::string> chooseOpenFile(const std::string& a, const std::string& b, const std::string& c) override {
        return ui_.chooseOpenFile(a, b, c);
    }
    std::optional<std::string> chooseSaveFile(const std::string& a, const std::string& b, const std::string& c) override {
        return ui_.chooseSaveFile(a, b, c);
    }
    void requestRedraw() override { ui_.requestRedraw(); }
    void rebuildTree() override { ui_.rebuildTree(); }

    // A reader asked for the damaged-file box.
    bool damaged() const { return damaged_; }

private:
    UiServices& ui_;
    bool damaged_ = false;
    std::string damaged_text_;
};

// Declared ahead because SceneRead::rollback calls it, while its definition follows the class.
void clear_scene_keyframes();

// One read of a scene file into the scene, all or nothing. A replace sets the scene aside behind
// empty tables and reads into them; a merge reads into the scene itself, noting where each table
// ended. Either way the read is made once: commit() keeps it (freeing the set-aside scene of a
// replace), rollback() frees what it read and puts the scene back as it was.
class SceneRead {
public:
    // The members are built first, in the order they are declared, so settings_ has its snapshot
    // before the body redirects the camera or empties a table.
    SceneRead(bool replace, bool textures) : replace_(replace), tables_(textures) {
        camera_ = g_perspective_camera;
        if (camera_) {
            // The view state's camera is read into a copy, so the camera's keys survive a failure.
            scratch_camera_ = *camera_;
            // The struct copy shares the key list with the real camera. Cutting it here keeps keys
            // read from the file, or freed again, off the scene's own list.
            scratch_camera_.keyframes = nullptr;
            g_perspective_camera = &scratch_camera_;
        }
        // A replace needs no marks: whatever is in the globals afterwards came from the file.
        if (replace_) {
            tables_.exchange();
            return;
        }
        // A merge notes the old ends. With 3 objects present, index 3 is the first that belongs to
        // the read.
        objects_ = g_scene_objects ? g_scene_object_count : 0;
        current_object_ = g_current_object;
        // The objects section rebuilds the groups from nothing, so the scene's own wait here.
        groups_.swap(g_object_groups.groups);
        std::memcpy(bounds_, g_scene_bounds, sizeof bounds_);
        std::memcpy(centre_, g_scene_centre, sizeof centre_);
        characters_ = g_characters ? std::clamp(g_character_count, 0, kMaxCharacters) : 0;
        current_character_ = g_current_character;
        walls_ = g_walls.walls.size();
        // The selections are copied whole, since truncating the tables would not bring back a
        // selection the read has changed.
        wall_points_ = g_walls.selectedPoints;
        selected_walls_ = g_walls.selectedWalls;
        wall_centre_ = g_walls.selectionCentre;
        roaming_ = g_roaming_areas.areas.size();
        roaming_vertices_ = g_roaming_areas.selectedVertices;
        roaming_selected_ = g_roaming_areas.selectedAreas;
        jump_ = g_jump_areas.areas.size();
        jump_vertices_ = g_jump_areas.selectedVertices;
        jump_selected_ = g_jump_areas.selectedAreas;
    }

    // Covers an exit without commit() or rollback(), such as an exception thrown by a section
    // reader.
    ~SceneRead() {
        if (!done_) rollback();
    }

    SceneRead(const SceneRead&) = delete;
    SceneRead& operator=(const SceneRead&) = delete;

    void commit() {
        done_ = true;
        // The real camera returns before the old scene is cleared, so that the keys cleared with
        // that scene are the old camera's and not the ones just read.
        g_perspective_camera = camera_;
        if (replace_) {
            // The old scene comes back only to be freed as a replace frees it (its textures too).
            tables_.exchange();
            clear_scene_for_replace();
            // Brings the new scene back into the globals; what stays in tables_ has already been
            // freed.
            tables_.exchange();
        }
        if (camera_) {
            // Fetched after the clear above, which may have freed the list; a pointer taken
            // earlier could be stale.
            CameraKeyframe* keys = camera_->keyframes;
            // Keys from the file replace the camera's own. When the file brought none, the camera
            // keeps what it still has.
            if (scratch_camera_.keyframes) {
                free_camera_keyframes(*camera_);
                keys = scratch_camera_.keyframes;
            }
            *camera_ = scratch_camera_;
            // The struct assignment also copied the scratch camera's key pointer, so the chosen
            // list is set again.
            camera_->keyframes = keys;
            // Leaves the list with a single owner, the real camera.
            scratch_camera_.keyframes = nullptr;
        }
    }

    // Order matters: first free what the read put in the globals, then bring the old tables back,
    // then the camera, and the settings last. Freeing after the exchange would destroy the user's
    // scene.
    void rollback() {
        done_ = true;
        // The camera is still the copy here, so freeing what was read leaves its keys alone.
        if (replace_) {
            // Runs while the tables still exist, because the key lists are reached through them.
            clear_scene_keyframes();
            free_scene_contents();
            if (g_texture_manager) {
                // Loaded by this read and never drawn: the GL names stay the scene's.
                for (TextureImage* image : g_texture_manager->entries) delete image;
                // Emptied before the exchange, so the deleted images are not carried along in the
                // set-aside lists.
                g_texture_manager->entries.clear();
                g_texture_manager->requiredNames.clear();
            }
            tables_.exchange();
        } else {
            rollback_merge();
        }
        if (camera_) {
            free_camera_keyframes(scratch_camera_);
            g_perspective_camera = camera_;
        }
        settings_.restore();
    }

private:
    // Undoes appending by freeing what lies past the noted ends. With 3 objects before and 5 now,
    // indices 3 and 4 are freed and the count returns to 3; the old entries stay where they are.
    void rollback_merge() {
        for (int32_t i = objects_; g_scene_objects && i < g_scene_object_count; ++i) {
            free_object_arrays(&g_scene_objects[i]);
            free_object_keyframes(&g_scene_objects[i]);
        }
        if (g_scene_objects) g_scene_object_count = objects_;
        g_current_object = current_object_;
        // Puts the scene's groups back; the ones built by the read move into the member and go
        // with it.
        g_object_groups.groups.swap(groups_);
        std::memcpy(g_scene_bounds, bounds_, sizeof bounds_);
        std::memcpy(g_scene_centre, centre_, sizeof centre_);

        for (int32_t i = characters_; g_characters && i < std::clamp(g_character_count, 0, kMaxCharacters); ++i) {
            Character& c = g_characters[i];
            // Walks the full range of limb slots instead of trusting limb_count, which a half-read
            // character may not have right.
            for (int32_t k = 0; c.limbs && k < kMaxLimbs; ++k) free_object_keyframes(&c.limbs[k]);
            discard_limb_block(c);
        }
        if (g_characters) g_character_count = characters_;
        g_current_character = current_character_;

        // Does nothing when the list has not grown. erase() asks no default constructor of the
        // element type, as resize() would.
        auto truncate = [](auto& items, size_t size) {
            if (items.size() > size) items.erase(items.begin() + static_cast<std::ptrdiff_t>(size), items.end());
        };
        // Key lists of the added walls are freed while those walls still exist; the truncation
        // comes after.
        for (size_t i = walls_; i < g_walls.walls.size(); ++i) free_object_keyframes(&g_walls.walls[i].object);
        truncate(g_walls.walls, walls_);
        g_walls.selectedPoints = wall_points_;
        g_walls.selectedWalls = selected_walls_;
        g_walls.selectionCentre = wall_centre_;
        truncate(g_roaming_areas.areas, roaming_);
        g_roaming_areas.selectedVertices = roaming_vertices_;
        g_roaming_areas.selectedAreas = roaming_selected_;
        truncate(g_jump_areas.areas, jump_);
        g_jump_areas.selectedVertices = jump_vertices_;
        g_jump_areas.selectedAreas = jump_selected_;
    }

    bool replace_;
    bool done_ = false;
    // Declared before tables_ and therefore built first. The snapshot must show the globals as
    // they were before the read.
    SceneSettings settings_;
    SceneTables tables_;
    // The scene's real camera, or null when there is none; all camera steps are then skipped.
    Camera* camera_ = nullptr;
    // Stands in for the real camera during the read. A commit copies it over, a rollback frees its
    // keys.
    Camera scratch_camera_{};

    // Where a merge found each table.
    int32_t objects_ = 0;
    SceneObject* current_object_ = nullptr;
    std::vector<CObjectGroup> groups_;
    double bounds_[6] = {};
    double centre_[3] = {};
    int32_t characters_ = 0;
    Character* current_character_ = nullptr;
    size_t walls_ = 0;
    std::vector<WallPointRef> wall_points_;
    std::vector<int> selected_walls_;
    Point5 wall_centre_{};
    size_t roaming_ = 0, jump_ = 0;
    std::vector<AreaVertexRef> roaming_vertices_, jump_vertices_;
    std::vector<int> roaming_selected_, jump_selected_;
};

// Every keyframe list of the scene: camera, objects, wall meshes, limbs.
void clear_scene_keyframes() {
    clear_camera_keyframes();
    for (int32_t i = 0; g_scene_objects && i < g_scene_object_count; ++i) free_object_keyframes(&g_scene_objects[i]);
    for (CWall& wall : g_walls.walls) free_object_keyframes(&wall.object);
    // The count is clamped to the table's limit before it is used as a loop bound, since a read
    // that failed may have left an odd value.
    const int32_t characters = g_characters ? std::clamp(g_character_count, 0, kMaxCharacters) : 0;
    for (int32_t i = 0; i < characters; ++i) {
        Character& c = g_characters[i];
        const int32_t limbs = c.limbs ? std::clamp(c.limb_count, 0, kMaxLimbs) : 0;
        for (int32_t k = 0; k < limbs; ++k) free_object_keyframes(&c.limbs[k]);
    }
}

// Sections 9 and 10, which replace the tracks in a merge as in a replace. Read straight into
// the tracks (each load keeps its list when its own section is damaged); restore() puts both
// back when anything after them fails.
class TrackRead {
public:
    // Each flag records that the old list was copied and the new one loaded, so that restore()
    // undoes exactly the tracks that were replaced.
    bool read(Archive& ar) {
        const int32_t version = g_file_version;
        sounds_read_ = version > kSceneSoundsAfter;
        narrations_read_ = version > kSceneNarrationsAfter;
        if (sounds_read_) {
            // The copy must be made before load(), which replaces the keys.
            sounds_ = g_sound_keyframes.keys();
            if (!g_sound_keyframes.load(ar)) {
                // The failed load has kept its own list, so restore() must leave the sounds alone.
                sounds_read_ = false;
                return false;
            }
        }
        if (narrations_read_) {
            narrations_ = g_narration_keyframes.keys();
            if (!g_narration_keyframes.load(ar)) {
                narrations_read_ = false;
                // The narrations are as they were, but the sounds before them have already been
                // replaced and must go back.
                restore();
                return false;
            }
        }
        return true;
    }

    void restore() {
        if (sounds_read_) {
            g_sound_keyframes.clear();
            for (const SoundKeyframe& key : sounds_) g_sound_keyframes.insert(key);
            // The keys were inserted anew, so the sound buffers are loaded for them again.
            g_sound_keyframes.loadBuffers();
        }
        if (narrations_read_) {
            g_narration_keyframes.clear();
            for (const NarrationKeyframe& key : narrations_) g_narration_keyframes.insert(key);
        }
        // Clearing the flags makes a second call harmless: read_scene_once calls restore() after a
        // failure that read() may already have undone.
        sounds_read_ = narrations_read_ = false;
    }

private:
    bool sounds_read_ = false;
    bool narrations_read_ = false;
    std::vector<SoundKeyframe> sounds_;
    std::vector<NarrationKeyframe> narrations_;
};

// Per-object values that compact_object_table carries across its save and reload. A field added
// here must also be filled and written back there.
struct MemoryOnlyObjectFields {
    int32_t cyclic, name_visible, texture1_shown, texture2_shown, texture_animation_on;
    char link_path[kObjectLinkPathSize];
};

}  // namespace

// Decides whether opening a file asks first. Walls, objects, cloth and characters count; a scene
// with nothing but areas or changed lights is taken as empty.
bool scene_has_content() {
    return !g_walls.walls.empty() || (g_scene_objects && g_scene_object_count > 0) ||
           (g_cloth_sets && g_cloth_set_count > 0) || (g_characters && g_character_count > 0);
}

// Does not free the keyframe lists. Callers run clear_scene_keyframes first, as the lists are
// reached through the tables that go away here.
void free_scene_contents() {
    free_object_table();
    free_all_cloth_sets();
    free_all_characters();
    g_motion_path.clear();  // the path of a character that is gone
    clear_cloth_selection();
    clear_object_selection();
    clear_character_selection();
    g_walls.clear();
    g_roaming_areas.clear();
    g_jump_areas.clear();
}

// Also deletes the textures, which clear_scene does not do.
void clear_scene_for_replace() {
    clear_scene_keyframes();
    free_scene_contents();
    if (g_texture_manager) g_texture_manager->deleteAllTextures();
}

namespace {

// Sections 1 to 7, then section 8 parsed into `cloth` and left for the caller to commit.
bool read_sections_to_cloth(Archive& ar, bool gated, const std::function<bool(Archive&)>& read_objects,
                            ClothSetRead& cloth) {
    // Remembered for two reasons: the gates below test it, and the object reader can change the
    // global, which is put back before the characters are read.
    const int32_t version = g_file_version;
    if (!read_view_state(ar) || !read_lights_section(ar)) return false;
    // Ungated, the section is read whatever the version. Gated, an older file skips it without
    // consuming bytes, so the next reader starts at the right place.
    if ((!gated || version > kSceneWallsAfter) && !g_walls.readSection(ar)) return false;
    if ((!gated || version > kSceneRoamingAreasAfter) && !g_roaming_areas.readSection(ar)) return false;
    if ((!gated || version > kSceneJumpAreasAfter) && !g_jump_areas.readSection(ar)) return false;
    if (!read_objects(ar)) return false;
    // Section 6 of a description loads object files, each with its own version.
    g_file_version = version;
    // parse() leaves the scene's cloth alone until commit(), so a failure in the tracks after it
    // can still be undone with drop().
    if (!read_characters_section(ar) || !cloth.parse(ar)) return false;
    return ar.ok();
}

// The whole file read once into the scene, replacing or merging; the tracks after the cloth
// section (`tracks`) are read too. All or nothing: false leaves the scene as it was, with the
// box for a damaged file shown when the file is damaged or does not end where its last section
// does.
}  // namespace

// `gated` lets the version decide which wall and area sections are present, `tracks` adds the two
// keyframe tracks, and `read_objects` supplies the object section in the caller's format. The
// archive's header must have been read already.
bool read_scene_once(Archive& ar, bool replace, bool gated, bool tracks,
                     const std::function<bool(Archive&)>& read_objects) {
    UiServices& ui = ui_services();
    ReadUi read_ui(ui, ar.path());
    // Readers fetch the interface through the global, so swapping it here puts ReadUi between them
    // and the user for the whole read.
    set_ui_services(&read_ui);
    bool read = false;
    {
        // The inner block ends before the interface is put back, so these helpers are destroyed
        // while ReadUi is still installed.
        SceneRead scene(replace, true);
        ClothSetRead cloth;
        TrackRead track;
        // The && chain stops at the first section that fails; later ones depend on the position it
        // should have left.
        read = read_sections_to_cloth(ar, gated, read_objects, cloth) && (!tracks || track.read(ar));
        // Checked after the last read: a file cut short under the reader read on as zeros.
        if (read && (ar.remaining() != 0 || !ar.ok())) {
            // Bytes left over mean that sections and file do not agree. Marking the archive as
            // failed leads to the damaged-file box below.
            ar.fail();
            read = false;
        }
        // The cloth is committed after everything has been read and checked, and its own failure
        // still takes the undo path.
        if (read) read = cloth.commit();
        if (read) {
            scene.commit();
        } else {
            // Undone roughly in reverse: the tracks, the parsed cloth, and then the scene, whose
            // rollback restores the settings last.
            track.restore();
            cloth.drop();
            scene.rollback();
        }
    }
    set_ui_services(&ui);
    if (!read) {
        // The wait window goes before a box comes up.
        ui.waitShow(false);
        // A refused file gets its own message, a damaged one the damaged-file box. A failure that
        // is neither adds no box here.
        if (ar.refusal()) message_refused_file(ar.path(), ar.refusal(), ar.path() + "该文件不存在.");
        else if (!ar.ok() || read_ui.damaged()) show_damaged_file_message(ar.path());
    }
    return read;
}

// Reads an ordinary scene file, with version gates and both tracks. No scene data is touched
// before the user has answered, so Cancel returns with the scene as it was.
bool open_scene_file(const std::string& path) {
    g_file_version = 0;
    Archive ar = Archive::openRead(path);
    if (!ar.ok()) {
        message_refused_file(path, ar.refusal(), path + "该文件不存在.");
        return false;
    }
    bool replace = true;
    // A path holding the temporary mark skips the question and replaces straight away;
    // compact_object_table reloads its own file this way.
    if (path.find(kTemporarySceneMark) == std::string::npos && scene_has_content()) {
        const MessageAnswer answer = ui_services().messageBox(
            "载入场景文件, 替换现有场景吗 ? \n 不替换将融合现有场景。", MessageButtons::YesNoCancel, "");
        if (answer == MessageAnswer::Cancel) return false;
        // Yes replaces the scene; No merges the file into it.
        replace = answer == MessageAnswer::Yes;
    }
    UiServices& ui = ui_services();
    ui.waitSetCaption("载入文件'" + file_name_of(path) + "', 请等候...");
    ui.waitSetText(" ");
    ui.waitSetLowerText(" ");
    ui.waitSetProgress(0);
    ui.waitShow(true);
    ar.readHeader();
    const bool read = read_scene_once(ar, replace, true, true, read_objects_section);
    ui_services().waitShow(false);
    return read;
}

// This order is the file format: read_sections_to_cloth and TrackRead read the sections in the
// same sequence, so a change here needs the same change there.
void write_scene(Archive& ar) {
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
}

bool save_scene_file(const std::string& path) {
    Archive ar = Archive::openWrite(path);
    write_scene(ar);
    // Errors from opening and from the writes are collected by the archive and reported when it is
    // closed.
    if (!ar.close()) {
        message_box_ok("文件'" + path + "'不能写." + ar.failureReason());
        return false;
    }
    return true;
}

// Hashes the bytes a save would write, so a change that the file does not hold leaves the
// fingerprint as it is. The whole scene is serialised in memory on each call.
uint64_t scene_fingerprint() {
    Archive ar = Archive::toMemory();
    write_scene(ar);
    // FNV-1a: only equality matters.
    uint64_t hash = 14695981039346656037ull;
    // XOR first, then multiply; the unsigned product wraps modulo 2^64, which the algorithm relies
    // on.
    for (uint8_t b : ar.bytes()) hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

// Empties the scene together with both tracks; lights, view settings and textures are not touched.
void clear_scene() {
    // Drawing stays off while tables are being freed, and is on afterwards whatever it was before.
    g_drawing_enabled = false;
    clear_scene_keyframes();
    free_scene_contents();
    g_sound_keyframes.clear();
    g_narration_keyframes.clear();
    g_drawing_enabled = true;
}

// The number shown is the C library's errno. A long operation text is cut so that the message fits
// the 512-byte buffer.
MessageAnswer show_last_error(const std::string& operation) {
    char text[512];
    std::snprintf(text, sizeof text, "%s failed: GetLastError returned %u\n", operation.c_str(),
                  static_cast<unsigned>(errno));
    return ui_services().messageBox(text, MessageButtons::Ok, "Error");
}

// The mark in the file name is what open_scene_file looks for to skip its question.
std::string temporary_scene_path() {
    return join_path(join_path(g_app_path, "场景"), std::string(kTemporarySceneMark) + ".scn");
}

// Rebuilds the object table by saving the scene to a temporary file and reading it back, which
// leaves out objects without a mesh. Values the file does not hold are collected first and put
// back afterwards.
bool compact_object_table() {
    // What the file cannot hold, in the order the objects come back: the reader drops exactly
    // the records written without vertices; characters come back slot for slot.
    std::vector<MemoryOnlyObjectFields> objects;
    for (int32_t i = 0; g_scene_objects && i < g_scene_object_count; ++i) {
        const SceneObject& o = g_scene_objects[i];
        // Skipping the same objects as the reader keeps the indices in step. With A, B without
        // vertices, and C, the list holds A and C, and the reloaded slot 1 receives C's values.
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
    // A failed save returns before the scene has been changed.
    if (!save_scene_file(path)) return false;
    const bool read = open_scene_file(path);
    std::error_code ec;
    // Removed whether or not the read succeeded; an error from the removal is ignored.
    std::filesystem::remove(path, ec);
    // read_scene_once has put the scene back by now, so the kept values are not needed.
    if (!read) return false;

    // Bounded by both the list and the new table, so a difference in length cannot run past
    // either.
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
    // Characters were collected without skipping, so index i means the same character before and
    // after.
    for (size_t i = 0; g_characters && i < characters.size() && i < size_t(g_character_count); ++i) {
        g_characters[i].cyclic = characters[i].first;
        g_characters[i].name_visible = characters[i].second;
    }
    return true;
}
