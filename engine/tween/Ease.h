// Easing curves: progress 0..1 in, eased progress out (0 at 0 and 1 at 1;
// Back and Elastic overshoot in between).
#pragma once

#include "engine/base/EnumInfo.h"

#include <optional>
#include <string_view>

namespace tw {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The ease of a tween that was given none.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Eased progress for t in 0..1 (t is clamped).
float EaseValue(Ease ease, float t);

const char* EaseName(Ease ease);
std::optional<Ease> ParseEase(std::string_view name);

template <>
struct EnumInfo<Ease> {
    static constexpr bool defined = true;
    static const char* Name(Ease v) { return EaseName(v); }
    static bool IsValid(int v) { return v >= 0 && v <= static_cast<int>(Ease::InOutBounce); }
    static const char* TypeName() { return "Ease"; }
};

}  // namespace tw
