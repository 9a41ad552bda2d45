// Music and sound clips. Clips are asset paths resolved by the audio code when played,
// so a clip that does not exist yet is reported then, not when configuration loads.
#pragma once

#include "config/Classify.h"
#include "config/ConfigRef.h"
#include "config/Identifiers.h"
#include "util/OrvelExtensions.h"
#include "util/SerializableDictionary.h"

#include "engine/core/Archive.h"
#include "engine/core/AssetRef.h"

#include <vector>

using AudioClipRef = tw::AssetRef;

// Two single clips with no choice between variants, read directly as public fields.
class MusicConfig {
public:
    AudioClipRef menu;
    AudioClipRef battle;
    void Serialize(tw::Archive& ar) {
        ar.Field("menu", menu);
        ar.Field("battle", battle);
    }
};

// Battle sounds come in three forms: a single clip, a clip per attacker kind, and a list of
// variants from which one is picked. The first two are handed out by reference, the third by
// pointer.
class BattleSoundConfig {
public:
    const AudioClipRef& BoatGore() const { return _boatGore; }
    // A missing attacker kind is a content error (std::out_of_range).
    const AudioClipRef& StartWaves(AttackerID id) const { return _startWaves.Get(id); }
    const AudioClipRef& FinalWave() const { return _finalWave; }
    const AudioClipRef& ThrowTorch() const { return _throwTorch; }
    // The pick is made anew on each call, so keep the pointer if the same clip is needed twice.
    const AudioClipRef* TeamSelect() const { return OvRandomElement(_teamSelects); }
    const AudioClipRef* AreaSelect() const { return OvRandomElement(_areaSelects); }
    const AudioClipRef& RecoverDone() const { return _recoverDone; }
    const AudioClipRef* LastHit() const { return OvRandomElement(_lastHits); }

    // The strings name the stored fields. If a member is renamed, its string has to stay as it is,
    // or existing data no longer matches.
    void Serialize(tw::Archive& ar) {
        ar.Field("_boatGore", _boatGore);
        ar.Field("_startWaves", _startWaves);
        ar.Field("_finalWave", _finalWave);
        ar.Field("_throwTorch", _throwTorch);
        ar.Field("_teamSelects", _teamSelects);
        ar.Field("_areaSelects", _areaSelects);
        ar.Field("_recoverDone", _recoverDone);
        ar.Field("_lastHits", _lastHits);
    }

    // Replaces the whole list, so pointers obtained earlier from TeamSelect are no longer valid.
    void SetTeamSelects(std::vector<AudioClipRef> clips) { _teamSelects = std::move(clips); }

private:
    AudioClipRef _boatGore;
    Orvel::Util::SerializableDictionary<AttackerID, AudioClipRef> _startWaves;
    AudioClipRef _finalWave;
    AudioClipRef _throwTorch;
    std::vector<AudioClipRef> _teamSelects;
    std::vector<AudioClipRef> _areaSelects;
    AudioClipRef _recoverDone;
    std::vector<AudioClipRef> _lastHits;
};

// Interface sounds, mostly one fixed clip per event; only the recover button picks among variants.
class UISoundConfig {
public:
    const AudioClipRef& VictoryShow() const { return _victoryShow; }
    const AudioClipRef& DefeatShow() const { return _defeatShow; }
    // Uses the same lookup as the start waves above, so a commander without an entry is an error
    // and not a silent button.
    const AudioClipRef& CommandersSelect(CommanderID id) const { return _commandersSelect.Get(id); }
    const AudioClipRef& MapSelect() const { return _mapSelect; }
    const AudioClipRef& UpgradeBtn() const { return _upgradeBtn; }
    const AudioClipRef& DeployBtn() const { return _deployBtn; }
    const AudioClipRef& CommonBtn() const { return _commonBtn; }
    const AudioClipRef* RecoverBtn() const { return OvRandomElement(_recoversBtn); }
    const AudioClipRef& RestartBtn() const { return _restartBtn; }
    const AudioClipRef& ContinueBtn() const { return _continueBtn; }

