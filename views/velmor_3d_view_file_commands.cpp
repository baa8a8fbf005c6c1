// The File menu commands of the 3D views: whole scenes (open, save, save as, new, descriptions,
// folders), the background music that follows a load, the object, body, camera, cloth, light-map,
// centre and motion files, the mesh imports and the exports to other tools' formats.
// Readers and writers report their own failures; these commands choose the file, ask the
// questions, keep the drawing switch off while scene data changes and finish with the title,
// the scene tree and a frame.
#include "views/velmor_3d_view.h"

#include <wx/utils.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "widgets/menu_commands.h"
#include "widgets/ui_host.h"
#include "animation/keyframes.h"
#include "animation/motion_path.h"
#include "animation/sound_keyframes.h"
#include "fileio/body_files.h"
#include "fileio/export_models.h"
#include "fileio/export_scene.h"
#include "fileio/export_text.h"
#include "fileio/import_3ds.h"
#include "fileio/import_dxf.h"
#include "fileio/import_m2s.h"
#include "fileio/import_obj.h"
#include "fileio/import_stl.h"
#include "fileio/light_map_files.h"
#include "fileio/motion_files.h"
#include "fileio/object_files.h"
#include "fileio/scene_description.h"
#include "fileio/scene_files.h"
#include "fileio/view_state.h"
#include "fileio/cloth_file.h"
#include "scene/cloth_store.h"
#include "fileio/garment_export.h"
#include "platform/part_files.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/sound.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "render/render_globals.h"
#include "render/texture_manager.h"
#include "render/view_camera.h"
#include "scene/billboards.h"
#include "scene/character.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/text3d.h"
#include "scene/view_settings.h"

// Refilled by each LoadBackgroundMusic call with the text as the settings store it, so it is not
// yet a local path; the converted path stays local to that function.
std::string g_background_sound_file;

