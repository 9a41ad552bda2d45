// Per tutorial step: how long the window waits before showing it, and how it shows it.
#pragma once

#include "config/ConfigRef.h"
#include "config/Identifiers.h"
#include "util/SerializableDictionary.h"

#include "engine/core/Archive.h"

// Maps each configured tutorial step to a delay and a display mode. The mapping is filled through
// Serialize alone, as both ways of reading it are const. Use dict() to test for a step or walk
// through them all, where GetTutorial would throw on a missing one.
enum class TutorialMode : int32_t { Full = 0, Compact = 1 };

// A third mode would need an entry here and both counts raised to 3.
template <>
struct tw::EnumInfo<TutorialMode> : EnumTableInfo<TutorialMode, 2> {
    static constexpr std::array<EnumEntry<TutorialMode>, 2> entries{{
        {TutorialMode::Full, "Full"},
        {TutorialMode::Compact, "Compact"},
    }};
    static const char* Name(TutorialMode v) { return NameIn(entries, v); }
    static bool IsValid(int v) { return IsValidIn(entries, v); }
    static const char* TypeName() { return "TutorialMode"; }
};

class TutorialConfig {
public:
    float Delay() const { return _delay; }  // real-time seconds
    TutorialMode Mode() const { return _mode; }
    void Serialize(tw::Archive& ar) {
        ar.Field("_delay", _delay, 0.f, 60.f);
        ar.Field("_mode", _mode);
    }

private:
    // The defaults show a step in full with no wait; the delay is serialized within 0 to 60.
    float _delay = 0;
    TutorialMode _mode = TutorialMode::Full;
};

class TutorialsConfig : public ConfigAsset {
public:
    // A missing step is a content error (std::out_of_range).
    const TutorialConfig& GetTutorial(TutorialID id) const { return _dict.Get(id); }
    const auto& dict() const { return _dict; }
    void Serialize(tw::Archive& ar) { ar.Field("_dict", _dict); }

private:
    Orvel::Util::SerializableDictionary<TutorialID, TutorialConfig> _dict;
};
