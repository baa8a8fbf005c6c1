/*
 * Turns a filled TracerScene into an Embree scene and renders it to rows of blue, green and red
 * bytes. TracerScene::commit must run first: it hands the meshes to Embree and measures the extent
 * from which the shader takes its ray offset. render_picture then lets threads draw tiles from a
 * shared counter; for each sample Camera gives a direction and Shader::trace follows it, calling
 * itself for mirrors and transparent surfaces. The scene is only read during this, and each thread
 * has its own Shader, so the threads share no more than the counters, the cancel and progress
 * values and separate parts of the picture.
 */
#include "raytracer/tracer_scene.h"

#include <algorithm>
#include <limits>
#include <thread>

namespace raytracer {

namespace {

// One device for every photo: it owns Embree's worker pool, which is costly to start.
RTCDevice shared_device() {
    // Created on the first call, which C++ makes safe between threads, and kept until the program
    // ends.
    static RTCDevice device = rtcNewDevice(nullptr);
    return device;
}

constexpr int kTileEdge = 16;

// Repeats the texture in both directions: 1.25 and -0.75 both give 0.25.
double wrap(double t) { return t - std::floor(t); }

// Interpolated u, v of a triangle corner set (6 floats) at Embree's barycentric u, v.
void interpolate(const float* uv, double bu, double bv, double& u, double& v) {
    const double w = 1.0 - bu - bv;
    u = w * uv[0] + bu * uv[2] + bv * uv[4];
    v = w * uv[1] + bu * uv[3] + bv * uv[5];
}

class Shader {
public:
    // The offset grows with the scene: an extent of 200 gives 0.002. Too small a value lets rays
    // hit the surface they start from, too large a one makes them skip thin gaps. The scene must
    // be committed before this.
    Shader(const TracerScene& scene) : m_scene(scene), m_epsilon(scene.extent() * 1e-5) {
        rtcInitIntersectContext(&m_context);
    }

    // Follows one ray and returns its colour. `dir` must have unit length, as the hit distance and
    // the highlights rely on it. `depth` is how many further bounces are allowed; a surface both
    // mirroring and transparent sends out two rays, so the work can double with each level.
    Colour trace(Vec origin, Vec dir, int depth) {
        RTCRayHit rh{};
        rh.ray.org_x = float(origin.x);
        rh.ray.org_y = float(origin.y);
        rh.ray.org_z = float(origin.z);
        rh.ray.dir_x = float(dir.x);
        rh.ray.dir_y = float(dir.y);
        rh.ray.dir_z = float(dir.z);
        rh.ray.tnear = 0.0f;
        rh.ray.tfar = std::numeric_limits<float>::infinity();
        // The zeroed ray would have an empty mask, and an Embree built with ray masks would then
        // hit nothing.
        rh.ray.mask = 0xFFFFFFFFu;
        // Embree leaves this untouched on a miss. Left at zero, a miss would look like a hit on
        // mesh 0.
        rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(m_scene.embreeScene(), &m_context, &rh);
        if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID) return m_scene.background;

        // The geometry number is the mesh's index because commit attaches geometry i for mesh i.
        const Mesh& mesh = m_scene.meshes[rh.hit.geomID];
        const Material& m = mesh.material;
        const uint32_t prim = rh.hit.primID;
        const Vec p = origin + dir * double(rh.ray.tfar);
        Vec n = normalised(Vec{rh.hit.Ng_x, rh.hit.Ng_y, rh.hit.Ng_z});
        // Turns the normal towards the viewer, so triangles are lit from both sides and their
        // winding does not matter.
        if (dot(n, dir) > 0) n = n * -1.0;

        Colour diffuse = m.diffuse;
        double alpha = 1.0;
        double u = 0, v = 0;
        if (mesh.texture1) {
            interpolate(&mesh.uv1[size_t(prim) * 6], rh.hit.u, rh.hit.v, u, v);
            // The first layer replaces the material's diffuse colour and may bring alpha; the
            // second only multiplies the colour, its alpha being dropped.
            mesh.texture1->sample(u, v, diffuse, alpha);
        }
        if (mesh.texture2) {
            Colour second;
            double unused = 1.0;
            interpolate(&mesh.uv2[size_t(prim) * 6], rh.hit.u, rh.hit.v, u, v);
            mesh.texture2->sample(u, v, second, unused);
            diffuse = diffuse * second;
        }

        const Vec toEye = dir * -1.0;
        // Shadow and mirror rays start slightly above the surface on the viewer's side, so they do
        // not hit it at once.
        const Vec lifted = p + n * m_epsilon;
        Colour c = m.emission;
        for (const Light& light : m_scene.lights) {
            // Ambient light is added before the tests below, so it also reaches points that are in
            // shadow or face away from the light.
            c = c + light.ambient * m.ambient;
            Vec l = light.position;
            double distance = std::numeric_limits<double>::infinity();
            if (!light.directional) {
                l = light.position - p;
                distance = std::sqrt(dot(l, l));
                if (distance <= 0) continue;
                l = l * (1.0 / distance);
            }
            const double ndl = dot(n, l);
            if (ndl <= 0) continue;
            // The shadow ray ends a little before the light. Any surface in between blocks the
            // light fully, whatever its transparency.
            if (light.shadows && occluded(lifted, l, distance - m_epsilon)) continue;
            c = c + light.diffuse * diffuse * ndl;
            if (light.highlights) {
                const double nh = std::max(0.0, dot(n, normalised(l + toEye)));
                c = c + light.specular * m.specular * std::pow(nh, m.shininess);
            }
        }

