// The content check of the troop templates the troops asset names: each shows a model
// that loads, on the rig its animator drives (the model named like the skeleton's root
// bone, with every bone of the skeleton). A template that does not exist yet is a
// warning elsewhere in the check; everything else is an error with the file and field.
#pragma once

#include "engine/core/Archive.h"

#include <string>
#include <vector>

class TroopsAssetConfig;

void CheckTroopTemplateContent(const std::string& contentDir, const TroopsAssetConfig& assets,
                               std::vector<tw::SerialError>& errors);
