/*
 * Keeps an object's active state in step with its ancestors and hands scene moves, component
 * attachment and destruction to the World. SetActive starts from the parent's cached flag, and the
 * refresh pushes the result down the tree, telling the World about each component whose object
 * flipped. A component's own enabled flag is reported through the same World call.
 */
#include "engine/core/GameObject.h"

#include "engine/base/Log.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace tw {

GameObject::GameObject(std::string name, Scene* scene) : name_(std::move(name)), scene_(scene) {}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        LogError("Layer {0} of '{1}' is outside 0 to 31", layer, name_);
        return;
    }
    layer_ = layer;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Transform* p = transform_.parent();
    // A root has no parent to hold it back, so it counts as having an active one.
    RefreshActiveInHierarchy(p ? p->gameObject().activeInHierarchy() : true);
}

void GameObject::RefreshActiveInHierarchy(bool parentActive) {
    bool now = activeSelf_ && parentActive;
    // Children depend on this object only through this value, so an unchanged result ends the
    // walk. A child that is itself switched off stays false when its parent goes off, and its
    // subtree is skipped.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    World& world = World::Get();
    // Index loop: hooks may add components to this object.
    for (size_t i = 0; i < components_.size(); ++i) world.OnActiveChanged(components_[i].get());
    for (size_t i = 0; i < transform_.children().size(); ++i)
        transform_.children()[i]->gameObject().RefreshActiveInHierarchy(now);
}

void GameObject::MarkPersistent() {
    GameObject& rootObject = transform_.root()->gameObject();
    World::Get().MoveToScene(&rootObject, World::Get().persistentScene());
}

Component* GameObject::AddComponentByName(std::string_view typeName) {
    const ComponentRegistry::Factory* f = ComponentRegistry::Find(typeName);
    if (!f) return nullptr;
    return (*f)(*this);
}

void GameObject::Attach(std::unique_ptr<Component> component, HookFlags flags) {
    Component* c = component.get();
    // The back pointer is set before the World hears of the component, since transform() and
    // GetComponent() go through it.
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    World::Get().OnComponentAttached(c, flags);
}

void GameObject::Destroy(GameObject* object) {
    if (object) World::Get().RequestDestroy(object);
}

void GameObject::Destroy(Component* component) {
    if (component) World::Get().RequestDestroy(component);
}

Transform& Component::transform() const {
    return gameObject_->transform();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    World::Get().OnActiveChanged(this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !destroying_;
}

void Scene::RemoveRoot(GameObject* go) {
    std::erase(roots_, go);
}

}  // namespace tw
