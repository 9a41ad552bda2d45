/*
 * Keeps one process-wide translation state and answers term lookups from it. Changing the language
 * or folder only marks the table as not loaded; the next call to terms() reads the file.
 * GetTranslation goes through terms(), records terms that are not found, and passes the text of
 * right-to-left languages through FixForRTL, which handles each line by itself.
 */
#include "engine/locale/Localization.h"

#include "engine/base/Log.h"
#include "engine/core/Assets.h"

#include <vector>

namespace tw {

namespace {

struct State {
    std::string language = "en";
    std::string folder = "terms";
    bool loaded = false;
    TermTable table;
    std::set<std::string, std::less<>> missing;
};

State& S() {
    // Built on first use, so other static initialisers can already ask for translations.
    static State state;
    return state;
}

bool IsDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

// Splits UTF-8 into code points, each kept as its bytes; malformed bytes stay single.
std::vector<std::string_view> CodePoints(std::string_view text) {
    std::vector<std::string_view> out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte alone gives the length: 0xD7 >> 5 is 6, so two bytes. The bytes that
        // follow are not checked.
        size_t n = c < 0x80           ? 1
                   : (c >> 5) == 0x6  ? 2
                   : (c >> 4) == 0xE  ? 3
                   : (c >> 3) == 0x1E ? 4
                                      : 1;
        // A sequence cut off by the end of the text falls back to one byte, which keeps i within
        // the text.
        if (i + n > text.size()) n = 1;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

// "ab12c" splits into a, b, 12, c and comes out as "c12ba".
std::string FixLine(std::string_view line) {
    std::vector<std::string_view> cps = CodePoints(line);
    // Groups: a run of digits is one group, any other code point is its own group;
    // groups are reversed, their insides are not.
    std::vector<std::string> groups;
    for (size_t i = 0; i < cps.size();) {
        if (cps[i].size() == 1 && IsDigit(static_cast<unsigned char>(cps[i][0]))) {
            std::string run;
            while (i < cps.size() && cps[i].size() == 1 &&
                   IsDigit(static_cast<unsigned char>(cps[i][0])))
                run += cps[i++];
            groups.push_back(std::move(run));
        } else {
            groups.emplace_back(cps[i++]);
        }
    }
    std::string out;
    out.reserve(line.size());
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) out += *it;
    return out;
}

}  // namespace

void Localization::SetLanguage(std::string language) {
    // Setting the same language again keeps the loaded table and the list of reported terms.
    if (language == S().language) return;
    S().language = std::move(language);
    S().loaded = false;
    S().missing.clear();
}

const std::string& Localization::currentLanguage() {
    return S().language;
}

void Localization::SetTermsFolder(std::string folder) {
    S().folder = std::move(folder);
    S().loaded = false;
}

AssetRef Localization::TermsFileOf(std::string_view language) {
    return AssetRef(S().folder + "/" + std::string(language) + ".terms");
}

bool Localization::LoadCurrentLanguage() {
    State& s = S();
    // Set before the read, so a file that cannot be read is not tried again on each lookup; the
    // terms then count as missing.
    s.loaded = true;
    // Drops the previous texts first, so a failed read cannot leave another language's table in
    // place.
    s.table = TermTable();
    AssetRef file = TermsFileOf(s.language);
    std::string error;
    std::optional<std::string> text = Assets::ReadText(file, &error);
    if (!text) {
        LogError("{0}: {1}", file.path, error);
        return false;
    }
    std::vector<SerialError> errors;
    s.table = TermTable::Parse(*text, file.path, errors);
    for (const SerialError& e : errors) LogError("{0}", e.ToString());
    return errors.empty();
}

const TermTable& Localization::terms() {
    if (!S().loaded) LoadCurrentLanguage();
    return S().table;
}

std::optional<std::string> Localization::GetTranslation(std::string_view term, bool fixForRTL) {
    const std::string* text = terms().Find(term);
    if (!text) {
        State& s = S();
        // The set limits the warning to one per term until the language changes or Reset runs.
        if (s.missing.find(term) == s.missing.end()) {
            s.missing.emplace(term);
            LogWarning("Missing term {0} in language {1}", term, s.language);
        }
        return std::nullopt;
    }
    if (fixForRTL && IsRightToLeft(S().language)) return FixForRTL(*text);
    return *text;
}

bool Localization::IsRightToLeft(std::string_view language) {
    // "ar-EG" and "ar_EG" both give "ar"; without a separator the whole code is compared. The
    // comparison is case-sensitive.
    std::string_view base = language.substr(0, language.find_first_of("-_"));
    return base == "ar" || base == "he" || base == "fa" || base == "ur";
}

std::string Localization::FixForRTL(std::string_view text) {
    std::string out;
    size_t pos = 0;
    // Lines are reversed one by one so that their order stays: "ab\ncd" becomes "ba\ndc". An empty
    // text passes once and gives an empty result.
    while (true) {
        size_t end = text.find('\n', pos);
        out += FixLine(text.substr(pos, end == std::string_view::npos ? end : end - pos));
        if (end == std::string_view::npos) break;
        out += '\n';
        pos = end + 1;
    }
    return out;
}

const std::set<std::string, std::less<>>& Localization::missingTerms() {
    return S().missing;
}

void Localization::Reset() {
    S() = State();
}

}  // namespace tw
