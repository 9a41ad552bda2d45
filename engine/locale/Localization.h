// Translation of term keys into the current language. Each language is one terms file,
// <terms folder>/<language>.terms (see TermTable.h for the format), read on the first
// translation after start-up or after a language change, so nothing needs an explicit
// start-up call. Needs: base (log), core (asset files).
//
// A term the current language lacks gives no text and is reported once, as a warning
// naming the term and the language; missingTerms() lists them all for tools and tests.
#pragma once

#include "engine/core/AssetRef.h"
#include "engine/locale/TermTable.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tw {

class Localization {
public:
    // A language code such as "en"; the terms are read again on the next translation.
    static void SetLanguage(std::string language);
    static const std::string& currentLanguage();
    // Folder (asset reference) of the terms files; "terms" unless a test changes it.
    static void SetTermsFolder(std::string folder);
    static AssetRef TermsFileOf(std::string_view language);

    // Reads the current language's terms now. False when the file is missing or has
    // faults; every fault is logged as an error with the file and line, and the good
    // lines are used anyway.
    static bool LoadCurrentLanguage();
    // The current language's table (read first when needed).
    static const TermTable& terms();

    // The text of the term in the current language, or none. With fixForRTL, a text of a
    // right-to-left language is turned into display order for our left-to-right text
    // renderer; numbers keep their reading order.
    static std::optional<std::string> GetTranslation(std::string_view term, bool fixForRTL = true);

    static bool IsRightToLeft(std::string_view language);
    // Reverses each line by code point, keeping runs of digits in their order.
    static std::string FixForRTL(std::string_view text);

    static const std::set<std::string, std::less<>>& missingTerms();
    // Back to English and the default folder, with nothing loaded or reported (tests).
    static void Reset();
};

}  // namespace tw
