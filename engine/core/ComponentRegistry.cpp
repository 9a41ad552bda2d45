/*
 * Keeps two maps, from name to factory for creating components and from type to name for the way
 * back. Registration fills both, usually from static initialisers, so the maps live in a
 * function-local static that exists by its first use.
 */
#include "engine/core/ComponentRegistry.h"

#include <map>
#include <unordered_map>

namespace tw {

namespace {
struct Registry {
    std::map<std::string, ComponentRegistry::Factory, std::less<>> byName;
    std::unordered_map<std::type_index, std::string> names;
};
Registry& Get() {
    static Registry r;
    return r;
}
}  // namespace

void ComponentRegistry::RegisterType(std::string name, std::type_index type, Factory factory) {
    // Data files name types without their namespace.
    if (size_t colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    Registry& r = Get();
    // Copied here before the move below. If two types share a short name, the later factory
    // replaces the earlier.
    r.names[type] = name;
    r.byName[std::move(name)] = std::move(factory);
}

const ComponentRegistry::Factory* ComponentRegistry::Find(std::string_view name) {
    Registry& r = Get();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : &it->second;
}

std::string_view ComponentRegistry::NameOf(const Component& c) {
    Registry& r = Get();
    // typeid on a polymorphic reference yields the derived type.
    auto it = r.names.find(std::type_index(typeid(c)));
    return it == r.names.end() ? std::string_view{} : std::string_view(it->second);
}

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> out;
    for (auto& [k, v] : Get().byName) out.push_back(k);
    return out;
}

}  // namespace tw