namespace {

// A scene carrying this name has no file yet: is_untitled compares against it, and OnSaveScene
// then asks for a file name instead of writing straight away.
constexpr const char* kUntitledScene = "未命名场景";

// The order of the pairs matters, because OnOpenScene switches on the 1-based filter index: 1 is
// .scn, 2 .dsc, 3 .swf, 4 .flv, and 5 falls to the default case. Moving a pair means moving its
// case too.
constexpr const char* kOpenSceneFilter =
    "场景文件 (*.scn)|*.scn|场景描述文件 (*.dsc)|*.dsc|FLASH文件 (*.swf)|*.swf|FLASH文件 (*.flv)|*.flv|"
    "All files (*.*)|*.*||";
constexpr const char* kSaveSceneFilter = "3D Scene files (*.scn)|*.scn|All files (*.*)|*.*||";
constexpr const char* kDescriptionFilter = "3D Scene files (*.dsc)|*.dsc|All files (*.*)|*.*||";
constexpr const char* kFolderFilter = "All files (*.*)|*.*||";
// The six pairs stand in the same order as the readers table in OnOpenObjectFile, which is indexed
// by the filter number less one.
constexpr const char* kOpenObjectFilter =
    "3D Object file (*.ojt)|*.ojt|DXF files (*.dxf)|*.dxf|3DS files (*.3ds)|*.3ds|STL files (*.stl)|*.stl|"
    "M2S files (*.m2s)|*.m2s|OBJ files (*.obj)|*.obj|";
// OnSaveObjectFile picks the writer by position here: 2 is .bdy, 3 .dxf, 4 .wrl, 5 .3ds, and the
// first pair is served by its default case.
constexpr const char* kSaveObjectFilter =
    "3D Object file (*.ojt)|*.ojt|3D Body file (*.bdy)|*.bdy|3D DXF files (*.dxf)|*.dxf|"
    "3D VRML 2.0 files (*.wrl)|*.wrl|3DS files(*.3ds)|*.3ds||";
constexpr const char* kSaveSelectedObjectsFilter = "3D Object file (*.ojt)|*.ojt||";
constexpr const char* kSaveSelectedPanelsFilter = "物体文件 (*.ojt)|*.ojt|All files (*.*)|*.*||";
constexpr const char* kObjectMotionFilter = "物体动作文件 (*.fm)|*.ofm||";
constexpr const char* kOpenBodyFilter = "3D Body file (*.bdy)|*.bdy||";
// Same rule as for objects: positions 2, 3 and 4 are the cases of OnSaveBodyFile, and position 1
// is reached through default.
constexpr const char* kSaveBodyFilter =
    "3D Body file (*.bdy)|*.bdy|3D object file (*.ojt)|*.ojt|3D DXF file (*.dxf)|*.dxf|VRML file (*.wrl)|*.wrl||";
constexpr const char* kOpenCameraFilter = "Camera File (*.cam)|*.cam||";
constexpr const char* kSaveCameraFilter = "摄像机动画文件 (*.cam)|*.cam||";
constexpr const char* kOpenClothFilter = " 3D files (*.3d)|*.3d||";
constexpr const char* kOpenLightmapFilter = "3D 光影文件 (*.lmp)|*.lmp|All files (*.*)|*.*||";
constexpr const char* kSaveLightmapFilter = "3D 场景光影文件 (*.lmp)|*.lmp|All files (*.*)|*.*||";
constexpr const char* kCharacterAnimationFilter = "动画文件 (*.kfm)|*.kfm||";
constexpr const char* kCentreFilter = "角色中心定位文件 (*.cnt)|*.cnt|";
// The position of the chosen pair goes unchanged to export_3d_file_as, so a new format or another
// order here has to be matched there.
constexpr const char* kExportFilter =
    "3D cloth files (*.3d)|*.3d|DXF files (*.dxf)|*.dxf|3D Studio ascii files (*.asc)|*.asc|POV files (*.pov)|*.pov|"
    "Obj & mtl files (*.obj)|*.obj|Rayshader files (*.ray)|*.ray|VRML 2.0 files (*.wrl)|*.wrl||";

std::string work_sub_folder(const char* name) { return join_path(g_app_path, name); }

// A null subFolder starts the dialog in the work directory itself, as OnReadCentreFile does;
// otherwise the dialog starts in the named folder below it.
FileChooserRequest request(const char* filter, const char* subFolder, const char* fileName) {
    return FileChooserRequest{"", filter, subFolder ? work_sub_folder(subFolder) : g_app_path, fileName};
}

// The dialog's file extension: the file name's text after its last dot, as typed.
std::string chosen_extension(const std::string& path) {
    // The folder part goes first, so a dot in a folder name is not taken for an extension:
    // "v1.2/room" gives an empty text, not "2/room". "a.b.scn" gives "scn", and a name ending in a
    // dot gives an empty text as well.
    const std::string name = file_name_of(path);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// ".ext" appended unless the chosen extension is `ext` in lower or in upper case.
std::string with_extension(const std::string& path, const std::string& ext) {
    // With ext "scn", "room" becomes "room.scn", "room.SCN" stays as it is, and "room.txt" becomes
    // "room.txt.scn", since a foreign extension is kept and not replaced. Mixed case counts as
    // foreign here: "room.Scn" becomes "room.Scn.scn".
    const std::string chosen = chosen_extension(path);
    if (chosen == ext || chosen == upper_ascii(ext)) return path;
    return path + "." + ext;
}

// ".ext" appended unless the lower-cased extension is `ext`.
std::string with_lower_extension(const std::string& path, const std::string& ext) {
    // Unlike with_extension, this accepts mixed case, so "box.Ojt" is returned unchanged. ext
    // itself must be given in lower case or it can never match.
    return lower_ascii(chosen_extension(path)) == ext ? path : path + "." + ext;
}

// The text without its last `count` characters (UTF-8 characters, never half of one).
std::string without_last_characters(const std::string& text, int count) {
    // Each round steps back one byte and then over UTF-8 continuation bytes (binary 10xxxxxx)
    // until it stands on a lead byte. For "a场" and a count of 1, end goes from 4 to 3, 2 and 1,
    // and "a" is left. A text shorter than the count comes back empty.
    size_t end = text.size();
    while (count > 0 && end > 0) {
        --end;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        --count;
    }
    return text.substr(0, end);
}

// Keyframes and the motion path do not count here, so a scene holding only those is treated as
// empty and the save questions of OnOpenScene and OnNewScene are skipped.
bool scene_is_empty() { return g_scene_object_count == 0 && g_cloth_set_count == 0 && g_character_count == 0; }

bool is_untitled(const std::string& name) { return equal_ignoring_ascii_case(name, kUntitledScene); }

void set_main_window_title() {
    if (g_view_host) g_view_host->SetMainWindowTitle();
}

// Where a command calls this decides what Cancel does: OnOpenObjectFile and OnReadCentreFile call
// it before their dialog, so the selections are gone even after Cancel, while OnOpenBodyFile calls
// it only once a file is chosen.
void clear_three_selections() {
    if (g_cloth_selection) clear_cloth_selection();
    if (g_object_selection) clear_object_selection();
    if (g_character_selection) clear_character_selection();
}

// The folder a description or a scene folder is saved into: made new, or, after Yes to the
// question, one that already exists. False (after its message) when the command must end.
bool make_save_folder(const std::string& folder) {
    std::error_code ec;
    if (std::filesystem::exists(folder, ec)) {
        if (message_box_yes_no("文件夹'" + folder + "'已存在 !") == MessageAnswer::No) return false;
        // A path that exists but is an ordinary file falls through to create_directory, which
        // cannot make the folder, so the command ends with the message below.
        if (std::filesystem::is_directory(folder, ec)) return true;
    }
    // Only the last level is made, so the parent folder must exist already. Both results are
    // tested because create_directory can return false without setting an error code.
    if (!std::filesystem::create_directory(folder, ec) || ec) {
        message_box_ok("不能生成文件夹 !");
        return false;
    }
    return true;
}

// The current directory belongs to the whole process, and the commands that call this do not put
// the earlier one back. The error_code form is used so that a failure comes back as false and not
// as an exception.
bool enter_folder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::current_path(folder, ec);
    return !ec;
}

// A text file the exports write into, closed by every way out. A file that cannot be created is
// reported, so that a failed save never looks like a saved one.
class TextFile {
public:
    // Mode "w" creates the file, or empties an existing one, as soon as the object is constructed,
    // so questions and checks that may end the command belong before it. After a failure the
    // message has been shown and callers only need to test the object.
    explicit TextFile(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "w")) {
        if (!file_) message_box_ok(path + "该文件不能写." + system_reason(errno));
    }
    // The result is dropped here, but a failed last write is still reported, because close() shows
    // the message itself.
    ~TextFile() { close(); }
    // A copy would hold the same FILE pointer, and the two destructors would then close it twice.
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    std::FILE* get() const { return file_; }
    explicit operator bool() const { return file_ != nullptr; }
    // False (after the message) when the buffered end of the file could not be written.
    bool close() {
        // With nothing open this returns true, which makes an explicit close followed by the
        // destructor harmless. It also returns true for a file that never opened, so success must
        // be judged by operator bool as well.
        if (!file_) return true;
        const int error = close_export_text_file(file_);
        // The pointer is dropped whether or not an error came back, so a later close() or the
        // destructor cannot pass the same handle on again.
        file_ = nullptr;
        if (error) message_box_ok(path_ + "该文件不能写." + system_reason(error));
        return !error;
    }

private:
    std::string path_;
    std::FILE* file_;
};

