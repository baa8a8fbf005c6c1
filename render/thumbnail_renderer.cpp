/*
 * Draws a loaded object or body set into a 24-bit picture without a window, through a table of
 * function pointers that is filled once and shared by all renderers. renderToBmp drives the work:
 * it frames the set with the camera, makes the canvas current, sends lights and matrices, lets the
 * sets draw, and copies the canvas's pixels into a DIB. Scene z is negated on the way to OpenGL,
 * for vertices, normals, lights and the camera's pivot alike, so a change of sign in one place
 * must be made in the others.
 */
#include "render/thumbnail_renderer.h"

#include <GL/osmesa.h>
#include <GL/gl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>
#include <type_traits>

#include "platform/paths.h"
#include "scene/drawing_switch.h"
#include "render/view_camera.h"
#include "scene/scene_object.h"

namespace {

// OSMesa and the OpenGL entry points the renderer uses, fetched from the OSMesa library itself:
// in the program the global gl* names belong to the windows' OpenGL library, whose calls would not
// reach an OSMesa context; and nothing has to be linked for it.
struct ThumbnailGl {
    // The loader casts each looked-up address to the type declared here, so the compiler cannot
    // notice a signature that differs from the real function's.
    decltype(&OSMesaCreateContextAttribs) createContext;
    decltype(&OSMesaMakeCurrent) makeCurrent;
    decltype(&OSMesaDestroyContext) destroyContext;
    decltype(&OSMesaPixelStore) pixelStore;
    void (*viewport)(GLint, GLint, GLsizei, GLsizei);
    void (*texEnvi)(GLenum, GLenum, GLint);
    void (*texParameteri)(GLenum, GLenum, GLint);
    void (*enable)(GLenum);
    void (*disable)(GLenum);
    void (*matrixMode)(GLenum);
    void (*loadIdentity)();
    void (*loadMatrixd)(const GLdouble*);
    void (*lightfv)(GLenum, GLenum, const GLfloat*);
    void (*clearColor)(GLclampf, GLclampf, GLclampf, GLclampf);
    void (*clear)(GLbitfield);
    void (*shadeModel)(GLenum);
    void (*polygonOffset)(GLfloat, GLfloat);
    void (*blendFunc)(GLenum, GLenum);
    void (*finish)();
    void (*polygonMode)(GLenum, GLenum);
    void (*materialfv)(GLenum, GLenum, const GLfloat*);
    void (*materialf)(GLenum, GLenum, GLfloat);
    void (*enableClientState)(GLenum);
    void (*disableClientState)(GLenum);
    void (*normalPointer)(GLenum, GLsizei, const void*);
    void (*vertexPointer)(GLint, GLenum, GLsizei, const void*);
    void (*drawArrays)(GLenum, GLint, GLsizei);
};

// Fills the table on the first call; threads that arrive meanwhile wait in call_once. It is all or
// nothing: one missing function makes this and later calls return null, so callers test the table
// and not its members. A failed load is not tried again.
const ThumbnailGl* thumbnail_gl() {
    static ThumbnailGl gl{};
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] {
        // RTLD_LOCAL keeps this library's gl* symbols from answering lookups made elsewhere in the
        // program. The handle is not closed, because the table's pointers must stay valid until
        // the program ends.
        void* library = dlopen("libOSMesa.so.8", RTLD_LAZY | RTLD_LOCAL);
        if (!library) library = dlopen("libOSMesa.so", RTLD_LAZY | RTLD_LOCAL);
        if (!library) return;
        const auto osmesa = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(library, name));
            return fn != nullptr;
        };
        decltype(&OSMesaGetProcAddress) getProc = nullptr;
        // The OSMesa functions are exported symbols found with dlsym; the gl* functions after them
        // come from getProc, which therefore has to be found first.
        if (!osmesa(gl.createContext, "OSMesaCreateContextAttribs") || !osmesa(gl.makeCurrent, "OSMesaMakeCurrent") ||
            !osmesa(gl.destroyContext, "OSMesaDestroyContext") || !osmesa(gl.pixelStore, "OSMesaPixelStore") ||
            !osmesa(getProc, "OSMesaGetProcAddress"))
            return;
        bool all = true;
        const auto entry = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(getProc(name));
            all = all && fn != nullptr;
        };
        entry(gl.viewport, "glViewport");
        entry(gl.texEnvi, "glTexEnvi");
        entry(gl.texParameteri, "glTexParameteri");
        entry(gl.enable, "glEnable");
        entry(gl.disable, "glDisable");
        entry(gl.matrixMode, "glMatrixMode");
        entry(gl.loadIdentity, "glLoadIdentity");
        entry(gl.loadMatrixd, "glLoadMatrixd");
        entry(gl.lightfv, "glLightfv");
        entry(gl.clearColor, "glClearColor");
        entry(gl.clear, "glClear");
        entry(gl.shadeModel, "glShadeModel");
        entry(gl.polygonOffset, "glPolygonOffset");
        entry(gl.blendFunc, "glBlendFunc");
        entry(gl.finish, "glFinish");
        entry(gl.polygonMode, "glPolygonMode");
        entry(gl.materialfv, "glMaterialfv");
        entry(gl.materialf, "glMaterialf");
        entry(gl.enableClientState, "glEnableClientState");
        entry(gl.disableClientState, "glDisableClientState");
        entry(gl.normalPointer, "glNormalPointer");
        entry(gl.vertexPointer, "glVertexPointer");
        entry(gl.drawArrays, "glDrawArrays");
        loaded = all;
    });
    return loaded ? &gl : nullptr;
}

