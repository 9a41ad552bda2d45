// One language's translations: term key -> text, read from a plain text file that
// translators edit by hand. Needs: core (SerialError for reports).
//
// The format, one term per line:
//   # a comment line
//   menu/play-button = Play
//   tips/two-lines = First line\nSecond line
// Keys are lower-case ASCII letters, digits and - _ / . ; the text is everything after
// the first "=", trimmed, with \n for a line break and \\ for a backslash. Blank lines
// and lines starting with # are skipped.
#pragma once

#include "engine/core/Archive.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

class TermTable {
public:
    // Every malformed line is reported (file, "line N", what was expected) and skipped;
    // the good lines are kept.
    static TermTable Parse(std::string_view text, const std::string& file,
                           std::vector<SerialError>& errors);

    // Null when the table has no such key.
    const std::string* Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    size_t size() const { return terms_.size(); }
    std::vector<std::string> keys() const;

private:
    std::map<std::string, std::string, std::less<>> terms_;
};

}  // namespace tw