// Texture and sound reports beside a saved scene: "<name less its last 4 characters>_texture.txt"
// and "..._sound.txt".
void write_scene_reports(const std::string& sceneName) {
    // The cut goes by count and not by extension: "room.scn" gives "room_texture.txt" and
    // "room_sound.txt". A name without an extension, possible with the all-files filter, loses
    // four characters of its own: "bedroom" gives "bed_texture.txt".
    const std::string stem = without_last_characters(sceneName, 4);
    if (g_texture_manager) g_texture_manager->writeTextureReport(stem + "_texture.txt");
    report_sound_files(stem + "_sound.txt");
}

}  // namespace

void CVelmor3DView::BindFileCommands() {
    // The table holds only handlers that take nothing and return void. OnSaveScene returns bool,
    // so its pointer does not fit the type and it is bound separately after the loop.
    const std::pair<int, void (CVelmor3DView::*)()> commands[] = {
        {kCmdOpenScene, &CVelmor3DView::OnOpenScene},
        {kCmdSaveSceneAs, &CVelmor3DView::OnSaveSceneAs},
        {kCmdNewScene, &CVelmor3DView::OnNewScene},
        {kCmdSaveSceneDescription, &CVelmor3DView::OnSaveSceneDescription},
        {kCmdOpenSceneDescription, &CVelmor3DView::OnOpenSceneDescription},
        {kCmdSaveSceneToFolder, &CVelmor3DView::OnSaveSceneToFolder},
        {kCmdOpenObjectFile, &CVelmor3DView::OnOpenObjectFile},
        {kCmdSaveObjectFile, &CVelmor3DView::OnSaveObjectFile},
        {kCmdSaveSelectedObjects, &CVelmor3DView::OnSaveSelectedObjects},
        {kCmdSaveObjectAnimation, &CVelmor3DView::OnSaveObjectAnimation},
        {kCmdOpenBodyFile, &CVelmor3DView::OnOpenBodyFile},
        {kCmdSaveBodyFile, &CVelmor3DView::OnSaveBodyFile},
        {kCmdOpenCameraFile, &CVelmor3DView::OnOpenCameraFile},
        {kCmdSaveCameraFile, &CVelmor3DView::OnSaveCameraFile},
        {kCmdOpenClothFile, &CVelmor3DView::OnOpenClothFile},
        {kCmdOpenLightmapFile, &CVelmor3DView::OnOpenLightmapFile},
        {kCmdSaveLightmapFile, &CVelmor3DView::OnSaveLightmapFile},
        {kCmdReadCentreFile, &CVelmor3DView::OnReadCentreFile},
        {kCmdSaveCharacterAnimation, &CVelmor3DView::OnSaveCharacterAnimation},
        {kCmdExport3DFile, &CVelmor3DView::OnExport3DFile},
        {kCmdSaveSelectedPanels, &CVelmor3DView::OnSaveSelectedPanels},
        {kCmdCreate3DTexts, &CVelmor3DView::OnCreate3DTexts},
    };
    for (const auto& [id, handler] : commands) {
        // The init-capture copies the member pointer into the lambda. It must be a copy, as the
        // handler runs long after the loop and its table are gone, and C++17 does not allow a
        // structured binding to be captured directly.
        Bind(wxEVT_MENU, [this, handler = handler](wxCommandEvent&) { (this->*handler)(); }, wx_id(id));
        // The menu items are enabled whatever the scene holds, so each command has to test its own
        // preconditions, such as an existing selection or a current character.
        Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(true); }, wx_id(id));
    }
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnSaveScene(); }, wx_id(kCmdSaveScene));
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(true); }, wx_id(kCmdSaveScene));

    // Files dropped from the desktop land on a 3D view.
    if (g_view_host) SetDropTarget(g_view_host->CreateFileDropTarget());
}

