// The model file commands as a user meets them: meshes of other tools opened from the File menu
// and by a drop, objects and bodies saved for other tools and read back through our importers,
// the scene exported, light maps, character centres and animations saved and read.
#include "file_command_fixture.h"

#include "app/file_drop_target.h"
#include "dialogs/max_import_dialog.h"
#include "fileio/import_m2s.h"
#include "platform/text_codec.h"
#include "scene/character.h"
#include "scene/scene_object.h"
#include "scene/selection.h"

#include <wx/arrstr.h>
#include <wx/radiobut.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The light-map commands have no menu item: they reach the view by their ids.
bool send_to_view(int id) {
    wxCommandEvent event(wxEVT_MENU, wx_id(id));
    event.SetEventObject(perspective_view());
    return perspective_view()->GetEventHandler()->ProcessEvent(event);
}

bool has_message_containing(const ScriptedUiServices& ui, const std::string& part) {
    for (const std::string& m : ui.texts("message"))
        if (m.find(part) != std::string::npos) return true;
    return false;
}

// The corners and the twelve triangles (1-based) of the green box of build_two_boxes.
constexpr double kBox[8][3] = {{-400, -100, -400}, {400, -100, -400}, {400, 500, -400}, {-400, 500, -400},
                               {-400, -100, 400},  {400, -100, 400},  {400, 500, 400},  {-400, 500, 400}};
constexpr int kBoxFaces[12][3] = {{1, 3, 2}, {1, 4, 3}, {5, 6, 7}, {5, 7, 8}, {1, 2, 6}, {1, 6, 5},
                                  {4, 8, 7}, {4, 7, 3}, {1, 5, 8}, {1, 8, 4}, {2, 3, 7}, {2, 7, 6}};

// A 2 x 2 pure green 24-bit BMP.
void write_green_bmp(const fs::path& path) {
    std::string bmp = "BM";
    auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) bmp += static_cast<char>((v >> (8 * i)) & 0xFF); };
    auto put16 = [&](uint16_t v) { bmp += static_cast<char>(v & 0xFF); bmp += static_cast<char>(v >> 8); };
    put32(54 + 16); put32(0); put32(54);
    put32(40); put32(2); put32(2); put16(1); put16(24); put32(0); put32(16); put32(2835); put32(2835); put32(0); put32(0);
    for (int row = 0; row < 2; ++row) bmp += std::string("\x00\xff\x00\x00\xff\x00\x00\x00", 8);
    std::ofstream(path, std::ios::binary) << bmp;
}

// An OBJ box whose MTL library gives it a green diffuse map; LF or CR LF lines.
void write_obj_box(const fs::path& path, const char* eol = "\n") {
    std::ostringstream obj;
    obj << "# a box" << eol << "mtllib " << path.stem().string() << ".mtl" << eol << "o green" << eol
        << "usemtl leaf" << eol;
    for (const auto& v : kBox) obj << "v " << v[0] << ' ' << v[1] << ' ' << v[2] << eol;
    obj << "vt 0 0" << eol << "vt 1 0" << eol << "vt 1 1" << eol;
    for (const auto& f : kBoxFaces) obj << "f " << f[0] << "/1 " << f[1] << "/2 " << f[2] << "/3" << eol;
    std::ofstream(path, std::ios::binary) << obj.str();
    fs::path mtl = path;
    mtl.replace_extension(".mtl");
    std::ofstream(mtl, std::ios::binary) << "newmtl leaf" << eol << "Kd 1 1 1" << eol << "map_Kd leaf.bmp" << eol;
    write_green_bmp(path.parent_path() / "leaf.bmp");
}

void write_stl_box(const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    out << "solid box\n";
    for (const auto& f : kBoxFaces) {
        out << " facet normal 0 0 0\n  outer loop\n";
        for (int c : f) out << "   vertex " << kBox[c - 1][0] << ' ' << kBox[c - 1][1] << ' ' << kBox[c - 1][2] << '\n';
        out << "  endloop\n endfacet\n";
    }
    out << "endsolid box\n";
}

