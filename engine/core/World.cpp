/*
 * Owns scenes and objects and drives the frame loop. New components are registered in the update
 * lists, pass through Awake and OnEnable as soon as their object is active, and wait in a queue
 * for Start. Destruction has two stages: a request only flags and queues, and a flush runs the
 * closing hooks and frees the memory, at once outside a frame or near the end of one. Because
 * hooks can create, destroy or re-enter at nearly every point, the loops here use indices, copies
 * or null slots instead of iterators held across a call.
 */
#include "engine/core/World.h"

#include "engine/async/Task.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"

#include <algorithm>

namespace tw {

World& World::Get() {
    // Never destroyed: registries of other modules may be gone by the time static
    // destructors run. Run loops call Clear() before the process ends.
    static World* world = new World();
    return *world;
}

// With neither a parent nor an active scene, a scene is created on the fly, so the object ends up
// in a scene. The parent is attached with local values kept, so the pose is relative to the parent
// from the start.
GameObject* World::CreateObject(std::string name, Transform* parent) {
    Scene* scene = parent ? parent->gameObject().scene() : active_;
    if (!scene) {
        scene = CreateScene("Untitled");
        if (!active_) active_ = scene;
    }
    auto go = std::unique_ptr<GameObject>(new GameObject(std::move(name), scene));
    GameObject* raw = go.get();
    // The object remembers its place in objects_, which lets DestroyNow remove it without a
    // search. Code that reorders objects_ must update this index.
    raw->worldIndex_ = objects_.size();
    objects_.push_back(std::move(go));
    scene->roots_.push_back(raw);
    if (parent) raw->transform().SetParent(parent, false);
    return raw;
}

GameObject* World::CreateObjectInScene(std::string name, Scene* scene) {
    if (!scene) return CreateObject(std::move(name));
    auto go = std::unique_ptr<GameObject>(new GameObject(std::move(name), scene));
    GameObject* raw = go.get();
    raw->worldIndex_ = objects_.size();
    objects_.push_back(std::move(go));
    scene->roots_.push_back(raw);
    return raw;
}

Scene* World::CreateScene(std::string name) {
    scenes_.push_back(std::unique_ptr<Scene>(new Scene(std::move(name))));
    Scene* s = scenes_.back().get();
    if (!active_) active_ = s;
    return s;
}

void World::SetActiveScene(Scene* scene) {
    if (scene) active_ = scene;
}

// A scene waiting for its in-frame unload is already marked as not loaded, so it is no longer
// found by name.
Scene* World::FindScene(std::string_view name) const {
    for (auto& s : scenes_)
        if (s->name() == name && s->isLoaded()) return s.get();
    return nullptr;
}

Scene* World::persistentScene() {
    if (!persistent_) {
        // Added directly and not through CreateScene, which would make it the active scene when
        // there is none.
        scenes_.push_back(std::unique_ptr<Scene>(new Scene("DontDestroyOnLoad")));
        persistent_ = scenes_.back().get();
    }
    return persistent_;
}

// Only a parentless object is listed in a scene's roots, so the lists change for the top object
// alone, while the recursion updates the scene pointer of the descendants.
void World::MoveToScene(GameObject* go, Scene* scene) {
    if (!go->transform().parent() && go->scene_ != scene) {
        if (go->scene_) go->scene_->RemoveRoot(go);
        if (scene) scene->roots_.push_back(go);
    }
    go->scene_ = scene;
    for (Transform* c : go->transform().children()) {
        // Children follow their root; only the scene pointer changes.
        GameObject& child = c->gameObject();
        if (child.scene_ != scene) MoveToScene(&child, scene);
    }
}

void World::UnloadScene(Scene* scene) {
    if (!scene || scene == persistent_) return;
    scene->loaded_ = false;
    if (inFrame_) {
        // During a frame RequestDestroy only queues, so the root list does not change under this
        // loop. The scene itself is removed later, in FlushDestroyed.
        for (GameObject* root : scene->rootObjects()) RequestDestroy(root);
        unloadScenes_.push_back(scene);
    } else {
        UnloadSceneNow(scene);
    }
}

void World::UnloadSceneNow(Scene* scene) {
    // A copy, since outside a frame each request may destroy the root immediately and take it out
    // of the scene's own list.
    std::vector<GameObject*> roots = scene->rootObjects();
    for (GameObject* root : roots) {
        if (root->scene_ != scene) continue;  // moved away (persistent) meanwhile
        RequestDestroy(root);
    }
    FlushDestroyed();
    if (active_ == scene) active_ = nullptr;
    std::erase_if(scenes_, [scene](const std::unique_ptr<Scene>& s) { return s.get() == scene; });
    // The first remaining scene other than the persistent one takes over. If there is none,
    // active_ stays null and the next CreateObject makes a scene.
    if (!active_) {
        for (auto& s : scenes_)
            if (s.get() != persistent_) {
                active_ = s.get();
                break;
            }
    }
}

void World::OnComponentAttached(Component* c, GameObject::HookFlags flags) {
    c->wantsUpdate_ = flags.update;
    c->wantsLateUpdate_ = flags.lateUpdate;
    if (flags.update) {
        // The slot is the component's index in the list, used by Unregister to clear the entry
        // directly; a negative slot means not listed.
        c->updateSlot_ = static_cast<int>(updates_.size());
        updates_.push_back(c);
    }
    if (flags.lateUpdate) {
        c->lateUpdateSlot_ = static_cast<int>(lateUpdates_.size());
        lateUpdates_.push_back(c);
    }
    if (suspended_ == 0) OnActiveChanged(c);
}

// Brings a component's hooks in line with its current state. It compares the wanted state with
// enabledCalled_, so repeated calls are harmless and OnEnable and OnDisable strictly alternate.
// Awake depends only on the object being active: a disabled component on an active object gets
// Awake but no OnEnable.
void World::OnActiveChanged(Component* c) {
    if (suspended_ > 0 || c->destroying_) return;
    // A hook that destroys something (even its own object) must not free it under
    // the caller, e.g. AddComponent still returning the new component.
    struct Depth {
        int& d;
        explicit Depth(int& v) : d(v) { ++d; }
        ~Depth() { --d; }
    } depth(hookDepth_);
    GameObject* go = c->gameObject_;
    if (go->activeInHierarchy_ && !c->awoken_) {
        c->awoken_ = true;
        c->Awake();
        if (c->destroying_) return;
    }
    bool wanted = c->enabled_ && go->activeInHierarchy_ && !c->destroying_;
    if (wanted && !c->enabledCalled_) {
        // Set before the hook runs, so a nested call made from OnEnable does not call it a second
        // time.
        c->enabledCalled_ = true;
        // A component disabled and enabled again before its Start is queued twice; RunStarts skips
        // the second entry through started_.
        if (!c->started_) starts_.push_back(c);
        c->OnEnable();
    } else if (!wanted && c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
    }
}

void World::ResumeActivation(GameObject* root) {
    // With nested suspensions, only the call that brings the count to zero runs hooks, and only
    // for the root it was given.
    if (suspended_ > 0) --suspended_;
    if (suspended_ == 0 && root) ActivateTree(root);
}

void World::ActivateTree(GameObject* go) {
    if (!go->activeInHierarchy_) return;
    // Hooks may add components or children, so both loops index and read the size again at each
    // step.
    for (size_t i = 0; i < go->components_.size(); ++i) OnActiveChanged(go->components_[i].get());
    for (size_t i = 0; i < go->transform().children().size(); ++i)
        ActivateTree(&go->transform().children()[i]->gameObject());
}

// Flags the whole subtree at once, so its components get no further updates or activation hooks
// while the memory waits to be freed. A later request for a flagged child returns early.
void World::MarkDestroying(GameObject* go) {
    go->destroying_ = true;
    for (auto& c : go->components_) c->destroying_ = true;
    for (Transform* child : go->transform().children()) MarkDestroying(&child->gameObject());
}

void World::RequestDestroy(GameObject* go) {
    if (go->destroying_) return;
    MarkDestroying(go);
    destroyObjects_.push_back(go);
    if (CanDestroyNow()) FlushDestroyed();
}

void World::RequestDestroy(Component* c) {
    if (c->destroying_) return;
    c->destroying_ = true;
    destroyComponents_.push_back(c);
    if (CanDestroyNow()) FlushDestroyed();
}

void World::Unregister(Component* c) {
    if (c->updateSlot_ >= 0) {
        // The entry is nulled, not erased, so the slots of the other components stay correct until
        // CompactLists closes the gaps.
        updates_[c->updateSlot_] = nullptr;
        c->updateSlot_ = -1;
        listsDirty_ = true;
    }
    if (c->lateUpdateSlot_ >= 0) {
        lateUpdates_[c->lateUpdateSlot_] = nullptr;
        c->lateUpdateSlot_ = -1;
        listsDirty_ = true;
    }
    std::erase(starts_, c);
}

void World::DestroyComponentNow(Component* c) {
    // OnDisable comes before OnDestroy, and each runs only if its counterpart, OnEnable or Awake,
    // has run.
    if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
    }
    if (c->awoken_) c->OnDestroy();
    Unregister(c);
}

