/*
 * Steps from a hit collider to its parent object, and tests a hit against the sea of whichever
 * island the game manager holds at the time of the call.
 */
#include "flow/ColliderHelper.h"

#include "battle/Battlefield.h"
#include "battle/Island.h"
#include "engine/physics/Collider.h"
#include "flow/GameManager.h"

tw::GameObject* ColliderHelper::ParentObject(const tw::Collider* collider) {
    if (!collider) return nullptr;
    tw::Transform* parent = collider->gameObject().transform().parent();
    return parent ? &parent->gameObject() : nullptr;
}

bool ColliderHelper::IsSea(const tw::Collider* collider) {
    if (!collider) return false;
    GameManager* gm = GameManager::Ins();
    if (!gm || !gm->Battlefield() || !gm->Battlefield()->island()) return false;
    tw::GameObject* sea = gm->Battlefield()->island()->Sea();
    // Compares object identity, so an island without a sea gives false.
    return sea && sea == &collider->gameObject();
}
