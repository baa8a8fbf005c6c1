// Files handed over without a menu command open by their extension: pictures become hot spots or
// textures by the folder they come from, models, meshes of other tools, light maps, centres and
// scenes are read, motions are applied to the selection, sounds, videos and Flash files are
// played. The path is used as given (names are case-sensitive here); only its extension is
// compared without letter case.
#include "app/main_frame.h"

#include "app/optional_windows.h"
#include "widgets/menu_commands.h"
#include "app/velmor_app.h"
#include "dialogs/animation/keyframe_animation_dialog.h"
#include "animation/keyframes.h"
#include "fileio/body_files.h"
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
#include "scene/cloth_store.h"
#include "platform/paths.h"
#include "platform/sound.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "render/object_drawing.h"
#include "render/render_globals.h"
#include "scene/character.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/selection_transforms.h"
#include "scene/texture_apply.h"
#include "scene/wall.h"
#include "views/velmor_3d_view.h"

#include <wx/utils.h>

#include <algorithm>

namespace {

// The last `count` characters of the text (UTF-8 characters, never half of one).
std::string last_characters(const std::string& text, int count) {
    size_t start = text.size();
    while (count > 0 && start > 0) {
        --start;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        --count;
    }
    return text.substr(start);
}

std::string without_last_characters(const std::string& text, int count) {
    return text.substr(0, text.size() - last_characters(text, count).size());
}

bool one_of(const std::string& ext, std::initializer_list<const char*> list) {
    return std::any_of(list.begin(), list.end(), [&](const char* e) { return ext == e; });
}

void select_move_tool(CMainFrame& frame);

CVelmor3DView* perspective_view() {
    return g_main_frame ? dynamic_cast<CVelmor3DView*>(g_main_frame->GetLayoutWindow(kLayoutPerspectiveView))
                        : nullptr;
}

void render_perspective_view() {
    if (CVelmor3DView* view = perspective_view()) view->RenderNow();
}

// The selections go, and the next frame is a probe frame.
void prepare_perspective_view() {
    if (g_cloth_selection) clear_cloth_selection();
    if (g_object_selection) clear_object_selection();
    if (g_character_selection) clear_character_selection();
    g_view_changed = 1;
    render_perspective_view();
}

bool scene_is_empty() { return g_scene_object_count == 0 && g_cloth_set_count == 0 && g_character_count == 0; }

// One of the fixed object files under the work folder's basic shapes, added at the drop point.
bool add_basic_shape(const char* fileName) {
    const std::string path = join_path(g_app_path, std::string("物体/基本几何体/") + fileName);
    const int before = g_scene_object_count;
    if (!open_object_file(path) || g_scene_object_count <= before) return false;
    if (g_object_selection) place_selected_objects_at(g_drop_point);
    return true;
}

void open_hot_spot(CMainFrame& frame, const std::string& path) {
    prepare_perspective_view();
    const bool added = add_basic_shape("热点.ojt");
    ui_services().rebuildTree();
    select_move_tool(frame);
    // Only the object just read is renamed; a failed read must not rename the previous last one.
    if (added) {
        SceneObject& spot = g_scene_objects[g_scene_object_count - 1];
        copy_to_field(spot.name, without_last_characters(file_name_of(path), 4));
        copy_to_field(spot.link_path, path);
    }
    render_perspective_view();
}

void open_texture(CMainFrame& frame, const std::string& path) {
    const bool nothingSelected =
        !g_cloth_selection && !g_object_selection && !g_character_selection && g_walls.selectedWalls.empty();
    if (nothingSelected) {
        g_view_changed = 1;
        render_perspective_view();
        add_basic_shape("平面.ojt");
        ui_services().rebuildTree();
        select_move_tool(frame);
    }
    if (nothingSelected) {
        // The plane just added is the selection: it takes the picture at 1 x 1.
        if (g_object_selection && g_object_selection->objects)
            for (int i = 0; i < g_object_selection->object_count; ++i) {
                const int number = g_object_selection->objects[i];
                if (number >= 1 && number <= g_scene_object_count)
                    apply_texture_file(path, 1, 1, &g_scene_objects[number - 1]);
            }
    } else {
        wxBusyCursor busy;
        apply_texture_to_selection(path);
    }
    render_perspective_view();
}

void open_scene(const std::string& path) {
    if (!scene_is_empty()) {
        const MessageAnswer answer =
            ui_services().messageBox("准备打开场景文件， 保存现有场景吗 ? ", MessageButtons::YesNoCancel, "");
        if (answer == MessageAnswer::Cancel) return;
        if (answer == MessageAnswer::Yes)
            if (CVelmor3DView* view = perspective_view()) view->SaveScene();
    }
    g_drawing_enabled = false;
    // A file that did not read leaves the scene and its name as they were.
    const bool opened = open_scene_file(path);
    g_drawing_enabled = true;
    if (opened) g_scene_name = path;
    if (auto* app = dynamic_cast<CVelmorApp*>(wxTheApp)) app->SetMainWindowTitle();
    ui_services().rebuildTree();
}

void play_sound(const std::string& path) {
    if (!prepare_background_player()) return;
    if (!g_background_player->loadFile(g_sound_device, path.c_str())) {
        message_box_ok("出错: 不能载入音频文件!");
        return;
    }
    // Above the device's range: the sound plays at full volume.
    g_background_player->setVolume(3000);
    g_background_player->play(0, 0);
}

// The document's Move Selected command, through the frame as a menu would send it.
void select_move_tool(CMainFrame& frame) {
    wxCommandEvent move(wxEVT_MENU, wx_id(kCmdMoveSelected));
    move.SetEventObject(&frame);
    frame.ProcessWindowEvent(move);
}

// The selected character (1-based number in the selection), or null.
Character* selected_character() {
    if (!g_character_selection || !g_characters) return nullptr;
    const int number = g_character_selection->character;
    return number >= 1 && number <= g_character_count ? &g_characters[number - 1] : nullptr;
}

// An object motion on every selected object, each recorded at the same time, then on the
// selected character as a whole.
void apply_object_motion(const std::string& path) {
    if (!g_object_selection && !g_character_selection) return;
    if (g_object_selection && g_object_selection->objects) {
        const double time = g_animation_time;
        for (int i = 0; i < g_object_selection->object_count; ++i) {
            const int number = g_object_selection->objects[i];
            if (number < 1 || number > g_scene_object_count) continue;
            g_animation_time = time;
            // A file that does not read is reported once, not once per object.
            if (!load_object_motion_file(&g_scene_objects[number - 1], path)) return;
        }
    }
    if (Character* character = selected_character()) {
        g_current_character = character;
        load_object_motion_to_character(character, path);
    }
}

void apply_character_motion(const std::string& path) {
    if (Character* character = selected_character()) {
        g_current_character = character;
        load_character_motion_file(character, path);
    }
}

void import_mesh(const std::string& ext, const std::string& path) {
    if (ext == ".3ds") import_3ds_file(path);
    else if (ext == ".dxf") import_dxf_file(path);
    else if (ext == ".m2s") import_m2s_file(path);
    else if (ext == ".obj") import_obj_file(path);
    else import_stl_file(path);
    ui_services().rebuildTree();
}

}  // namespace

