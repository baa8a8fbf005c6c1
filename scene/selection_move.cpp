#include "scene/selection_move.h"

#include "scene/areas.h"
#include "scene/selection.h"
#include "scene/selection_transforms.h"
#include "scene/wall.h"

void move_selection(Point5 d, SelectionMoveScope scope) {
    const Point5 zero{};
    if (g_all_lights_selected != 0 || g_selected_light >= 1) move_lights(d.x, d.y, d.z);
    if (g_all_winds_selected != 0 || g_selected_wind >= 1) move_wind_sources(d.x, d.y, d.z);
    if (g_object_selection && scope.dropped) transform_selected_objects(kTransformTranslate, d, zero, zero, 0.0, 1.0);
    if (!g_walls.selectedWalls.empty() && scope.dropped) g_walls.transformSelected(kTransformTranslate, d, zero, 0.0, 1.0);
    if (g_cloth_selection) transform_cloth_selection(kTransformTranslate, d, zero, zero, 0.0, 1.0);
    if (g_character_selection && scope.dropped) move_selected_characters(d);
    if (!scope.areas) return;
    for (CAreaSet* areas : {&g_roaming_areas, static_cast<CAreaSet*>(&g_jump_areas)})
        if (!areas->selectedAreas.empty()) areas->moveSelectedAreas(static_cast<float>(d.x), static_cast<float>(-d.z));
}
