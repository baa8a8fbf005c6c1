// The side-by-side cloth comparison with Bullet's soft bodies, per simulated second: the same
// square panel of side x side particles 4 apart, flat at height 200, held at the two corners of
// one edge and swinging down under gravity 10, optionally across a static triangle mesh. Tarnet
// runs its whole simulation step (adaptive step from the base step 0.004, default fabric);
// Bullet steps at 0.004 on one thread, its position-solver iterations raised until its largest
// edge stretch is no larger than Tarnet's. Both report the median wall time of repetitions;
// Tarnet runs once on one thread and once on its worker threads.
#pragma once

#include <benchmark/benchmark.h>

#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "cloth_fixture.h"
#include "obstacles.h"

// The Bullet soft-body world: default collision set-up, one thread, gravity 10 down.
struct BulletSoftWorld {
    btSoftBodyRigidBodyCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btSoftBodyWorldInfo& info = world.getWorldInfo();

    BulletSoftWorld() {
        world.setGravity(btVector3(0, -10, 0));
        info.m_gravity = btVector3(0, -10, 0);
        info.m_sparsesdf.Initialize();
    }
};

namespace cloth_bench {

constexpr double kSpacing = 4.0;
constexpr double kHeight = 200.0;
constexpr double kStep = 0.004;
constexpr double kSample = 0.1;  // the stretch and speed are sampled every 0.1 simulated seconds
constexpr double kRestSpeed = 0.1;  // at rest: no node faster than this (units per second)

// A whole drape: 20 simulated seconds. CI's one brief run of every benchmark (ZELVIK_BENCH_BRIEF=1)
// takes 2, enough to keep the comparison working; the figures are those of the whole drape.
inline double drape_seconds() {
    const char* brief = std::getenv("ZELVIK_BENCH_BRIEF");
    return brief && brief[0] == '1' ? 2.0 : 20.0;
}

inline double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// A sphere of about `triangles` triangles just below the middle of the panel's free half, whose
// top the falling cloth meets within its first 0.3 simulated seconds.
inline void make_body(ObstacleMesh& mesh, int side, int triangles) {
    const double extent = kSpacing * (side - 1), radius = 0.3 * extent;
    const int stacks = static_cast<int>(std::sqrt(triangles / 3.2));
    const int slices = triangles / (2 * stacks);
    ObstacleMesh::make_sphere(mesh, Point5{0.6 * extent, kHeight - 1.0 - radius, 0.5 * extent, 0, 0},
                              radius, stacks, slices);
}

// One run's figures.
struct Run {
    double wall = 0.0;     // seconds
    double stretch = 0.0;  // largest relative edge stretch over the samples
    double rest = 0.0;     // the first sample from which on every node stays at rest; -1 never
    bool ok = true;        // no instability, nothing non-finite
    // One sample at simulated time t with the fastest node's speed.
    void sample(double t, double fastest) {
        if (!(fastest < kRestSpeed)) rest = -1;
        else if (rest < 0) rest = t;
    }
};

inline void print_rest(const char* who, double rest) {
    if (rest < 0) std::printf("%s not at rest", who);
    else std::printf("%s at rest from %.1f s", who, rest);
}

// Tarnet: particle (i, j), i along x from the held edge, j along z, is grid node (i + 3, j + 3).
struct TarnetPanel {
    ClothScene scene;
    PanelGrid grid;
    ClothPanel& p;
    int side;
    std::vector<GridTriangle> triangles;
    int32_t object_count = 0;

    TarnetPanel(int side_, SceneObject* body)
        : grid(scene.panels[0], side_ + 6, side_ + 6), p(scene.panels[0]), side(side_) {
        grid.fill(3, side + 3, 3, side + 3);
        calcul_parameter();
        grid.place([](int r, int c) { return Point5{(r - 3) * kSpacing, kHeight, (c - 3) * kSpacing, 0, 0}; });
        p.node_states[3][3] = kNodeFixed;
        p.node_states[3][side + 2] = kNodeFixed;
        calcul_normal_o();
        if (body) {
            triangles = grid_triangles(p);
            p.triangles = triangles.data();
            p.triangle_count = static_cast<int32_t>(triangles.size());
            object_count = 1;
            scene.object_on = 1;
            scene.object_distance = 0.5;
            bind_collision_data(&scene.self_distance, &scene.self_friction, &scene.set,
                                &scene.set_count, &scene.max_speed, &scene.dt, body, &object_count,
                                nullptr, &scene.character_count, &scene.object_distance,
                                &scene.object_friction, &scene.contacts);
            set_collision();
        }
    }
    double stretch() const {
        double s = 0;
        for (int r = 3; r < side + 3; ++r)
            for (int c = 3; c < side + 3; ++c)
                for (const auto& [dr, dc] : {std::pair{1, 0}, std::pair{0, 1}}) {
                    if (r + dr >= side + 3 || c + dc >= side + 3) continue;
                    const Point5& a = p.positions[r][c];
                    const Point5& b = p.positions[r + dr][c + dc];
                    const double l = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                                               (a.z - b.z) * (a.z - b.z));
                    s = std::fmax(s, l / kSpacing - 1);
                }
        return s;
    }
    double fastest() const {
        double v = 0;
        for (int r = 3; r < side + 3; ++r)
            for (int c = 3; c < side + 3; ++c) {
                const Point5& w = p.velocities[r][c];
                v = std::fmax(v, std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z));
            }
        return v;
    }
    Run run(double seconds) {
        Run out;
        out.rest = -1;
        double t = 0, next_sample = kSample, used = 0, frame = 0, stepping = 0;
        int32_t cloth_hits = 0, object_hits = 0;
        while (t < seconds - 1e-9) {
            const auto start = std::chrono::steady_clock::now();
            out.ok = animate_cloth(&used, &cloth_hits, &object_hits, &frame) == 1 && out.ok;
            stepping += seconds_since(start);
            t += used;
            if (t >= next_sample - 1e-9) {
                out.stretch = std::fmax(out.stretch, stretch());
                out.sample(t, fastest());
                next_sample += kSample;
            }
        }
        out.wall = stepping * seconds / t;
        out.ok = out.ok && std::isfinite(out.stretch);
        return out;
    }
};

