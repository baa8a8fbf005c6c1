// The garment record with its simulation state, and its three containers: the .3d cloth file,
// the numbered frame files of a simulation run and the cloth section of the scene files.
//
// Readers trust nothing from the file: every count, length, grid size and particle kind is
// checked against the limits of the cloth records and the bytes left, the record is read and
// built in temporaries, and the cloth store (garments, panels, seams, attachments, the
// simulation settings and the wind table) changes only once the whole record has read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "fileio/archive.h"

inline constexpr int32_t kClothFileVersion = 20030602;

// Garment record of the current garment.
void write_garment(Archive& ar);
// A frame record into the current garment: its panel, seam and attachment tables are replaced
// by tables of exactly the sizes read. False when nothing was read (a refusal is shown here;
// a damaged record only fails the archive).
bool read_garment(Archive& ar);
// A record appended to the current garment: its panels follow the existing ones in the
// garment's fixed-capacity table and are named "面片-%d"; its seams and attachments replace the
// garment's. The garment keeps its name: the stored one is read and dropped (also by
// open_garment_file).
bool append_garment(Archive& ar);

// The scene's cloth section: one cloth set of garments, or 0 when there is none.
void write_cloth_set(Archive& ar);
// Reads the section's garments into garments of the first cloth set (created when needed):
// into garments 1..n when that set holds no panels yet, else after its existing garments. A
// garment slot without a name takes the stored one.
// False when the section could not be read whole; the cloth store is then as it was.
bool read_cloth_set(Archive& ar);

// The cloth section in two steps, for a scene read that puts every section in place only once
// the whole file has read: parse reads the section aside (the cloth store is untouched, the
// simulation settings and winds it sets are put back by drop), commit puts it in place.
class ClothSetRead {
public:
    ClothSetRead();
    ~ClothSetRead();
    ClothSetRead(const ClothSetRead&) = delete;
    ClothSetRead& operator=(const ClothSetRead&) = delete;

    // False when the section could not be read whole (reported as read_cloth_set does).
    bool parse(Archive& ar);
    // False when the cloth set could not be created; nothing was parsed is also false.
    bool commit();
    // Forgets what was parsed and puts back the settings it changed.
    void drop();

private:
    struct Parsed;
    std::unique_ptr<Parsed> parsed_;
};

// Writes garment n of the current cloth set as a .3d file.
bool save_garment_file(const std::string& path, int n);
// Reads a .3d file into garment n of the current cloth set (its previous contents are
// replaced), then makes its names unique.
bool open_garment_file(const std::string& path, int n);
// Reads one frame file into garment n of the current cloth set.
bool open_garment_frame(const std::string& path, int n);

// The frame file of garment `garment` (1-based) at frame `frame`: "<prefix>_<garment>_<frame>.3d".
std::string frame_file_name(const std::string& prefix, int garment, int frame);
// One cloth set per frame first, first + step, ... up to last, each with `garments` garments read
// from their frame files. The store is replaced only when every frame has read; otherwise it
// stays as it was and the result is 0.
int load_replay_frames(const std::string& prefix, int garments, int first, int last, int step);

// Copy the texture images of the current garment's panels (of every garment of the first cloth
// set) into the current working folder, replacing older copies. Failures are not reported.
void copy_garment_textures();
void copy_cloth_set_textures();

// Renames garment n and its panels while their names are taken, asking the user for each new
// name. A Cancel, or an answer that was already tried, ends the question with the name kept.
void ensure_unique_garment_names(int n);

// Makes every garment of the current cloth set current in turn (leaves the last one current).
void walk_current_garments();
