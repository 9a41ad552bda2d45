// The hash that guards the data file against hand edits: a 32-bit signed FNV-1a over the
// text's UTF-16 code units, so the value depends on the characters, not on how UTF-8 spells
// them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Orvel::LumoSave {

// UTF-8 to UTF-16 code units. Malformed sequences become U+FFFD, one per bad byte, so
// any byte string hashes to something stable.
std::u16string Utf8ToUtf16(std::string_view utf8);

int32_t HashUtf16(std::u16string_view units);

}  // namespace Orvel::LumoSave

namespace Orvel::LumoSave {

// The hash of UTF-8 text as the hash file holds it: decimal, optional minus, no line end.
std::string HashCodeText(std::string_view utf8);

}  // namespace Orvel::LumoSave
