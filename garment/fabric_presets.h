// Fabric presets of the cloth page, applied through the cloth library, which derives a panel's
// constants from its fabric inputs.
#pragma once

#include "records/cloth_records.h"

// Fabric presets of the cloth page: 0 cotton, 1 silk, 2 rubber, 3 wool, 4 polyester. Sets the
// four fabric inputs (single-precision base values times the preset's factors) and the kind, then
// lets the cloth library derive the panel's constants from them. Other kinds change nothing.
bool apply_fabric_preset(ClothPanel& panel, int kind);
