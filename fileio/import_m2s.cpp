/*
 * Reads a text mesh file in one pass and turns its entries into scene objects with up to two sets
 * of texture coordinates. M2sReader fills records in an ImportBatch and notes each object's
 * texture file names in a parallel list; a failed read gives up the file, and the batch frees its
 * records. After the commit, load_textures loads the images and applies the choice in
 * g_import_texture_sets. That choice is made while reading, at the first object with a second set,
 * and serves for the rest of the file.
 */
#include "fileio/import_m2s.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "fileio/import_common.h"
#include "fileio/object_records.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "imaging/texture_store.h"

// 1 keeps the first coordinate set, 2 puts the second in its place, 3 keeps both; 0 during an
// import means not asked yet.
int32_t g_import_texture_sets = 1;

namespace {

// Held in a function so that it is constructed at first use, even when another file's static
// initialiser sets the question.
TextureSetQuestion& texture_set_question() {
    static TextureSetQuestion question;
    return question;
}

// Without a question set, or with an answer outside 1 to 3, the first set is used.
int32_t ask_texture_sets() {
    int32_t answer = texture_set_question() ? texture_set_question()() : 1;
    if (answer < 1 || answer > 3) answer = 1;
    return answer;
}

std::string lower_ascii(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}


// What a record keeps for its textures until the scene takes it.
struct M2sTextures {
    std::string file1, file2;  // as read; empty when the entry gave none
    bool second_set = false;   // the object had a second set (the choice applies)
};

// Longest name or file name an object may give; longer is damage.
constexpr int64_t kMaxText = 1 << 20;

// Reads by position: the text has no field names, so a value must be consumed even when it is not
// used, or the next read starts at the wrong word. The text and the batch must outlive the reader.
class M2sReader {
public:
    M2sReader(std::string_view text, ImportBatch& batch) : s_(text), batch_(batch), text_size_(text.size()) {}

    bool readAll(std::vector<M2sTextures>& textures) {
        int64_t n = 0;
        if (!s_.readInt(n) || n < 0) return false;
        // Too many objects are not a failure: the first ones that fit are imported and the rest of
        // the text is not read.
        if (n > batch_.room()) {
            message_box_ok(format_message(kTooManyObjectsMessage, n));
            n = batch_.room();
        }
        UiServices& ui = ui_services();
        for (int64_t k = 1; k <= n; ++k) {
            ui.waitSetProgress(static_cast<int>(static_cast<double>(k) / static_cast<double>(n) * 100));
            M2sTextures t;
            if (!readObject(t)) return false;
            textures.push_back(std::move(t));
        }
        return true;
    }

private:
    bool count(int64_t& n, int64_t min_bytes_each) { return s_.readInt(n) && fits(n, min_bytes_each); }
    // Each entry takes at least min_bytes_each characters: a count the text cannot hold lies.
    bool fits(int64_t n, int64_t min_bytes_each) const {
        // The cap is tested first, which keeps the product small. With 8 bytes each, 100 vertices
        // need 800 bytes still to come.
        return n >= 0 && n <= kMaxImportedElements && n * min_bytes_each <= static_cast<int64_t>(remaining());
    }
    size_t remaining() const { return text_size_ - s_.position(); }
    bool text(int64_t length, std::string& out) {
        if (length < 0 || length > kMaxText) return false;
        const std::string_view b = s_.bytes(static_cast<size_t>(length));
        if (b.size() != static_cast<size_t>(length)) return false;
        out = std::string(b);
        return true;
    }
    bool floats(double* out, int n) {
        for (int i = 0; i < n; ++i)
            if (!s_.readDouble(out[i])) return false;
        return true;
    }
    // A set of nt coordinates (the count already read), the ignored count and the triangles.
    bool uvSet(int64_t nt, UvPair*& uv, ObjectFace*& faces, int32_t& uv_count, int32_t face_count) {
        // On failure the arrays made so far stay in uv and faces, so the caller has to free or own
        // them in either case.
        if (!fits(nt, 8)) return false;
        uv = new (std::nothrow) UvPair[static_cast<size_t>(nt)];
        if (!uv) return false;
        uv_count = static_cast<int32_t>(nt);
        for (int64_t i = 0; i < nt; ++i) {
            int64_t index;
            double uvw[3];
            if (!s_.readInt(index) || !floats(uvw, 3)) return false;
            uv[i] = UvPair{uvw[0], uvw[1]};
        }
        int64_t ignored;
        if (!s_.readInt(ignored)) return false;
        faces = new (std::nothrow) ObjectFace[static_cast<size_t>(face_count)]();
        if (!faces) return false;
        return triangles(faces, face_count, uv_count);
    }
    // Each entry holds an index, not used, and three corners counted from 0. With limit 4, a
    // corner of 4 fails the file instead of dropping the face.
    bool triangles(ObjectFace* faces, int32_t n, int32_t limit) {
        for (int32_t i = 0; i < n; ++i) {
            int64_t v[4];
            for (int64_t& x : v)
                if (!s_.readInt(x)) return false;
            for (int c = 1; c < 4; ++c)
                if (v[c] < 0 || v[c] >= limit) return false;
            faces[i].c0 = static_cast<int32_t>(v[1]);
            faces[i].c1 = static_cast<int32_t>(v[2]);
            faces[i].c2 = static_cast<int32_t>(v[3]);
        }
        return true;
    }