void World::DestroyNow(GameObject* go) {
    // Children first, so a parent's OnDestroy still sees its own components.
    while (!go->transform().children().empty())
        DestroyNow(&go->transform().children().back()->gameObject());
    for (auto& c : go->components_) DestroyComponentNow(c.get());
    // Observers run after the component hooks but while the object and its components still exist
    // in memory.
    for (size_t i = 0; i < destroyObservers_.size(); ++i) destroyObservers_[i].second(*go);
    // Detaching also shrinks the parent's child list, which is what lets the child loop above come
    // to an end.
    go->transform().SetParent(nullptr, false);
    if (go->scene_) go->scene_->RemoveRoot(go);
    size_t idx = go->worldIndex_;
    // FlushDestroyed reads the front of this queue without popping it, so the entry must go here
    // or the loop would meet a freed object.
    std::erase(destroyObjects_, go);
    if (idx < objects_.size() && objects_[idx].get() == go) {
        // Swap and pop: removing index 1 of 4 moves the last object from 3 to 1 and corrects its
        // index. The pop frees the object.
        std::swap(objects_[idx], objects_.back());
        objects_[idx]->worldIndex_ = idx;
        objects_.pop_back();
    }
}

void World::FlushDestroyed() {
    // Hooks may queue more destruction, so both queues are drained until empty rather than walked
    // once.
    while (!destroyComponents_.empty()) {
        Component* c = destroyComponents_.back();
        destroyComponents_.pop_back();
        GameObject* go = c->gameObject_;
        if (go->destroying_) continue;  // goes with its object
        DestroyComponentNow(c);
        auto& list = go->components_;
        auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
        if (it != list.end()) list.erase(it);
    }
    while (!destroyObjects_.empty()) {
        GameObject* go = destroyObjects_.front();
        // Destroy from the topmost destroyed ancestor so children go with it.
        GameObject* top = go;
        // If a child was requested before its parent, the queue holds child, then parent. The
        // climb finds the parent, and destroying it removes both entries.
        for (Transform* t = go->transform().parent(); t; t = t->parent())
            if (t->gameObject().destroying_) top = &t->gameObject();
        DestroyNow(top);
    }
    // Scenes go last, because the objects destroyed above still use their scene pointer.
    for (Scene* s : unloadScenes_) {
        if (active_ == s) active_ = nullptr;
        std::erase_if(scenes_, [s](const std::unique_ptr<Scene>& p) { return p.get() == s; });
    }
    if (!unloadScenes_.empty() && !active_) {
        for (auto& s : scenes_)
            if (s.get() != persistent_) {
                active_ = s.get();
                break;
            }
    }
    unloadScenes_.clear();
}