        if (m.mirror && depth > 0) {
            const Vec r = dir - n * (2.0 * dot(dir, n));
            const Colour seen = trace(lifted, r, depth - 1);
            const Colour k = m.specular;
            // The specular colour sets the mirror's share per channel: with k = 0.8, an own colour
            // of 0.5 and a seen colour of 1.0 the result is 0.5 * 0.2 + 0.8 = 0.9.
            c = Colour{c.r * (1 - k.r), c.g * (1 - k.g), c.b * (1 - k.b)} + seen * k;
        }
        // Material and texture alpha multiply: transparency 0.5 and alpha 0.5 leave an opacity of
        // 0.25. The ray goes on unbent from just behind the surface, and once the depth is used up
        // the background stands in for what lies there.
        const double opacity = (1.0 - m.transparency) * alpha;
        if (opacity < 1.0) {
            const Colour behind = depth > 0 ? trace(p - n * m_epsilon, dir, depth - 1) : m_scene.background;
            c = c * opacity + behind * (1.0 - opacity);
        }
        return c;
    }

private:
    bool occluded(Vec origin, Vec dir, double far) {
        RTCRay ray{};
        ray.org_x = float(origin.x);
        ray.org_y = float(origin.y);
        ray.org_z = float(origin.z);
        ray.dir_x = float(dir.x);
        ray.dir_y = float(dir.y);
        ray.dir_z = float(dir.z);
        ray.tnear = 0.0f;
        ray.tfar = std::isinf(far) ? std::numeric_limits<float>::infinity() : float(far);
        ray.mask = 0xFFFFFFFFu;
        // A light closer than the offset leaves no distance to search, so nothing can block it.
        if (!(ray.tfar > 0.0f)) return false;
        rtcOccluded1(m_scene.embreeScene(), &m_context, &ray);
        // rtcOccluded1 reports a hit by setting tfar to minus infinity.
        return ray.tfar == -std::numeric_limits<float>::infinity();
    }

    const TracerScene& m_scene;
    double m_epsilon;
    RTCIntersectContext m_context;
};

uint8_t to_byte(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

}  // namespace

void Texture::sample(double u, double v, Colour& colour, double& alpha) const {
    // Takes the nearest pixel without blending. For a tiny negative u, wrap can round up to
    // exactly 1.0, which would land one past the edge; the min brings it back.
    const int x = std::min(int(wrap(u) * width), width - 1);
    const int y = std::min(int(wrap(v) * height), height - 1);
    const uint8_t* t = pixels.data() + (size_t(y) * width + x) * size_t(channels);
    colour = {t[0] / 255.0, t[1] / 255.0, t[2] / 255.0};
    alpha = channels == 4 ? t[3] / 255.0 : 1.0;
}

TracerScene::~TracerScene() {
    // Only the scene is released, since the device is shared with later photos.
    if (m_scene) rtcReleaseScene(m_scene);
}

void TracerScene::commit() {
    // Runs once per scene. Meshes added afterwards would be missing from Embree's copy.
    if (m_scene) return;
    m_device = shared_device();
    m_scene = rtcNewScene(m_device);
    float lo[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    float hi[3] = {-lo[0], -lo[1], -lo[2]};
    for (size_t i = 0; i < meshes.size(); ++i) {
        const Mesh& mesh = meshes[i];
        RTCGeometry geometry = rtcNewGeometry(m_device, RTC_GEOMETRY_TYPE_TRIANGLE);
        const size_t vertices = mesh.positions.size() / 3;
        auto* v = static_cast<float*>(
            rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), vertices));
        std::copy(mesh.positions.begin(), mesh.positions.end(), v);
        auto* index = static_cast<uint32_t*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                                                     3 * sizeof(uint32_t), mesh.indices.size() / 3));
        std::copy(mesh.indices.begin(), mesh.indices.end(), index);
        rtcCommitGeometry(geometry);
        rtcAttachGeometryByID(m_scene, geometry, unsigned(i));
        // The scene keeps its own reference after the attach, so this one can go.
        rtcReleaseGeometry(geometry);
        for (size_t k = 0; k < mesh.positions.size(); ++k) {
            lo[k % 3] = std::min(lo[k % 3], mesh.positions[k]);
            hi[k % 3] = std::max(hi[k % 3], mesh.positions[k]);
        }
    }
    rtcCommitScene(m_scene);
    // Without vertices lo is still above hi, and the extent keeps its initial value.
    if (lo[0] <= hi[0]) {
        const Vec d{double(hi[0]) - lo[0], double(hi[1]) - lo[1], double(hi[2]) - lo[2]};
        m_extent = std::max(std::sqrt(dot(d, d)), 1e-6);
    }
}