    bool readObject(M2sTextures& t) {
        // The reference stays valid because no other record is added until this object is
        // complete.
        SceneObject& o = batch_.add();
        o.solid = o.visible = o.texture1_shown = o.texture2_shown = o.texture_animation_on = 1;
        o.cyclic = 0;
        o.frame_switch_time = o.frame_interval = 0;
        set_imported_material(o, 0.5, 0.5, 0.5);
        int64_t length;
        std::string name;
        if (!s_.readInt(length) || !text(length, name)) return false;
        copy_to_field(o.name, text_from_model(name));
        ui_services().waitSetText(format_message("载入物体'%s'...", o.name));

        int64_t flag;
        if (!s_.readInt(flag)) return false;
        if (flag > 0) {
            double block[11];
            if (!floats(block, 11)) return false;
            o.diffuse = Point5{block[3], block[4], block[5], 0, 0};
            o.transparency = Point5{block[10], block[10], block[10], 0, 0};
        }
        int64_t texture_count;
        if (!count(texture_count, 2)) return false;
        for (int64_t i = 0; i < texture_count; ++i) {
            int64_t lt;
            if (!s_.readInt(lt)) return false;
            // A length of 0 or 1 stands for no file name, and no text is taken for it.
            if (lt <= 1) continue;
            std::string file;
            // Names after the second are read too, to bring the cursor to the vertex count, and
            // then dropped.
            if (!text(lt, file)) return false;
            if (i == 0) t.file1 = text_from_model(file);
            else if (i == 1) t.file2 = text_from_model(file);
        }

        int64_t nv;
        if (!count(nv, 8) || !allocate_vertex_arrays(o, static_cast<int32_t>(nv), true)) return false;
        for (int64_t i = 0; i < nv; ++i) {
            int64_t index;
            double xyz[3];
            if (!s_.readInt(index) || !floats(xyz, 3)) return false;
            o.vertices[i] = Point5{xyz[0], xyz[2], xyz[1], 0, 0};  // the file's y and z exchanged
        }
        int64_t nf;
        if (!count(nf, 8) || !allocate_face_arrays(o, static_cast<int32_t>(nf))) return false;
        if (!triangles(o.faces, o.face_count, o.vertex_count)) return false;

        // The first set; a count of 0 gives none and nothing more of it follows.
        if (!firstSet(o)) return false;

        int64_t second;
        if (!s_.readInt(second)) return false;
        if (second > 0) {
            int64_t nt2;
            if (!s_.readInt(nt2) || nt2 < 0) return false;
            if (nt2 > 0) {
                // Asked once per file, at the first object that needs it; later objects find the
                // answer here.
                if (g_import_texture_sets == 0) g_import_texture_sets = ask_texture_sets();
                UvPair* uv = nullptr;
                ObjectFace* faces = nullptr;
                int32_t n2 = 0;
                // The arrays belong to this function until the choice below hands them to the
                // record, so a failure frees them here; delete[] accepts null.
                const bool ok = uvSet(nt2, uv, faces, n2, o.face_count);
                if (!ok) {
                    delete[] uv;
                    delete[] faces;
                    return false;
                }
                t.second_set = true;
                if (g_import_texture_sets == 1) {
                    // The set had to be read to reach the next object, and is not kept.
                    delete[] uv;
                    delete[] faces;
                } else if (g_import_texture_sets == 2) {
                    delete[] o.uv1;
                    delete[] o.uv1_faces;
                    o.uv1 = uv;
                    o.uv1_faces = faces;
                    o.uv1_count = n2;
                } else {
                    o.uv2 = uv;
                    o.uv2_faces = faces;
                    o.uv2_count = n2;
                }
            }
        }
        if (o.vertex_count > 0) o.centre = o.vertices[0];
        compute_face_normals(&o);
        compute_object_bounds(&o);
        return true;
    }