// Bullet: the patch's node (i, j) lies at the same place as Tarnet's particle (i, j).
struct BulletPanel {
    BulletSoftWorld& bullet = *new BulletSoftWorld;
    btSoftBody* cloth = nullptr;
    std::unique_ptr<btTriangleMesh> mesh;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    std::unique_ptr<btRigidBody> body;
    int side;

    BulletPanel(int side_, int iterations, const ObstacleMesh* obstacle) : side(side_) {
        const btScalar extent = kSpacing * (side - 1);
        // Corners 1 and 2 of the patch are (0, 0) and (extent, 0): the held edge along z = 0...
        // placed along x = 0 here by giving the patch its first side along z.
        cloth = btSoftBodyHelpers::CreatePatch(bullet.info, btVector3(0, kHeight, 0),
                                               btVector3(0, kHeight, extent),
                                               btVector3(extent, kHeight, 0),
                                               btVector3(extent, kHeight, extent), side, side,
                                               1 + 2, true);
        cloth->m_materials[0]->m_kLST = 1.0;
        cloth->m_cfg.piterations = iterations;
        cloth->setTotalMass(12.0 * side * side);
        // Mass was spread over all nodes: hold the two corners again.
        cloth->setMass(0, 0);
        cloth->setMass(side - 1, 0);
        if (obstacle) {
            mesh = std::make_unique<btTriangleMesh>();
            for (const ObjectFace& f : obstacle->faces) {
                const Point5 &a = obstacle->vertices[f.c0], &b = obstacle->vertices[f.c1],
                             &c = obstacle->vertices[f.c2];
                mesh->addTriangle(btVector3(a.x, a.y, a.z), btVector3(b.x, b.y, b.z), btVector3(c.x, c.y, c.z));
            }
            shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape.get());
            body = std::make_unique<btRigidBody>(info);
            bullet.world.addRigidBody(body.get());
            cloth->getCollisionShape()->setMargin(0.5);
            cloth->m_cfg.kDF = 0.00001;  // Tarnet's default object friction
        }
        bullet.world.addSoftBody(cloth);
    }
    ~BulletPanel() {
        if (body) {
            // Bullet's soft-body-to-mesh pair frees its triangle cache in tens of seconds on
            // removal; that is no part of stepping, so a world with a body is left to the exit.
            (void)mesh.release();
            (void)shape.release();
            (void)body.release();
            return;
        }
        bullet.world.removeSoftBody(cloth);
        delete cloth;
        delete &bullet;
    }
    double stretch() const {
        double s = 0;
        const auto& nodes = cloth->m_nodes;
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i) {
                // Patch node index: i along its first side (z), j along the second (x).
                const btVector3& a = nodes[j * side + i].m_x;
                if (i + 1 < side) s = std::fmax(s, (nodes[j * side + i + 1].m_x - a).length() / kSpacing - 1);
                if (j + 1 < side) s = std::fmax(s, (nodes[(j + 1) * side + i].m_x - a).length() / kSpacing - 1);
            }
        return s;
    }
    double fastest() const {
        double v = 0;
        for (int i = 0; i < cloth->m_nodes.size(); ++i) v = std::fmax(v, cloth->m_nodes[i].m_v.length());
        return v;
    }
    // Stops early (ok false) once the stretch exceeds give_up_above: that count has failed.
    Run run(double seconds, double give_up_above = HUGE_VAL) {
        Run out;
        out.rest = -1;
        const int steps = static_cast<int>(std::lround(seconds / kStep));
        const int per_sample = static_cast<int>(std::lround(kSample / kStep));
        double stepping = 0;
        for (int n = 1; n <= steps; ++n) {
            const auto start = std::chrono::steady_clock::now();
            bullet.world.stepSimulation(kStep, 0, kStep);
            stepping += seconds_since(start);
            if (n % per_sample == 0) {
                out.stretch = std::fmax(out.stretch, stretch());
                out.sample(n * kStep, fastest());
                if (!(out.stretch <= give_up_above)) {
                    out.ok = false;
                    break;
                }
            }
        }
        out.wall = stepping;
        out.ok = out.ok && std::isfinite(out.stretch);
        return out;
    }
};

