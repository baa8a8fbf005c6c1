// A small garment for Sutrel's tests: panel slots with particle grids on demand, seam and
// attachment tables, a character, and the messages Sutrel reports.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cloth/sutrel/sutrel.h"
#include "scene/character.h"
#include "tarnet/cloth_fixture.h"

// Owns the data a Sutrel call works on and lends it by raw pointer: the constructor wires the
// tables into the garment, installs the message callback and binds the data. The tables are sized
// once and copying is deleted, because those pointers must stay valid. A test adds panels, then
// seams or attachments, then has Sutrel convert the lines to nodes before stepping. One scene may
// exist at a time, since the callback finds it through current().
struct SutrelScene {
    std::vector<ClothPanel> panels = std::vector<ClothPanel>(3);
    std::vector<Seam> seams = std::vector<Seam>(kMaxSeams);
    std::vector<Attachment> attachments = std::vector<Attachment>(kMaxAttachments);
    std::vector<std::unique_ptr<PanelGrid>> grids;
    Garment garment{};
    Character body{};
    double dt = 0.004;
    int32_t in_step = 0, body_count = 1;
    std::vector<std::string> messages;

    SutrelScene() {
        garment.panels = panels.data();
        garment.seams = seams.data();
        garment.attachments = attachments.data();
        current() = this;
        // A lambda that captures nothing converts to a plain function pointer, so it reaches the
        // scene through the static pointer set just above.
        set_sutrel_message_callback([](const char* text) { current()->messages.push_back(text); });
        bind(true);
    }
    ~SutrelScene() {
        set_sutrel_message_callback(nullptr);
        current() = nullptr;
    }
    SutrelScene(const SutrelScene&) = delete;
    SutrelScene& operator=(const SutrelScene&) = delete;

    // Adds panel n (1-based) as a rows x columns grid whose nodes all are particles, placed
    // flat at (r a, c a, 0) + offset.
    ClothPanel& add_panel(int rows, int columns, double a = 4.0, double offset_x = 0.0) {
        // The old count is the slot and the new count the panel number; there are three slots.
        ClothPanel& p = panels[garment.panel_count++];
        grids.push_back(std::make_unique<PanelGrid>(p, rows, columns, a));
        grids.back()->fill(0, rows, 0, columns);
        grids.back()->place([&](int r, int c) { return Point5{r * a + offset_x, c * a, 0, 0, 0}; });
        p.particle_mass = 12.0;
        return p;
    }

    // Points are in layout units, not node indices: with spacing 4, (8, 12) is node (2, 3).
    static void set_line(PatternLine& line, int panel, std::vector<Point2> points) {
        line.panel_number = panel;
        line.point_count = static_cast<int32_t>(points.size());
        for (size_t i = 0; i < points.size(); ++i) line.grid_points[i] = points[i];
    }
    Seam& add_seam(int panel1, std::vector<Point2> l1, int panel2, std::vector<Point2> l2) {
        Seam& s = seams[garment.seam_count++];
        set_line(s.line1, panel1, std::move(l1));
        set_line(s.line2, panel2, std::move(l2));
        s.active = 1;
        return s;
    }
    Attachment& add_attachment(int panel, std::vector<Point2> line, double start, double end) {
        Attachment& a = attachments[garment.attachment_count++];
        set_line(a.line, panel, std::move(line));
        a.start_angle = start;
        a.end_angle = end;
        a.active = 1;
        return a;
    }

    void bind(bool with_body) {
        // The body is passed twice; the second pointer is null when the scene is bound without
        // one.
        Set_Sutrel_Data(nullptr, &garment, &panels[0], &dt, &body, with_body ? &body : nullptr,
                        &body_count, &in_step);
    }
    static SutrelScene*& current() {
        static SutrelScene* scene = nullptr;
        return scene;
    }
};
