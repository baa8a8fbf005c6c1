// Scene files (.scn): the whole scene in one native archive, its sections in a fixed order, each
// behind its version gate. Open replaces or merges; save writes every section; the temporary
// scene compacts the object table after Delete.
//
// A file is read once, into tables set aside from the scene's (a replace) or after the scene's
// own items (a merge), and the result is kept only when the whole file read and ended where its
// last section does. So a damaged file is reported and leaves the scene exactly as it was,
// instead of leaving it half replaced or half merged.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "fileio/archive.h"
#include "platform/ui_services.h"

// Each section is present when the file's version is greater than its gate.
inline constexpr int32_t kSceneWallsAfter = 20040923;
inline constexpr int32_t kSceneRoamingAreasAfter = 20050908;
inline constexpr int32_t kSceneJumpAreasAfter = 20050911;
inline constexpr int32_t kSceneSoundsAfter = 20090409;
inline constexpr int32_t kSceneNarrationsAfter = 20200205;

// A path holding this text anywhere is the temporary scene: it replaces without a question.
inline constexpr const char* kTemporarySceneMark = "tmp_9_9_9_9";

// Reads the file into the scene, replacing or merging as the user chooses (no question for an
// empty scene or the temporary scene). True when the file was read; false when it is missing,
// damaged (the scene is then as it was) or the user cancelled.
bool open_scene_file(const std::string& path);
// Writes header and all ten sections. False (after a box) when the file cannot be written;
// an existing file is then left as it was.
bool save_scene_file(const std::string& path);

// The scene as a scene file holds it, header and all ten sections, written into `ar`.
void write_scene(Archive& ar);
// A digest of the bytes write_scene gives for the scene as it is now.
uint64_t scene_fingerprint();
// Empties the scene without asking; keeps the loaded textures.
void clear_scene();
// Frees the objects, cloth sets, characters, walls and areas and clears every selection;
// keyframes, sound, narration and textures stay.
void free_scene_contents();
// "<operation> failed: GetLastError returned <errno>" in a box captioned "Error".
MessageAnswer show_last_error(const std::string& operation);

// The work directory's "场景/tmp_9_9_9_9.scn".
std::string temporary_scene_path();
// Delete's compaction: saves the scene to the temporary scene, reopens it (the emptied objects
// drop out, the rest are renumbered in order) and deletes the file. The object and character
// fields that no scene file holds (cyclic, name shown, link path, texture layers shown, texture
// animation) are carried across. False when the save or the reopen failed.
bool compact_object_table();

// --- shared with the scene description reader ---

// At least one wall, scene object, cloth set or character.
bool scene_has_content();
// Open step 4 of a replace: keyframes, objects, cloth, characters, selections, walls, areas and
// every loaded texture. Lights, winds, view state and the sound and narration tracks stay.
void clear_scene_for_replace();
// The file read once into the scene, all or nothing: sections 1 to 8, then (with `tracks`) the
// sound and narration tracks, and the file must end there. A replace reads into empty tables
// with the scene set aside, a merge into the scene; the scene changes only when everything read
// (the set-aside scene is then freed), else it is put back as it was and a damaged file gets its
// box once. Messages of the readers are shown as they come.
bool read_scene_once(Archive& ar, bool replace, bool gated, bool tracks,
                     const std::function<bool(Archive&)>& read_objects);
// Shows nothing and answers every question with its first button.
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
