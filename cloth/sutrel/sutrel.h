// Sutrel, the seaming and attachment library: sews the panels of a garment together along their
// seam lines and hangs garments on the current character's waist ring. It owns no cloth data:
// Set_Sutrel_Data lends it the program's records by address, and every export acts on the
// garment of the last binding. Sutrel allocates nothing and frees nothing of the caller's.
#pragma once

#include <cstdint>

#include "records/cloth_records.h"

struct Character;

#define SUTREL_API __attribute__((visibility("default")))

// Sutrel has no user interface; it reports its messages (UTF-8 text, shown with an OK button)
// through this callback.
typedef void (*SutrelMessageCallback)(const char* text);

extern "C" {

// Stores the eight values. Only the garment, the panel, the time step (read through the pointer
// at every call) and the current character are used; the others are kept as given.
SUTREL_API void Set_Sutrel_Data(ClothSet* current_cloth_set, Garment* current_garment,
                                ClothPanel* current_panel, double* time_step,
                                Character* characters, Character* current_character,
                                int32_t* character_count, int32_t* in_step);

// Installs the message callback; null (the default) drops the messages.
SUTREL_API void set_sutrel_message_callback(SutrelMessageCallback callback);

// Set-up, when a garment is built or read: turns the drawn lines of every seam (particles1,
// particles2) and of every attachment (particles) into the grid nodes they cross. A line whose
// panel number is not one of the garment's panels gets an empty list and is reported here.
SUTREL_API void info_seaming_garment();
SUTREL_API void info_attach_garment();

// Before a simulation run: 1 when every active seam and attachment of the bound garment can act
// (its lists name panels of the garment, and an attachment ring holds more than one particle);
// otherwise each fault is reported once and the result is 0, and the run should not start.
SUTREL_API int32_t check_sutrel_garment();

// Step exports, called by Tarnet in every step. seaming_garment pulls the paired particles of
// every active seam together (a seam with a wrong panel number is skipped); attach_garment pulls
// every active attachment onto the waist ring and returns 1 when each applied attachment's last
// driven particle reached its ring point, else 0.
SUTREL_API void seaming_garment();
SUTREL_API int32_t attach_garment();

}  // extern "C"
