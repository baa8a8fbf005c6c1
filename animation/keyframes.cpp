#include "animation/keyframes.h"

#include "scene/scene_object.h"

void free_object_keyframes(SceneObject* object) {
    if (!object) return;
    ObjectKeyframe* key = object->keyframes;
    while (key) {
        ObjectKeyframe* next = key->next;
        delete key;
        key = next;
    }
    object->keyframes = nullptr;
}
