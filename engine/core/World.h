// The world: every scene and object, and the frame loop that calls components.
//
// One frame (World::Frame):
//   Time advances (scaled by Time::timeScale)
//   EarlyUpdate callbacks        input
//   FixedUpdate callbacks        zero or more fixed steps of scaled time (physics)
//   Start of new components, then Update of every active component
//   Update callbacks             tasks resume, tweens, scene loads
//   LateUpdate of components, then LateUpdate callbacks (animation, cameras)
//   destruction of what was destroyed this frame
//   EndOfFrame callbacks         rendering, screenshots
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

enum class FramePhase { EarlyUpdate, FixedUpdate, Update, LateUpdate, EndOfFrame };

class World {
public:
    static World& Get();

    // A new object in the parent's scene, or in the active scene when parent is null.
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    // A new root object in the given scene (scene loaders).
    GameObject* CreateObjectInScene(std::string name, Scene* scene);

    Scene* CreateScene(std::string name);
    Scene* activeScene() const { return active_; }
    void SetActiveScene(Scene* scene);
    Scene* FindScene(std::string_view name) const;
    // Holds objects marked persistent; never unloaded.
    Scene* persistentScene();
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
    // Destroys the scene's objects now (at the end of this frame's destruction step
    // when called during a frame) and removes the scene.
    void UnloadScene(Scene* scene);

    // Objects carrying a component of type T in every loaded scene.
    template <typename T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        for (auto& s : scenes_)
            for (GameObject* root : s->rootObjects())
                root->GetComponentsInChildren<T>(out, includeInactive);
    }
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (auto& s : scenes_)
            for (GameObject* root : s->rootObjects())
                if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

    // Runs one frame that lasted unscaledDelta real seconds.
    void Frame(float unscaledDelta);
    bool inFrame() const { return inFrame_; }

    // Engine systems hook into phases; lower order runs first. Returns an id for removal.
    int AddFrameCallback(FramePhase phase, std::function<void()> callback, int order = 0);
    void RemoveFrameCallback(int id);

    // Told about every object just before it is freed (systems drop what they hold on it).
    int AddDestroyObserver(std::function<void(GameObject&)> observer);
    void RemoveDestroyObserver(int id);

    // Destroys every object and scene immediately and drops pending work (tests, shutdown).
    void Clear();

    // Number of live objects (tests, benchmarks).
    size_t objectCount() const { return objects_.size(); }

    // While suspended, new components get no Awake/OnEnable; ResumeActivation runs them
    // for the tree under root. Loaders use it so hooks see every field and reference set.
    void SuspendActivation() { ++suspended_; }
    void ResumeActivation(GameObject* root);
    // Runs the pending Awake/OnEnable hooks of an active tree.
    void ActivateTree(GameObject* go);

    // Internal, used by GameObject and Component.
    void RequestDestroy(GameObject* go);
    void RequestDestroy(Component* c);
    void OnComponentAttached(Component* c, GameObject::HookFlags flags);
    void OnActiveChanged(Component* c);
    void MoveToScene(GameObject* root, Scene* scene);

private:
    World() = default;
    void RunCallbacks(FramePhase phase);
    void RunStarts();
    void FlushDestroyed();
    void DestroyNow(GameObject* go);
    void MarkDestroying(GameObject* go);
    // Outside a frame, destruction happens at once unless a hook or a loader is running.
    bool CanDestroyNow() const { return !inFrame_ && suspended_ == 0 && hookDepth_ == 0; }
    void DestroyComponentNow(Component* c);
    void Unregister(Component* c);
    void CompactLists();
    void UnloadSceneNow(Scene* scene);

    struct Callback {
        int id;
        FramePhase phase;
        int order;
        std::function<void()> fn;
    };

    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* active_ = nullptr;
    Scene* persistent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> updates_;
    std::vector<Component*> lateUpdates_;
    std::vector<Component*> starts_;
    std::vector<GameObject*> destroyObjects_;
    std::vector<Component*> destroyComponents_;
    std::vector<Scene*> unloadScenes_;
    std::vector<Callback> callbacks_;
    std::vector<std::pair<int, std::function<void(GameObject&)>>> destroyObservers_;
    int nextCallbackId_ = 1;
    bool inFrame_ = false;
    bool listsDirty_ = false;
    int suspended_ = 0;
    // Lifecycle hooks running right now; destruction waits until none is.
    int hookDepth_ = 0;
    double fixedAccumulator_ = 0.0;
};

}  // namespace tw
