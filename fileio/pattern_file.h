// The 2D pattern file (.2d): a garment's name, grid spacing, panel names and outlines, and its
// seam and attachment lines, in layout coordinates only, as text (numbers independent of the
// locale). After a read every panel has its rebuild flag and a laid-out grid frame; the particle
// mesh is made by the rebuild cycle when a 3D view next takes the focus.
//
// The reader trusts nothing in the file: every count is checked against the cloth records'
// limits, every panel number of a line against the panels read, and the whole file is parsed
// before the garment is touched; a damaged file is reported ("%s该文件已损坏，不能载入.") and the
// garment stays as it was.
#pragma once

#include <cstdio>
#include <string>

// Garment numbers are 1-based in the first cloth set.
// Writes garment n in the .2d layout. False when there is no such garment or the write failed.
bool write_2d_garment_file(std::FILE* file, int n);
// Replaces garment n by the file's content and makes it current; `name` names the file in
// messages. False (after a message) when the file is damaged or holds too many panels.
bool read_2d_garment_file(std::FILE* file, int n, const std::string& name = std::string());
// The same over text in memory (the tests and the fuzz target).
std::string write_2d_garment_text(int n);
bool read_2d_garment_text(const std::string& text, int n, const std::string& name = std::string());

// By path: .2d files are read as patterns, .dxf files are imported (dxf_pattern_import.h).
// False after a message when the file cannot be opened, written or read.
bool save_2d_garment_file(const std::string& path, int n);
bool open_2d_garment_file(const std::string& path, int n);

// File > Open 2D Cloth File of the 2D view: creates the cloth store when there is none, adds one
// garment slot (an 11th is refused with "打开的布料数量太多,最多打开%d个 !"), reads the file into
// it and makes it the garment the view edits (g_current_garment_number). The new garment's number,
// or 0 when nothing was added (the slot is given back when the read fails).
int open_2d_cloth_file(const std::string& path);
