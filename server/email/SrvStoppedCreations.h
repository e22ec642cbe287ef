#pragma once
// A server stopped while it created an e-mail game (killed, or its machine
// cut off) leaves the creation's folder behind (SrvCreationFolder.h): the
// next server to start finishes it before anything reads the game.
//
// One thread only.

#include <string>

#include "server/SrvLog.h"

// Finishes each creation in `folder` (ending in '/', or empty for the current
// folder) whose server no longer holds it (SrvCreationFolder.h). One stopped
// before its new game was whole is taken back: what was written of the new
// game is removed and the earlier game put back whole. One whose new game was
// whole keeps it, and the rest of the earlier game goes. Each is logged; one
// that cannot be finished stays for a later start, and so does one that
// cannot be told under way or not (logged). The number finished.
int SrvFinishStoppedCreations(const std::string& folder, SrvLog& log);
