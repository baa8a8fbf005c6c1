// Inside the photo tracer: the copied scene (meshes with materials and texture pictures, lights,
// camera), its Embree scene, and the tile-queue renderer. Linked into libraytracer.so and into
// its benchmark, which casts the same primary rays bare.
#pragma once

#include <embree3/rtcore.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "raytracer/raytracer.h"

struct TextureImage;

namespace raytracer {

struct Vec {
    double x = 0, y = 0, z = 0;
};
inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline Vec normalised(Vec a) {
    const double l = std::sqrt(dot(a, a));
    return l > 0 ? a * (1.0 / l) : a;
}

struct Colour {
    double r = 0, g = 0, b = 0;
};
inline Colour operator+(Colour a, Colour b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Colour operator*(Colour a, Colour b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline Colour operator*(Colour a, double s) { return {a.r * s, a.g * s, a.b * s}; }

struct Material {
    Colour ambient, diffuse, specular, emission;
    double shininess = 0;
    double transparency = 0;  // 0 opaque .. 1 clear
    bool mirror = false;      // reflects the scene, weighted by the specular colour
};

// A texture picture as the texture manager holds it: rows bottom first, 3 or 4 bytes a pixel.
struct Texture {
    int width = 0, height = 0, channels = 3;
    std::vector<uint8_t> pixels;
    // Colour and alpha at (u, v), repeating, nearest texel (v = 0 is the bottom row).
    void sample(double u, double v, Colour& colour, double& alpha) const;
};

// One surface: triangles in view coordinates (scene z negated), with three u, v pairs per
// triangle for each texture layer that shows.
struct Mesh {
    Material material;
    const Texture* texture1 = nullptr;
    const Texture* texture2 = nullptr;
    std::vector<float> positions;  // x, y, z per vertex
    std::vector<uint32_t> indices;
    std::vector<float> uv1, uv2;   // 6 floats per triangle
};

struct Light {
    bool directional = false;
    Vec position;  // point light: where it is; directional: unit vector towards the light
    Colour ambient, diffuse, specular;
    bool shadows = true;
    bool highlights = true;
};

class TracerScene {
public:
    TracerScene() = default;
    ~TracerScene();
    TracerScene(const TracerScene&) = delete;
    TracerScene& operator=(const TracerScene&) = delete;

    // Builds the Embree scene over the meshes (once; an empty scene is valid).
    void commit();
    RTCScene embreeScene() const { return m_scene; }
    // Length of the diagonal of the meshes' bounds (1 when empty): the scale of ray offsets.
    double extent() const { return m_extent; }

    Colour background;
    Vec eye{0, 0, 1}, target, up{0, 1, 0};
    double fieldOfView = 60;
    std::vector<Mesh> meshes;
    std::vector<Light> lights;
    std::vector<std::unique_ptr<Texture>> textures;
    std::map<const TextureImage*, const Texture*> textureCopies;

private:
    RTCDevice m_device = nullptr;
    RTCScene m_scene = nullptr;
    double m_extent = 1.0;
};

// The primary rays of a picture: the camera of the settings record, pixel (x, y) from the top
// left, sample offsets sx, sy in 0..1 within the pixel.
class Camera {
public:
    Camera(const RaytracerSettings& settings, int width, int height);
    Vec origin() const { return m_eye; }
    Vec direction(int x, int y, double sx, double sy) const;

private:
    Vec m_eye, m_forward, m_right, m_up;
    double m_planeWidth, m_planeHeight;
    int m_width, m_height;
};

struct RenderJob {
    int width = 0, height = 0;
    int quality = 0;  // 0..3: (quality + 1)^2 samples a pixel
    RaytracerSettings settings{};
    std::atomic<int>* cancel = nullptr;      // 1 stops the render
    std::atomic<float>* progress = nullptr;  // written as tiles finish (below 1)
    int threads = 0;                         // 0: one per core
};

// Blue, green, red bytes a pixel, top row first. False when cancelled.
bool render_picture(const TracerScene& scene, const RenderJob& job, std::vector<uint8_t>& bgr);

}  // namespace raytracer