// Only the first filter asks whether to save the present scene. Cancelling the dialog or that
// question returns at once, but the other routes, a failed read included, meet at the end for the
// title, the tree, the music and a frame.
void CVelmor3DView::OnOpenScene() {
    g_status_prompt = " 打开文件";
    const auto choice = ui_services().chooseFileToOpen(request(kOpenSceneFilter, "场景", "*.scn"));
    if (!choice) return;
    std::string path = choice->path;
    const std::string ext = lower_ascii(chosen_extension(path));
    switch (choice->filterIndex) {
        case 1: {
            if (!scene_is_empty()) {
                const MessageAnswer answer =
                    ui_services().messageBox("准备打开场景文件， 保存现有场景吗 ? ", MessageButtons::YesNoCancel, "");
                if (answer == MessageAnswer::Cancel) return;
                if (answer == MessageAnswer::Yes) OnSaveScene();
            }
            // The comparison uses the lower-cased extension, so "Room.Scn" is opened as typed,
            // where with_extension would have added a second ".scn".
            if (ext != "scn") path += ".scn";
            g_current_folder = folder_of(path);
            // The guard lives until the closing brace of this case, so it is gone before the
            // shared steps after the switch draw the frame.
            DrawingOff off;
            // A file that did not read leaves the scene, so it keeps its name too: a later Save
            // must not write the old scene over the file that failed.
            if (open_scene_file(path)) g_scene_name = path;
            break;
        }
        case 2: {
            if (ext != "dsc") path += ".dsc";
            g_current_folder = folder_of(path);
            DrawingOff off;
            if (open_scene_description(path)) g_scene_name = path;
            break;
        }
        case 3:
            g_current_folder = folder_of(path);
            // The two Flash filters differ only in the last argument, false for .swf and true for
            // .flv.
            if (g_view_host) g_view_host->PlayFlashFile(this, path, false);
            break;
        case 4:
            g_current_folder = folder_of(path);
            if (g_view_host) g_view_host->PlayFlashFile(this, path, true);
            break;
        default:  // all files: nothing is read
            break;
    }
    set_main_window_title();
    // Set on the common way out, so RenderNow below does not meet a drawing switch that is still
    // off.
    g_drawing_enabled = true;
    ui_services().rebuildTree();
    LoadBackgroundMusic();
    update_billboards();
    RenderNow();
}

namespace {
// What the last save wrote, whichever view saved it.
std::optional<uint64_t> g_saved_scene_fingerprint;
}  // namespace

// Only OnSaveScene and OnSaveSceneAs set the fingerprint, and only after a successful write. Until
// the first such save the answer is false, which also holds for a scene just opened and not
// touched.
bool scene_unchanged_since_save() {
    if (!g_saved_scene_fingerprint) return false;
    // Compared in the pose it was saved in.
    set_animation_time(0.0);
    const bool same = scene_fingerprint() == *g_saved_scene_fingerprint;
    // Pairs with set_animation_time(0.0) above: the scene goes back to the keyframe window's time.
    // The result is taken before this call, because afterwards the pose may be another one.
    if (g_view_host) g_view_host->KeyframesSaved();
    return same;
}

// True means that the file was written; both a cancelled dialog and a failed write give false.
// Only an untitled scene opens the dialog, any other is written to its own name without a
// question.
bool CVelmor3DView::OnSaveScene() {
    g_status_prompt = " 场景保存";
    wxBusyCursor wait;
    std::string name = g_scene_name;
    if (is_untitled(name)) {
        const auto choice = ui_services().chooseFileToSave(request(kSaveSceneFilter, "场景", "*.scn"));
        if (!choice) return false;
        // The extension is completed only for the .scn filter. Under all files the name is used
        // exactly as typed.
        name = choice->filterIndex == 1 ? with_extension(choice->path, "scn") : choice->path;
    }
    // The scene keeps the name of the file that holds it: a failed write leaves the old name.
    // It is stored in its pose at time 0, and shown again at the keyframe window's time.
    set_animation_time(0.0);
    const bool saved = save_scene_file(name);
    if (saved) {
        g_scene_name = name;
        // Taken while the scene still stands at time 0, before KeyframesSaved moves it.
        // scene_unchanged_since_save compares at time 0 too, so a fingerprint of another pose
        // could report a change that nobody made.
        g_saved_scene_fingerprint = scene_fingerprint();
        write_scene_reports(name);
    }
    // Called after a failed write as well, since the pose was changed before the write was tried.
    if (g_view_host) g_view_host->KeyframesSaved();
    set_main_window_title();
    return saved;
}

