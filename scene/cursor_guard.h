// Keeps the scene's current-item cursors across a walk that moves them to reach each item
// (drawing a frame, naming items for a pick): on leaving the scope every cursor is back.
#pragma once

#include "scene/character.h"
#include "scene/cloth_store.h"
#include "scene/lights_winds.h"
#include "scene/scene_object.h"

class CCursorGuard {
public:
    CCursorGuard() = default;
    CCursorGuard(const CCursorGuard&) = delete;
    CCursorGuard& operator=(const CCursorGuard&) = delete;
    ~CCursorGuard() {
        g_current_object = object_;
        g_current_character = character_;
        g_current_light = light_;
        g_current_wind = wind_;
        g_current_cloth_set = clothSet_;
        g_current_garment = garment_;
        g_current_panel = panel_;
    }

private:
    SceneObject* object_ = g_current_object;
    Character* character_ = g_current_character;
    SceneLight* light_ = g_current_light;
    WindSource* wind_ = g_current_wind;
    ClothSet* clothSet_ = g_current_cloth_set;
    Garment* garment_ = g_current_garment;
    ClothPanel* panel_ = g_current_panel;
};