// gluPerspective's and gluLookAt's matrices, column by column.
void perspective_matrix(double fovy_degrees, double aspect, double near, double far, double m[16]) {
    // Dividing by 360 instead of 180 halves the angle while converting it to radians. For 60
    // degrees f = 1 / tan(30 degrees), about 1.732; with an aspect of 2, m[0] is about 0.866.
    const double f = 1.0 / std::tan(fovy_degrees * std::numbers::pi / 360.0);
    std::fill(m, m + 16, 0.0);
    m[0] = f / aspect;
    m[5] = f;
    // With m[11] = -1 putting -z into w, these terms map depth -near to -1 and depth -far to +1
    // after the division by w.
    m[10] = (far + near) / (near - far);
    m[11] = -1.0;
    m[14] = 2.0 * far * near / (near - far);
}

void look_at_matrix(const float eye[3], const float target[3], const float up[3], double m[16]) {
    double f[3] = {double(target[0]) - eye[0], double(target[1]) - eye[1], double(target[2]) - eye[2]};
    const auto normalise = [](double v[3]) {
        const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // A zero vector stays zero instead of becoming NaN. That occurs when eye and target
        // coincide or when up is parallel to the line of sight.
        if (l > 0) v[0] /= l, v[1] /= l, v[2] /= l;
    };
    normalise(f);
    double s[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2], f[0] * up[1] - f[1] * up[0]};
    normalise(s);
    // Needs no normalising: s and f are unit vectors at right angles, so their cross product
    // already has length 1.
    const double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    const double rows[3][3] = {{s[0], s[1], s[2]}, {u[0], u[1], u[2]}, {-f[0], -f[1], -f[2]}};
    std::fill(m, m + 16, 0.0);
    for (int r = 0; r < 3; ++r) {
        // OpenGL stores matrices by column, hence row r of column c is at c * 4 + r.
        for (int c = 0; c < 3; ++c) m[c * 4 + r] = rows[r][c];
        // The translation brings the eye to the origin. For an eye at (0, 0, 5) looking at the
        // origin with y up, the rotation is the identity and m[14] becomes -5.
        m[12 + r] = -(rows[r][0] * eye[0] + rows[r][1] * eye[1] + rows[r][2] * eye[2]);
    }
    m[15] = 1.0;
}

