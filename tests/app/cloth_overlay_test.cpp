// Display > Collided Parts in the perspective view: the triangles of the collision contacts are
// drawn over the cloth, and the cloth set on show (a replayed frame) stays the one shown although
// the contacts name another.
#include "file_command_fixture.h"

#include "cloth/collision/collision.h"
#include "fileio/cloth_file.h"
#include "scene/cloth_store.h"
#include "simulation/replay_series.h"
#include "garment/simulation_setup.h"
#include "support/garment_frames.h"

#include <vector>

namespace {

// Pixels of the perspective view's frame, drawn again into its back buffer, that pass `test`.
template <class Test>
int view_pixels(Test test) {
    CVelmor3DView* view = perspective_view();
    view->RenderNow();
    if (!glXGetCurrentDrawable()) return -1;
    view->DrawScene();
    const wxSize size = view->GetClientSize() * view->GetContentScaleFactor();
    std::vector<unsigned char> pixels(size_t(size.x) * size_t(size.y) * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int count = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) count += test(pixels[i], pixels[i + 1], pixels[i + 2]);
    return count;
}

class ClothOverlayTest : public FileCommandTest {
protected:
    void TearDown() override {
        g_collision_contacts = savedContacts;
        g_contact_count = savedCount;
        perspective_view()->m_extraDrawing = -1;
        FileCommandTest::TearDown();
    }
    CollisionContact* const savedContacts = g_collision_contacts;
    const int32_t savedCount = g_contact_count;
};

}  // namespace

TEST_F(ClothOverlayTest, CollidedPartsDrawTheContactTrianglesOfTheirOwnClothSet) {
    const std::string prefix = (dir / "run").string();
    ASSERT_TRUE(write_square_frames(prefix, 0, 1, 150.0, 41, {-200, 60, 0, 0, 0}, {0.95, 0.05, 0.05, 0, 0}));
    ReplayFrames frames;
    ASSERT_TRUE(frames.load(prefix, 1, {0, 0, 1, 1}));
    ASSERT_EQ(g_cloth_set_count, 2);

    // Every triangle of the second frame's panel touches cloth.
    ClothPanel& panel = g_cloth_sets[1].garments[0].panels[0];
    std::vector<CollisionContact> contacts(size_t(panel.triangle_count));
    for (int t = 0; t < panel.triangle_count; ++t) {
        const GridTriangle& tri = panel.triangles[t];
        panel.node_states[tri.row0][tri.column0] = kNodeContactB;
        contacts[size_t(t)] = CollisionContact{};
        contacts[size_t(t)].cloth_set_number = 2;
        contacts[size_t(t)].garment_number = 1;
        contacts[size_t(t)].panel_number = 1;
        contacts[size_t(t)].triangle_index = t;
    }
    g_collision_contacts = contacts.data();
    g_contact_count = int32_t(contacts.size());
    g_current_cloth_set = &g_cloth_sets[0];

    auto cyan = [](int r, int g, int b) { return g > 150 && b > 150 && r < 90; };
    EXPECT_EQ(view_pixels(cyan), 0);
    ASSERT_TRUE(send_command(kCmdDisplayCollisions));
    EXPECT_EQ(perspective_view()->m_extraDrawing, 1);
    EXPECT_GT(view_pixels(cyan), 200);
    EXPECT_EQ(g_current_cloth_set, &g_cloth_sets[0]);
    // A contact whose first corner is no contact kind draws nothing.
    for (int t = 0; t < panel.triangle_count; ++t) {
        const GridTriangle& tri = panel.triangles[t];
        panel.node_states[tri.row0][tri.column0] = kNodeParticle + 3;
    }
    EXPECT_EQ(view_pixels(cyan), 0);
}