// One triangle object carrying two texture-coordinate sets, so the import asks which to keep.
void write_m2s_triangle(const fs::path& path) {
    std::ofstream(path, std::ios::binary) << "1\n4\ntile\n0\n0\n3\n0 1.0 2.0 3.0\n1 4 5 6\n2 7 8 9\n1\n0 0 1 2\n"
                                             "3\n0 0 0 0\n1 1 0 0\n2 0 1 0\n1\n0 0 1 2\n"
                                             "1\n4\n0 0.5 0.5 0\n1 1 1 0\n2 0 0.5 0\n3 1 0 0\n1\n0 3 2 1\n";
}

class ModelCommands : public FileCommandTest {
protected:
    // The two boxes saved through Save Object File under `filter` as `name`; the scene emptied.
    void save_two_boxes_as(const char* name, int filter) {
        build_two_boxes();
        answer_file(dir / name, filter);
        ASSERT_TRUE(send_command(kCmdSaveObjectFile));
        EXPECT_TRUE(ui.texts("message").empty()) << name;
        empty_scene();
        ui.reset();
    }

    // A character made of the two boxes, through a body file, and made current.
    void open_two_box_character() {
        save_two_boxes_as("boxes", 2);
        answer_file(dir / "boxes.bdy");
        ASSERT_TRUE(send_command(kCmdOpenBodyFile));
        ASSERT_EQ(g_character_count, 1);
        g_current_character = &g_characters[0];
        ui.reset();
    }
};

}  // namespace

