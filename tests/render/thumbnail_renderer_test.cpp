// Thumbnails drawn off-screen: a known object shows its colour in the middle of the picture on
// the grey background, the picture is written as a .bmp file, the scene is left as it was,
// damaged files give a blank picture, the camera frames the set, and renderers on worker threads
// draw sets loaded on this one.
#include "render/thumbnail_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "fileio/body_files.h"
#include "fileio/thumbnail_test_files.h"
#include "render/render_globals.h"
#include "scene/lights_winds.h"
#include "scene/scene_object.h"
#include "support/gl_fixture.h"
#include "support/scene_builders.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

namespace fs = std::filesystem;
using namespace thumbnail_files;

namespace {

// Renders small object files to 50 x 50 pictures and judges them by pixel colour. A test usually
// writes a coloured box to a fresh folder, has a CThumbnailRenderer load it, and turns the
// returned DIB into a PixelBitmap whose centre or whole area is checked. A render uses up the
// loaded set, so a second picture needs a new load. Other tests look at the camera afterwards,
// call the set's draw directly, or hand sets loaded on the main thread to renderers on workers.
constexpr int kSize = 50;
// In bytes 0.6 * 255 is 153, or 0x99, in each channel; the tests compare it exactly.
constexpr uint32_t kBackground = 0x999999;  // grey 0.6

class ThumbnailRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fresh_test_folder("thumbnails");
        set_default_lights();
    }
    std::string file(const std::string& name) const { return (dir / name).string(); }
    // A box of the colour, 200 units on a side around (x, 0, 0).
    std::string boxFile(const std::string& name, Point5 colour, double x = 0) const {
        write_objects(dir / name, {box_record("box", {x - 100, -100, -100, 0, 0}, {x + 100, 100, 100, 0, 0}, colour)});
        return file(name);
    }

    ScopedScriptedUi scripted;
    fs::path dir;
};

// A DIB that cannot be converted becomes an empty bitmap, which all_background rejects, so a
// failed render does not pass for a blank one.
PixelBitmap picture_of(const DibBlock& dib) {
    const std::optional<PixelBitmap> p = dib_to_ddb(dib);
    return p ? *p : PixelBitmap();
}

// The channel (0 red, 1 green, 2 blue) that clearly leads in every pixel of the middle 4 x 4.
void expect_centre_colour(const PixelBitmap& p, int channel) {
    // With kSize 50 this covers pixels 23 to 26 both ways. Lighting changes the brightness of the
    // box, so the leading channel need only exceed 60 while the other two stay below 20.
    for (int y = kSize / 2 - 2; y < kSize / 2 + 2; ++y) {
        for (int x = kSize / 2 - 2; x < kSize / 2 + 2; ++x) {
            const uint32_t c = p.at(x, y);
            const int rgb[3] = {int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)};
            EXPECT_GT(rgb[channel], 60) << x << "," << y;
            for (int k = 0; k < 3; ++k) {
                if (k == channel) continue;
                EXPECT_LT(rgb[k], 20) << x << "," << y;
            }
        }
    }
}

bool all_background(const PixelBitmap& p) {
    // std::all_of is true for an empty range, so the size has to be tested first.
    return !p.pixels.empty() && std::all_of(p.pixels.begin(), p.pixels.end(), [](uint32_t c) { return c == kBackground; });
}

