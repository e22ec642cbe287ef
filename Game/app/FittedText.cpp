/*
 * Measures the text in the DC's font. When the whole text is too wide, it tries ever shorter
 * beginnings followed by "...", down to "..." alone, and returns the first that fits. A failed
 * measurement counts as not fitting.
 */
#include "Game/app/FittedText.h"

#include "platform/gdi/text.h"

using namespace plat;

std::string FitTextToWidth(HDC dc, std::string_view text, int width) {
  const auto fits = [&](std::string_view t) {
    SIZE size{};
    return GetTextExtentPoint32(dc, t.data(), static_cast<int>(t.size()), &size) && size.cx <= width;
  };
  if (fits(text)) return std::string(text);
  std::string shown;
  for (std::size_t kept = text.size(); kept-- > 0;) {
    shown.assign(text.substr(0, kept)).append("...");
    if (fits(shown)) return shown;
  }
  return {};
}
