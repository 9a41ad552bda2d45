// An animation event without arguments that states and skills subscribe to. A
// subscriber is its object and method: subscribing the same pair again replaces the
// earlier subscription, so a state set up twice or a skill cast twice is still called
// once per event. Handlers may subscribe or unsubscribe while the event is raised; those
// removed are not called any more, those added are called from the next raise on.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

class AnimEvent {
public:
    template <typename T>
    void Add(T* owner, void (T::*method)()) {
        Add(owner, MethodKey(method), [owner, method] { (owner->*method)(); });
    }
    template <typename T>
    void Remove(T* owner, void (T::*method)()) {
        Remove(owner, MethodKey(method));
    }
    // One handler per owner and key (a lambda has no method to tell it apart).
    void Add(const void* owner, std::string key, std::function<void()> handler);
    void Remove(const void* owner, const std::string& key);
    // Every subscription of the owner.
    void RemoveAll(const void* owner);
    void Clear() { entries_.clear(); }
    size_t Count() const { return entries_.size(); }

    // Calls every subscriber; false when there was none.
    bool Invoke();

private:
    struct Entry {
        const void* owner;
        std::string key;
        std::function<void()> handler;
        uint64_t id;
    };
    template <typename M>
    static std::string MethodKey(M method) {
        std::string key(sizeof(M), '\0');
        std::memcpy(key.data(), &method, sizeof(M));
        return key;
    }
    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
};