// The scene holds a blue box and the thumbnail a red one, so a renderer that drew or overwrote the
// scene's objects would show up in the picture or in the fields checked below. The table pointer,
// the count and the current object are noted beforehand and must be the same after the render.
TEST_F(ThumbnailRendererTest, AKnownObjectShowsItsColourAndTheSceneStaysAsItWas) {
    SceneObject* scene_box = add_box_object("scene box", {0, 0, 0, 0, 0}, {1, 1, 1, 0, 0}, {0, 0, 1, 0, 0});
    ASSERT_NE(scene_box, nullptr);
    g_current_object = scene_box;
    SceneObject* const table = g_scene_objects;
    const int32_t count = g_scene_object_count;

    CThumbnailRenderer renderer;
    renderer.loadObjectFile(boxFile("red.ojt", {1, 0, 0, 0, 0}));
    ASSERT_NE(renderer.objectSet(), nullptr);
    const DibBlock dib = renderer.renderToBmp(file("tmp.bmp"), kSize, kSize);
    // An ASSERT, because the lines below read the DIB's header and would have nothing to read in
    // an empty block.
    ASSERT_FALSE(dib.empty()) << "no off-screen context";
    EXPECT_EQ(dib_width(dib), kSize);
    EXPECT_EQ(dib_height(dib), kSize);
    EXPECT_EQ(dib_header(dib)->bit_count, 24);
    const PixelBitmap p = picture_of(dib);
    expect_centre_colour(p, 0);
    EXPECT_EQ(p.at(0, 0), kBackground);
    EXPECT_EQ(p.at(kSize - 1, kSize - 1), kBackground);
    EXPECT_EQ(CBmpFile(file("tmp.bmp")).block(), dib) << "the file holds the same picture";
    EXPECT_EQ(renderer.objectSet(), nullptr) << "a render frees the set";

    EXPECT_EQ(g_scene_objects, table);
    EXPECT_EQ(g_scene_object_count, count);
    EXPECT_EQ(g_current_object, scene_box);
    EXPECT_STREQ(scene_box->name, "scene box");
    EXPECT_EQ(scene_box->diffuse.z, 1.0);
    EXPECT_TRUE(scripted.ui.texts("message").empty());

    // Without a new load the next picture is empty.
    EXPECT_TRUE(all_background(picture_of(renderer.renderToBmp("", kSize, kSize))));
    // The current object points into the table being freed, so it is cleared as well; later tests
    // would otherwise inherit a dangling pointer.
    free_object_table();
    g_current_object = nullptr;
}

TEST_F(ThumbnailRendererTest, DamagedMissingOrUnknownFilesGiveABlankPicture) {
    const Bytes good = read_file(boxFile("good.ojt", {1, 0, 0, 0, 0}));
    write_file(dir / "cut.ojt", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() * 2 / 3)));
    write_file(dir / "noise.ojt", Bytes(5000, 0x7F));
    write_file(dir / "noise.3ds", Bytes(5000, 0x7F));
    write_file(dir / "noise.dxf", Bytes(5000, 0x7F));
    // Sound contents under an extension the loader does not know, so a blank picture here shows
    // that the name, not the data, selects the reader.
    fs::copy_file(dir / "good.ojt", dir / "good.txt");
    for (const char* name : {"cut.ojt", "noise.ojt", "noise.3ds", "noise.dxf", "missing.ojt", "good.txt"}) {
        SCOPED_TRACE(name);
        CThumbnailRenderer renderer;
        renderer.loadObjectFile(file(name));
        const DibBlock dib = renderer.renderToBmp(file("tmp.bmp"), kSize, kSize);
        EXPECT_TRUE(all_background(picture_of(dib)));
        EXPECT_EQ(CBmpFile(file("tmp.bmp")).block(), dib);
    }
}

// The expected distances are 1.2 times the length, with the length held to 2000: 500 gives 600,
// and 10000 gives 2000 * 1.2 = 2400. The limit affects the distance alone; the pivot stays at the
// true centre, x = 5000 for the long box.
TEST_F(ThumbnailRendererTest, TheCameraFramesTheSetUpToTwoThousandUnits) {
    struct Case {
        double length;
        float eye_distance;
    };
    for (const Case& c : {Case{10000, 2400}, Case{500, 600}}) {
        write_objects(dir / "long.ojt",
                      {box_record("long", {0, 0, 0, 0, 0}, {c.length, 100, 100, 0, 0}, {0, 1, 0, 0, 0})});
        CThumbnailRenderer renderer;
        renderer.loadObjectFile(file("long.ojt"));
        renderer.renderToBmp("", kSize, kSize);
        const Camera& camera = renderer.camera();
        EXPECT_FLOAT_EQ(camera.local_eye[2], c.eye_distance);
        EXPECT_DOUBLE_EQ(camera.pivot.x, c.length / 2);
        EXPECT_DOUBLE_EQ(camera.pivot.z, -50.0) << "the centre's z negated";
        // The eye looks at the pivot from the reset's turn: 45 degrees round y, 20 down.
        const double dx = camera.eye[0] - camera.target[0], dy = camera.eye[1] - camera.target[1],
                     dz = camera.eye[2] - camera.target[2];
        // The distance is measured again between the world-space eye and target, so the turn must
        // preserve it; the tolerance allows for rounding.
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), c.eye_distance, 0.01);
        EXPECT_NEAR(camera.target[0], c.length / 2, 0.01);
    }
}

