#pragma once
// A line of text kept within the room it is drawn in. Game thread only.

#include <string>
#include <string_view>

#include "platform/core/types.h"

// `text` as drawn in `dc`'s font within `width` pixels: whole when it fits,
// else cut and ended with "..." so that it reads as cut; empty when not even
// "..." fits.
std::string FitTextToWidth(plat::HDC dc, std::string_view text, int width);
