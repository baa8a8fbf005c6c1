// Import of binary 3DS files: every triangle mesh becomes an object named after its named
// object, with the diffuse colour and first texture map of its material. The file's y and z axes
// are exchanged. The objects are appended to the scene.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/geometry.h"

class ImportBatch;

void import_3ds_file(const std::string& path);
// The largest 3DS file worth reading whole.
uint64_t largest_3ds_file();

class C3dsImporter {
public:
    C3dsImporter();
    virtual ~C3dsImporter();
    C3dsImporter(const C3dsImporter&) = delete;
    C3dsImporter& operator=(const C3dsImporter&) = delete;

    void import(const std::string& path);

    int32_t chunkId = 0;
    int32_t chunkLength = 0;
    int32_t createdCount = 0;
    std::string objectName;
    std::string folder;  // local folder of the file
    std::vector<std::string> materialNames;
    std::vector<std::string> materialMaps;
    std::vector<Point5> diffuseColours;
    std::vector<Point5> ambientColours;
    std::vector<Point5> specularColours;
    std::vector<double> shininessValues;

private:
    // The stream: the file in memory. A read past the chunk being read marks the file damaged.
    bool readChunkHeader();
    void readChunks();
    void skipChunk();
    void readVertices();
    void readTriangles();
    void readTexCoords();
    void readColour(std::vector<Point5>& list, bool diffuse);
    void readShininess();
    void readShininessStrength();
    void readFaceMaterial();
    std::string readString();
    uint16_t readWord();
    uint32_t readDword();
    uint8_t readByte();
    float readFloat();
    bool need(size_t bytes);

    struct Mesh;  // what a mesh collects besides its record
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    size_t chunkEnd_ = 0;  // end of the leaf chunk being read
    bool damaged_ = false;
    bool fullReported_ = false;
    ImportBatch* batch_ = nullptr;
    int32_t current_ = -1;  // the mesh the data chunks act on; -1 none
    std::vector<Mesh>* meshes_ = nullptr;
    // The diffuse colour each material gave itself, beside its name; nothing when it gave none.
    std::vector<std::vector<Point5>> materialDiffuse_;
};
