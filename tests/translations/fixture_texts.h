// Texts for the translation check's own test; the check reads them as it reads the game's.
#pragma once

#include "engine/texts.h"

inline constexpr const char* kFirst = QUORVANE_TEXT("fixture", "第一");
inline constexpr const char* kSecond = QUORVANE_TEXT("fixture", "第 %1 步");
