// A troop kind's animation configuration (one file per kind, named by
// TroopConfig.animation): for every AnimType the clip the kind plays in that state
// instead of the controller's, and the animator speed while it plays.
//   { "animatorOverrideController": "anim/troop/troop.controller.json",
//     "anims": { "m_keys": [0, 1000, ...],
//                "m_values": [ { "overrideClip": "", "speed": 1 }, ... ] } }
// An empty overrideClip keeps the controller's clip.
#pragma once

#include "config/ConfigRef.h"
#include "troops/AnimIdentifiers.h"
#include "util/SerializableDictionary.h"

#include "engine/core/Archive.h"
#include "engine/core/AssetRef.h"

#include <filesystem>
#include <memory>
#include <vector>

class AnimUnitConfig {
public:
    const tw::AssetRef& OverrideClip() const { return overrideClip; }
    void SetOverrideClip(tw::AssetRef clip) { overrideClip = std::move(clip); }
    float Speed() const { return speed; }

    void Serialize(tw::Archive& ar) {
        ar.Field("overrideClip", overrideClip);
        ar.Field("speed", speed, 0.f, 100.f);
    }

private:
    tw::AssetRef overrideClip;
    float speed = 1.f;
};

class TroopAnimConfig : public ConfigAsset {
public:
    // Read once per file and shared by every troop of the kinds naming it; null (errors
    // appended, or logged when no list is given) when the file is missing or faulty.
    static std::shared_ptr<const TroopAnimConfig> Load(
        const tw::AssetRef& ref, std::vector<tw::SerialError>* errors = nullptr);
    // Reads the file afresh from a content folder (root empty: through tw::Assets).
    static std::shared_ptr<TroopAnimConfig> Read(const std::filesystem::path& root,
                                                 const tw::AssetRef& ref,
                                                 std::vector<tw::SerialError>& errors);
    // Forgets the files read so far (tests that change content).
    static void ReleaseAll();

    // A type the kind does not list is a content error (std::out_of_range).
    const AnimUnitConfig& operator[](AnimType type) const { return anims.Get(type); }
    const tw::AssetRef& AnimatorOverrideController() const { return animatorOverrideController; }

    // The controller the kind's clips were made for; the animator on the template names
    // it, so it is only read by the content check.
    tw::AssetRef animatorOverrideController;
    Orvel::Util::SerializableDictionary<AnimType, AnimUnitConfig> anims;

    void Serialize(tw::Archive& ar) {
        ar.Field("animatorOverrideController", animatorOverrideController);
        ar.Field("anims", anims);
    }
};