struct Comparison {
    double tarnet_per_second = 0, bullet_per_second = 0;
    double tarnet_threaded_per_second = 0;  // Tarnet on its worker threads
    int tarnet_threads = 1;
    double tarnet_stretch = 0, bullet_stretch = 0;
    double tarnet_rest = -1, bullet_rest = -1;
    int bullet_iterations = 0;
    bool bullet_matched = false, tarnet_ok = true;
};

// Runs both sides for `seconds` of simulated time, `repetitions` times each at the chosen
// settings, and prints the figures per simulated second.
inline Comparison compare(int side, double seconds, int repetitions, const ObstacleMesh* body,
                          int max_iterations) {
    Comparison out;
    std::vector<double> walls;
    // Tarnet on one thread, as Bullet runs, then on its worker threads (the same run: the
    // result does not depend on the thread count).
    out.tarnet_threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    for (const int threads : {1, out.tarnet_threads}) {
        set_tarnet_worker_threads(threads);
        walls.clear();
        for (int k = 0; k < repetitions; ++k) {
            SceneObject object = body ? body->object : SceneObject{};
            TarnetPanel tarnet(side, body ? &object : nullptr);
            const Run run = tarnet.run(seconds);
            walls.push_back(run.wall / seconds);
            out.tarnet_stretch = std::fmax(out.tarnet_stretch, run.stretch);
            out.tarnet_rest = run.rest;
            out.tarnet_ok = out.tarnet_ok && run.ok;
        }
        (threads == 1 ? out.tarnet_per_second : out.tarnet_threaded_per_second) = median(walls);
    }
    set_tarnet_worker_threads(0);
    // Bullet's position iterations doubled until its stretch is no larger than Tarnet's; a trial
    // stops as soon as it stretches further (except at the cap, which runs to the end), and the
    // trial that matches is also the first timing repetition of its count.
    walls.clear();
    for (int iterations = 1; iterations <= max_iterations; iterations *= 2) {
        BulletPanel bullet(side, iterations, body);
        const bool last = iterations * 2 > max_iterations;
        const Run run = bullet.run(seconds, last ? HUGE_VAL : out.tarnet_stretch);
        out.bullet_iterations = iterations;
        out.bullet_stretch = run.stretch;
        out.bullet_rest = run.rest;
        walls.assign(1, run.wall / seconds);
        if (run.ok && run.stretch <= out.tarnet_stretch) {
            out.bullet_matched = true;
            break;
        }
    }
    for (int k = 1; k < repetitions; ++k) {
        BulletPanel bullet(side, out.bullet_iterations, body);
        walls.push_back(bullet.run(seconds).wall / seconds);
    }
    out.bullet_per_second = median(walls);
    std::printf("%dx%d panel held at two corners%s, %.3g simulated s, median of %d: Tarnet %.4g wall s "
                "per simulated s on 1 thread, %.4g on %d threads (largest stretch %.2f%%%s), Bullet %.4g "
                "wall s per simulated s on 1 thread at %d iterations (largest stretch %.2f%%%s); Tarnet / "
                "Bullet time %.3g on 1 thread, %.3g on %d; ",
                side, side, body ? ", with a 50,000-triangle body" : "", seconds, repetitions,
                out.tarnet_per_second, out.tarnet_threaded_per_second, out.tarnet_threads,
                100 * out.tarnet_stretch, out.tarnet_ok ? "" : ", unstable", out.bullet_per_second,
                out.bullet_iterations, 100 * out.bullet_stretch,
                out.bullet_matched ? "" : ", not reached at the iteration cap",
                out.tarnet_per_second / out.bullet_per_second,
                out.tarnet_threaded_per_second / out.bullet_per_second, out.tarnet_threads);
    print_rest("Tarnet", out.tarnet_rest);
    std::printf(", ");
    print_rest("Bullet", out.bullet_rest);
    std::printf("\n");
    return out;
}

// The comparison's figures as the benchmark's counters.
inline void set_counters(benchmark::State& state, const Comparison& result) {
    state.counters["tarnet_s_per_sim_s"] = result.tarnet_per_second;
    state.counters["tarnet_threaded_s_per_sim_s"] = result.tarnet_threaded_per_second;
    state.counters["bullet_s_per_sim_s"] = result.bullet_per_second;
    state.counters["bullet_over_tarnet"] = result.bullet_per_second / result.tarnet_per_second;
    state.counters["bullet_iterations"] = result.bullet_iterations;
    state.counters["tarnet_stretch"] = result.tarnet_stretch;
    state.counters["bullet_stretch"] = result.bullet_stretch;
    state.counters["tarnet_rest_s"] = result.tarnet_rest;
    state.counters["bullet_rest_s"] = result.bullet_rest;
}

}  // namespace cloth_bench
