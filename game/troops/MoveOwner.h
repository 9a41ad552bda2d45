// What the movement handlers need from the troop that owns them. Kept this small so the
// handlers can be driven by a bare test owner on a real island, without teams, brains or
// statistics assets.
#pragma once

#include <glm/glm.hpp>

#include <string>

namespace tw {
class Transform;
}  // namespace tw

// Ranges are (min, max) and drawn uniformly, once per troop object.
struct MoveTuning {
    glm::vec2 speedRange{9.f, 11.f};
    glm::vec2 upSpeedRange{9.f, 11.f};
    glm::vec2 downSpeedRange{9.f, 11.f};
    glm::vec2 angularSpeedRange{360.f, 360.f};
    float acceleration = 8.f;
};

class MoveOwner {
public:
    virtual ~MoveOwner() = default;

    // The object's name, for the log lines.
    virtual const std::string& MoverName() const = 0;
    // The troop's own object: its position is the troop's position.
    virtual tw::Transform& MoverTransform() = 0;
    // Read at the first set-up only.
    virtual MoveTuning MoverTuning() const = 0;
    // The island's sea level; read at the first set-up only.
    virtual float MoverSeaLevel() const = 0;
    // An attacker still riding its boat (its brain knows); false for defenders.
    virtual bool MoverOnBoat() const = 0;
    // A push has ended; the troop decides between death and getting up.
    virtual void OnRigidbodyStop() = 0;
    // The troop went under water during a push: show the big splash there.
    virtual void PlaySeaSplash(glm::vec3 position) = 0;
};

#include <functional>
#include <utility>
#include <vector>

// A notification without arguments. Listeners are told in the order they were added; the
// token returned by Add takes one out again, so a brain set up twice can drop its old one.
class MoveEvent {
public:
    int Add(std::function<void()> listener) {
        _listeners.emplace_back(++_lastToken, std::move(listener));
        return _lastToken;
    }
    void Remove(int token) {
        for (size_t i = 0; i < _listeners.size(); ++i)
            if (_listeners[i].first == token) {
                _listeners.erase(_listeners.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }
    void Invoke() const {
        // A listener may add or remove others while being told: tell a snapshot.
        auto snapshot = _listeners;
        for (auto& entry : snapshot) entry.second();
    }
    size_t count() const { return _listeners.size(); }

private:
    std::vector<std::pair<int, std::function<void()>>> _listeners;
    int _lastToken = 0;
};