constexpr double kThumbnailViewAngle = 60.0;
// Caps the framed size, so the eye is placed at most 2000 * 1.2 = 2400 units out, however large
// the set is.
constexpr double kMaxFramedExtent = 2000.0;
constexpr double kEyeDistanceFactor = 1.2;

void set_material(const ThumbnailGl* gl, GLenum name, const Point5& c) {
    const GLfloat v[4] = {static_cast<GLfloat>(c.x), static_cast<GLfloat>(c.y), static_cast<GLfloat>(c.z), 1.0f};
    gl->materialfv(GL_FRONT_AND_BACK, name, v);
}

// The lights of a copied table, as the views send theirs (scene z negated).
void apply_lights(const ThumbnailGl* gl, const LightTable& table) {
    // The context outlives a render, so a light enabled for an earlier table would otherwise still
    // shine.
    for (int i = 0; i < kMaxLights; ++i) gl->disable(GL_LIGHT0 + i);
    // The count comes from a copied table and is limited to the records the array holds.
    const int count = std::clamp(table.count, 0, kMaxLights);
    for (int i = 0; i < count; ++i) {
        const SceneLight& light = table.records[i];
        const GLenum id = GL_LIGHT0 + i;
        for (const auto& [name, c] : {std::pair{GL_AMBIENT, light.ambient}, std::pair{GL_DIFFUSE, light.diffuse},
                                      std::pair{GL_SPECULAR, light.specular}}) {
            const GLfloat v[4] = {static_cast<GLfloat>(c.x), static_cast<GLfloat>(c.y), static_cast<GLfloat>(c.z), 1.0f};
            gl->lightfv(id, name, v);
        }
        // The final 1 makes GL_POSITION a point rather than a direction; GL_SPOT_DIRECTION reads
        // only the first three values. OpenGL transforms both by the model-view matrix current at
        // the call.
        const GLfloat where[4] = {static_cast<GLfloat>(light.position.x), static_cast<GLfloat>(light.position.y),
                                  static_cast<GLfloat>(-light.position.z), 1.0f};
        if (light.type == 0) gl->lightfv(id, GL_POSITION, where);
        else if (light.type == 1) gl->lightfv(id, GL_SPOT_DIRECTION, where);
        if (light.on) gl->enable(id);
    }
}

}  // namespace

