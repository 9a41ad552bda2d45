#include "presentation/SpriteHelper.h"

void SpriteHelper::RuntimeSetup() {}
