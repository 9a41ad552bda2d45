/*
 * Shows one chest kind and lets the player open or buy it. Setup binds the card to a kind and its
 * configuration; Refresh then rereads the inventory, rebuilds the draw table and rebinds the
 * button with the quantity and table just shown. A press runs OpenOrBuy, which either trades gems
 * for one chest or has OpenChest draw a prize and passes its message to the UI manager. A
 * completed purchase or opening ends in Refresh, so the next press works from new values.
 */
#include "ui/screens/ShopChestUI.h"

#include "ui/screens/UIManager.h"

#include "config/GameConfig.h"
#include "flow/GameManager.h"
#include "flow/Shortcut.h"
#include "presentation/EmojiHelper.h"
#include "presentation/TermHelper.h"
#include "progress/Formation.h"
#include "progress/Inventory.h"
#include "progress/Progress.h"
#include "progress/ProgressData.h"
#include "util/RandomUtil.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>

namespace {

// Converts three random values from HSV to RGB by hue sector. hp places the hue in one of six
// sectors, c is the chroma, x the second strongest channel before the lift, and m the lift added
// to all three. With h 0.25, s 0.5 and v 0.8, c is 0.4, hp 1.5 and x 0.2; the second sector gives
// (0.2, 0.4, 0), and m of 0.4 raises it to (0.6, 0.8, 0.4).
tw::Color RandomHsvColor() {
    const float h = tw::Random::Value(), s = tw::Random::Value(), v = tw::Random::Value();
    const float c = v * s, hp = h * 6.f, x = c * (1.f - std::fabs(std::fmod(hp, 2.f) - 1.f));
    float r = 0, g = 0, b = 0;
    if (hp < 1)
        r = c, g = x;
    else if (hp < 2)
        r = x, g = c;
    else if (hp < 3)
        g = c, b = x;
    else if (hp < 4)
        g = x, b = c;
    else if (hp < 5)
        r = x, b = c;
    else
        r = c, b = x;
    const float m = v - c;
    return tw::Color(r + m, g + m, b + m, 1.f);
}

}  // namespace

void ShopChestUI::Serialize(tw::Archive& ar) {
    ar.Field("_chestNameTxt", _chestNameTxt);
    ar.Field("_quantityTxt", _quantityTxt);
    ar.Field("_openBtnTxt", _openBtnTxt);
    ar.Field("_openBtn", _openBtn);
    ar.Field("_chestIcon", _chestIcon);
    ar.Field("_rateTxt", _rateTxt);
    ar.Field("_gemPrice", _gemPrice, 1, 1000000);
}

// Setup and TermKeys both build the key here, so the listed keys match the ones looked up.
std::string ShopChestUI::ChestNameTerm(ChestID chestID) {
    return fmt::format("ui/chest-{0}", chestID);
}

std::vector<std::string> ShopChestUI::TermKeys() {
    std::vector<std::string> keys{kOpenTerm};
    for (ChestID id : EnumValues<ChestID>()) keys.push_back(ChestNameTerm(id));
    return keys;
}

void ShopChestUI::Setup(ChestID chestID) {
    _chestID = chestID;
    const GameConfig* config = Shortcut::Config();
    // Reset first, so a card set up again for another kind does not keep the earlier configuration
    // when the lookup fails. A null here leads Refresh to use an empty draw table.
    _config = nullptr;
    if (config && config->Chests()) {
        try {
            _config = &config->Chests()->GetChest(chestID);
        } catch (const std::out_of_range&) {
            tw::LogError("ShopChestUI: no chest configuration for {0}", chestID);
        }
    }
    if (_chestNameTxt)
        _chestNameTxt->SetText(
            TermHelper::Translate(ChestNameTerm(chestID)).value_or(fmt::format("{0}", chestID)));
    if (_chestIcon) _chestIcon->SetColor(RandomHsvColor());
    Refresh();
}

ChestDrawTable ShopChestUI::DrawTable(const ChestConfig& config) {
    ProgressData* data = Progress::data();
    ChestOwnership owned;
    // Without progress data both checks answer false, so the table is built as if the player owned
    // nothing.
    owned.ownsItem = [data](ItemID id) { return data && data->inventory().IsOwnedThisItem(id); };
    owned.ownsCommander = [data](CommanderID id) {
        return data && data->formation().IsOwnedThisCommander(id);
    };
    return config.GetIDQuantitysPercents(owned);
}