// Expects the calling thread to have a canvas current, since the calls act on whatever OSMesa
// context that is. Material, polygon mode and array pointers are set anew for each object; the two
// client arrays are switched off again at the end.
void draw_thumbnail_object(const SceneObject& o) {
    const ThumbnailGl* gl = thumbnail_gl();
    if (!gl) return;
    if (o.visible != 1 || !o.vertices || !o.faces || o.face_count <= 0) return;
    if (o.transparency.x > 0.001) return;
    gl->polygonMode(o.solid == 1 ? GL_FRONT : GL_FRONT_AND_BACK, o.solid == 1 ? GL_FILL : GL_LINE);
    set_material(gl, GL_DIFFUSE, o.diffuse);
    set_material(gl, GL_SPECULAR, o.specular);
    set_material(gl, GL_EMISSION, o.emission);
    set_material(gl, GL_AMBIENT, o.ambient);
    // OpenGL rejects a shininess outside 0 to 128, which would leave the previous object's value
    // in force.
    gl->materialf(GL_FRONT_AND_BACK, GL_SHININESS, static_cast<GLfloat>(std::clamp(o.shininess, 0.0, 128.0)));

    // Normal and position of each corner, in runs.
    constexpr int kRunFaces = 4096;
    // One buffer per thread lets several workers draw at once, and it keeps its memory from object
    // to object. Each face needs 18 floats: 3 corners of 6.
    static thread_local std::vector<GLfloat> run;
    run.resize(size_t(kRunFaces) * 18);
    gl->enableClientState(GL_VERTEX_ARRAY);
    gl->enableClientState(GL_NORMAL_ARRAY);
    // Each corner is a normal followed by a position, hence the stride of 6 floats and the offset
    // of 3 below. The pointers are set once for all runs, so the buffer must not be resized inside
    // the loop.
    gl->normalPointer(GL_FLOAT, 6 * sizeof(GLfloat), run.data());
    gl->vertexPointer(3, GL_FLOAT, 6 * sizeof(GLfloat), run.data() + 3);
    for (int32_t first = 0; first < o.face_count; first += kRunFaces) {
        // The last run takes the remainder: 10000 faces are drawn as 4096, 4096 and 1808.
        const int32_t n = std::min(kRunFaces, o.face_count - first);
        GLfloat* out = run.data();
        int32_t corners = 0;
        for (int32_t f = first; f < first + n; ++f) {
            const ObjectFace& face = o.faces[f];
            const int32_t c[3] = {face.c0, face.c1, face.c2};
            // A face with a corner outside the vertex array is left out whole, before anything of
            // it is written.
            if (std::any_of(c, c + 3, [&](int32_t v) { return v < 0 || v >= o.vertex_count; })) continue;
            for (int32_t v : c) {
                // Without vertex normals the three corners share the face's normal, which gives
                // flat shading even under GL_SMOOTH.
                const Point5& nrm = o.vertex_normals ? o.vertex_normals[v] : face.normal;
                const Point5& p = o.vertices[v];
                *out++ = static_cast<GLfloat>(nrm.x);
                *out++ = static_cast<GLfloat>(nrm.y);
                *out++ = static_cast<GLfloat>(-nrm.z);
                *out++ = static_cast<GLfloat>(p.x);
                *out++ = static_cast<GLfloat>(p.y);
                *out++ = static_cast<GLfloat>(-p.z);
            }
            // Counts only faces that were written, so drawArrays does not reach leftovers of an
            // earlier run behind them.
            corners += 3;
        }
        gl->drawArrays(GL_TRIANGLES, 0, corners);
    }
    gl->disableClientState(GL_NORMAL_ARRAY);
    gl->disableClientState(GL_VERTEX_ARRAY);
}

// Drawn here with the GL code; the set itself is read in fileio/.
void CThumbnailObjectSet::draw() {
    for (SceneObject& o : objects) {
        current = &o;
        // This changes the set's own objects, not copies: they have no texture pointers
        // afterwards.
        o.texture1 = o.texture2 = nullptr;
        draw_thumbnail_object(o);
    }
}

std::string thumbnail_picture_path() { return join_path(join_path(g_app_path, "图标"), "tmp.bmp"); }

ThumbnailCanvas::~ThumbnailCanvas() {
    const ThumbnailGl* gl = thumbnail_gl();
    if (context_ && gl) {
        // glFinish acts on the current context, so it is made current first. The buffer is a
        // member and still exists here; it is freed only after this body has run.
        gl->makeCurrent(static_cast<OSMesaContext>(context_), buffer_.data(), GL_UNSIGNED_BYTE, width_, height_);
        gl->finish();
        gl->destroyContext(static_cast<OSMesaContext>(context_));
    }
}

