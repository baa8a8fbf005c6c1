/*
 * Reads a binary 3D Studio file into new scene objects and puts them in one group. The whole file
 * is held in memory and walked as a flat run of chunks: containers are entered by reading on
 * behind their header, data chunks are jumped over by their length. The readers share one
 * position, the end of the current chunk and a damage flag that stays set, so a bad length or list
 * stops the walk. Materials must come before the meshes that name them, and objects reach the
 * scene only when the walk ends without damage.
 */
#include "fileio/import_3ds.h"

#include <algorithm>
#include <cstring>

#include "fileio/import_common.h"
#include "fileio/object_records.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "imaging/texture_store.h"

// Notes about one mesh during the import, kept at the same index as its object in the batch.
// `finished` is set once a face list has given the object its normals and initial shape; import()
// completes the rest.
struct C3dsImporter::Mesh {
    bool finished = false;
    bool texcoords = false;
    bool textureFound = false;
    std::string texture;  // local path of the texture; empty when none
};

namespace {

constexpr uint16_t kMain = 0x4D4D, kEditor = 0x3D3D, kNamedObject = 0x4000, kTriangleMesh = 0x4100,
                   kVertexList = 0x4110, kFaceList = 0x4120, kFaceMaterial = 0x4130, kTexCoords = 0x4140,
                   kMaterialBlock = 0xAFFF, kMaterialName = 0xA000, kAmbient = 0xA010, kDiffuse = 0xA020,
                   kSpecular = 0xA030, kShininess = 0xA040, kShininessStrength = 0xA041, kTextureMap = 0xA200,
                   kMapFileName = 0xA300;
constexpr uint16_t kColourFloat = 0x0010, kColour24 = 0x0011, kColourLinear24 = 0x0012, kColourLinearFloat = 0x0013;
constexpr uint16_t kPercentInt = 0x0030, kPercentFloat = 0x0031;
constexpr size_t kHeaderSize = 6;
constexpr size_t kMaxName = 256;

bool is_file(const std::string& path) {
    bool found = false;
    find_model_texture(folder_of(path), file_name_of(path), &found);
    return found;
}

}  // namespace

// A file takes as many vertices (12 bytes, and 8 of texture coordinates) and faces (8 bytes, and 2
// in a material group) as one imported object may hold, and room for each mesh the table takes
// for its names, materials, chunk headers and key tracks.
uint64_t largest_3ds_file() {
    return uint64_t(kMaxImportedElements) * (12 + 8 + 8 + 2) + uint64_t(kMaxSceneObjects) * (64 << 10);
}

C3dsImporter::C3dsImporter() = default;
C3dsImporter::~C3dsImporter() = default;

bool C3dsImporter::need(size_t bytes) {
    // Written as a subtraction so that a huge byte count cannot wrap a sum. Once damage is set,
    // each later read fails and gives 0, which lets the readers run on without testing every
    // value.
    if (damaged_ || pos_ > chunkEnd_ || chunkEnd_ - pos_ < bytes) {
        damaged_ = true;
        return false;
    }
    return true;
}

uint8_t C3dsImporter::readByte() {
    if (!need(1)) return 0;
    return data_[pos_++];
}

uint16_t C3dsImporter::readWord() {
    if (!need(2)) return 0;
    // Low byte first: the bytes 10 41 give 0x4110.
    const uint16_t v = static_cast<uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
    pos_ += 2;
    return v;
}

uint32_t C3dsImporter::readDword() {
    if (!need(4)) return 0;
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | data_[pos_ + static_cast<size_t>(i)];
    pos_ += 4;
    return v;
}

