// Every UI picture found by a fixed naming scheme from the sprite atlases, resolved once
// at start-up into tables indexed by identifier position and level.
#pragma once

#include "config/Identifiers.h"

#include <memory>
#include <string>

namespace tw {
class Sprite;
}

class SpriteHelper {
public:
    static void RuntimeSetup();
};