bool ThumbnailCanvas::makeCurrent(int width, int height) {
    const ThumbnailGl* gl = thumbnail_gl();
    // The limit keeps the buffer at no more than 4096 * 4096 * 4 bytes, which is 64 MiB.
    if (!gl || width <= 0 || height <= 0 || width > 4096 || height > 4096) return false;
    if (!context_) {
        // The list is pairs of name and value, ended by a zero. The null passed with it means that
        // no textures or lists are shared with another context.
        const int attribs[] = {OSMESA_FORMAT, OSMESA_RGBA, OSMESA_DEPTH_BITS, 32, OSMESA_STENCIL_BITS, 8,
                               OSMESA_ACCUM_BITS, 0, 0};
        context_ = gl->createContext(attribs, nullptr);
        if (!context_) {
            // Not every build gives 32 depth bits.
            const int fallback[] = {OSMESA_FORMAT, OSMESA_RGBA, OSMESA_DEPTH_BITS, 24, OSMESA_STENCIL_BITS, 8, 0};
            context_ = gl->createContext(fallback, nullptr);
        }
        if (!context_) return false;
    }
    width_ = width;
    height_ = height;
    // Assigning may move the memory, so OSMesa must be given the address again below on each call,
    // even when the context already exists.
    buffer_.assign(size_t(width) * height * 4, 0);
    if (!gl->makeCurrent(static_cast<OSMesaContext>(context_), buffer_.data(), GL_UNSIGNED_BYTE, width, height))
        return false;
    // Applies to the current context, so it has to follow makeCurrent. Row 0 of the buffer is then
    // the bottom of the picture, which renderToBmp relies on when it turns the rows over.
    gl->pixelStore(OSMESA_Y_UP, 1);
    return true;
}

// Detaches the context from this thread but keeps both it and the buffer: pixels() stays readable,
// and a later makeCurrent reuses the context.
void ThumbnailCanvas::release() {
    const ThumbnailGl* gl = thumbnail_gl();
    if (context_ && gl) gl->makeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
}

CThumbnailRenderer::CThumbnailRenderer() : lights_(g_light_table) { resetCamera(); }

CThumbnailRenderer::~CThumbnailRenderer() = default;

// Restores the standard viewpoint. The angles are increments that update_camera applies to the
// orientation, so the turn of -45 and the turn of 20 take one update each, with the first cleared
// before the second is applied.
void CThumbnailRenderer::resetCamera() {
    camera_ = Camera{};
    camera_.local_eye[2] = 5000.0f;
    camera_.local_up[1] = 1.0f;
    camera_.eye[2] = 5000.0f;
    camera_.up[1] = 1.0f;
    quat_identity(camera_.orientation);
    camera_.angles[1] = -45.0;
    update_camera(camera_);
    camera_.angles[0] = 20.0;
    camera_.angles[1] = 0.0;
    update_camera(camera_);
    // Cleared so that the update in fitCamera adds no further turn.
    camera_.angles[0] = 0.0;
    background_[0] = background_[1] = background_[2] = 0.6f;
}

// Must follow resetCamera, whose orientation it keeps while moving the pivot and the eye's
// distance.
void CThumbnailRenderer::fitCamera() {
    // Used when there is no object set, as when only a body is loaded. The extent is then 20 and
    // the eye distance 20 * 1.2 = 24.
    double box[6] = {-10, 10, -10, 10, -10, 10};
    double centre[3] = {0, 0, 0};
    if (objects_) objects_->bounds(box, centre);
    camera_.pivot = Point5{centre[0], centre[1], -centre[2], 0, 0};
    const double extent = std::min(std::max({box[kMaxX] - box[kMinX], box[kMaxY] - box[kMinY], box[kMaxZ] - box[kMinZ]}),
                                   kMaxFramedExtent);
    camera_.local_eye[2] = static_cast<float>(extent * kEyeDistanceFactor);
    // The increments are zero: the world points follow the pivot and distance without a turn.
    update_camera(camera_);
}

void CThumbnailRenderer::loadObjectFile(const std::string& path) { objects_ = load_thumbnail_set(path); }

void CThumbnailRenderer::loadBodyFile(const std::string& path) {
    std::string file = path;
    const std::string ending = file.size() >= 3 ? file.substr(file.size() - 3) : std::string();
    // Only these two spellings count: "arm" becomes "arm.bdy", and "arm.Bdy" becomes
    // "arm.Bdy.bdy". A name under three letters has an empty ending and gets the suffix too.
    if (ending != "bdy" && ending != "BDY") file += ".bdy";
    body_ = std::make_unique<CThumbnailBodySet>();
    // The earlier value is put back rather than true, so a caller that had already switched
    // drawing off finds it still off.
    const bool was_enabled = g_drawing_enabled;
    g_drawing_enabled = false;
    body_->loadBodyFile(file);
    g_drawing_enabled = was_enabled;
}

