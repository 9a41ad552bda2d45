// Marks the persistent root: it survives every scene unload, and the copy that comes
// with a later load of the home scene removes itself.
#pragma once

#include "util/Singleton.h"

class PersistentObjects : public Orvel::Util::PersistentSingleton<PersistentObjects> {};