void World::CompactLists() {
    if (!listsDirty_) return;
    // Moves live entries down in their old order and rewrites their slots: A, null, B becomes A in
    // slot 0 and B in slot 1. It must not run while an update loop is walking the lists.
    auto compact = [](std::vector<Component*>& list, int Component::*slot) {
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            if (!list[r]) continue;
            list[w] = list[r];
            list[w]->*slot = static_cast<int>(w);
            ++w;
        }
        list.resize(w);
    };
    compact(updates_, &Component::updateSlot_);
    compact(lateUpdates_, &Component::lateUpdateSlot_);
    listsDirty_ = false;
}

int World::AddFrameCallback(FramePhase phase, std::function<void()> callback, int order) {
    int id = nextCallbackId_++;
    Callback cb{id, phase, order, std::move(callback)};
    // Sorted by phase, then order. upper_bound puts equals last, so a new order 0 goes after an
    // existing 0 and before a 10.
    auto pos = std::upper_bound(callbacks_.begin(), callbacks_.end(), cb,
                                [](const Callback& a, const Callback& b) {
                                    if (a.phase != b.phase) return a.phase < b.phase;
                                    return a.order < b.order;
                                });
    callbacks_.insert(pos, std::move(cb));
    return id;
}

int World::AddDestroyObserver(std::function<void(GameObject&)> observer) {
    int id = nextCallbackId_++;
    destroyObservers_.emplace_back(id, std::move(observer));
    return id;
}