void CMainFrame::OpenFileByExtension(std::string path) {
    wxBusyCursor wait;
    const std::string folder = folder_of(path);
    if (!folder.empty()) g_current_folder = folder;
    const std::string ext = lower_ascii(last_characters(path, 4));

    if (one_of(ext, {".jpg", ".gif", ".bmp", ".png", ".dds", ".tga"})) {
        if (g_current_folder.find("热点") != std::string::npos) open_hot_spot(*this, path);
        else if (g_current_folder.find("贴图") != std::string::npos) open_texture(*this, path);
    } else if (ext == ".ojt") {
        prepare_perspective_view();
        if (open_object_file(path) && g_object_selection) place_selected_objects_at(g_drop_point);
        ui_services().rebuildTree();
        select_move_tool(*this);
        render_perspective_view();
    } else if (ext == ".bdy") {
        prepare_perspective_view();
        if (open_body_file(path) && g_character_selection) move_selected_characters_to(g_drop_point);
        ui_services().rebuildTree();
        render_perspective_view();
    } else if (ext == ".dsc") {
        open_scene_description(path);
        ui_services().rebuildTree();
        select_move_tool(*this);
    } else if (ext == ".scn") {
        open_scene(path);
    } else if (ext == ".mp3" || ext == ".wav") {
        play_sound(path);
    } else if (ext == ".cnt") {
        read_centre_file(path);
        select_move_tool(*this);
    } else if (ext == ".lmp") {
        open_lightmap_file(path);
        ui_services().rebuildTree();
    } else if (one_of(ext, {".3ds", ".dxf", ".m2s", ".obj", ".stl"})) {
        import_mesh(ext, path);
    } else if (ext == ".avi") {
        show_video_file(path);
    } else if (ext == ".ofm") {
        // Motions apply to the selection; without one nothing happens.
        apply_object_motion(path);
        refresh_keyframe_window_after_open();
    } else if (ext == ".kfm") {
        apply_character_motion(path);
        refresh_keyframe_window_after_open();
    } else if (ext == ".swf" || ext == ".flv") {
        show_flash_file(this, path, ext == ".flv");
    } else {
        message_box_ok("抱歉，不支持" + ext + "格式文件.");
    }

    g_drawing_enabled = true;
    if (wxWindow* view = GetActiveView()) view->Refresh(false);
}
