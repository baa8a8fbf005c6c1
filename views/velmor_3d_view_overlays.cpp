// The 3D views' overlays: what the frame draws over the shaded scene in the scene's projection
// (marks, labels, glyphs, the motion path, the cloth overlay, areas), and the window-coordinate
// overlay after it (rubber band, narration subtitles, frame rate and culling text).
#include "views/velmor_3d_view.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <string>

#include "animation/motion_path.h"
#include "animation/narration_keyframes.h"
#include "scene/cloth_store.h"
#include "garment/simulation_setup.h"
#include "platform/clock.h"
#include "platform/speech.h"
#include "render/cloth_drawing.h"
#include "render/gl_text.h"
#include "render/object_drawing.h"
#include "render/picking.h"
#include "render/render_globals.h"
#include "render/scene_glyphs.h"
#include "render/scene_overlays.h"
#include "scene/areas.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/view_settings.h"

namespace {

constexpr const char* kViewFont = "宋体";

// The views share one context: the font lists and the text renderer are made once for it. A
// context without the lists (a new one) gets them before its first overlay.
void ensure_text_resources() {
    if (!g_gl_text) {
        g_gl_text = new CGLText;
        g_gl_text->createFont(kViewFont, 14, 1000, 0, 0, 0);
    }
    if (g_bitmap_font_base == 0 || !glIsList(g_bitmap_font_base + 'X')) build_bitmap_font();
}

}  // namespace

void CVelmor3DView::DrawSceneOverlays() {
    if (!g_drawing_enabled) return;
    ensure_text_resources();
    FrameOverlays overlays;
    const bool view_mode = m_rotateViewMode || m_lookAtMode || m_moveViewMode || m_slideViewMode || m_zoomViewMode;
    if (view_mode && (m_leftDrag || m_rightDrag)) overlays.drag_pivot = m_camera.target;
    overlays.show_lights = g_show_lights;
    overlays.show_winds = g_show_winds;
    overlays.show_areas = g_show_areas;
    overlays.extra_drawing = m_extraDrawing;
    draw_frame_overlays(overlays);
    if (m_extraDrawing == 1) DrawCollisionContacts();
}

void CVelmor3DView::DrawCollisionContacts() {
    // The contacts name their own cloth sets; the set on show (a replayed frame, say) stays so.
    ClothSet* const set = g_current_cloth_set;
    Garment* const garment = g_current_garment;
    ClothPanel* const panel = g_current_panel;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    draw_collision_contacts(g_collision_contacts, g_contact_count);
    glPopAttrib();
    g_current_cloth_set = set;
    g_current_garment = garment;
    g_current_panel = panel;
}

void CVelmor3DView::DrawOverlay() {
    if (!g_drawing_enabled) return;
    ensure_text_resources();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, viewport[2], 0, viewport[3]);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Window-coordinate text and lines lie over the scene, whatever its depth.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);

    if (g_last_key == -1 && g_mouse_mode >= 10 && g_mouse_mode <= 101 && m_leftDrag) {
        const int h = viewport[3];
        const int x0 = m_pressPoint.x, y0 = h - m_pressPoint.y;
        const int x1 = m_mousePoint.x, y1 = h - m_mousePoint.y;
        glColor3d(1, 0, 0);
        glBegin(GL_LINES);
        glVertex2i(x0, y0), glVertex2i(x1, y0);
        glVertex2i(x1, y0), glVertex2i(x1, y1);
        glVertex2i(x1, y1), glVertex2i(x0, y1);
        glVertex2i(x0, y1), glVertex2i(x0, y0);
        glEnd();
    }

    draw_subtitle(g_narration_keyframes.speaker().currentText(), g_view_width);

    if (g_realtime_running && g_show_frame_rate && g_gl_text) {
        g_gl_text->createFont(kViewFont, 14, 1000, 0, 0, 0);
        glColor3d(1, 1, 1);
        DrawFrameRate();
        char text[128];
        std::snprintf(text, sizeof text, "Culling: nb_object= %d, nb_drawn_object = %d", g_scene_object_count,
                      g_drawn_object_count);
        g_gl_text->drawText2d(20, 80, text);
        g_drawn_object_count = 0;
    }
    glPopAttrib();
    glPopMatrix();
}

void CVelmor3DView::DrawFrameRate() {
    FrameRateCounter counter{m_frameRateSampleTime, m_frameRateCount, m_framesPerSecond};
    counter.tick(time_get_time());
    m_frameRateSampleTime = counter.sample_time;
    m_frameRateCount = counter.frame_count;
    m_framesPerSecond = counter.frames_per_second;
    if (!g_gl_text) return;
    char text[32];
    std::snprintf(text, sizeof text, "FPS = %d", m_framesPerSecond);
    g_gl_text->drawText2d(20, 5, text);
}

void CVelmor3DView::RestartFrameRate() {
    m_frameRateSampleTime = time_get_time();
    m_frameRateCount = 0;
}

void CVelmor3DView::DrawSubtitleLine(const char* font, int size, int x, int y, const float outline[3],
                                     const float text[3], const char* line) {
    draw_subtitle_line(font, size, x, y, outline, text, line);
}
