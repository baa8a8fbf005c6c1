// Panel outlines from a DXF drawing: every POLYLINE (R12 or later, on any layer) becomes a flat
// panel of garment n of the first cloth set (named "G<n>", panels "G<n>_P<k>", grid size 4), its
// VERTEX points taken with the drawing's x and y exchanged. Other entities are not read. The
// outlines are checked (at most 200 panels of at most 200 points) and the garment is replaced only
// once the whole file has read; a damaged file, or a drawing without a polyline of three or more
// vertices, is reported and changes nothing.
#pragma once

#include <cstdio>
#include <string>

// `name` names the file in messages. False (after a message) when the drawing is refused.
bool import_dxf_garment(std::FILE* file, int n, const std::string& name = std::string());
bool import_dxf_garment_text(const std::string& text, int n, const std::string& name = std::string());
