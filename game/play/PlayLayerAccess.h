// What every part of the play layer reaches for: the game manager, and the
// scale of the field's lengths, which are given for a 1024-pixel-wide
// design and scaled by the design width over 1024.
#pragma once

#include "shell/GameManager.h"

inline GameManager* Manager() { return GameManager::GetInstance(); }
inline float FieldScale() { return Manager()->GetDesignWidth() / 1024.0f; }
