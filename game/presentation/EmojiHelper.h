// Inline sprite tags of the text renderer that draw the coin and gem icons inside texts.
#pragma once

#include <string_view>

class EmojiHelper {
public:
    static constexpr std::string_view Coin = "<sprite=0>";
    static constexpr std::string_view Gem = "<sprite=1>";
};
