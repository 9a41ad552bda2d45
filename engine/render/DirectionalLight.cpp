/*
 * Keeps the enabled directional lights in the order they were enabled and offers the oldest as the
 * active one. Enabling appends to the list; disabling and destruction both erase, which does
 * nothing if the light is already gone.
 */
#include "engine/render/DirectionalLight.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/render/Material.h"

#include <algorithm>
#include <vector>

namespace tw {

namespace {
std::vector<DirectionalLight*>& Registry() {
    // Never destroyed: components freed during exit still unregister themselves.
    static auto* lights = new std::vector<DirectionalLight*>();
    return *lights;
}
}  // namespace

DirectionalLight::~DirectionalLight() {
    std::erase(Registry(), this);
}
void DirectionalLight::OnEnable() {
    Registry().push_back(this);
}
void DirectionalLight::OnDisable() {
    std::erase(Registry(), this);
}

DirectionalLight* DirectionalLight::active() {
    // When the front light is disabled, the next oldest takes over; enabling another light never
    // displaces the current one.
    return Registry().empty() ? nullptr : Registry().front();
}

void DirectionalLight::Serialize(Archive& ar) {
    ColorField(ar, "color", color_);
    ar.Field("intensity", intensity_, 0.f, 100.f);
    ColorField(ar, "ambientColor", ambient_);
    ar.Field("shadows", shadows_);
    ar.Field("shadowStrength", shadowStrength_, 0.f, 1.f);
    ar.Field("shadowDistance", shadowDistance_, 1.f, 1e5f);
    ar.Field("softShadows", softShadows_);
}

TW_COMPONENT(DirectionalLight)

}  // namespace tw
