// Small helpers the menus and the loading screen lay out with: whole-pixel
// values as they place them (the fraction dropped, toward zero), and the
// random draws of the buttons' wobble (they use the game's rand()).
#pragma once

#include <cstdlib>

namespace menu_layout {

// The integer part of v.
inline float whole(float v) { return static_cast<float>(static_cast<int>(v)); }
// The integer part of v, halved with the remainder dropped.
inline float half(float v) { return static_cast<float>(static_cast<int>(v) / 2); }
// rand() / 2^31, in [0, 1).
inline float fraction() { return static_cast<float>(static_cast<double>(std::rand()) / 2147483648.0); }
// Positive 49 times in 100.
inline float sign() { return std::rand() % 100 < 49 ? 1.0f : -1.0f; }

} // namespace menu_layout