// Always asks for a name, then takes the same steps as OnSaveScene. The two must stay in step:
// pose at time 0, write, name, fingerprint and reports only on success, then the pose back.
void CVelmor3DView::OnSaveSceneAs() {
    const auto choice = ui_services().chooseFileToSave(request(kSaveSceneFilter, "场景", "*.scn"));
    if (!choice) return;
    wxBusyCursor wait;
    const std::string name = choice->filterIndex == 1 ? with_extension(choice->path, "scn") : choice->path;
    set_animation_time(0.0);
    if (save_scene_file(name)) {
        g_scene_name = name;
        g_saved_scene_fingerprint = scene_fingerprint();
        write_scene_reports(name);
    }
    if (g_view_host) g_view_host->KeyframesSaved();
    set_main_window_title();
}

void CVelmor3DView::OnNewScene() {
    g_status_prompt = " 开始新场景文件";
    if (!scene_is_empty()) {
        UiServices& ui = ui_services();
        const MessageAnswer save = ui.messageBox("开始新场景, 保存现有场景吗 ? ", MessageButtons::YesNoCancel, "");
        if (save == MessageAnswer::Cancel) return;
        if (save == MessageAnswer::Yes) OnSaveScene();
        const MessageAnswer sure = ui.messageBox("开始新场景, 这次操作将删除所有的内容,你确定这样做吗? ",
                                                 MessageButtons::YesNoCancel, "");
        // Here No and Cancel both stop the command, while No to the first question only means
        // going on without saving. Past this point the scene is cleared.
        if (sure != MessageAnswer::Yes) return;
    }
    {
        wxBusyCursor wait;
        // The keys of the camera, objects, walls and limbs go with the scene, and so does the
        // motion path.
        clear_all_keyframes();
        g_motion_path.clear();
        if (g_view_host) g_view_host->ResetScene();
    }
    RenderNow();
}

void CVelmor3DView::OnSaveSceneDescription() {
    const auto choice = ui_services().chooseFileToSave(request(kDescriptionFilter, "场景", "*.dsc"));
    if (!choice) return;
    {
        DrawingOff off;
        wxBusyCursor wait;
        // The chosen name becomes a folder, not a file: "room" under the first filter makes a
        // folder "room.dsc", and the description is written into it. g_scene_name is left alone,
        // so a later Save still goes to the scene's own file.
        const std::string folder = choice->filterIndex == 1 ? with_extension(choice->path, "dsc") : choice->path;
        // The order of the two calls matters: the folder must exist before it can become the
        // current directory. If either fails, nothing is written and the pose is not touched; only
        // the frame at the end is drawn.
        if (make_save_folder(folder) && enter_folder(folder)) {
            set_animation_time(0.0);
            save_scene_description(folder);
            if (g_view_host) g_view_host->KeyframesSaved();
            set_main_window_title();
        }
    }
    RenderNow();
}

void CVelmor3DView::OnSaveSceneToFolder() {
    const auto choice = ui_services().chooseFileToSave(request(kFolderFilter, "场景", "*.*"));
    if (!choice) return;
    {
        DrawingOff off;
        wxBusyCursor wait;
        // The name is taken as typed, with no extension added, whichever filter is set. The
        // reference stays valid because choice lives to the end of the method.
        const std::string& folder = choice->path;
        // The scene file, its textures and sounds, and their two lists.
        if (make_save_folder(folder) && enter_folder(folder)) {
            set_animation_time(0.0);
            save_scene_to_folder(folder);
            if (g_view_host) g_view_host->KeyframesSaved();
            set_main_window_title();
        }
    }
    RenderNow();
}

// Unlike the .dsc route of OnOpenScene, this one neither renames the scene nor reloads the music.
// Cancel still rebuilds the tree, turns drawing on and draws a frame.
void CVelmor3DView::OnOpenSceneDescription() {
    const auto choice = ui_services().chooseFileToOpen(request(kDescriptionFilter, "场景", "*.dsc"));
    if (choice) {
        DrawingOff off;
        g_current_folder = folder_of(choice->path);
        // Done before the read, so that relative file names opened during it are looked up in the
        // description's own folder.
        enter_folder(g_current_folder);
        const std::string path = choice->filterIndex == 1 ? with_extension(choice->path, "dsc") : choice->path;
        open_scene_description(path);
    }
    ui_services().rebuildTree();
    g_drawing_enabled = true;
    RenderNow();
}

