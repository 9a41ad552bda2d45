// Component types by name, so scene and template files can create them.
// In the component's .cpp file:   TW_COMPONENT(MyComponent)
// A namespaced type is registered under its unqualified name unless given one:
//   TW_COMPONENT_NAMED(Battle::TroopFSM::Brain, "Brain")
#pragma once

#include "engine/core/GameObject.h"

#include <functional>
#include <string>
#include <string_view>
#include <typeindex>

namespace tw {

class ComponentRegistry {
public:
    using Factory = std::function<Component*(GameObject&)>;

    template <typename T>
    static bool Register(std::string name) {
        RegisterType(std::move(name), typeid(T),
                     [](GameObject& go) -> Component* { return go.AddComponent<T>(); });
        return true;
    }
    static void RegisterType(std::string name, std::type_index type, Factory factory);
    // Null when the name is unknown.
    static const Factory* Find(std::string_view name);
    // "" for unregistered types.
    static std::string_view NameOf(const Component& c);
    static std::vector<std::string> Names();
};

}  // namespace tw

#define TW_CONCAT_INNER(a, b) a##b
#define TW_CONCAT(a, b) TW_CONCAT_INNER(a, b)
#define TW_COMPONENT_NAMED(Type, Name)                                \
    namespace {                                                       \
    [[maybe_unused]] const bool TW_CONCAT(tw_registered_, __LINE__) = \
        ::tw::ComponentRegistry::Register<Type>(Name);                \
    }
#define TW_COMPONENT(Type) TW_COMPONENT_NAMED(Type, #Type)