// The torso is a red box around the origin that would fill the middle of the picture if bodies
// were drawn. A blank picture with limb_count 1 therefore means the file was read but its limbs
// were not rendered.
TEST_F(ThumbnailRendererTest, ABodyLoadsIntoItsHolderButDoesNotAppear) {
    Character body{};
    copy_to_field(body.name, "walker");
    ASSERT_TRUE(allocate_limb_block(&body));
    body.limb_count = 1;
    body.limbs[0] = box_record("torso", {-100, -100, -100, 0, 0}, {100, 100, 100, 0, 0}, {1, 0, 0, 0, 0});
    ASSERT_TRUE(save_body_file(&body, file("walker.bdy")));
    // The limb block was allocated by hand and is released the same way; from here on the limbs
    // come from the saved file.
    discard_limb_block(body);
    g_current_object = nullptr;

    CThumbnailRenderer renderer;
    renderer.loadBodyFile(file("walker"));  // ".bdy" appended
    ASSERT_NE(renderer.bodySet(), nullptr);
    ASSERT_NE(renderer.bodySet()->character, nullptr);
    EXPECT_EQ(renderer.bodySet()->character->limb_count, 1);
    EXPECT_TRUE(all_background(picture_of(renderer.renderToBmp("", kSize, kSize))));
    EXPECT_EQ(renderer.bodySet(), nullptr);
    EXPECT_TRUE(scripted.ui.texts("message").empty());
}

TEST_F(ThumbnailRendererTest, DrawingClearsTheTextureReferencesAndSkipsHiddenObjects) {
    TextureImage texture{};
    auto set = std::make_unique<CThumbnailObjectSet>();
    set->objects.push_back(box_record("hidden", {-100, -100, -100, 0, 0}, {100, 100, 100, 0, 0}, {1, 0, 0, 0, 0}));
    set->objects.back().visible = 0;
    set->objects.back().texture1 = set->objects.back().texture2 = &texture;
    CThumbnailRenderer renderer;
    renderer.setObjectSet(std::move(set));
    // A borrowed pointer: the renderer owns the set and frees it in renderToBmp, so the texture
    // fields have to be checked before the last line of this test.
    CThumbnailObjectSet* const held = renderer.objectSet();
    {
        OffscreenGL gl(8, 8);
        ASSERT_TRUE(gl.ok());
        // Called directly, since after a full render the set would be gone and its references
        // could not be inspected. They are cleared even though the object is hidden. The inner
        // block ends this context before the renderer is asked for a picture.
        held->draw();
    }
    EXPECT_EQ(held->objects[0].texture1, nullptr);
    EXPECT_EQ(held->objects[0].texture2, nullptr);
    EXPECT_TRUE(all_background(picture_of(renderer.renderToBmp("", kSize, kSize))));
}

// The boxes stand at x = 0, 1000 and 2000, so a camera shared between renderers would miss its
// box. Box i is coloured in channel i, which lets the loop index serve as the expected channel.
TEST_F(ThumbnailRendererTest, WorkerThreadsRenderSetsLoadedHere) {
    const std::array<Point5, 3> colours = {Point5{1, 0, 0, 0, 0}, Point5{0, 1, 0, 0, 0}, Point5{0, 0, 1, 0, 0}};
    std::array<std::unique_ptr<CThumbnailObjectSet>, 3> sets;
    for (size_t i = 0; i < 3; ++i)
        sets[i] = load_thumbnail_set(boxFile("box" + std::to_string(i) + ".ojt", colours[i], 1000.0 * i));
    std::array<CThumbnailRenderer, 3> renderers;
    std::array<DibBlock, 3> pictures;
    std::vector<std::thread> workers;
    for (size_t i = 0; i < 3; ++i) {
        // The index is captured by value because the loop goes on changing it. The arrays are
        // shared by reference without a lock, which works because a worker touches just its own
        // elements and writes a file of its own name.
        workers.emplace_back([&, i] {
            renderers[i].setObjectSet(std::move(sets[i]));
            pictures[i] = renderers[i].renderToBmp((dir / ("w" + std::to_string(i) + ".bmp")).string(), kSize, kSize);
        });
    }
    // The pictures may be read only after the joins. The ASSERT comes later too, since returning
    // early with a joinable std::thread would end the program.
    for (std::thread& t : workers) t.join();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_FALSE(pictures[i].empty());
        expect_centre_colour(picture_of(pictures[i]), i);
        EXPECT_EQ(CBmpFile((dir / ("w" + std::to_string(i) + ".bmp")).string()).block(), pictures[i]);
    }
}

}  // namespace
