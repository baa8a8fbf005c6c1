// Keyframe lists of objects, limbs and wall meshes.
#pragma once

struct SceneObject;

// Frees every key of the object's list and empties its head; nothing for a null record or an empty list.
void free_object_keyframes(SceneObject* object);
