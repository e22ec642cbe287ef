#pragma once
// Modal runs: while a dialog box or a message box runs, it alone of the
// program's top-level windows takes input. Every other one (and every one
// shown while the run lasts, which goes under the box) is disabled: a click
// on it is dropped, and it is neither activated nor raised over the box, so
// the box stays in sight and keeps the keyboard. Runs nest; the innermost one
// rules. Windows the box owns (its tooltips and lists) are left alone.
// Game thread only.

#include "platform/core/types.h"

namespace plat {

// Begins the run of `modal`, a top-level window, before it is shown.
void BeginModal(HWND modal);
// Ends the run of `modal` (nothing when it has none): what it disabled is
// enabled again, unless a run still going holds it. Destroying the window
// ends its run too.
void EndModal(HWND modal);

namespace user_impl {
// A top-level window is being shown: under a run it goes below the box,
// disabled until the run ends.
void NoteShownDuringModal(HWND hwnd);
void ResetModal();
}  // namespace user_impl

}  // namespace plat