    void Serialize(tw::Archive& ar) {
        ar.Field("_victoryShow", _victoryShow);
        ar.Field("_defeatShow", _defeatShow);
        ar.Field("_commandersSelect", _commandersSelect);
        ar.Field("_mapSelect", _mapSelect);
        ar.Field("_upgradeBtn", _upgradeBtn);
        ar.Field("_deployBtn", _deployBtn);
        ar.Field("_commonBtn", _commonBtn);
        ar.Field("_recoversBtn", _recoversBtn);
        ar.Field("_restartBtn", _restartBtn);
        ar.Field("_continueBtn", _continueBtn);
    }

private:
    AudioClipRef _victoryShow, _defeatShow;
    Orvel::Util::SerializableDictionary<CommanderID, AudioClipRef> _commandersSelect;
    AudioClipRef _mapSelect, _upgradeBtn, _deployBtn, _commonBtn;
    std::vector<AudioClipRef> _recoversBtn;
    AudioClipRef _restartBtn, _continueBtn;
};

// The clips of one troop kind. Only the attack has variants.
class TroopSoundConfig {
public:
    const AudioClipRef& Run() const { return _run; }
    const AudioClipRef* Attack() const { return OvRandomElement(_attack); }
    const AudioClipRef& Dead() const { return _dead; }
    const AudioClipRef& Skill() const { return _skill; }
    void Serialize(tw::Archive& ar) {
        ar.Field("_run", _run);
        ar.Field("_attack", _attack);
        ar.Field("_dead", _dead);
        ar.Field("_skill", _skill);
    }

private:
    AudioClipRef _run;
    // Starts with two empty references, so the list already has elements before any data is read,
    // unlike the variant lists of the other classes.
    std::vector<AudioClipRef> _attack{AudioClipRef(), AudioClipRef()};
    AudioClipRef _dead;
    AudioClipRef _skill;
};

// Three separate dictionaries, because attackers, defenders and commanders are identified by
// different ID types. The reference GetTroop returns leads into one of them and lasts only as long
// as that entry.
class TroopsSoundConfig : public ConfigAsset {
public:
    // By the kind a Classify resolves to; a missing kind is a content error.
    const TroopSoundConfig& GetTroop(const Classify& c) const {
        // The order of the tests matters. The side comes first, so an attacker is looked up by its
        // attacker ID without further questions; commanders come before the last line, which would
        // otherwise look them up by defender ID.
        if (c.sideID() == SideID::Attack) return _attackers.Get(c.attackerID());
        if (c.IsCommander()) return _commanders.Get(c.commanderID());
        return _defenders.Get(c.defenderID());
    }
    void Serialize(tw::Archive& ar) {
        ar.Field("_defenders", _defenders);
        ar.Field("_commanders", _commanders);
        ar.Field("_attackers", _attackers);
    }

private:
    Orvel::Util::SerializableDictionary<DefenderID, TroopSoundConfig> _defenders;
    Orvel::Util::SerializableDictionary<CommanderID, TroopSoundConfig> _commanders;
    Orvel::Util::SerializableDictionary<AttackerID, TroopSoundConfig> _attackers;
};

// Interface and battle sounds are held by value and stored in place.
class SoundConfig {
public:
    UISoundConfig ui;
    BattleSoundConfig battle;
    // A reference to an asset of its own, so the troop sounds are stored apart from the rest and
    // the reference can be empty.
    ConfigRef<TroopsSoundConfig> troops;
    void Serialize(tw::Archive& ar) {
        ar.Field("ui", ui);
        ar.Field("battle", battle);
        ar.Field("troops", troops);
    }
};

// The root of the audio data: serializing it descends through music and sound into the nested
// groups, each of which names its own fields.
class AudioConfig : public ConfigAsset {
public:
    MusicConfig music;
    SoundConfig sound;
    void Serialize(tw::Archive& ar) {
        ar.Field("music", music);
        ar.Field("sound", sound);
    }
};
