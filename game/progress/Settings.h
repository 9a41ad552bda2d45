// The player's own settings (sound, interface scale, full screen), kept in a small file
// of their own in the data folder beside the save, never inside it: a damaged or lost
// settings file costs the player their preferences, never their progress.
#pragma once

#include "config/Identifiers.h"

#include "engine/core/Archive.h"

#include <cstdint>
#include <filesystem>
#include <string>

// The interface scale in three steps.
enum class UIScaleStep : int32_t { Small = 0, Normal = 1, Large = 2 };

template <>
struct tw::EnumInfo<UIScaleStep> : EnumTableInfo<UIScaleStep, 3> {
    static constexpr std::array<EnumEntry<UIScaleStep>, 3> entries{{
        {UIScaleStep::Small, "Small"},
        {UIScaleStep::Normal, "Normal"},
        {UIScaleStep::Large, "Large"},
    }};
    static const char* Name(UIScaleStep v) { return NameIn(entries, v); }
    // No "none" step: a settings file holds one of the three.
    static bool IsValid(int v) { return v >= 0 && v <= 2; }
    static const char* TypeName() { return "UIScaleStep"; }
};

class Settings {
public:
    static constexpr const char* fileName = "settings.json";
    // The layouts' reference resolution, which the interface scale divides.
    static constexpr float referenceWidth = 1280.f;
    static constexpr float referenceHeight = 720.f;

    bool musicOn = true;
    float musicVolume = 1.f;  // 0 to 1
    bool soundOn = true;
    float soundVolume = 1.f;  // 0 to 1
    UIScaleStep uiScale = UIScaleStep::Normal;
    bool fullScreen = false;

    // Interface size relative to the designed one: 0.85, 1 or 1.2.
    static float ScaleOf(UIScaleStep step);
    float uiScaleFactor() const { return ScaleOf(uiScale); }
    // The next step, Large wrapping to Small.
    static UIScaleStep NextStep(UIScaleStep step);

    // The settings in that folder: defaults when there is no file; defaults and a warning
    // naming the file and the fault when it is damaged.
    static Settings Load(const std::filesystem::path& folder);
    // Durable write (old or new text after a crash). False and an error on failure.
    bool Save(const std::filesystem::path& folder) const;
    static std::filesystem::path PathIn(const std::filesystem::path& folder);

    std::string ToText() const;
    void Serialize(tw::Archive& ar);

    bool operator==(const Settings&) const = default;
};

// The settings of this run: loaded from the data folder on first use, applied to the
// audio sources, the UI canvas and the window.
class SettingsStore {
public:
    // Loads from the data folder (again) and applies.
    static void Setup();
    static Settings& data();
    // Saves to the data folder and applies.
    static void Commit();
    // Music and sound mute and volume, the canvas scale, full screen; each part that
    // does not exist (no audio service, no UI frame, no window) is skipped.
    static void Apply();
    // Forgets the loaded settings (tests; another data folder).
    static void Clear();

private:
    static inline bool _loaded = false;
    static inline Settings _data;
};