// Reads the sound and full-screen options afresh, then loads the music file. The on/off switch is
// only stored here: the file is loaded and its volume set even when the switch is 0.
void CVelmor3DView::LoadBackgroundMusic() {
    const std::string ini = settings_file_path();
    auto option = [&](const char* key, const char* fallback) {
        return read_profile_string(ini, "OPTION", key, fallback, 100);
    };
    // atoi gives 0 for text that does not start with a number, so an unreadable value turns an
    // option off or sets the volume to 0 and raises no error.
    auto number = [](const std::string& text) { return std::atoi(text.c_str()); };
    g_background_sound_on = number(option("BACKGROUND_SOUND", "1")) > 0 ? 1 : 0;
    g_full_screen = number(option("FULL_SCREEN", "0")) > 0 ? 1 : 0;
    const int volume = number(option("SOUND_VOLUME", "1"));
    // Negative values are raised to 0, but there is no upper limit here.
    g_sound_volume = volume < 0 ? 0 : volume;
    // A path is not cut at the 100 characters of the other values: the chosen file would be lost.
    g_background_sound_file = read_profile_string(ini, "OPTION", "BACKGROUND_SOUND_FILE", " ", 1024);
    if (g_background_sound_file.empty()) return;

    // A stored path names its own root (under the work directory "\\...", elsewhere "Z:\\...");
    // a bare name is relative to the work directory.
    const std::string& key = g_background_sound_file;
    // key[0] may be read because the empty text has already returned. "\\music\\a.mp3" is rooted
    // by its first character and "Z:\\a.mp3" by the colon in second place, while "a.mp3" gets the
    // work directory and a backslash put in front.
    const bool rooted = key[0] == '\\' || (key.size() > 1 && key[1] == ':');
    const std::string path = to_local_path(rooted ? key : g_app_path + "\\" + key);
    // The size test keeps the start position from wrapping below zero for paths shorter than four
    // bytes; such a path is compared whole and refused. "SONG.MP3" passes, as its tail is
    // lower-cased to ".mp3".
    const std::string tail = lower_ascii(path.size() >= 4 ? path.substr(path.size() - 4) : path);
    if (tail != ".wav" && tail != ".mp3") {
        message_box_ok("出错: 音频文件: '" + path + "' 不是'.wav或.mp3'格式!");
        return;
    }
    // Must succeed before g_background_player is used below; on failure the function ends without
    // a message of its own.
    if (!prepare_background_player()) return;
    // The volume is set only after a successful load. The setting maps in steps of 300: 0 gives
    // -3000, 1 gives -2700 and 10 gives 0.
    if (g_background_player->loadFile(g_sound_device, path.c_str()))
        g_background_player->setVolume(300L * g_sound_volume - 3000);
    else
        message_box_ok("出错: 不能载入音频文件!");
}

void CVelmor3DView::OnOpenObjectFile() {
    {
        DrawingOff off;
        clear_three_selections();
        g_status_prompt = " 打开物体文件.";
        const auto choice = ui_services().chooseFileToOpen(request(kOpenObjectFilter, "物体", "*.ojt"));
        if (choice) {
            wxBusyCursor wait;
            // The chosen filter, not the file's own extension, chooses the reader.
            struct Reader {
                const char* extension;
                void (*read)(const std::string&);
            };
            // The lambda fits open_object_file to the function pointer type of the table; it
            // converts to a plain pointer only as long as it captures nothing.
            static const Reader readers[] = {
                {"ojt", [](const std::string& path) { open_object_file(path); }},
                {"dxf", import_dxf_file},
                {"3ds", import_3ds_file},
                {"stl", import_stl_file},
                {"m2s", import_m2s_file},
                {"obj", import_obj_file},
            };
            // An index outside 1 to 6 falls back to the .ojt reader, which keeps readers[index -
            // 1] inside the array. A new reader needs its table row, its filter pair and a higher
            // limit here.
            const int index = choice->filterIndex >= 1 && choice->filterIndex <= 6 ? choice->filterIndex : 1;
            const Reader& reader = readers[index - 1];
            // Since the filter decides, "car.dxf" chosen under the 3DS filter is looked for as
            // "car.dxf.3ds".
            const std::string path = with_extension(choice->path, reader.extension);
            g_current_folder = folder_of(path);
            reader.read(path);
        }
    }
    ui_services().rebuildTree();
    update_billboards();
    RenderNow();
}

void CVelmor3DView::OnSaveObjectFile() {
    if (!g_scene_objects) {
        message_box_ok("无物体可存 !");
        return;
    }
    g_status_prompt = " 保存物体文件.";
    const auto choice = ui_services().chooseFileToSave(request(kSaveObjectFilter, "物体", "*.ojt"));
    if (!choice) return;
    switch (choice->filterIndex) {
        case 2: save_objects_as_body(with_extension(choice->path, "bdy")); break;
        case 3: {
            TextFile file(with_extension(choice->path, "dxf"));
            if (file) export_dxf_file(file.get());
            break;
        }
        case 4: {
            TextFile file(with_extension(choice->path, "wrl"));
            // The lights go into the file first, and the objects follow only when that step
            // returns true. The file is closed at the end of this case, where an error in the last
            // write is still reported.
            if (file && write_vrml_lights(file.get())) export_vrml_file(file.get());
            break;
        }
        case 5: export_3ds_file(with_extension(choice->path, "3ds")); break;
        default: save_objects_file(with_extension(choice->path, "ojt")); break;
    }
}

