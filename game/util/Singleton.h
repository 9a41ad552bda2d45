// Scene components that exist once: the first copy becomes the instance and any
// later copy destroys its own object. PersistentSingleton also keeps its object
// alive across scene unloads.
#pragma once

#include "engine/core/Archive.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace Orvel::Util {

template <typename T>
class Singleton : public tw::Component {
public:
    // The instance, or null.
    static T* Ins() { return ins_; }
    static bool instanceExists() { return ins_ != nullptr && !ins_->isDestroying(); }

    // Derived types that override these must call the base first.
    void Awake() override {
        if (ins_ != nullptr && ins_ != this) {
            duplicate_ = true;
            tw::GameObject::Destroy(&gameObject());
            return;
        }
        ins_ = static_cast<T*>(this);
    }
    void OnDestroy() override {
        if (ins_ == this) ins_ = nullptr;
    }

protected:
    // True for a copy that found an instance already there and is going away.
    bool isDuplicate() const { return duplicate_; }

private:
    static inline T* ins_ = nullptr;
    bool duplicate_ = false;
};

template <typename T>
class PersistentSingleton : public Singleton<T> {
public:
    void Awake() override {
        Singleton<T>::Awake();
        if (!this->isDuplicate()) this->gameObject().MarkPersistent();
    }
};

}  // namespace Orvel::Util