TEST_F(ModelCommands, EveryMeshTypeOpensFromTheMenuAndShowsInTheView) {
    write_obj_box(dir / "green box.obj", "\r\n");
    write_stl_box(dir / "box.stl");
    save_two_boxes_as("drawing", 3);  // drawing.dxf
    save_two_boxes_as("studio", 5);   // studio.3ds
    write_m2s_triangle(dir / "tile.m2s");

    struct Case {
        int filter;
        const char* chosen;  // the extension is completed by the filter
        std::vector<std::string> names;
        bool green;  // the import keeps the green colour, so the view shows it
    } cases[] = {
        {6, "green box", {"green"}, true},
        {4, "box.stl", {"STL Triangle Mesh 1"}, false},
        {2, "drawing", {"green", "small"}, false},
        {3, "studio", {"green", "small"}, true},
        {5, "tile", {"tile"}, false},
    };
    for (const Case& c : cases) {
        empty_scene();
        const int before = green_pixels_of_view();
        ui.reset();
        answer_file(dir / c.chosen, c.filter);
        if (c.filter == 5) {
            // The triangle's second set of texture coordinates brings the question.
            retry_from_event_loop([] {
                auto* dialog = find_modal<CMaxImportDialog>();
                if (!dialog) return false;
                dialog->EndModal(wxID_OK);
                return true;
            });
        }
        ASSERT_TRUE(send_command(kCmdOpenObjectFile));
        ASSERT_EQ(ui.fileRequests.size(), 1u);
        EXPECT_EQ(ui.fileRequests[0].folder, test_work_dir() + "/物体");
        EXPECT_EQ(ui.fileRequests[0].filter,
                  "3D Object file (*.ojt)|*.ojt|DXF files (*.dxf)|*.dxf|3DS files (*.3ds)|*.3ds|STL files (*.stl)|*.stl|"
                  "M2S files (*.m2s)|*.m2s|OBJ files (*.obj)|*.obj|");
        EXPECT_TRUE(ui.texts("message").empty()) << c.chosen;
        ASSERT_EQ(g_scene_object_count, static_cast<int>(c.names.size())) << c.chosen;
        for (size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(g_scene_objects[i].name, c.names[i]) << c.chosen;
        EXPECT_EQ(g_current_folder, dir.string());
        EXPECT_EQ(ui.treeRebuilds, 1);
        EXPECT_TRUE(g_drawing_enabled);
        if (c.green) {
            EXPECT_GT(green_pixels_of_view(), before + 200) << c.chosen;
        }
    }
}

TEST_F(ModelCommands, TheTextureSetQuestionIsTheImportDialog) {
    write_m2s_triangle(dir / "tile.m2s");
    int runs = 0;
    retry_from_event_loop([&] {
        auto* dialog = find_modal<CMaxImportDialog>();
        if (!dialog) return false;
        ++runs;
        EXPECT_EQ(dialog->GetTitle(), wxString::FromUTF8("MAX导入"));
        EXPECT_TRUE(dialog->Radio(CMaxImportDialog::IDC_KEEP_FIRST)->GetValue());
        EXPECT_EQ(g_import_texture_sets, 1);
        wxRadioButton* both = dialog->Radio(CMaxImportDialog::IDC_KEEP_BOTH);
        both->SetValue(true);
        wxCommandEvent click(wxEVT_RADIOBUTTON, both->GetId());
        click.SetEventObject(both);
        both->GetEventHandler()->ProcessEvent(click);
        dialog->EndModal(wxID_OK);
        return true;
    });
    answer_file(dir / "tile", 5);
    ASSERT_TRUE(send_command(kCmdOpenObjectFile));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(g_import_texture_sets, 3);
    ASSERT_EQ(g_scene_object_count, 1);
    EXPECT_GT(g_scene_objects[0].uv1_count, 0);  // both sets kept
    EXPECT_GT(g_scene_objects[0].uv2_count, 0);
}

TEST_F(ModelCommands, ObjectsAndBodiesSaveForOtherToolsAndReadBack) {
    build_two_boxes();
    struct Save {
        int filter;
        const char* chosen;
        const char* written;
        const char* starts;  // the file's first bytes
    } saves[] = {
        {3, "drawing", "drawing.dxf", "0\nSECTION"},
        {4, "world", "world.wrl", "#VRML V2.0 utf8"},
        {4, "upper.WRL", "upper.WRL", "#VRML V2.0 utf8"},
        {5, "studio", "studio.3ds", "\x4d\x4d"},
    };
    for (const Save& s : saves) {
        ui.reset();
        answer_file(dir / s.chosen, s.filter);
        ASSERT_TRUE(send_command(kCmdSaveObjectFile));
        EXPECT_TRUE(ui.texts("message").empty()) << s.chosen;
        ASSERT_TRUE(fs::exists(dir / s.written)) << s.chosen;
        EXPECT_EQ(read_text(dir / s.written).rfind(s.starts, 0), 0u) << s.chosen;
    }
    // A file that cannot be created is reported, never passed over in silence.
    ui.reset();
    answer_file(dir / "no such folder" / "drawing", 3);
    ASSERT_TRUE(send_command(kCmdSaveObjectFile));
    EXPECT_TRUE(has_message_containing(ui, "该文件不能写."));

    // Our DXF and 3DS come back through our importers with the same objects.
    for (const auto& [file, filter] : {std::pair{"drawing.dxf", 2}, std::pair{"studio.3ds", 3}}) {
        empty_scene();
        ui.reset();
        answer_file(dir / file, filter);
        ASSERT_TRUE(send_command(kCmdOpenObjectFile));
        ASSERT_EQ(g_scene_object_count, 2) << file;
        EXPECT_STREQ(g_scene_objects[0].name, "green");
        EXPECT_EQ(g_scene_objects[0].face_count, 12) << file;
        EXPECT_EQ(g_scene_objects[1].face_count, 12) << file;
    }

    // Bodies: DXF and VRML of the current character; without one, the message and no file.
    empty_scene();
    open_two_box_character();
    for (const auto& [chosen, filter, written] :
         {std::tuple{"body", 3, "body.dxf"}, std::tuple{"body", 4, "body.wrl"}}) {
        ui.reset();
        answer_file(dir / chosen, filter);
        ASSERT_TRUE(send_command(kCmdSaveBodyFile));
        EXPECT_TRUE(ui.texts("message").empty()) << written;
        EXPECT_TRUE(fs::exists(dir / written)) << written;
        EXPECT_EQ(ui.fileRequests.at(0).folder, test_work_dir() + "/角色");
    }
    empty_scene();
    ui.reset();
    answer_file(dir / "body dxf");
    ASSERT_TRUE(send_command(kCmdOpenObjectFile));  // reads nothing: body dxf.ojt is missing
    g_current_character = nullptr;
    for (int filter : {3, 4}) {
        ui.reset();
        answer_file(dir / "nobody", filter);
        ASSERT_TRUE(send_command(kCmdSaveBodyFile));
        EXPECT_EQ(ui.texts("message"), std::vector<std::string>{"角色的指针无效，角色存储失败 !"}) << filter;
    }
    EXPECT_FALSE(fs::exists(dir / "nobody.dxf"));
    EXPECT_FALSE(fs::exists(dir / "nobody.wrl"));
}

TEST_F(ModelCommands, ExportWritesObjWithItsMaterialFile) {
    // Nothing in the scene: the message, and no dialog.
    ASSERT_TRUE(send_command(kCmdExport3DFile));
    EXPECT_EQ(ui.texts("message"), std::vector<std::string>{"没有物体要保存."});
    EXPECT_TRUE(ui.fileRequests.empty());

    build_two_boxes();
    ui.reset();
    answer_file(dir / "scene", 5);
    ASSERT_TRUE(send_command(kCmdExport3DFile));
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].folder, test_work_dir() + "/3维");
    EXPECT_EQ(ui.fileRequests[0].fileName, "*.3d");
    EXPECT_TRUE(ui.texts("message").empty());
    std::istringstream obj(read_text(dir / "scene.obj"));
    std::string line;
    for (int i = 0; i < 3; ++i) std::getline(obj, line);
    EXPECT_EQ(line, "mtllib scene.mtl");
    EXPECT_TRUE(fs::exists(dir / "scene.mtl"));

    // A second export to the same name asks before replacing; No keeps the first.
    ui.reset();
    ui.answers.push_back(MessageAnswer::No);
    const auto before = fs::last_write_time(dir / "scene.obj");
    answer_file(dir / "scene.obj", 5);
    ASSERT_TRUE(send_command(kCmdExport3DFile));
    EXPECT_TRUE(has_message_containing(ui, "文件已存在. 替换它吗 ?"));
    EXPECT_EQ(fs::last_write_time(dir / "scene.obj"), before);

    // The other text types, and the garment-only one that is refused.
    for (const auto& [filter, written] : {std::pair{3, "scene.asc"}, std::pair{4, "scene.pov"}, std::pair{6, "scene.ray"}}) {
        ui.reset();
        answer_file(dir / "scene", filter);
        ASSERT_TRUE(send_command(kCmdExport3DFile));
        EXPECT_TRUE(fs::exists(dir / written)) << written;
    }
    ui.reset();
    answer_file(dir / "garments", 2);
    ASSERT_TRUE(send_command(kCmdExport3DFile));
    EXPECT_FALSE(ui.texts("message").empty());
    EXPECT_FALSE(fs::exists(dir / "garments.dxf"));

    // The exported OBJ opens again as the same two objects.
    empty_scene();
    ui.reset();
    answer_file(dir / "scene.obj", 6);
    ASSERT_TRUE(send_command(kCmdOpenObjectFile));
    EXPECT_EQ(g_scene_object_count, 2);
}

