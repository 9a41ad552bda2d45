// One chest card of the shop: the kind's name, how many are held, the chance of every
// content, and one button that opens a held chest or buys one for gems.
#pragma once

#include "config/ChestsConfig.h"
#include "config/Identifiers.h"
#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace tw {
class Button;
class Image;
class Text;
}  // namespace tw

class Inventory;

class ShopChestUI : public tw::Component {
public:
    // Term keys the card asks for in code: the open label and each kind's name.
    static constexpr const char* kOpenTerm = "ui/open";
    static std::string ChestNameTerm(ChestID chestID);
    static std::vector<std::string> TermKeys();

    void Setup(ChestID chestID);
    void Refresh();
    void OnShow() { Refresh(); }
    void OnChestChanged() { Refresh(); }

    // The draw table of the player's progress now, as the card lists it.
    static ChestDrawTable DrawTable(const ChestConfig& config);
    // The chance list: one "label: 12.5%" line per entry.
    static std::string RateText(ChestID chestID, const ChestDrawTable& table);
    // Opens one held chest: draws with the table's chances, credits the prize and
    // returns the message that announces it (empty when nothing was opened).
    static std::string OpenChest(ChestID chestID, const ChestDrawTable& table);

    ChestID chestID() const { return _chestID; }
    int gemPrice() const { return _gemPrice; }
    tw::Button* openBtn() const { return _openBtn; }
    bool buttonActs() const { return _buttonActs; }
    std::string nameText() const;
    std::string quantityText() const;
    std::string buttonText() const;
    std::string rateText() const;

    void Serialize(tw::Archive& ar) override;

private:
    void OpenOrBuy(int quantity, const ChestDrawTable& table);

    tw::Text* _chestNameTxt = nullptr;
    tw::Text* _quantityTxt = nullptr;
    tw::Text* _openBtnTxt = nullptr;
    tw::Button* _openBtn = nullptr;
    tw::Image* _chestIcon = nullptr;
    tw::Text* _rateTxt = nullptr;
    // Gems one chest of this kind costs in the shop.
    int _gemPrice = 30;
    ChestID _chestID = ChestID::Gem;
    const ChestConfig* _config = nullptr;
    bool _buttonActs = false;
};
