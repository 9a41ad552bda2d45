/*
 * Paints one team onto a card and remembers that team, so the card can be painted again later.
 * Setup has to run first, because greying the card works on the images it collects.
 * SetProgressTeam fills in name, pictures and class badge and ends in ShowEnergy, which sets the
 * energy images and decides between colour and grey.
 */
#include "ui/screens/CommanderUI.h"

#include "presentation/SpriteHelper.h"
#include "presentation/TermHelper.h"
#include "progress/ProgressTeam.h"

#include "engine/base/Log.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <algorithm>

namespace {

// A lookup that found nothing keeps the picture the layout gave.
void SetSpriteIfAny(tw::Image* image, const tw::Sprite* sprite) {
    SpriteHelper::Apply(image, sprite);
}

}  // namespace

void CommanderUI::Serialize(tw::Archive& ar) {
    ar.Field("_commanderIDTxt", _commanderIDTxt);
    ar.Field("_frameImg", _frameImg);
    ar.Field("_avatarImg", _avatarImg);
    ar.Field("_flagMini", _flagMini);
    ar.Field("_classImg", _classImg);
    ar.Field("_energies", _energies);
    ar.Field("_energyOn", _energyOn);
    ar.Field("_energyOff", _energyOff);
    ar.Field("_button", _button);
}

void CommanderUI::Setup() {
    // Emptied first, so a repeated Setup does not list an image twice. Images added under the card
    // later are not greyed until Setup runs again.
    _images.clear();
    gameObject().GetComponentsInChildren<tw::Image>(_images, true);
}

tw::Transform* CommanderUI::avatarImg() const {
    return _avatarImg ? &_avatarImg->transform() : nullptr;
}

std::string CommanderUI::nameText() const {
    return _commanderIDTxt ? _commanderIDTxt->text() : std::string();
}

void CommanderUI::SetContentVisible(bool isVisible) {
    if (_commanderIDTxt) _commanderIDTxt->gameObject().SetActive(isVisible);
    if (_avatarImg) _avatarImg->gameObject().SetActive(isVisible);
    if (_flagMini) _flagMini->gameObject().SetActive(isVisible);
    // The energy images are switched together through the parent of the first one, so they are
    // expected to share that parent.
    if (!_energies.empty() && _energies.front() && _energies.front()->transform().parent())
        _energies.front()->transform().parent()->gameObject().SetActive(isVisible);
}

void CommanderUI::SetProgressTeam(ProgressTeam* team) {
    // The card only borrows the team: the pointer is kept for RefreshWithCurrentTeam, so the team
    // must outlive its use here.
    _progressTeam = team;
    SetContentVisible(true);
    if (!team) return;
    // Without a text for the commander, the lookup key itself is shown as the name.
    if (_commanderIDTxt)
        _commanderIDTxt->SetText(TermHelper::CommanderName(team->commanderID())
                                     .value_or(TermHelper::Key::CommanderName(team->commanderID())));
    SetSpriteIfAny(_avatarImg, SpriteHelper::GetCommander(team->commanderID()));
    SetSpriteIfAny(_flagMini, SpriteHelper::GetCommanderFlagMini(team->commanderID()));
    if (_classImg) {
        const tw::Sprite* icon = SpriteHelper::GetDefenderIcon(team->classID(), team->classLevel());
        SetSpriteIfAny(_classImg, icon);
        // The parent is switched, not just the icon, so a team without a class icon shows no empty
        // badge.
        if (tw::Transform* badge = _classImg->transform().parent())
            badge->gameObject().SetActive(icon != nullptr);
    }
    ShowEnergy(team->energy());
}

void CommanderUI::SetProgressTeamFakeEnergy(ProgressTeam* team, int energy) {
    // The order matters: SetProgressTeam paints the team's own energy, which the second call then
    // replaces. A later RefreshWithCurrentTeam brings the real value back.
    SetProgressTeam(team);
    ShowEnergy(energy);
}

void CommanderUI::ShowEnergy(int energy) {
    // Too high a value is only logged and painting goes on. With three images, energy 2 lights the
    // first two and leaves the third off; 0 turns them all off and greys the card.
    if (energy > kEnergyMax) tw::LogError("Handle this case UI");
    _energyShown = energy;
    for (size_t i = 0; i < _energies.size(); ++i)
        if (_energies[i]) _energies[i]->SetSprite(static_cast<int>(i) < energy ? _energyOn : _energyOff);
    SetImagesGrayscale(energy > 0);
}

void CommanderUI::RefreshWithCurrentTeam() {
    SetProgressTeam(_progressTeam);
}

void CommanderUI::SetOnlySprite(const std::string& spriteName) {
    if (_frameImg) _frameImg->SetSprite(spriteName);
    SetContentVisible(false);
}

void CommanderUI::SetNameTxt(float tScale) {
    if (_commanderIDTxt && _commanderIDTxt->alpha() != tScale) _commanderIDTxt->SetAlpha(tScale);
}

void CommanderUI::SetImagesGrayscale(bool normalOrGrayscale) {
    _grayed = !normalOrGrayscale;
    for (tw::Image* image : _images)
        if (image && image->grayscale() != _grayed) image->SetGrayscale(_grayed);
}

TW_COMPONENT(CommanderUI)
