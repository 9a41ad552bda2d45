// Game-wide notifications by EventID: progress posts, screens listen while shown.
// A listener is a shared callback; keep the handle to remove it again.
#pragma once

#include "config/Identifiers.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Orvel::Util {

using EventAction = std::function<void(const std::any& param)>;
using EventCallback = std::shared_ptr<const EventAction>;

inline EventCallback MakeEventCallback(EventAction action) {
    return std::make_shared<const EventAction>(std::move(action));
}

class EventDispatcher {
public:
    // Adds the callback even when it is missing or the event is None (both logged).
    static void RegisterListener(EventID eventID, EventCallback callback);
    // Removes one registration of the callback; the entry stays, possibly empty.
    static void RemoveListener(EventID eventID, const EventCallback& callback);
    // Calls the listeners in registration order. An event whose listeners are all
    // gone loses its entry.
    static void PostEvent(EventID eventID, const std::any& param = {});
    static void ClearAllListener();

    // Whether the event has an entry (tests, debug views).
    static bool HasEntry(EventID eventID);

private:
    static std::map<EventID, std::vector<EventCallback>>& Listeners();
};

}  // namespace Orvel::Util
