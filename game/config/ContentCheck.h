// The content check (tidewatch --check-content): loads every configuration file under
// contentDir/config, starting from the root "config/game-config.json", and reports each
// problem as "error: <file>: <field path>: <reason>". References to files that later
// content provides (templates, clips, materials, atlases) are only warnings when the
// file is missing. Island scenes (scenes/islands/ of contentDir or of the generated
// folder) are loaded and checked: an island root with waves of 1 to 12 troops, at least
// four start areas that are gather areas, houses with a door, both looks and a burn point
// per point of health, and the reward the campaign map shows. Returns 0 when there is no
// error, 1 otherwise.
#pragma once

#include "engine/core/Archive.h"

#include <ostream>
#include <string>
#include <vector>

int RunContentCheck(const std::string& contentDir, std::ostream& out);

struct ContentReport {
    std::vector<tw::SerialError> errors;
    std::vector<tw::SerialError> warnings;
};

// The same check, returning what it found instead of printing it.
ContentReport CheckContent(const std::string& contentDir);