void CVelmor3DView::OnSaveSelectedObjects() {
    if (!g_object_selection || !g_object_selection->objects) {
        message_box_ok("无被选物体 !");
        return;
    }
    g_status_prompt = " 保存被选物体.";
    const auto choice = ui_services().chooseFileToSave(request(kSaveSelectedObjectsFilter, "物体", "*.ojt"));
    if (choice) save_selected_objects_file(with_lower_extension(choice->path, "ojt"));
}

void CVelmor3DView::OnSaveSelectedPanels() {
    // Without a picked panel there is nothing to write: no name is asked for.
    const ClothSelection* selection = g_cloth_selection;
    if (!selection || !selection->panels || selection->panel_count < 1) return;
    const auto choice = ui_services().chooseFileToSave(request(kSaveSelectedPanelsFilter, "物体", "*.ojt"));
    if (!choice) return;
    wxBusyCursor wait;
    // Written in the scene's pose at time 0, then shown again at the keyframe window's time.
    set_animation_time(0.0);
    {
        // The inner braces end the guard before KeyframesSaved puts the scene back at the keyframe
        // window's time.
        DrawingOff off;
        save_selected_panels(with_extension(choice->path, "ojt"));
    }
    if (g_view_host) g_view_host->KeyframesSaved();
}

void CVelmor3DView::OnSaveObjectAnimation() {
    if (!g_object_selection || !g_object_selection->objects) {
        message_box_ok("无被选物体 !");
        return;
    }
    g_status_prompt = " 保存被选物体的动作文件.";
    const auto choice = ui_services().chooseFileToSave(request(kObjectMotionFilter, "动作", "*.ofm"));
    if (choice) save_object_animation_file(with_lower_extension(choice->path, "ofm"));
}

void CVelmor3DView::OnOpenBodyFile() {
    const auto choice = ui_services().chooseFileToOpen(request(kOpenBodyFilter, "角色", "*.bdy"));
    if (!choice) return;
    {
        DrawingOff off;
        clear_three_selections();
        g_status_prompt = "打开角色文件";
        wxBusyCursor wait;
        const std::string path = with_extension(choice->path, "bdy");
        g_current_folder = folder_of(path);
        open_body_file(path);
    }
    ui_services().rebuildTree();
    RenderNow();
}

void CVelmor3DView::OnSaveBodyFile() {
    g_status_prompt = "保存角色文件";
    const auto choice = ui_services().chooseFileToSave(request(kSaveBodyFilter, "角色", "*.bdy"));
    if (!choice) return;
    switch (choice->filterIndex) {
        case 2: save_body_as_object_file(g_current_character, with_extension(choice->path, "ojt")); break;
        case 3: export_body_dxf(g_current_character, with_extension(choice->path, "dxf")); break;
        case 4: {
            // No file is left behind for a body that cannot be written.
            if (!g_current_character) {
                // TextFile creates its file in the constructor, so this test has to stay above it;
                // with no character the exporter gets null for both the body and the file.
                export_body_vrml(nullptr, nullptr);
                break;
            }
            TextFile file(with_extension(choice->path, "wrl"));
            if (file && write_vrml_lights(file.get())) export_body_vrml(g_current_character, file.get());
            break;
        }
        default: save_body_file(g_current_character, with_extension(choice->path, "bdy")); break;
    }
}

void CVelmor3DView::OnOpenCameraFile() {
    const auto choice = ui_services().chooseFileToOpen(request(kOpenCameraFilter, "摄像机", "*.cam"));
    if (!choice) return;
    g_status_prompt = "打开摄像机文件";
    wxBusyCursor wait;
    const std::string path = with_extension(choice->path, "cam");
    g_current_folder = folder_of(path);
    open_camera_file(path);
}

void CVelmor3DView::OnSaveCameraFile() {
    if (!m_camera.keyframes) return;
    g_status_prompt = "保存摄像机动作文件";
    const auto choice = ui_services().chooseFileToSave(request(kSaveCameraFilter, "摄像机", "*.cam"));
    if (choice) save_camera_file(with_extension(choice->path, "cam"));
}