Camera::Camera(const RaytracerSettings& s, int width, int height) : m_width(width), m_height(height) {
    m_eye = {s.eye[0], s.eye[1], s.eye[2]};
    const Vec target{s.target[0], s.target[1], s.target[2]};
    m_forward = normalised(target - m_eye);
    if (dot(m_forward, m_forward) == 0) m_forward = {0, 0, -1};
    Vec up{s.up[0], s.up[1], s.up[2]};
    m_right = normalised(cross(m_forward, up));
    // Reached when up is parallel to the view. The substitute is the y axis, or the x axis if the
    // view itself runs nearly along y, so that the cross product does not vanish.
    if (dot(m_right, m_right) == 0) m_right = normalised(cross(m_forward, std::fabs(m_forward.y) < 0.9 ? Vec{0, 1, 0} : Vec{1, 0, 0}));
    // Recomputed so that the three axes are at right angles even if the given up vector leans.
    // Forward (0, 0, -1) and up (0, 1, 0) give right (1, 0, 0) and up again (0, 1, 0).
    m_up = cross(m_right, m_forward);
    m_planeHeight = s.plane_height > 0 ? s.plane_height : 2.0 * std::tan(M_PI / 6.0);
    // The record's width is used when it was worked out for this picture's shape.
    const double aspect = double(width) / height;
    // A record made for 320 by 240 holds 0.75; for a 640 by 360 picture (0.5625) its width would
    // stretch the image, so the width is derived from the height instead.
    m_planeWidth = s.height_over_width > 0 && s.plane_width > 0 &&
                           std::fabs(s.height_over_width - double(height) / width) < 1e-9
                       ? s.plane_width
                       : m_planeHeight * aspect;
}

Vec Camera::direction(int x, int y, double sx, double sy) const {
    const double px = ((x + sx) / m_width - 0.5) * m_planeWidth;
    // Rows count downwards while the camera's up points upwards, hence the reversed sign: row 0 is
    // the top of the picture.
    const double py = (0.5 - (y + sy) / m_height) * m_planeHeight;
    return normalised(m_forward + m_right * px + m_up * py);
}

bool render_picture(const TracerScene& scene, const RenderJob& job, std::vector<uint8_t>& bgr) {
    const int w = job.width, h = job.height;
    bgr.assign(size_t(w) * h * 3, 0);
    const Camera camera(job.settings, w, h);
    // Quality 0 gives one sample and depth 1, quality 3 gives 4 by 4 samples and depth 4.
    const int n = std::clamp(job.quality, 0, 3) + 1;
    const int depth = n;
    // Rounded up so that a partial tile covers the rest: 330 pixels need 21 tiles, the last one 10
    // wide.
    const int across = (w + kTileEdge - 1) / kTileEdge, down = (h + kTileEdge - 1) / kTileEdge;
    const int tiles = across * down;
    std::atomic<int> next{0}, done{0};
    std::atomic<bool> stopped{false};

    auto work = [&] {
        Shader shader(scene);
        for (;;) {
            // The flag is looked at between tiles, so after a cancel each thread still finishes
            // the tile it is on.
            if (job.cancel && job.cancel->load() == 1) {
                stopped = true;
                return;
            }
            const int tile = next.fetch_add(1);
            if (tile >= tiles) return;
            // With 20 tiles across, tile 25 starts at x = 80, y = 16. Tiles never overlap, so the
            // threads write to the picture without a lock.
            const int x0 = (tile % across) * kTileEdge, y0 = (tile / across) * kTileEdge;
            for (int y = y0; y < std::min(y0 + kTileEdge, h); ++y) {
                for (int x = x0; x < std::min(x0 + kTileEdge, w); ++x) {
                    Colour sum;
                    for (int j = 0; j < n; ++j)
                        for (int i = 0; i < n; ++i)
                            sum = sum + shader.trace(camera.origin(), camera.direction(x, y, (i + 0.5) / n, (j + 0.5) / n), depth);
                    sum = sum * (1.0 / (n * n));
                    uint8_t* out = bgr.data() + (size_t(y) * w + x) * 3;
                    out[0] = to_byte(sum.b);
                    out[1] = to_byte(sum.g);
                    out[2] = to_byte(sum.r);
                }
            }
            const int finished = done.fetch_add(1) + 1;
            // The factor keeps the value below 1.0, which the caller takes for a complete picture
            // file.
            if (job.progress) job.progress->store(std::max(1e-6f, 0.999f * float(finished) / float(tiles)));
        }
    };
    // hardware_concurrency may return 0, hence the lower bound. The calling thread works too, so
    // eight cores start seven extra threads.
    const unsigned cores = job.threads > 0 ? unsigned(job.threads) : std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> workers;
    for (unsigned i = 1; i < cores; ++i) workers.emplace_back(work);
    work();
    // The workers use this function's local variables by reference, so all must have ended before
    // it returns.
    for (std::thread& t : workers) t.join();
    return !stopped;
}

}  // namespace raytracer
