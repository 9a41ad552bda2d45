// The engine's audio: clips by asset reference and sources that play them.
//
// Offers:
//   AudioDevice   opens SDL_mixer output (or stays silent), records every play request
//   AudioClip     an OGG file by asset reference ("audio/sfx/tap.ogg"), cached
//   AudioSource   component: looping music or sounds, overlapping one-shots, mute, volume
// The build renders content/audio (scores and sound recipes) into generated/audio.
//
// Needs: engine/core (components, Assets, Time), SDL2, SDL2_mixer.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