void CVelmor3DView::OnOpenClothFile() {
    const auto choice = ui_services().chooseFileToOpen(request(kOpenClothFilter, "3维", "*.3d"));
    if (!choice) return;
    // The seaming information window shows garments this open may replace.
    if (g_view_host) g_view_host->CloseSeamingInfoWindow();
    {
        DrawingOff off;
        // The first garment file needs a set to go into. The list is tested again after
        // create_cloth_set, because a failed creation leaves it null and the next line would index
        // it.
        if (!g_cloth_sets) {
            wxBusyCursor wait;
            create_cloth_set();
            if (!g_cloth_sets) return;  // reported
        }
        g_current_cloth_set = &g_cloth_sets[0];
        g_status_prompt = " 打开三维布料文件.";
        ClothSet& set = *g_current_cloth_set;
        // slot is a garment number counted from 1. With 3 garments, Yes gives slot 3 and the count
        // stays 3, while No raises the count to 4 and gives slot 4. In an empty set the file
        // becomes garment 1 without a question.
        int slot = 1;
        bool added = false;
        if (set.garment_count == 0) {
            set.garment_count = 1;
            added = true;
        } else {
            const MessageAnswer answer = ui_services().messageBox("替换最后一个布料?", MessageButtons::YesNoCancel, "");
            if (answer == MessageAnswer::Cancel) return;
            if (answer == MessageAnswer::Yes) {
                slot = set.garment_count;
            } else {
                // Tested before the count is raised, so garment_count never passes kMaxGarments by
                // way of this command.
                if (set.garment_count >= kMaxGarments) {
                    message_box_ok("打开布料的数量太多 !");
                    return;
                }
                slot = ++set.garment_count;
                added = true;
            }
        }
        // A file that does not read leaves no empty garment behind.
        if (!open_garment_file(choice->path, slot) && added) --set.garment_count;
    }
    ui_services().rebuildTree();
    RenderNow();
}

void CVelmor3DView::OnOpenLightmapFile() {
    g_status_prompt = " 打开光影文件";
    const auto choice = ui_services().chooseFileToOpen(request(kOpenLightmapFilter, "场景", "*.lmp"));
    if (!choice) return;
    {
        wxBusyCursor wait;
        DrawingOff off;
        const std::string path =
            choice->filterIndex == 1 ? with_extension(choice->path, "lmp") : choice->path;
        g_current_folder = folder_of(path);
        // With the all-files filter nothing is read.
        if (choice->filterIndex == 1) {
            try {
                open_lightmap_file(path);
            } catch (const std::exception&) {
                // The reader reports its own failures; a stray exception only ends the read.
            }
        }
        // Runs after the read, with both filters and whatever the read gave, so the current
        // directory follows the chosen file even when nothing was loaded.
        enter_folder(g_current_folder);
    }
    RenderNow();
}

void CVelmor3DView::OnSaveLightmapFile() {
    g_status_prompt = " 保存场景光影文件";
    const auto choice = ui_services().chooseFileToSave(request(kSaveLightmapFilter, "场景", "*.lmp"));
    if (!choice) return;
    wxBusyCursor wait;
    save_lightmap_file(choice->filterIndex == 1 ? with_extension(choice->path, "lmp") : choice->path);
}

void CVelmor3DView::OnReadCentreFile() {
    {
        DrawingOff off;
        clear_three_selections();
        g_status_prompt = " 打开角色中心定位文件";
        const auto choice = ui_services().chooseFileToOpen(request(kCentreFilter, nullptr, "*.cnt"));
        if (choice) {
            wxBusyCursor wait;
            g_current_folder = folder_of(choice->path);
            read_centre_file(choice->path);
        }
    }
    RenderNow();
}

void CVelmor3DView::OnSaveCharacterAnimation() {
    if (!g_character_selection || !g_characters) return;
    const int number = g_character_selection->character;
    // Character numbers count from 1, with the array one lower: number 2 is g_characters[1]. The
    // range test keeps a selection that no longer fits the character list from indexing outside
    // it.
    if (number < 1 || number > g_character_count) return;
    g_status_prompt = "保存被选角色动作文件";
    const auto choice = ui_services().chooseFileToSave(request(kCharacterAnimationFilter, "角色", "*.kfm"));
    if (!choice) return;
    // The saved character also becomes the current one, but only after a file is chosen; a
    // cancelled dialog leaves the current character as it was.
    g_current_character = &g_characters[number - 1];
    save_character_animation_file(g_current_character, with_extension(choice->path, "kfm"));
}

void CVelmor3DView::OnExport3DFile() {
    if (!export_3d_file_has_content()) return;  // "没有物体要保存." shown
    g_status_prompt = " 输出三维场景文件到其它格式.";
    const auto choice = ui_services().chooseFileToSave(request(kExportFilter, "3维", "*.3d"));
    if (!choice) return;
    wxBusyCursor wait;
    export_3d_file_as(choice->path, choice->filterIndex);
}

void CVelmor3DView::OnCreate3DTexts() {
    std::string text;
    if (g_view_host && g_view_host->AskText3D(wxGetTopLevelParent(this), text)) {
        // The guard covers only the building of the text. The tree and the frame below follow even
        // when the question was cancelled.
        DrawingOff off;
        build_3d_text(text3d_code_page_bytes(text));
    }
    ui_services().rebuildTree();
    wxWindow* perspective = g_view_host ? g_view_host->GetViewWindow(CViewHost::kViewPerspective) : nullptr;
    // dynamic_cast of a null pointer gives null, so a missing host, a missing perspective window
    // and a window of another class all end in drawing this view instead.
    if (auto* view = dynamic_cast<CVelmor3DView*>(perspective)) view->RenderNow();
    else RenderNow();
}
