/*
 * Keeps a body's settings and turns them into the state of a Bullet body owned through the
 * attached collider. The setters store a value, then go through ApplyToBody, which has the
 * collider rebuild. Velocities and forces go straight to the Bullet body instead and need
 * simulated() to hold. The link is two-way: collider_ here and rigidbody_ on the collider must
 * change together, before Rebuild.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"

#include <algorithm>

TW_COMPONENT_NAMED(tw::Rigidbody, "Rigidbody")

namespace tw {

using bt::ToBt;
using bt::ToGlm;

void Rigidbody::SetMass(float kilograms) {
    // Bullet treats zero mass as immovable, so the floor keeps a dynamic body dynamic.
    mass_ = std::max(kilograms, 1e-4f);
    ApplyToBody();
}
void Rigidbody::SetDrag(float drag) {
    drag_ = std::max(drag, 0.f);
    ApplyToBody();
}
void Rigidbody::SetAngularDrag(float drag) {
    angularDrag_ = std::max(drag, 0.f);
    ApplyToBody();
}
void Rigidbody::SetKinematic(bool kinematic) {
    // An unchanged flag returns early, sparing a rebuild.
    if (kinematic == isKinematic_) return;
    isKinematic_ = kinematic;
    ApplyToBody();
}
void Rigidbody::SetUseGravity(bool use) {
    useGravity_ = use;
    ApplyToBody();
}
void Rigidbody::SetSleepThreshold(float energy) {
    sleepThreshold_ = std::max(energy, 0.f);
    ApplyToBody();
}
void Rigidbody::SetFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    ApplyToBody();
}

bool Rigidbody::simulated() const {
    // Reads Bullet's own flags, so a kinematic body never counts as simulated, and IsSleeping and
    // the velocity getters then give false and zero.
    return collider_ && collider_->inWorld() && collider_->body() &&
           !collider_->body()->isStaticOrKinematicObject();
}

bool Rigidbody::IsSleeping() const {
    return simulated() && collider_->body()->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
    if (simulated()) collider_->body()->activate(true);
}

glm::vec3 Rigidbody::velocity() const {
    return simulated() ? ToGlm(collider_->body()->getLinearVelocity()) : glm::vec3(0.f);
}

void Rigidbody::SetVelocity(const glm::vec3& v) {
    if (!simulated()) return;
    collider_->body()->setLinearVelocity(ToBt(v));
    // Setting a velocity does not wake a sleeping Bullet body; without this it would stay put.
    collider_->body()->activate(true);
}

glm::vec3 Rigidbody::angularVelocity() const {
    return simulated() ? ToGlm(collider_->body()->getAngularVelocity()) : glm::vec3(0.f);
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
    if (!simulated()) return;
    collider_->body()->setAngularVelocity(ToBt(w));
    collider_->body()->activate(true);
}

void Rigidbody::AddForce(const glm::vec3& f, ForceMode mode) {
    if (!simulated()) return;
    btRigidBody* b = collider_->body();
    switch (mode) {
        case ForceMode::Force:
            b->applyCentralForce(ToBt(f));
            break;
        case ForceMode::Acceleration:
            // Scaling by mass cancels Bullet's division: at mass 4, an acceleration of 2 becomes a
            // force of 8.
            b->applyCentralForce(ToBt(f * mass_));
            break;
        case ForceMode::Impulse:
            b->applyCentralImpulse(ToBt(f));
            break;
        case ForceMode::VelocityChange:
            b->setLinearVelocity(b->getLinearVelocity() + ToBt(f));
            break;
    }
    b->activate(true);
}

glm::vec3 Rigidbody::position() const {
    if (!collider_ || !collider_->body()) return transform().position();
    const btTransform& t = collider_->body()->getWorldTransform();
    // The body's origin sits at the collider's centre, so the rotated, scaled offset is taken off.
    // Unrotated, with centre y 1, scale 2 and body y 5, the object is at y 3.
    return ToGlm(t.getOrigin()) -
           ToGlm(t.getRotation()) * (collider_->center() * transform().lossyScale());
}

Collider* Rigidbody::FindCollider() const {
    std::vector<Collider*> all;
    gameObject().GetComponents<Collider>(all);
    for (Collider* c : all)
        if (c->inWorld() && (!c->attachedRigidbody() || c->attachedRigidbody() == this)) return c;
    return nullptr;
}

void Rigidbody::ApplyToBody() {
    if (collider_ && collider_->inWorld()) collider_->Rebuild();
}

void Rigidbody::OnColliderChanged(Collider* c) {
    collider_ = c;
    ApplyToBody();
}

void Rigidbody::OnEnable() {
    // A collider may already have attached itself through OnColliderChanged.
    if (collider_) return;
    Collider* c = FindCollider();
    if (!c) return;  // the collider attaches itself when it is enabled
    collider_ = c;
    c->rigidbody_ = this;
    c->Rebuild();
}

void Rigidbody::OnDisable() {
    Collider* c = collider_;
    // Both links are cleared before Rebuild, so the collider no longer sees this body.
    collider_ = nullptr;
    if (c) {
        c->rigidbody_ = nullptr;
        c->Rebuild();
    }
}

void Rigidbody::OnDestroy() {
    // Harmless after an earlier OnDisable, since collider_ is null by then.
    OnDisable();
}

void Rigidbody::Serialize(Archive& ar) {
    // The lower bounds match the setters' floors; the upper bounds exist only here.
    ar.Field("mass", mass_, 1e-4f, 1e7f);
    ar.Field("drag", drag_, 0.f, 1e4f);
    ar.Field("angularDrag", angularDrag_, 0.f, 1e4f);
    ar.Field("isKinematic", isKinematic_);
    ar.Field("useGravity", useGravity_);
    ar.Field("sleepThreshold", sleepThreshold_, 0.f, 1e6f);
    ar.Field("freezeRotation", freezeRotation_);
}

}  // namespace tw