void CThumbnailRenderer::setObjectSet(std::unique_ptr<CThumbnailObjectSet> set) { objects_ = std::move(set); }

DibBlock CThumbnailRenderer::renderToBmp(const std::string& path, int width, int height) {
    resetCamera();
    fitCamera();
    const ThumbnailGl* gl = thumbnail_gl();
    if (!gl || !canvas_.makeCurrent(width, height)) {
        // The sets are dropped on failure as well, so a new attempt needs a new load here too.
        objects_.reset();
        body_.reset();
        return {};
    }
    gl->viewport(0, 0, width, height);
    gl->texEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    gl->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->enable(GL_DEPTH_TEST);
    gl->enable(GL_TEXTURE_2D);
    gl->matrixMode(GL_MODELVIEW);
    // The lights are sent under the identity matrix, so their positions count from the eye and do
    // not turn with the camera. Sending them after the camera matrix would change the lighting.
    gl->loadIdentity();
    apply_lights(gl, lights_);

    gl->disable(GL_CULL_FACE);
    gl->clearColor(background_[0], background_[1], background_[2], 0.2f);
    gl->clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    double matrix[16];
    gl->matrixMode(GL_PROJECTION);
    perspective_matrix(kThumbnailViewAngle, double(width) / height, kViewNearPlane, kViewFarPlane, matrix);
    gl->loadMatrixd(matrix);
    gl->matrixMode(GL_MODELVIEW);
    look_at_matrix(camera_.eye, camera_.target, camera_.up, matrix);
    gl->loadMatrixd(matrix);
    gl->enable(GL_LIGHTING);
    gl->shadeModel(GL_SMOOTH);
    gl->enable(GL_POLYGON_OFFSET_FILL);
    gl->polygonOffset(1.0f, 1.0f);
    // Untextured: the texture unit has nothing bound.
    gl->disable(GL_TEXTURE_2D);
    // The second pass adds its colours to the picture. A surface redrawn at the same depth fails
    // OpenGL's default GL_LESS test, so it is not added to itself.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            gl->enable(GL_BLEND);
            gl->blendFunc(GL_ONE, GL_ONE);
        }
        if (objects_) objects_->draw();
        if (body_) body_->draw();
    }
    gl->disable(GL_BLEND);
    gl->disable(GL_LIGHTING);
    gl->disable(GL_POLYGON_SMOOTH);
    gl->disable(GL_POLYGON_OFFSET_FILL);
    // Drawing may still be pending until this returns, and the buffer is read directly below.
    gl->finish();

    // The picture, top row first, as the 24-bit bottom-up DIB of the off-screen bitmap.
    const std::vector<unsigned char>& rgba = canvas_.pixels();
    PixelBitmap picture(width, height);
    for (int y = 0; y < height; ++y) {
        // Turns the rows over: at a height of 50, picture row 0 reads buffer row 49. Each pixel is
        // packed with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; alpha is dropped.
        const unsigned char* row = rgba.data() + size_t(height - 1 - y) * width * 4;
        for (int x = 0; x < width; ++x)
            picture.at(x, y) = uint32_t(row[4 * x]) << 16 | uint32_t(row[4 * x + 1]) << 8 | row[4 * x + 2];
    }
    canvas_.release();
    // Kept in the renderer, so later pictures reuse it.
    if (palette_.empty()) palette_ = make_colour_cube_palette();
    BitmapInfoHeader header{};
    header.size = kDibInfoHeaderSize;
    header.width = width;
    header.height = height;
    header.planes = 1;
    header.bit_count = 24;
    header.image_size = static_cast<uint32_t>(width) * height * 3;
    DibBlock dib = dib_from_bitmap(&palette_, picture, header);
    if (!dib.empty() && !path.empty()) CBmpFile(dib).writeFile(path);
    objects_.reset();
    body_.reset();
    return dib;
}
