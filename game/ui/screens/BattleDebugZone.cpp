/*
 * Shows whether the debug double speed is on and toggles it. The TimescaleService holds the state;
 * the zone keeps none of its own, so Refresh must run after a change made elsewhere.
 */
#include "ui/screens/BattleDebugZone.h"

#include "flow/GameManager.h"
#include "flow/TimescaleService.h"
#include "flow/Wingman.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace {

TimescaleService* TimeScale() {
    GameManager* gm = GameManager::Ins();
    return gm && gm->Wingman() ? gm->Wingman()->timeScale() : nullptr;
}

}  // namespace

void BattleDebugZone::Serialize(tw::Archive& ar) {
    ar.Field("_x2Txt", _x2Txt);
    ar.Field("_x2Btn", _x2Btn);
}

void BattleDebugZone::Refresh() {
    TimescaleService* timeScale = TimeScale();
    // Without a game manager or wingman the service is null, which shows as x1 in white.
    const bool on = timeScale && timeScale->GetAffectStatus(TimescaleService::AffectID::DebugX2);
    if (_x2Txt) _x2Txt->SetText(on ? "x2" : "x1");
    if (_x2Btn)
        if (tw::Image* image = _x2Btn->gameObject().GetComponent<tw::Image>())
            image->SetColor(on ? tw::Color(0, 1, 0, 1) : tw::Color(1, 1, 1, 1));
}

void BattleDebugZone::X2BtnPressed() {
    if (TimescaleService* timeScale = TimeScale())
        timeScale->TurnAffect(TimescaleService::AffectID::DebugX2,
                              !timeScale->GetAffectStatus(TimescaleService::AffectID::DebugX2));
    // Reads the state back from the service, so the label shows what it reports, not what was
    // asked for.
    Refresh();
}

TW_COMPONENT(BattleDebugZone)
