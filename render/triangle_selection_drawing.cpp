// The triangle tools' marks in the 3D views: the picked triangles outlined a little off their
// mesh and the marker point.
#include <GL/gl.h>

#include <initializer_list>

#include "render/motion_path_drawing.h"
#include "render/scene_overlays.h"
#include "scene/character.h"
#include "scene/scene_object.h"
#include "scene/triangle_selection.h"

namespace {

// The corners of triangle `t` (1-based) of the mesh, moved along their normals by (kx, ky, kz).
void triangle_outline(const SceneObject& o, int32_t t, double kx, double ky, double kz) {
    // Vertex normals are required, as the outline is moved along them. Triangle numbers run from 1
    // to face_count, so t = 1 reads faces[0].
    if (!o.faces || !o.vertices || !o.vertex_normals || t < 1 || t > o.face_count) return;
    const ObjectFace& f = o.faces[t - 1];
    // The corners are checked before glBegin, because returning between glBegin and glEnd would
    // leave the primitive open.
    for (int32_t c : {f.c0, f.c1, f.c2})
        if (c < 0 || c >= o.vertex_count) return;
    glBegin(GL_LINE_LOOP);
    for (int32_t c : {f.c0, f.c1, f.c2}) {
        const Point5& p = o.vertices[c];
        const Point5& n = o.vertex_normals[c];
        // The shift is made in scene coordinates and z is negated afterwards: z = 1 with a normal
        // z of 1 and kz = 0.2 gives -1.2.
        glVertex3d(p.x + kx * n.x, p.y + ky * n.y, -(p.z + kz * n.z));
    }
    glEnd();
}

void outline_style() {
    glPointSize(smallest_point_size() + 5);
    glColor3d(g_highlight_color[0], g_highlight_color[1], g_highlight_color[2]);
}

}  // namespace

void CPickSelection::drawPickPoint() const {
    glPointSize(smallest_point_size() + 5);
    // Replaces the highlight colour, so the callers draw this point after their outlines.
    glColor3d(0, 1, 0);
    glBegin(GL_POINTS);
    glVertex3d(marker_point[0], marker_point[1], -marker_point[2]);
    glEnd();
}

void CObjectTriangleSelection::draw() const {
    outline_style();
    // The kind guards only the outlines; the marker point is drawn whichever kind is selected.
    if (kind == kObjectTriangleKind)
        for (int32_t i = 0; i < picks.count; ++i) {
            const ObjectTrianglePick* pick = picks[i];
            SceneObject* o = pick ? picked_scene_object(pick->object) : nullptr;
            if (!o) continue;
            // Stays set after drawing, so the last object found remains the current one.
            g_current_object = o;
            triangle_outline(*o, pick->triangle, 0.2, 0.2, 0.2);
        }
    drawPickPoint();
}

void CCharacterTriangleSelection::draw() const {
    outline_style();
    if (kind == kCharacterTriangleKind)
        for (int32_t i = 0; i < picks.count; ++i) {
            const CharacterTrianglePick* pick = picks[i];
            Character* c = pick ? picked_character(pick->character) : nullptr;
            SceneObject* limb = pick ? picked_limb(c, pick->limb) : nullptr;
            if (!limb) continue;
            // Both globals change only once the limb is found, so a pick that no longer resolves
            // leaves them alone.
            g_current_character = c;
            g_current_object = limb;
            triangle_outline(*limb, pick->triangle, 0.1, 0.2, 0.2);
        }
    drawPickPoint();
}
