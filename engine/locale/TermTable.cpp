/*
 * Parses the key = text lines of a terms file into a sorted map and looks texts up by key. Parse
 * takes one line at a time through trimming, splitting, key check, unescaping and duplicate check;
 * the first check that fails adds one error and drops the line. A line enters the table only after
 * passing them all.
 */
#include "engine/locale/TermTable.h"

#include <fmt/format.h>

#include <algorithm>

namespace tw {

namespace {

// Carriage returns count as blanks, so files with Windows line ends parse the same. The result
// points into the input and is empty when there are only blanks.
std::string_view Trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool IsKeyChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '/' ||
           c == '.';
}

// The text with its escapes resolved; an unknown escape is an error (a translator's typo
// should not silently print a backslash).
bool Unescape(std::string_view raw, std::string& out, std::string& error) {
    // On failure, out holds just the part before the fault, so callers must not use it.
    out.clear();
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i + 1 >= raw.size()) {
            error = "a backslash at the end of the text (write \\\\ for a backslash)";
            return false;
        }
        // Consumes both characters of the pair, so an escaped backslash followed by n gives a
        // backslash and an n, not a line break.
        char n = raw[++i];
        if (n == 'n')
            out += '\n';
        else if (n == '\\')
            out += '\\';
        else {
            error = fmt::format("unknown escape \\{0} (use \\n or \\\\)", n);
            return false;
        }
    }
    return true;
}

}  // namespace

TermTable TermTable::Parse(std::string_view text, const std::string& file,
                           std::vector<SerialError>& errors) {
    TermTable table;
    // Lines that define each key, so a duplicate can point at the first one.
    std::map<std::string, int, std::less<>> definedAt;
    int lineNo = 0;
    size_t pos = 0;
    // A UTF-8 byte order mark from a translator's editor is not part of the first key.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
    // With <=, a text that is empty or ends in a line break yields one last empty line, which is
    // skipped; pos then passes the size and the loop ends.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = Trim(text.substr(pos, end - pos));
        // Counted before blank and comment lines are skipped, so reports match the line numbers in
        // an editor.
        ++lineNo;
        pos = end + 1;
        // A # counts only at the start of the trimmed line; later on it is part of the text.
        if (line.empty() || line.front() == '#') continue;

        auto report = [&](std::string message) {
            errors.push_back({file, fmt::format("line {0}", lineNo), std::move(message)});
        };
        // The first "=" splits the line, so "a = b=c" gives key a with text "b=c".
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            report(fmt::format("expected \"key = text\", found \"{0}\"", line));
            continue;
        }
        std::string_view key = Trim(line.substr(0, eq));
        std::string_view raw = Trim(line.substr(eq + 1));
        if (key.empty()) {
            report("expected a key before \"=\"");
            continue;
        }
        if (auto bad = std::find_if_not(key.begin(), key.end(), IsKeyChar); bad != key.end()) {
            report(fmt::format(
                "key \"{0}\": expected lower-case letters, digits and - _ / . only, found '{1}'",
                key, *bad));
            continue;
        }
        if (raw.empty()) {
            report(fmt::format("key \"{0}\": expected a text after \"=\"", key));
            continue;
        }
        std::string value, error;
        if (!Unescape(raw, value, error)) {
            report(fmt::format("key \"{0}\": {1}", key, error));
            continue;
        }
        // The first definition wins. Lines rejected above never reach definedAt, so a correct line
        // after a faulty one with the same key is accepted.
        if (auto it = definedAt.find(key); it != definedAt.end()) {
            report(fmt::format("key \"{0}\" is already defined on line {1}", key, it->second));
            continue;
        }
        definedAt.emplace(std::string(key), lineNo);
        table.terms_.emplace(std::string(key), std::move(value));
    }
    return table;
}

const std::string* TermTable::Find(std::string_view key) const {
    // The returned pointer leads into the map, so it lasts only as long as this table keeps its
    // entries.
    auto it = terms_.find(key);
    return it == terms_.end() ? nullptr : &it->second;
}

std::vector<std::string> TermTable::keys() const {
    std::vector<std::string> out;
    out.reserve(terms_.size());
    // Map order makes the list sorted by key.
    for (auto& [k, v] : terms_) out.push_back(k);
    return out;
}

}  // namespace tw