std::string ShopChestUI::RateText(ChestID chestID, const ChestDrawTable& table) {
    std::string out;
    // Stops at the shorter list, so an ID is printed only together with its chance.
    for (size_t i = 0; i < table.ids.size() && i < table.percents.size(); ++i) {
        std::string name;
        switch (chestID) {
            case ChestID::Commander:
                name = fmt::format("{0}", static_cast<CommanderID>(table.ids[i]));
                break;
            case ChestID::Item:
                name = fmt::format("{0}", static_cast<ItemID>(table.ids[i]));
                break;
            // For a gem chest the entry is itself the number of gems, not an enum value; OpenChest
            // credits that same number.
            case ChestID::Gem:
                name = std::to_string(table.ids[i]);
                break;
            default:
                throw std::logic_error("ShopChestUI: chest kind not implemented");
        }
        // The table holds fractions, so 0.125 is printed as 12.5%.
        out += fmt::format("{0}: {1:.1f}%\n", name, table.percents[i] * 100.0);
    }
    return out;
}

std::string ShopChestUI::OpenChest(ChestID chestID, const ChestDrawTable& table) {
    ProgressData* data = Progress::data();
    // Leaves before the inventory is changed when there is no progress, no held chest or nothing
    // to draw.
    if (!data || data->inventory()[chestID] <= 0 || table.ids.empty()) return {};
    data->inventory().OnChestOpenned(chestID);
    // The index is drawn from percents but used to read ids, so both lists have to be parallel and
    // equally long.
    const int index = Orvel::Util::RandomUtil::RandomElementWithWeight(table.percents);
    const int value = table.ids[static_cast<size_t>(index)];
    switch (chestID) {
        case ChestID::Commander:
            data->formation().CreateNewTeam(static_cast<CommanderID>(value));
            return fmt::format("+ Commander: {0}", static_cast<CommanderID>(value));
        case ChestID::Item:
            data->inventory().OnEarn(static_cast<ItemID>(value));
            return fmt::format("+ Item: {0}", static_cast<ItemID>(value));
        case ChestID::Gem:
            data->inventory().OnEarn(CurrencyID::Gem, value);
            return fmt::format("+ Gem: {0}", value);
        default:
            throw std::logic_error("ShopChestUI: chest kind not implemented");
    }
}

void ShopChestUI::Refresh() {
    ProgressData* data = Progress::data();
    const int quantity = data ? data->inventory()[_chestID] : 0;
    if (_quantityTxt) _quantityTxt->SetText(std::to_string(quantity));
    const int gems = data ? data->inventory()[CurrencyID::Gem] : 0;
    // A held chest is enough whatever the gems; the price matters only when none is held. With a
    // price of 30 and no chest, 29 gems grey the button and 30 enable it.
    _buttonActs = quantity > 0 || gems >= _gemPrice;
    if (_openBtnTxt)
        _openBtnTxt->SetText(quantity > 0 ? TermHelper::Translate(kOpenTerm).value_or("Open")
                                          : fmt::format("{0} {1}", _gemPrice, EmojiHelper::Gem));
    ChestDrawTable table = _config ? DrawTable(*_config) : ChestDrawTable{};
    if (_rateTxt) _rateTxt->SetText(RateText(_chestID, table));
    if (_openBtn) {
        // The old listener captured an earlier quantity and table; left in place, it would run
        // alongside the new one on a single press.
        _openBtn->onClick.RemoveAllListeners();
        // A price the player cannot pay shows greyed and does nothing.
        if (tw::Image* look = _openBtn->gameObject().GetComponent<tw::Image>())
            look->SetColor(_buttonActs ? tw::Color(1, 1, 1, 1) : tw::Color(0.5f, 0.5f, 0.5f, 1));
        if (_buttonActs)
            _openBtn->onClick.AddListener([this, quantity, table] { OpenOrBuy(quantity, table); });
    }
}

void ShopChestUI::OpenOrBuy(int quantity, const ChestDrawTable& table) {
    ProgressData* data = Progress::data();
    if (!data) return;
    // This is the count captured when the button was bound, so the press takes the branch its
    // label announced.
    if (quantity <= 0) {
        tw::Log("Buy");
        // Checked again at press time, because the listener relies on a balance read at the last
        // refresh.
        if (data->inventory()[CurrencyID::Gem] < _gemPrice) return;
        data->inventory().OnSpent(CurrencyID::Gem, _gemPrice);
        // The bought chest joins the held ones and is not opened yet; that takes another press
        // after the refresh.
        data->inventory().OnEarn(_chestID, 1);
        Refresh();
        return;
    }
    tw::Log("Open");
    const std::string message = OpenChest(_chestID, table);
    if (!message.empty())
        if (GameManager* gm = GameManager::Ins(); gm && gm->UIManager())
            gm->UIManager()->RequestShowMessage(message);
    Refresh();
}

std::string ShopChestUI::nameText() const {
    return _chestNameTxt ? _chestNameTxt->text() : "";
}
std::string ShopChestUI::quantityText() const {
    return _quantityTxt ? _quantityTxt->text() : "";
}
std::string ShopChestUI::buttonText() const {
    return _openBtnTxt ? _openBtnTxt->text() : "";
}
std::string ShopChestUI::rateText() const {
    return _rateTxt ? _rateTxt->text() : "";
}

TW_COMPONENT(ShopChestUI)