void World::RemoveDestroyObserver(int id) {
    std::erase_if(destroyObservers_, [id](const auto& o) { return o.first == id; });
}

void World::RemoveFrameCallback(int id) {
    for (auto& cb : callbacks_)
        if (cb.id == id) cb.fn = nullptr;
}

void World::RunCallbacks(FramePhase phase) {
    for (size_t i = 0; i < callbacks_.size(); ++i) {
        if (callbacks_[i].phase != phase || !callbacks_[i].fn) continue;
        // Copy: the callback may add or remove callbacks.
        auto fn = callbacks_[i].fn;
        fn();
    }
}

void World::RunStarts() {
    // Starting may create components that start next time.
    std::vector<Component*> batch;
    batch.swap(starts_);
    for (Component* c : batch) {
        // Pointers in the batch stay valid even if a Start destroys another component, since
        // freeing is deferred during a frame.
        if (!c || c->started_ || c->destroying_) continue;
        if (!c->isActiveAndEnabled()) continue;  // queued again on its next OnEnable
        c->started_ = true;
        c->Start();
    }
}

void World::Frame(float unscaledDelta) {
    inFrame_ = true;
    Time::BeginFrame(unscaledDelta);
    RunCallbacks(FramePhase::EarlyUpdate);

    // Time left over carries to the next frame: with a step of 0.02 and 0.05 accumulated, two
    // steps run and 0.01 remains. At most eight steps run per frame, so a 0.5 second delta runs
    // 0.16 and drops the other 0.34.
    fixedAccumulator_ += Time::deltaTime();
    const double step = Time::fixedDeltaTime();
    int steps = 0;
    // A little slack so accumulated float steps do not skip a frame's step.
    while (fixedAccumulator_ + 1e-7 >= step && steps < 8) {
        RunCallbacks(FramePhase::FixedUpdate);
        fixedAccumulator_ -= step;
        ++steps;
    }
    if (steps == 8 && fixedAccumulator_ > step)
        fixedAccumulator_ = 0.0;  // drop what we cannot catch up

    RunStarts();
    // The count is taken first, so components added during the loop wait for the next frame. Null
    // slots are left by destruction that happened outside a frame.
    size_t n = updates_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updates_[i];
        if (c && c->started_ && c->enabled_ && !c->destroying_ &&
            c->gameObject_->activeInHierarchy_)
            c->Update();
    }
    TaskScheduler::Update();
    RunCallbacks(FramePhase::Update);

    n = lateUpdates_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = lateUpdates_[i];
        if (c && c->started_ && c->enabled_ && !c->destroying_ &&
            c->gameObject_->activeInHierarchy_)
            c->LateUpdate();
    }
    RunCallbacks(FramePhase::LateUpdate);

    FlushDestroyed();
    // Must follow the flush, which leaves the null slots, and comes after both update loops are
    // done.
    CompactLists();
    std::erase_if(callbacks_, [](const Callback& cb) { return !cb.fn; });
    // Cleared before the last phase, so objects destroyed by EndOfFrame callbacks are freed right
    // away.
    inFrame_ = false;
    RunCallbacks(FramePhase::EndOfFrame);
}

// Tasks are dropped first, so none resumes on a destroyed object. Frame callbacks and destroy
// observers stay registered.
void World::Clear() {
    TaskScheduler::Clear();
    inFrame_ = false;
    for (auto& s : scenes_)
        for (GameObject* root : std::vector<GameObject*>(s->rootObjects())) RequestDestroy(root);
    // Needed when activation is suspended, since the requests above then only queue.
    FlushDestroyed();
    objects_.clear();
    scenes_.clear();
    updates_.clear();
    lateUpdates_.clear();
    starts_.clear();
    destroyObjects_.clear();
    destroyComponents_.clear();
    unloadScenes_.clear();
    active_ = nullptr;
    persistent_ = nullptr;
    fixedAccumulator_ = 0.0;
    suspended_ = 0;
}

}  // namespace tw