TEST_F(ModelCommands, LightMapsSaveAndOpenOverTheSameObjects) {
    build_two_boxes();
    SceneObject& green = g_scene_objects[0];
    copy_to_field(green.texture1_file, "lit.bmp");
    green.uv1_count = green.vertex_count;
    green.uv1 = new UvPair[green.vertex_count]();
    green.uv1_faces = new ObjectFace[green.face_count + 1]();
    for (int k = 0; k < green.face_count; ++k) green.uv1_faces[k] = green.faces[k];
    green.uv1[1] = {0.5, 0.25};

    answer_file(dir / "light", 1);
    ASSERT_TRUE(send_to_view(33019));
    EXPECT_EQ(ui.fileRequests.at(0).folder, test_work_dir() + "/场景");
    ASSERT_TRUE(fs::exists(dir / "light.lmp"));

    // With the all-files filter nothing is read.
    ui.reset();
    answer_file(dir / "light.lmp", 2);
    ASSERT_TRUE(send_to_view(33018));
    EXPECT_EQ(green.uv2_count, 0);

    ui.reset();
    answer_file(dir / "light", 1);
    ASSERT_TRUE(send_to_view(33018));
    EXPECT_TRUE(ui.texts("message").empty());
    // Layer 2 names the lit texture in its stored form.
    const std::string layer2 = green.texture2_file;
    EXPECT_EQ(layer2.substr(layer2.size() - 7), "lit.bmp");
    ASSERT_EQ(green.uv2_count, green.vertex_count);
    EXPECT_DOUBLE_EQ(green.uv2[1].u, 0.5);
    EXPECT_EQ(g_current_folder, dir.string());
    EXPECT_EQ(fs::current_path(), dir);
    EXPECT_TRUE(g_drawing_enabled);
}

