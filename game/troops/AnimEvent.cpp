/*
 * Keeps subscriptions in a list in the order they were added and raises them from a snapshot of
 * ids, so a handler can edit the list in the middle of a raise.
 */
#include "troops/AnimEvent.h"

#include <algorithm>

void AnimEvent::Add(const void* owner, std::string key, std::function<void()> handler) {
    // Re-adding a pair moves it to the end of the calling order and gives it a new id.
    Remove(owner, key);
    entries_.push_back({owner, std::move(key), std::move(handler), nextId_++});
}

void AnimEvent::Remove(const void* owner, const std::string& key) {
    std::erase_if(entries_, [&](const Entry& e) { return e.owner == owner && e.key == key; });
}

void AnimEvent::RemoveAll(const void* owner) {
    std::erase_if(entries_, [&](const Entry& e) { return e.owner == owner; });
}

bool AnimEvent::Invoke() {
    if (entries_.empty()) return false;
    std::vector<uint64_t> ids;
    ids.reserve(entries_.size());
    for (const Entry& e : entries_) ids.push_back(e.id);
    // Looked up by id, because a handler's Add or Remove may shift or reallocate entries_.
    for (uint64_t id : ids) {
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [id](const Entry& e) { return e.id == id; });
        if (it == entries_.end()) continue;
        // The handler may change the list: call a copy.
        std::function<void()> handler = it->handler;
        handler();
    }
    return true;
}
