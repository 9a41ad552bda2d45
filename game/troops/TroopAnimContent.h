// The content check of the troops' animation: every clip under anim/ (its format, bones
// of the humanoid troop rig only, events the troop animator handles), every animator
// controller there (a humanoid skeleton, one state per AnimType, clips that exist) and
// the animation configuration of every troop kind (an entry per AnimType, clips that
// exist). A file a configuration names but that does not exist is a warning, as
// elsewhere in the check; everything else is an error with the file and field.
#pragma once

#include "engine/core/Archive.h"

#include <string>
#include <vector>

class TroopsConfig;

void CheckTroopAnimContent(const std::string& contentDir, const TroopsConfig* troops,
                           std::vector<tw::SerialError>& errors,
                           std::vector<tw::SerialError>& warnings);
