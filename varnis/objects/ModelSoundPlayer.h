// Plays the model sounds that animation keys name: one of the sound record's
// ten entries at random, on the object, with the record's radii and volume.
#pragma once

#include <cstdint>

#include "ltbasedefs.h"

class ModelSoundPlayer {
public:
    static ModelSoundPlayer& GetInstance();

    // True when a sound was started: false without the record, without a
    // filled entry, or when the chosen entry names no sound file.
    bool Play(HOBJECT object, int32_t soundId);

    ModelSoundPlayer(const ModelSoundPlayer&) = delete;
    ModelSoundPlayer& operator=(const ModelSoundPlayer&) = delete;

private:
    ModelSoundPlayer() = default;
};
