// An island's weather: which fog template covers it and in what colour.
#pragma once

#include "config/Identifiers.h"
#include "engine/base/Color.h"
#include "engine/core/Archive.h"

#include <glm/glm.hpp>

class WeatherConfig {
public:
    ::FogID FogID() const { return _fogID; }
    tw::Color FogColor() const { return tw::Color(_fogColor); }
    void Set(::FogID fogID, tw::Color fogColor) {
        _fogID = fogID;
        _fogColor = glm::vec4(fogColor.r, fogColor.g, fogColor.b, fogColor.a);
    }
    void Serialize(tw::Archive& ar) {
        ar.Field("_fogID", _fogID);
        ar.Field("_fogColor", _fogColor);
    }

private:
    ::FogID _fogID = ::FogID::Fog0;
    glm::vec4 _fogColor{1.f};  // RGBA
};
