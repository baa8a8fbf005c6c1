// Posing a large scene spreads its tables over several threads; the poses, the cursor and the
// scratch curve must come out exactly as posing on the calling thread alone leaves them.
#include <cstring>
#include <string>
#include <vector>

#include "animation/pose_workers.h"
#include "animation_fixture.h"

namespace {

// Every value posing writes, of one record, as bytes.
void add_pose_bytes(std::vector<unsigned char>& out, const SceneObject& o) {
    // Raw bytes are compared, not values with a tolerance, so a difference in the last bit of a
    // double already counts.
    auto add = [&out](const void* p, size_t bytes) {
        const auto* b = static_cast<const unsigned char*>(p);
        out.insert(out.end(), b, b + bytes);
    };
    add(&o.centre, sizeof o.centre);
    add(o.axis_points, sizeof o.axis_points);
    add(o.extremes, sizeof o.extremes);
    add(o.child_attach, sizeof o.child_attach);
    add(&o.position, sizeof o.position);
    add(&o.scale, sizeof o.scale);
    add(&o.orientation, sizeof o.orientation);
    add(&o.diffuse, sizeof o.diffuse);
    add(&o.visible, sizeof o.visible);
    if (o.vertices) add(o.vertices, sizeof(Point5) * o.vertex_count);
    if (o.vertex_normals) add(o.vertex_normals, sizeof(Point5) * o.vertex_count);
    // Normals are added one face at a time because they sit inside larger face records. A record
    // without faces adds nothing.
    for (int32_t f = 0; o.faces && f < o.face_count; ++f) add(&o.faces[f].normal, sizeof(Point5));
}

struct PoseSnapshot {
    std::vector<unsigned char> bytes;
    // Compared as an address, which works because the snapshots compared are taken of the same
    // scene without rebuilding it.
    const SceneObject* cursor = nullptr;
    std::vector<unsigned char> curve;  // the scratch curve's control points
    bool operator==(const PoseSnapshot&) const = default;
};

class ParallelPosing : public AnimationScene {
protected:
    void TearDown() override {
        // The thread count outlives the test, so the value found at construction is put back for
        // whatever runs next.
        set_pose_thread_count(threads_before);
        AnimationScene::TearDown();
    }

    // Objects with two to four keys each, some cyclic, some hidden at a key; walls keyed like
    // them; characters of limb chains whose root moves and whose limbs turn. Enough of each that
    // every table is split into many blocks.
    void build() {
        for (int n = 0; n < 1500; ++n) {
            const std::string name = "box" + std::to_string(n);
            SceneObject* o = add_box_object(name.c_str(), xyz(n % 40, n / 40, 0), xyz(1, 2, 3), xyz(1, 1, 1));
            ASSERT_NE(o, nullptr);
            const int keys = 2 + n % 3;
            for (int k = 0; k < keys; ++k) {
                // Set before the key is inserted, so that the key can take them from the object.
                // Box 0 is hidden at its first key, box 4 at its second.
                o->visible = (n + k) % 5 != 0;
                o->diffuse = xyz(0.1 * k, 0.2, 0.3);
                insert_object_keyframe(0.5 * k + 0.01 * (n % 7), o, 0);
                // Key times rise with k, so the last key in the chain is the one just inserted.
                ObjectKeyframe* key = o->keyframes;
                while (key->next) key = key->next;
                key->position = xyz(-n - 3.0 * k, -k, 0);
                key->orientation = y_turn(40.0 * k + n);
            }
            o->cyclic = n % 4 == 0;
            // Shorter than some of the key tracks: box 8 has keys up to 1.51, so its cycle ends
            // before its last key.
            o->cycle_length = 1.25;
        }
        for (int n = 0; n < 600; ++n) {
            CWall wall;
            wall.appendPoint(Point2{double(n), 0});
            wall.appendPoint(Point2{double(n), 50});
            wall.rebuildMesh();
            g_walls.walls.push_back(wall);
            // The keys go to the wall stored in the list; `wall` is a local copy that is dropped
            // after this pass.
            SceneObject& o = g_walls.walls.back().object;
            insert_object_keyframe(0.0, &o, 0);
            insert_object_keyframe(1.0, &o, 0);
            o.keyframes->next->position.y -= 9.0;
        }
        for (int c = 0; c < 40; ++c) {
            Character* ch = chain_character(("body" + std::to_string(c)).c_str(), 6);
            ch->cyclic = c % 3 == 0;
            ch->cycle_length = 0.75;
            for (int k = 0; k < 3; ++k) {
                insert_character_limb_keyframes(ch, k * 0.4);
                for (int n = 0; n < ch->limb_count; ++n) {
                    // The exact comparison finds the key because k * 0.4 is the same expression
                    // that was passed to the insertion. With a differently computed time the loop
                    // could run off the end of the chain.
                    ObjectKeyframe* key = ch->limbs[n].keyframes;
                    while (key->time != k * 0.4) key = key->next;
                    key->orientation = y_turn(15.0 * k * (n + 1) + c);
                    // Only the root limb is moved; the others follow through the chain and add
                    // their own turns.
                    if (n == 0) key->position = xyz(-c * 20.0 - k, 0, -k);
                }
            }
        }
    }

    PoseSnapshot pose_with(int threads, double t) {
        // The count must be set before the time, since setting the time is what poses the scene.
        set_pose_thread_count(threads);
        set_animation_time(t);
        PoseSnapshot s;
        for (int32_t i = 0; i < g_scene_object_count; ++i) add_pose_bytes(s.bytes, g_scene_objects[i]);
        for (const CWall& wall : g_walls.walls) add_pose_bytes(s.bytes, wall.object);
        for (int32_t c = 0; c < g_character_count; ++c)
            for (int32_t n = 0; n < g_characters[c].limb_count; ++n) add_pose_bytes(s.bytes, g_characters[c].limbs[n]);
        s.cursor = g_current_object;
        const std::vector<Point5>& points = g_scratch_curve.controlPoints;
        const auto* first = reinterpret_cast<const unsigned char*>(points.data());
        s.curve.assign(first, first + points.size() * sizeof(Point5));
        return s;
    }

    int threads_before = pose_thread_count();
};

TEST_F(ParallelPosing, ThreadsPoseExactlyAsTheCallingThreadAlone) {
    build();
    struct Case {
        const char* what;
        int curve_paths;
        int setting_path;
    };
    const Case cases[] = {
        {"straight paths", 0, 0},
        {"curve paths", 1, 0},
        {"recording the path of the selected character", 0, 1},
    };
    // Character 7 is selected for the last case, which records the path of the selected character.
    set_character_selection(7, 0, xyz(0, 0, 0));
    for (const Case& c : cases) {
        g_curve_path_on = c.curve_paths;
        g_setting_path = c.setting_path;
        // The times reach from before the first key, through the keyed stretch, to well past the
        // last key at 1.56 or earlier.
        for (double t : {-0.3, 0.0, 0.26, 0.5, 0.8, 1.11, 2.0, 7.5}) {
            const PoseSnapshot alone = pose_with(1, t);
            // Pose elsewhere first, so that nothing is left over from the run above.
            pose_with(1, t + 0.37);
            // A record that no thread picked up would still hold the pose of t + 0.37 here and
            // show up as a difference.
            const PoseSnapshot spread = pose_with(4, t);
            EXPECT_TRUE(alone == spread) << c.what << ", t = " << t;
        }
    }
}

}  // namespace
