// The thumbnail renderer: one object file drawn off-screen (OSMesa, no window) into a 24-bit
// picture, returned as a packed DIB and written as a .bmp file. The resource browser renders
// 50 x 50 pictures into thumbnail_picture_path() and keeps what it reads back.
//
// Threads:
// - loadObjectFile, loadBodyFile and load_thumbnail_set run on the user-interface thread (they are
//   scene readers: g_file_version, message boxes, the texture manager).
// - The constructor copies the scene's lights; setLights replaces the copy. Either on the UI thread.
// - renderToBmp reads and writes no global: it draws the renderer's own set with the renderer's own
//   OSMesa context and camera and copies of the lights. A worker thread may own a renderer, take
//   sets loaded on the UI thread (setObjectSet) and render them, several workers at once, each with
//   its own renderer. One renderer is used by one thread at a time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fileio/thumbnail_sets.h"
#include "fileio/view_state.h"
#include "imaging/dib.h"
#include "scene/lights_winds.h"

struct SceneObject;

// An object as a thumbnail shows it: untextured, lit with its material, in the current context
// (z negated); nothing unless visible. Like the views' opaque pass, a transparent object is not
// drawn. Reads only the object.
void draw_thumbnail_object(const SceneObject& object);

// "<work directory>/图标/tmp.bmp": where the browser has its thumbnails drawn.
std::string thumbnail_picture_path();

// An OSMesa RGBA context with depth and stencil, and its colour buffer.
class ThumbnailCanvas {
public:
    ThumbnailCanvas() = default;
    ~ThumbnailCanvas();
    ThumbnailCanvas(const ThumbnailCanvas&) = delete;
    ThumbnailCanvas& operator=(const ThumbnailCanvas&) = delete;
    // Makes the context (on first use) current on the calling thread over a buffer of that size;
    // false when no context can be made.
    bool makeCurrent(int width, int height);
    void release();
    // RGBA, bottom row first (valid after glFinish).
    const std::vector<unsigned char>& pixels() const { return buffer_; }

private:
    void* context_ = nullptr;  // OSMesaContext
    std::vector<unsigned char> buffer_;
    int width_ = 0;
    int height_ = 0;
};

class CThumbnailRenderer {
public:
    CThumbnailRenderer();
    virtual ~CThumbnailRenderer();
    CThumbnailRenderer(const CThumbnailRenderer&) = delete;
    CThumbnailRenderer& operator=(const CThumbnailRenderer&) = delete;

    // A new set for the file, chosen by its last three letters (ojt, 3ds, dxf; any other: empty).
    void loadObjectFile(const std::string& path);
    // A new body holder; ".bdy" is appended unless the path ends in "bdy" or "BDY".
    void loadBodyFile(const std::string& path);
    // A set loaded elsewhere (load_thumbnail_set) replaces the renderer's.
    void setObjectSet(std::unique_ptr<CThumbnailObjectSet> set);
    void setLights(const LightTable& lights) { lights_ = lights; }

    // The picture of the loaded set, width x height, 24 bits, written to `path` as a .bmp file
    // when path is not empty. The sets are gone afterwards: each render needs a new load. Empty
    // (and no file) when the off-screen context cannot be made.
    DibBlock renderToBmp(const std::string& path, int width, int height);

    const Camera& camera() const { return camera_; }
    CThumbnailObjectSet* objectSet() const { return objects_.get(); }
    CThumbnailBodySet* bodySet() const { return body_.get(); }

private:
    void resetCamera();
    void fitCamera();

    std::unique_ptr<CThumbnailObjectSet> objects_;
    std::unique_ptr<CThumbnailBodySet> body_;
    Camera camera_{};
    float background_[3] = {0.6f, 0.6f, 0.6f};
    LightTable lights_{};
    ThumbnailCanvas canvas_;
    Palette palette_;  // made on first use
};
