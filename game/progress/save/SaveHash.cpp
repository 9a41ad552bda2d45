/*
 * Turns UTF-8 text into UTF-16 code units and hashes those with 32-bit FNV-1a. One decoder feeds
 * both the string conversion and the streaming hash, so HashCodeText gives the decimal form of
 * HashUtf16(Utf8ToUtf16(text)) without building the string. The two hash loops must stay the same,
 * and a change to their result or to the decoder's makes existing hash files stop matching.
 */
#include "progress/save/SaveHash.h"

namespace Orvel::LumoSave {

namespace {

// Decodes UTF-8 and hands each UTF-16 code unit to emit, without building a string.
template <typename Emit>
void ForEachUtf16Unit(std::string_view s, Emit&& emit) {
    const size_t n = s.size();
    size_t i = 0;
    auto cont = [&](size_t k) {
        return k < n && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80;
    };
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0;
        // Stays 0 unless a complete, valid sequence is found; E2 82 at the end of the text thus
        // gives two U+FFFD, one per byte.
        size_t len = 0;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if (c >= 0xC2 && c <= 0xDF && cont(i + 1)) {
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF && cont(i + 1) && cont(i + 2)) {
            cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
            // Overlong forms and UTF-16 surrogates are not valid UTF-8.
            if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) len = 3;
        } else if (c >= 0xF0 && c <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
                 ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
            if (cp >= 0x10000 && cp <= 0x10FFFF) len = 4;
        }
        if (len == 0) {
            emit(u'\uFFFD');
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // Surrogate pair: U+1F600 leaves 0xF600, whose upper bits give 0xD83D and whose lower
            // ten bits give 0xDE00.
            cp -= 0x10000;
            emit(static_cast<char16_t>(0xD800 + (cp >> 10)));
            emit(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            emit(static_cast<char16_t>(cp));
        }
        i += len;
    }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    // Enough for any input, as no sequence gives more units than it has bytes.
    out.reserve(s.size());
    ForEachUtf16Unit(s, [&](char16_t u) { out.push_back(u); });
    return out;
}

int32_t HashUtf16(std::u16string_view units) {
    uint32_t h = 2166136261u;
    for (char16_t u : units) {
        h ^= static_cast<uint32_t>(u);
        h *= 16777619u;
    }
    return static_cast<int32_t>(h);
}

}  // namespace Orvel::LumoSave

namespace Orvel::LumoSave {

std::string HashCodeText(std::string_view utf8) {
    uint32_t h = 2166136261u;
    ForEachUtf16Unit(utf8, [&](char16_t u) {
        h ^= static_cast<uint32_t>(u);
        h *= 16777619u;
    });
    // Values with the top bit set come out negative: "a" hashes to 3826002220 and is written as
    // -468965076.
    return std::to_string(static_cast<int32_t>(h));
}

}  // namespace Orvel::LumoSave