    bool firstSet(SceneObject& o) {
        int64_t nt;
        if (!s_.readInt(nt) || nt < 0) return false;
        if (nt == 0) return true;
        UvPair* uv = nullptr;
        ObjectFace* faces = nullptr;
        int32_t n = 0;
        const bool ok = uvSet(nt, uv, faces, n, o.face_count);
        o.uv1 = uv;  // the record owns them now, whole or not
        o.uv1_faces = faces;
        o.uv1_count = uv ? n : 0;
        return ok;
    }

private:
    TextScanner s_;
    ImportBatch& batch_;
    size_t text_size_;
};

// Runs on a record already in the table. Without a texture manager the file names are still set
// and the layers get no image.
void load_textures(SceneObject& o, const M2sTextures& t) {
    UiServices& ui = ui_services();
    CTextureManager* manager = g_texture_manager;
    if (!t.file1.empty()) {
        ui.waitSetLowerText(format_message("载入贴图'%s'...", lower_ascii(file_name_of(t.file1))));
        copy_to_field(o.texture1_file, resolve_texture_path(t.file1));
        const std::string name = lower_ascii(o.name);
        TextureImage* image = nullptr;
        // The object's name, not the file's, asks for a colour key: color_key_red is red,
        // color_key_green green, and any other name with color_key blue.
        if (manager && name.find("color_key") != std::string::npos) {
            if (name.find("color_key_red") != std::string::npos) image = manager->getColourKeyedTexture(o.texture1_file, 255, 0, 0);
            else if (name.find("color_key_green") != std::string::npos) image = manager->getColourKeyedTexture(o.texture1_file, 0, 255, 0);
            else image = manager->getColourKeyedTexture(o.texture1_file, 0, 0, 255);
        } else if (manager) {
            image = manager->getTexture(o.texture1_file);
        }
        take_imported_texture(o, image, 1);
    }
    if (!t.file2.empty()) {
        ui.waitSetLowerText(format_message("载入贴图'%s'...", file_name_of(t.file2)));
        copy_to_field(o.texture2_file, t.file2);
        take_imported_texture(o, manager ? manager->getTexture(o.texture2_file) : nullptr, 2);
    }
    // The layers follow the coordinate sets: what readObject kept decides which image stays.
    if (!t.second_set) return;
    switch (g_import_texture_sets) {
    case 1:
        o.texture2_file[0] = '\0';
        o.texture2 = nullptr;
        o.texture2_frame_count = 0;
        break;
    case 2:
        // Without a second image the first one stays with the second set's coordinates. The copy
        // relies on both name fields having the same size.
        if (o.texture2) {
            std::memcpy(o.texture1_file, o.texture2_file, sizeof o.texture1_file);
            o.texture1 = o.texture1_frames = o.texture2;
            o.texture1_frame_count = 1;
            o.texture2_file[0] = '\0';
            o.texture2 = nullptr;
            o.texture2_frame_count = 0;
        }
        break;
    default: {
        const std::string file = lower_ascii(o.texture1_file);
        // A lone light map belongs in layer 2: with only lightingmap_a.bmp in layer 1, the image
        // moves over and layer 1 is left empty.
        if (!o.texture2 && (file.find("lightingmap") != std::string::npos || file.find("灯光贴图") != std::string::npos)) {
            std::memcpy(o.texture2_file, o.texture1_file, sizeof o.texture2_file);
            o.texture2 = o.texture1;
            o.texture2_frame_count = o.texture1 ? 1 : 0;
            o.texture1_file[0] = '\0';
            o.texture1 = o.texture1_frames = nullptr;
            o.texture1_frame_count = 0;
        }
        if (o.texture2) o.ambient = Point5{1.0, 1.0, 1.0, 0, 0};
        break;
    }
    }
}

}  // namespace