TEST_F(ModelCommands, CentresAndCharacterAnimations) {
    // Without a character selection Save Character Animation does nothing at all.
    ASSERT_TRUE(send_command(kCmdSaveCharacterAnimation));
    EXPECT_TRUE(ui.calls.empty());

    open_two_box_character();
    std::ofstream(dir / "centres.cnt") << "2\ngreen 1 2 3\nsmall 4.5 5 6\n";
    answer_file(dir / "centres.cnt");
    ASSERT_TRUE(send_command(kCmdReadCentreFile));
    EXPECT_EQ(ui.fileRequests.at(0).folder, test_work_dir());
    EXPECT_TRUE(ui.texts("message").empty());
    EXPECT_DOUBLE_EQ(g_characters[0].limbs[1].centre.x, 4.5);
    EXPECT_TRUE(g_drawing_enabled);

    set_character_selection(1, 0, {});
    g_current_character = nullptr;
    ui.reset();
    answer_file(dir / "walk");
    ASSERT_TRUE(send_command(kCmdSaveCharacterAnimation));
    EXPECT_EQ(g_current_character, &g_characters[0]);
    EXPECT_TRUE(fs::exists(dir / "walk.kfm"));

    // The saved motion goes back onto the selected character by a drop.
    ui.reset();
    g_main_frame->OpenFileByExtension((dir / "walk.kfm").string());
    EXPECT_TRUE(ui.texts("message").empty());
}

TEST_F(ModelCommands, MeshesDroppedOnTheViewAreImported) {
    write_obj_box(dir / "dropped.obj");
    write_stl_box(dir / "dropped.stl");
    wxArrayString files;
    files.Add(wxString::FromUTF8((dir / "dropped.obj").string()));
    files.Add(wxString::FromUTF8((dir / "dropped.stl").string()));
    const int before = green_pixels_of_view();
    auto* target = dynamic_cast<CFileDropTarget*>(perspective_view()->GetDropTarget());
    ASSERT_NE(target, nullptr);
    // The OBJ import replaces the scene; the STL is appended to it (the question answered No).
    ui.answers.push_back(MessageAnswer::No);
    EXPECT_TRUE(target->OnDropFiles(10, 10, files));
    ASSERT_EQ(g_scene_object_count, 2);
    EXPECT_STREQ(g_scene_objects[0].name, "green");
    EXPECT_STREQ(g_scene_objects[1].name, "STL Triangle Mesh 2");
    EXPECT_EQ(ui.treeRebuilds, 2);
    EXPECT_GT(green_pixels_of_view(), before + 200);
}
