/*
 * Scales four base fabric values by the chosen preset's factors, stores them in the panel and has
 * the cloth library recompute from them.
 */
#include "garment/fabric_presets.h"

#include "cloth/tarnet/tarnet.h"
#include "garment/simulation_setup.h"
#include "scene/cloth_store.h"

bool apply_fabric_preset(ClothPanel& panel, int kind) {
    // Density, thickness, stretch divisor and elasticity factors, in single precision as the
    // stored fabrics were made.
    struct Factors {
        float density, thickness, stretch, elasticity;
    };
    static constexpr Factors kFactors[5] = {
        {1.0f, 1.0f, 1.0f, 1.0f},  // cotton
        {0.8f, 0.8f, 0.5f, 1.5f},  // silk
        {1.2f, 1.2f, 3.0f, 1.0f},  // rubber
        {1.5f, 1.5f, 2.5f, 1.0f},  // wool
        {0.8f, 0.8f, 0.6f, 1.0f},  // polyester
    };
    if (kind < 0 || kind > 4) return false;
    const Factors& f = kFactors[kind];
    // Both floats are widened before multiplying, so the single-precision rounding of the factors
    // stays in the result: silk gives about 1.20000002, not 1.2.
    panel.density = static_cast<double>(1.5f) * static_cast<double>(f.density);
    panel.thickness = static_cast<double>(1000.5f) * static_cast<double>(f.thickness);
    panel.stretch_divisor = static_cast<double>(0.01f) * static_cast<double>(f.stretch);
    panel.elasticity = static_cast<double>(200000.0f) * static_cast<double>(f.elasticity);
    panel.fabric_kind = kind;
    // The library calls take no panel argument, so the panel must be current first; it stays
    // current after the return.
    g_current_panel = &panel;
    bind_tarnet_data();
    calcul_parameter();
    return true;
}
