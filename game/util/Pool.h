// Growable pools of reusable items: the last returned item is handed out first.
// ComponentPool switches a component's object on when taken and off when parked;
// AutoComponentPrefabPool makes its items by instantiating a template component.
#pragma once

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Core::Utilities {

namespace detail {
// Picks at compile time how an item appears in an error message, so that a pool of a type without
// a stream operator still compiles.
template <typename T>
std::string ItemText(const T& item) {
    if constexpr (requires(std::ostream & os) { os << item; }) {
        std::ostringstream os;
        os << item;
        return os.str();
    } else if constexpr (std::is_pointer_v<T>) {
        return fmt::format("{}", static_cast<const void*>(item));
    } else {
        return "item";
    }
}
}  // namespace detail

// m_All lists the items made and m_Available the parked ones, used as a stack; an item in the
// first but not in the second is out. Items are copied and compared with ==, which suits pointers
// and handles. For pointer items the pool never deletes what they point to.
template <typename T>
class Pool {
public:
    using Factory = std::function<T()>;
    using Action = std::function<void(T)>;

    explicit Pool(Factory factory, int initialCapacity = 0)
        : Pool(std::move(factory), {}, initialCapacity) {}
    Pool(Factory factory, Action reset, int initialCapacity = 0)
        : m_Factory(std::move(factory)), m_Reset(std::move(reset)) {
        if (!m_Factory) throw std::invalid_argument("factory");
        if (initialCapacity > 0) Grow(initialCapacity);
    }
    virtual ~Pool() = default;
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    T Get() { return Get(m_Reset); }
    // The given action replaces m_Reset for this call, and an empty one means no reset at all. It
    // runs before OnTaken, so in a ComponentPool the item is reset before its object is switched
    // on.
    T Get(const Action& resetOverride) {
        // Growth on demand is by one item, with no upper limit.
        if (m_Available.empty()) Grow(1);
        if (m_Available.empty()) throw std::logic_error("Failed to grow pool");
        T item = m_Available.back();
        m_Available.pop_back();
        if (resetOverride) resetOverride(item);
        OnTaken(item);
        return item;
    }

    bool Contains(const T& item) const {
        return std::find(m_All.begin(), m_All.end(), item) != m_All.end();
    }

    virtual void Return(T item) {
        // Only an item made here and currently out is accepted. Parking it twice would later hand
        // the same item to two takers, so a second return throws just as a foreign item does. Both
        // searches are linear in the pool's size.
        if (Contains(item) &&
            std::find(m_Available.begin(), m_Available.end(), item) == m_Available.end()) {
            m_Available.push_back(item);
            OnReturned(item);
            return;
        }
        throw std::logic_error("Trying to return an item to a pool that does not contain it: " +
                               detail::ItemText(item) + ", " + ToString());
    }

    void ReturnAll() { ReturnAll({}); }
    void ReturnAll(const Action& preReturn) {
        for (T& item : m_All) {
            // Parked items are passed over because Return would throw for them. Return changes
            // m_Available but not m_All, so the loop stays valid; preReturn must not grow the pool
            // or forget items, as that would change the list being walked.
            if (std::find(m_Available.begin(), m_Available.end(), item) != m_Available.end())
                continue;
            if (preReturn) preReturn(item);
            Return(item);
        }
    }

    // Drops an item the pool made without giving it back (it was destroyed elsewhere).
    void Forget(const T& item) {
        std::erase(m_All, item);
        std::erase(m_Available, item);
    }

    void Grow(int amount) {
        for (int i = 0; i < amount; ++i) {
            T item = m_Factory();
            // Listed only once the factory has succeeded: if it throws, the items made before it
            // stay usable. An amount of zero or less makes nothing.
            m_All.push_back(item);
            m_Available.push_back(item);
            OnMade(item);
        }
    }

    const std::vector<T>& all() const { return m_All; }
    const std::vector<T>& available() const { return m_Available; }

    virtual std::string ToString() const {
        return fmt::format("Pool({} made, {} available)", m_All.size(), m_Available.size());
    }

protected:
    // Hooks for derived pools, called once the lists are up to date: OnMade and OnReturned see the
    // item already parked, OnTaken sees it already off the stack and reset.
    virtual void OnMade(T&) {}
    virtual void OnTaken(T&) {}
    virtual void OnReturned(T&) {}

    Factory m_Factory;
    Action m_Reset;
    std::vector<T> m_Available;
    std::vector<T> m_All;
};

// T is a component type; items are pointers to components.
template <typename T>
class ComponentPool : public Pool<T*> {
public:
    using Base = Pool<T*>;
    using Base::Base;

protected:
    void OnMade(T*& item) override { item->gameObject().SetActive(false); }
    void OnTaken(T*& item) override { item->gameObject().SetActive(true); }
    void OnReturned(T*& item) override { item->gameObject().SetActive(false); }
};

template <typename T>
class AutoComponentPrefabPool : public ComponentPool<T> {
public:
    using Action = typename Pool<T*>::Action;

    // The factory captures this, which stays valid because pools cannot be copied or moved.
    // Growing in this body also lets ComponentPool's OnMade run and switch the first copies off;
    // during the base constructor the call would reach only the empty hook.
    AutoComponentPrefabPool(T* prefab, Action initialize, Action reset, int initialCapacity)
        : ComponentPool<T>([this]() { return Make(); }, std::move(reset), 0),
          m_Prefab(prefab),
          m_Initialize(std::move(initialize)) {
        // Grown here, not in the base, so the factory sees the prefab and the action.
        if (initialCapacity > 0) this->Grow(initialCapacity);
    }

    T* prefab() const { return m_Prefab; }

private:
    T* Make() {
        tw::GameObject* copy = tw::Instantiate(m_Prefab->gameObject());
        T* item = copy->GetComponent<T>();
        // Runs once per copy, before the pool lists it, whereas the reset action runs on each Get
        // that is given no override.
        if (m_Initialize) m_Initialize(item);
        return item;
    }

    T* m_Prefab;
    Action m_Initialize;
};

}  // namespace Core::Utilities
