// Private object and body sets of the thumbnail renderer: an object file (.ojt), a DXF or 3DS
// file, or a body file loaded into records of their own, never into the scene tables
// (g_scene_objects, g_scene_object_count and g_current_object are neither read nor changed).
//
// Threads: loading runs on the user-interface thread, like every scene reader (it sets
// g_file_version, asks and shows message boxes, and fetches textures from g_texture_manager).
// A loaded set belongs to whoever holds it: bounds() and draw() read only the set and may run on
// a worker thread that has its own OpenGL context current, as long as no other thread uses the
// same set meanwhile. computeBoundingBox() writes the scene's bounds and centre: UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/character.h"
#include "records/geometry.h"
#include "scene/scene_object.h"

class CImageFile;

class CThumbnailObjectSet {
public:
    CThumbnailObjectSet();
    virtual ~CThumbnailObjectSet();
    CThumbnailObjectSet(const CThumbnailObjectSet&) = delete;
    CThumbnailObjectSet& operator=(const CThumbnailObjectSet&) = delete;

    // Replaces the objects with those of an object file. A missing file shows "%s该文件不存在.",
    // a damaged one the damaged-file box; either leaves the set empty.
    void loadObjectFile(const std::string& path);
    // Add to the objects (after " 替换所有已经存在的物体 ?" when the set holds some: Yes replaces,
    // No adds, Cancel leaves the set alone). A damaged file adds nothing.
    void importDxf(const std::string& path);
    void import3ds(const std::string& path);

    // The box of the objects into g_scene_bounds (from +-10 on each axis) and its middle into
    // g_scene_centre; an empty set leaves the centre as it was.
    void computeBoundingBox();
    // The same into the caller's arrays, from the objects' extremes as loaded; false (bounds +-10,
    // centre untouched) for an empty set. Reads only the set.
    bool bounds(double box[6], double centre[3]) const;
    // Every visible object, untextured, with its material, in the current OpenGL context; the
    // objects' texture references are cleared first. Defined with the drawing, in render/.
    void draw();
    void clear();
    void freeCurrent();
    // The object's name made unique among the set's objects with triangles (1-based number).
    void makeNameUnique(int number);

    std::vector<SceneObject> objects;
    SceneObject* current = nullptr;
    CImageFile* imageReader = nullptr;
    int32_t chunkId = 0;
    int32_t chunkLength = 0;
    std::string objectName;
    std::vector<std::string> materialNames;
    std::vector<Point5> materialDiffuse;
    std::vector<Point5> materialAmbient;
    std::vector<Point5> materialSpecular;
    std::vector<double> materialShininess;

private:
    // makeNameUnique for every object, in time linear in the objects for any file.
    void makeNamesUnique();
    // The 3DS chunks inside [pos, end); false when the file is damaged.
    bool read3dsChunks(const uint8_t* data, size_t& pos, size_t end, int depth);
    void finish3dsMesh();
    // Adds (or, with the replace question answered Yes, first clears); false on Cancel.
    bool askReplace();
    SceneObject pending_{};  // the 3DS mesh being read until its face list moves it in
    bool pendingLive_ = false;
};

class CThumbnailBodySet {
public:
    CThumbnailBodySet();
    virtual ~CThumbnailBodySet();
    CThumbnailBodySet(const CThumbnailBodySet&) = delete;
    CThumbnailBodySet& operator=(const CThumbnailBodySet&) = delete;

    // Replaces the body with that of a body file (either limb layout by the file's version). A
    // missing file shows "%s.该文件不存在" and leaves the holder as it was.
    void loadBodyFile(const std::string& path);
    // A body does not appear in a thumbnail.
    void draw() {}
    void freeCharacter();

    Character* character = nullptr;
    SceneObject* currentLimb = nullptr;
    CImageFile* imageReader = nullptr;
};

// The set for one file by the last three letters of its path, case-insensitive ("ojt", "3ds",
// "dxf"); another ending gives an empty set. Drawing is off while it loads. UI thread.
std::unique_ptr<CThumbnailObjectSet> load_thumbnail_set(const std::string& path);
