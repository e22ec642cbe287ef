#pragma once
// No name is one of nothing: the front end's name fields (the player's names,
// the chapter's, a new session's and an e-mail game's) never hold one, and the
// game's name prompts and save dialog refuse it. Game thread only.

#include <string>
#include <string_view>

#include "Game/save/FileNameRule.h"
#include "platform/core/types.h"

class CClntApp;

// True for a name of blanks alone, or none.
bool IsBlankName(std::string_view name);

// Call on the field's EN_CHANGE; `shown` is the name the field opened with. A
// field emptied, or left with blanks alone, gets that name back, selected, so
// that what is typed next replaces it.
void KeepFieldName(plat::HWND window, int edit, const std::string& shown);

// The text ID of the sentence that tells what is wrong with a name.
const char* NameFaultText(NameFault fault);

// A name that cannot name a file is told as the Save dialog tells it, and
// stays in its field, the caret at its end, to be mended.
void RefuseFieldName(CClntApp& app, plat::HWND window, int edit, NameFault fault);
