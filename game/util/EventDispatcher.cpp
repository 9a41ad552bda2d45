/*
 * Keeps one process-wide table from event to a list of shared callbacks. Registration appends to
 * the list, removal takes out the first matching handle, and a post calls a copy of the list in
 * order. A list emptied by removals stays in the table until a post of its event, or a full clear,
 * drops the entry.
 */
#include "util/EventDispatcher.h"

#include "engine/base/Log.h"

#include <algorithm>

namespace Orvel::Util {

std::map<EventID, std::vector<EventCallback>>& EventDispatcher::Listeners() {
    // Built on the first call, so static initialisers elsewhere can register without depending on
    // initialisation order.
    static std::map<EventID, std::vector<EventCallback>> listeners;
    return listeners;
}

void EventDispatcher::RegisterListener(EventID eventID, EventCallback callback) {
    if (!callback) tw::LogError("AddListener, event {0}, callback = null !!", eventID);
    if (eventID == EventID::None) tw::LogError("RegisterListener, event = None !!");
    Listeners()[eventID].push_back(std::move(callback));
}

void EventDispatcher::RemoveListener(EventID eventID, const EventCallback& callback) {
    if (!callback) tw::LogError("RemoveListener, event {0}, callback = null !!", eventID);
    if (eventID == EventID::None) tw::LogError("RemoveListener, event = None !!");
    auto& listeners = Listeners();
    auto it = listeners.find(eventID);
    if (it == listeners.end()) {
        tw::LogError("RemoveListener, not found key : {0}", eventID);
        return;
    }
    auto& list = it->second;
    // Handles are equal only when they share the same pointer: wrapping the same function again
    // gives no match, and a handle registered twice needs two removals.
    auto found = std::find(list.begin(), list.end(), callback);
    if (found != list.end()) list.erase(found);
}

void EventDispatcher::PostEvent(EventID eventID, const std::any& param) {
    auto& listeners = Listeners();
    auto it = listeners.find(eventID);
    if (it == listeners.end()) {
        tw::Log("No listeners for this event : {0}", eventID);
        return;
    }
    if (it->second.empty()) {
        tw::Log("PostEvent {0}, but no listener remain, Remove this key", eventID);
        listeners.erase(it);
        return;
    }
    // A listener may register or remove others while it runs: call a snapshot.
    std::vector<EventCallback> snapshot = it->second;
    // The copied handles keep a callback alive if it is removed meanwhile; it is still called in
    // this post, while one added now waits for the next.
    for (const EventCallback& cb : snapshot)
        if (cb && *cb) (*cb)(param);
}

void EventDispatcher::ClearAllListener() {
    Listeners().clear();
}

bool EventDispatcher::HasEntry(EventID eventID) {
    return Listeners().count(eventID) != 0;
}

}  // namespace Orvel::Util