void set_texture_set_question(TextureSetQuestion question) { texture_set_question() = std::move(question); }

void import_m2s_file(const std::string& path) {
    MappedBytes text;
    if (!text.read(path, text_mesh_file_limit)) {
        message_refused_file(path, text.refusal(), format_message(kCannotOpenMessage, path));
        return;
    }
    // 0 makes the first object with a second set ask again, whatever an earlier import chose.
    g_import_texture_sets = 0;
    const ReplaceAnswer answer = ask_replace_objects();
    if (answer == ReplaceAnswer::Cancel) return;

    UiServices& ui = ui_services();
    ui.waitSetCaption(format_message("载入文件'%s', 请等候...", file_name_of(path)));
    ui.waitSetLowerText(" ");
    ui.waitSetText(" ");
    ui.waitSetProgress(0);
    ui.waitShow(true);

    ImportBatch batch(answer == ReplaceAnswer::Replace);
    std::vector<M2sTextures> textures;
    M2sReader reader(text.view(), batch);
    const bool read = reader.readAll(textures);
    // Checked before the result of readAll is judged: a file cut short can make the parse fail,
    // and its own message is then the right one.
    const bool whole = text.readWhole();
    if (!read || !whole) {
        ui.waitShow(false);
        if (!whole) message_refused_file(path, text.refusal(), format_message(kCannotOpenMessage, path));
        else show_damaged_file_message(path);
        // Asked but not taken: the choice is the dialog's again.
        if (g_import_texture_sets == 0) g_import_texture_sets = 1;
        return;
    }
    if (g_import_texture_sets == 0) g_import_texture_sets = 1;
    // The textures stay loaded (walls, characters and garments keep pointers to their entries);
    // a file name already loaded is shared, whatever colour key it was loaded with.
    int32_t first = 0;
    // Taken before the commit, which moves the records out of the batch.
    const int32_t created = batch.size();
    if (!batch.commit(&first)) {
        ui.waitShow(false);
        return;
    }
    // With first = 5 and 3 records made, last is 7, and record 6 takes textures[1]. With none
    // made, last is first - 1 and the loop does not run.
    const int32_t last = first + created - 1;
    for (int32_t i = first; i <= last; ++i) {
        SceneObject& o = g_scene_objects[i - 1];
        g_current_object = &o;
        load_textures(o, textures[static_cast<size_t>(i - first)]);
        finish_imported_record(o);
    }
    compute_scene_bounds();
    make_imported_names_unique(std::max(first, 2), last);
    add_import_group(path, first, last);
    ui.waitShow(false);
}
