#include "platform/user/modal.h"

#include <algorithm>
#include <vector>

#include "platform/core/lifelong.h"
#include "platform/user/window.h"
#include "platform/user/window_impl.h"

namespace plat {
namespace user_impl {

namespace {

struct Run {
  HWND modal;
  std::vector<HWND> disabled;  // enabled when the run began, or shown under it
};

std::vector<Run>& Runs() { return Lifelong<std::vector<Run>>(); }

// The box itself, and what it owns, however deep: its tooltips and lists.
bool OfBox(HWND w, HWND modal) {
  constexpr int kMaxOwnerDepth = 16;
  for (int depth = 0; w && depth < kMaxOwnerDepth; w = w->owner, ++depth)
    if (w == modal) return true;
  return false;
}

void Hold(Run& run, HWND w) {
  if (OfBox(w, run.modal) || (w->style & WS_DISABLED)) return;
  run.disabled.push_back(w);
  EnableWindow(w, FALSE);
}

}  // namespace

void NoteShownDuringModal(HWND hwnd) {
  auto& runs = Runs();
  if (runs.empty() || hwnd->parent) return;
  Run& run = runs.back();
  if (OfBox(hwnd, run.modal)) return;
  Hold(run, hwnd);
  const auto& tops = State().topLevel;
  const auto at = std::find(tops.begin(), tops.end(), hwnd);
  if (at < std::find(tops.begin(), tops.end(), run.modal))
    SetWindowPos(hwnd, run.modal, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void ResetModal() { Runs().clear(); }

}  // namespace user_impl

using namespace user_impl;

void BeginModal(HWND modal) {
  HWND__* w = Live(modal);
  if (!w || w->parent) return;
  auto& runs = Runs();
  runs.push_back(Run{modal, {}});
  // Disabling sends WM_ENABLE, whose handler may make windows: work on a copy.
  const std::vector<HWND> tops = State().topLevel;
  for (HWND t : tops)
    if (Live(t) && !runs.empty() && runs.back().modal == modal) Hold(runs.back(), t);
}

void EndModal(HWND modal) {
  auto& runs = Runs();
  const auto it = std::find_if(runs.begin(), runs.end(), [modal](const Run& r) { return r.modal == modal; });
  if (it == runs.end()) return;
  const std::vector<HWND> held = std::move(it->disabled);
  runs.erase(it);
  for (HWND w : held) {
    if (!Live(w)) continue;
    // A run still going (one that began inside this one and outlasts it)
    // keeps what lies outside its box.
    if (!runs.empty() && !OfBox(w, runs.back().modal)) {
      runs.back().disabled.push_back(w);
      continue;
    }
    EnableWindow(w, TRUE);
  }
}

}  // namespace plat