float C3dsImporter::readFloat() {
    const uint32_t bits = readDword();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Up to and including a zero byte, at most 256 bytes; a name without its zero byte within them,
// or cut off by the chunk's end, is damage.
std::string C3dsImporter::readString() {
    std::string s;
    for (size_t i = 0; i < kMaxName; ++i) {
        if (!need(1)) return s;
        const char c = static_cast<char>(data_[pos_++]);
        if (c == '\0') return s;
        s.push_back(c);
    }
    damaged_ = true;
    return s;
}

bool C3dsImporter::readChunkHeader() {
    // The header of the next chunk lies outside the previous one, so the limit is opened to the
    // whole file before reading it.
    chunkEnd_ = size_;
    const size_t start = pos_;
    chunkId = readWord();
    const uint32_t length = readDword();
    chunkLength = static_cast<int32_t>(std::min<uint32_t>(length, INT32_MAX));
    if (damaged_) return false;
    // The length covers the six header bytes too. A chunk starting at 100 with length 26 ends at
    // 126 and holds 20 bytes of data; less than 6, or more than the file has left, is damage.
    if (length < kHeaderSize || length > size_ - start) {
        damaged_ = true;
        return false;
    }
    chunkEnd_ = start + length;
    return true;
}

void C3dsImporter::skipChunk() { pos_ = chunkEnd_; }

// Handles one chunk per call and leaves the position where the next one starts. A case that
// returns lets the next call read the chunks inside; a case that breaks jumps to the chunk's end,
// as unknown chunks do.
void C3dsImporter::readChunks() {
    if (!readChunkHeader()) return;
    const size_t end = chunkEnd_;
    switch (chunkId) {
    case kMain:
    case kEditor:
    case kMaterialBlock:
    case kTextureMap:
        return;  // the chunks inside follow
    case kNamedObject:
        objectName = readString();
        return;
    case kTriangleMesh: {
        // Cleared first, so that the lists of a refused mesh cannot land in the mesh read before
        // it.
        current_ = -1;
        if (batch_->room() < 1) {
            if (!fullReported_) message_box_ok(format_message(kTooManyObjectsMessage, kMaxSceneObjects));
            fullReported_ = true;
            return;  // its data chunks find no mesh and are passed over
        }
        SceneObject& o = batch_->add();
        copy_to_field(o.name, text_from_model(objectName));
        set_imported_material(o, 0.8, 0.8, 0.8);
        o.specular = Point5{0.02, 0.02, 0.02, 0, 0};
        // Batch and mesh notes grow together; `current_` indexes both.
        meshes_->emplace_back();
        current_ = batch_->size() - 1;
        ++createdCount;
        return;
    }
    case kVertexList:
        if (current_ >= 0) readVertices();
        break;
    case kFaceList:
        if (current_ < 0) break;
        // The position must stay right behind the last face, because material groups are nested
        // there as chunks of their own.
        readTriangles();
        return;  // the face material chunks inside follow
    case kFaceMaterial:
        if (current_ >= 0) readFaceMaterial();
        break;
    case kTexCoords:
        if (current_ >= 0) readTexCoords();
        break;
    case kMaterialName:
        // The name, map and diffuse lists gain an entry together, so one index serves a material
        // in all three.
        materialNames.push_back(readString());
        materialMaps.emplace_back();
        materialDiffuse_.emplace_back();
        break;
    case kAmbient:
        readColour(ambientColours, false);
        break;
    case kDiffuse:
        readColour(diffuseColours, true);
        break;
    case kSpecular:
        readColour(specularColours, false);
        break;
    case kShininess:
        readShininess();
        break;
    case kShininessStrength:
        readShininessStrength();
        break;
    case kMapFileName: {
        std::string name = text_from_model(readString());
        // A file name goes to the material named last. Only kTextureMap is entered, so names
        // inside other map chunks are skipped with them.
        if (!materialMaps.empty()) materialMaps.back() = std::move(name);
        break;
    }
    default:
        break;
    }
    // Data chunks end where their length says, whatever their readers took of them.
    chunkEnd_ = end;
    if (!damaged_) skipChunk();
}

void C3dsImporter::readVertices() {
    SceneObject& o = batch_->at(current_);
    const uint16_t n = readWord();
    // The whole list is checked against the chunk before anything is freed or allocated: 1000
    // vertices need 12000 bytes.
    if (!need(size_t(n) * 12)) return;
    // A second vertex list replaces the first.
    discard_object_record(o);
    if (!allocate_vertex_arrays(o, n, true)) {
        damaged_ = true;
        return;
    }
    for (uint16_t i = 0; i < n; ++i) {
        const float x = readFloat(), y = readFloat(), z = readFloat();
        o.vertices[i] = Point5{x, z, y, 0, 0};  // the file's y is the scene's z
    }
    (*meshes_)[static_cast<size_t>(current_)].finished = false;
}

void C3dsImporter::readTriangles() {
    SceneObject& o = batch_->at(current_);
    const uint16_t n = readWord();
    if (!need(size_t(n) * 8)) return;
    delete[] o.faces;
    delete[] o.face_order;
    o.faces = nullptr;
    o.face_order = nullptr;
    o.face_count = 0;
    if (!allocate_face_arrays(o, n)) {
        damaged_ = true;
        return;
    }
    int32_t kept = 0;
    bool reported = false;
    for (uint16_t i = 0; i < n; ++i) {
        // Braces fix the order of evaluation from left to right, so the three words are read in
        // file order.
        const int32_t c[3] = {readWord(), readWord(), readWord()};
        readWord();  // edge flags
        bool bad = false;
        for (int k = 0; k < 3; ++k) {
            // Corners are tested against the vertices read so far, so a face list placed before
            // its vertex list keeps no face.
            if (c[k] < o.vertex_count) continue;
            bad = true;
            // One face's worth of boxes per mesh: a damaged mesh would otherwise ask thousands.
            if (!reported) {
                message_box_ok(" Error: C3dsImporter::readTriangles(): v" + std::to_string(k + 1) +
                               " >= object->nbvert");
            }
        }
        if (bad) {
            reported = true;
            continue;
        }
        o.faces[kept++] = ObjectFace{c[0], c[1], c[2], {}};
    }
    o.face_count = kept;
    o.parent = 0;
    store_initial_shape(&o);
    compute_face_normals(&o);
    recentre_object(&o);
    for (int32_t& child : o.children) child = 0;
    (*meshes_)[static_cast<size_t>(current_)].finished = true;
}

void C3dsImporter::readTexCoords() {
    SceneObject& o = batch_->at(current_);
    const uint16_t n = readWord();
    if (!need(size_t(n) * 8)) return;
    for (uint16_t i = 0; i < n; ++i) {
        const float u = readFloat(), v = readFloat();
        // Pairs beyond the last vertex are read and dropped.
        if (i < o.vertex_count) {
            o.vertices[i].u = u;
            o.vertices[i].v = v;
        }
    }
    (*meshes_)[static_cast<size_t>(current_)].texcoords = n > 0 && o.vertex_count > 0;
}

// The colour sub-chunks as they are stored: 24-bit or float, gamma-corrected or linear; the
// first of them gives the colour.
void C3dsImporter::readColour(std::vector<Point5>& list, bool diffuse) {
    const size_t end = chunkEnd_;
    while (!damaged_ && end - pos_ >= kHeaderSize) {
        const size_t start = pos_;
        const uint16_t id = readWord();
        const uint32_t length = readDword();
        if (length < kHeaderSize || length > end - start) {
            damaged_ = true;
            return;
        }
        // The limit narrows to this sub-chunk for the component reads, and is set back before
        // moving on.
        chunkEnd_ = start + length;
        Point5 colour{0, 0, 0, 0, 0};
        bool read = true;
        if (id == kColour24 || id == kColourLinear24) {
            colour.x = readByte() / 255.0;
            colour.y = readByte() / 255.0;
            colour.z = readByte() / 255.0;
        } else if (id == kColourFloat || id == kColourLinearFloat) {
            colour.x = std::clamp(static_cast<double>(readFloat()), 0.0, 1.0);
            colour.y = std::clamp(static_cast<double>(readFloat()), 0.0, 1.0);
            colour.z = std::clamp(static_cast<double>(readFloat()), 0.0, 1.0);
            // std::clamp passes a NaN through, as its comparisons are all false, so it is caught
            // here.
            if (colour.x != colour.x) colour.x = 0;  // NaN
            if (colour.y != colour.y) colour.y = 0;
            if (colour.z != colour.z) colour.z = 0;
        } else {
            read = false;
        }
        chunkEnd_ = end;
        if (damaged_) return;
        pos_ = start + length;
        if (read) {
            list.push_back(colour);
            // A list used as an optional value: empty means that the material has no diffuse
            // colour, and the first one found is kept.
            if (diffuse && !materialDiffuse_.empty() && materialDiffuse_.back().empty())
                materialDiffuse_.back().push_back(colour);
            return;
        }
    }
}

void C3dsImporter::readShininess() {
    const size_t end = chunkEnd_;
    // Too short for a sub-chunk header and a two-byte value: nothing is stored, and readChunks
    // moves past.
    if (end - pos_ < kHeaderSize + 2) return;
    const uint16_t id = readWord();
    readDword();
    if (id == kPercentInt) shininessValues.push_back(readWord());
    else if (id == kPercentFloat && end - pos_ >= 4) shininessValues.push_back(readFloat());
}

void C3dsImporter::readShininessStrength() {
    // Read and dropped; its value reaches nothing.
}

void C3dsImporter::readFaceMaterial() {
    const std::string name = readString();
    const uint16_t n = readWord();
    if (!need(size_t(n) * 2)) return;
    pos_ += size_t(n) * 2;  // the faces: the material applies to the whole mesh
    SceneObject& o = batch_->at(current_);
    Mesh& mesh = (*meshes_)[static_cast<size_t>(current_)];
    // Only materials already read can match; an unknown name leaves the mesh as it was. With
    // several groups in one mesh, a later material that has a diffuse colour overwrites the
    // earlier one.
    for (size_t i = 0; i < materialNames.size(); ++i) {
        if (materialNames[i] != name) continue;
        if (!materialDiffuse_[i].empty()) {
            const Point5& c = materialDiffuse_[i].front();
            o.diffuse.x = c.x;
            o.diffuse.y = c.y;
            o.diffuse.z = c.z;
        }
        if (materialMaps[i].empty()) continue;
        bool found = false;
        std::string path = find_model_texture(folder, materialMaps[i], &found);
        if (!found) {
            // The second and third tries are named after the object: Wall looks for
            // WallCompleteMap.jpg, then WallLightingMap.jpg.
            path = join_path(folder, std::string(o.name) + "CompleteMap.jpg");
            found = is_file(path);
            if (!found) {
                path = join_path(folder, std::string(o.name) + "LightingMap.jpg");
                found = is_file(path);
            }
        }
        mesh.texture = path;
        // A path that was not found is kept too, so that import() can report it.
        mesh.textureFound = found;
    }
}

void C3dsImporter::import(const std::string& path) {
    const ReplaceAnswer answer = ask_replace_objects();
    if (answer == ReplaceAnswer::Cancel) return;
    createdCount = 0;
    folder = folder_of(path);
    FileBytes bytes;
    if (!bytes.read(path, largest_3ds_file())) {
        message_refused_file(path, bytes.refusal(), format_message(kNoSuchFileMessage, path));
        return;
    }
    // Points into the local `bytes`, so the readers work only while this call runs.
    data_ = reinterpret_cast<const uint8_t*>(bytes.data());
    size_ = bytes.size();
    pos_ = 0;
    chunkEnd_ = size_;
    if (size_ < kHeaderSize || (data_[0] | data_[1] << 8) != kMain) return;

    ImportBatch batch(answer == ReplaceAnswer::Replace);
    std::vector<Mesh> meshes;
    batch_ = &batch;
    meshes_ = &meshes;
    while (!damaged_ && size_ - pos_ >= kHeaderSize) readChunks();
    batch_ = nullptr;
    meshes_ = nullptr;
    // Leaves before commit, so objects of a damaged file are not handed over.
    if (damaged_) {
        show_damaged_file_message(path);
        return;
    }
    int32_t first = 0;
    if (!batch.commit(&first)) return;
    UiServices& ui = ui_services();
    for (int32_t i = 0; i < createdCount; ++i) {
        // commit gives a 1-based number: with first = 5 and three objects, the slots are 4 to 6
        // and the group below spans 5 to 7.
        SceneObject& o = g_scene_objects[first - 1 + i];
        const Mesh& mesh = meshes[static_cast<size_t>(i)];
        g_current_object = &o;
        if (!mesh.finished) {
            // A mesh without a face list still gets its initial shape and extremes.
            o.parent = 0;
            store_initial_shape(&o);
            recentre_object(&o);
        }
        // The views draw a texture through UV faces: one coordinate per vertex, the faces' corners.
        if (mesh.texcoords && o.vertex_count > 0) {
            o.uv1 = new (std::nothrow) UvPair[static_cast<size_t>(o.vertex_count)];
            o.uv1_faces = new (std::nothrow) ObjectFace[static_cast<size_t>(std::max(o.face_count, 0))];
            // Both arrays or neither: a failed allocation frees the other one and the object goes
            // on without UV faces.
            if (o.uv1 && o.uv1_faces) {
                o.uv1_count = o.vertex_count;
                for (int32_t v = 0; v < o.vertex_count; ++v) o.uv1[v] = UvPair{o.vertices[v].u, o.vertices[v].v};
                for (int32_t f = 0; f < o.face_count; ++f) o.uv1_faces[f] = o.faces[f];
            } else {
                delete[] o.uv1;
                delete[] o.uv1_faces;
                o.uv1 = nullptr;
                o.uv1_faces = nullptr;
            }
        }
        if (mesh.texture.empty()) continue;
        copy_to_field(o.texture1_file, to_stored_path(mesh.texture));
        if (!mesh.textureFound) {
            ui.infoAddLine("出错: 文件'" + mesh.texture + "'不存在!");
            continue;
        }
        TextureImage* t = g_texture_manager ? g_texture_manager->getTexture(o.texture1_file) : nullptr;
        take_imported_texture(o, t, 1);
    }
    add_import_group(path, first, first + createdCount - 1);
}

void import_3ds_file(const std::string& path) {
    // A fresh importer for each file keeps materials and the damage flag of one import out of the
    // next.
    C3dsImporter importer;
    importer.import(path);
}
