// A garment's flat layout read aside from a pattern file or a drawing: what the .2d reader and the
// DXF import check before either replaces a garment.
#pragma once

#include <string>
#include <vector>

#include "records/geometry.h"

struct PatternLayoutLine {
    int panel_number = 0;
    std::vector<Point2> points;
};

struct PatternLayout {
    struct Panel {
        std::string name;  // UTF-8
        std::vector<Point2> outline;
    };
    struct Seam {
        int tag = 0;
        int active = 0;
        PatternLayoutLine line1, line2;
    };
    struct Attachment {
        int active = 0;
        PatternLayoutLine line;
        double start_angle = 0.0, end_angle = 0.0, height = 0.0;
    };
    std::string name;  // UTF-8
    double grid_size = 4.0;
    std::vector<Panel> panels;
    std::vector<Seam> seams;
    std::vector<Attachment> attachments;
};

// Whether the layout can become a garment: at most 200 panels (the limit's own message), every
// outline of 3 to 200 finite points whose particle grid Tarnet can hold at the grid size, lines
// of at most 500 finite points on existing panels. Shows the message for the first fault
// (`file` names the file) and returns false.
bool check_pattern_layout(const PatternLayout& layout, const std::string& file);

// Replaces garment n (1-based) of the first cloth set by the layout: flat panels flagged for
// rebuild, the grid frames laid out. False (nothing changed) when there is no such garment slot
// or memory runs out.
bool put_pattern_layout(const PatternLayout& layout, int n);

// Names of panels whose outline crosses itself ("" when none), for the warning after a read.
std::string self_crossing_panels(const PatternLayout& layout);
