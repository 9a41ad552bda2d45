/*
 * Destroys the object that carries it when Awake runs.
 */
#include "battle/IslandEditor.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"

void IslandEditor::Awake() {
    tw::GameObject::Destroy(&gameObject());
}

TW_COMPONENT(IslandEditor)
