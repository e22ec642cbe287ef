/*
 * Validates and restores dialog name fields: a blank test, a change handler that puts back the
 * field's opening name when the text is emptied or blanked, and a refusal that shows the fault's
 * text and returns focus to the field. Both field helpers read the edit control into a zeroed
 * buffer of kLongestName + 1 chars, so the text always ends in a terminator.
 */
#include "Game/app/NameField.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "Game/app/CClntApp.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/edit.h"
#include "platform/user/focus.h"
#include "platform/user/window.h"

using namespace plat;

namespace {

// Longer than any of the fields' limits.
constexpr int kLongestName = 300;

}  // namespace

bool IsBlankName(std::string_view name) {
  // An empty name is blank too: all_of over no characters is true.
  return std::ranges::all_of(name, [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

void KeepFieldName(HWND window, int edit, const std::string& shown) {
  char text[kLongestName + 1] = {};
  GetDlgItemText(window, edit, text, sizeof text);
  // A field that opened blank is never refilled, so it can be emptied freely.
  if (!IsBlankName(text) || IsBlankName(shown)) return;
  SetDlgItemText(window, edit, shown.c_str());
  // Selecting 0 to -1 selects the whole text.
  SendDlgItemMessage(window, edit, EM_SETSEL, 0, -1);
}

const char* NameFaultText(NameFault fault) {
  switch (fault) {
    case NameFault::kNoName:
      return "SVNMNONE";
    case NameFault::kUnprinted:
      return "SVNMCTRL";
    case NameFault::kLeadingDot:
      return "SVNMDOTS";
    case NameFault::kTooLong:
      return "SVNMLONG";
    // Every fault not named above shares this one text ID.
    default:
      return "SVNMCHAR";
  }
}

void RefuseFieldName(CClntApp& app, HWND window, int edit, NameFault fault) {
  app.ShowTextBox(NameFaultText(fault));
  char text[kLongestName + 1] = {};
  GetDlgItemText(window, edit, text, sizeof text);
  const auto end = static_cast<WPARAM>(std::strlen(text));
  SetFocus(GetDlgItem(window, edit));
  // Start and end are both the text's length, so nothing is selected and the caret sits at the
  // end: "abc" gives 3, 3.
  SendDlgItemMessage(window, edit, EM_SETSEL, end, static_cast<LPARAM>(end));
}
