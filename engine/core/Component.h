// Behaviour attached to a scene object. The world calls the hooks below:
//   Awake      once, when the component exists and its object is first active
//   OnEnable   each time it becomes active and enabled
//   Start      once, before its first Update
//   Update     every frame while active and enabled
//   LateUpdate every frame after all Updates
//   OnDisable  each time it stops being active and enabled
//   OnDestroy  once, when it is destroyed (destruction waits for the end of the frame)
// A component lists its serialised fields in Serialize(Archive&), in declaration order.
// Register a component type for data files with TW_COMPONENT(Type) in its .cpp file
// (see ComponentRegistry.h).
#pragma once

#include <string>
#include <string_view>

namespace tw {

class Archive;
class GameObject;
class Transform;

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    // True between the destroy request and the end of the frame.
    bool isDestroying() const { return destroying_; }

    // Reads or writes the serialised fields, in declaration order.
    virtual void Serialize(Archive&) {}

    // Convenience lookups on the owning object.
    template <typename T>
    T* GetComponent() const;

    // Lifecycle hooks; overrides stay public so the world can tell which ones a type has.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class World;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool destroying_ = false;
    bool wantsUpdate_ = false;
    bool wantsLateUpdate_ = false;
    int updateSlot_ = -1;
    int lateUpdateSlot_ = -1;
};

}  // namespace tw
