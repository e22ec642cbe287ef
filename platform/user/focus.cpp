/*
 * Tracks which top-level window is active, which window has the keyboard focus and whether the
 * application is in the foreground, all held in the shared State(). SetFocus first activates the
 * target's top-level window through Activate, which may itself clear the focus. SetAppActive and
 * SetAppMinimized wrap the whole application's activation in WM_ACTIVATE and WM_ACTIVATEAPP. Each
 * step that sends a message re-checks Live and the state afterwards, because a handler may destroy
 * windows or move the activation or focus itself.
 */
#include "platform/user/focus.h"

#include "platform/user/input.h"
#include "platform/user/messages.h"
#include "platform/user/paint.h"
#include "platform/user/queue.h"
#include "platform/user/window.h"
#include "platform/user/window_impl.h"

namespace plat {
namespace user_impl {

namespace {

// True when w is root or has root somewhere in its parent chain.
bool InSubtree(HWND root, HWND w) {
  for (; w; w = w->parent)
    if (w == root) return true;
  return false;
}

void BroadcastActivateApp(bool active) {
  // A copy, because a WM_ACTIVATEAPP handler may create or destroy top-level windows and so change
  // the list while it is being walked.
  std::vector<HWND> tops = State().topLevel;
  for (HWND t : tops)
    if (Live(t)) SendMessage(t, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}

}  // namespace

void Activate(HWND top, WORD how) {
  auto& s = State();
  if (top && !Live(top)) return;
  // A disabled window (one a modal box disabled) is never raised over the box.
  if (top && (top->style & WS_DISABLED)) return;
  if (top == s.active) return;
  HWND old = s.active;
  // Set before any message goes out, so handlers see the new active window. The old window's
  // lParam names the new one, and the new window's lParam names the old one.
  s.active = top;
  if (top) SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (old && Live(old)) {
    SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, old->minimized ? 1 : 0), reinterpret_cast<LPARAM>(top));
  }
  if (s.active != top) return;  // the handler activated another window
  // Focus inside the new top-level window is kept. Focus anywhere else is cleared, and so is any
  // focus when nothing becomes active.
  if (s.focus && (!top || !InSubtree(top, s.focus))) SetFocus(nullptr);
  if (!top || !Live(top)) return;
  SendMessage(top, WM_ACTIVATE, MAKEWPARAM(how, top->minimized ? 1 : 0), reinterpret_cast<LPARAM>(old));
}

void ActivateNextAfter(HWND leaving) {
  auto& s = State();
  auto usable = [&](HWND w) {
    return w && w != leaving && Live(w) && !w->destroying && IsShown(w) && !(w->style & WS_DISABLED) && !w->minimized &&
           !(w->exStyle & WS_EX_TOOLWINDOW);
  };
  // The leaving window's owner is tried first, then the first usable top-level window it does not
  // own. When none qualifies, Activate(nullptr) leaves no window active.
  HWND next = usable(leaving->owner) ? leaving->owner : nullptr;
  if (!next) {
    for (HWND t : s.topLevel) {
      if (usable(t) && t->owner != leaving) {
        next = t;
        break;
      }
    }
  }
  Activate(next, WA_ACTIVE);
}

}  // namespace user_impl

using namespace user_impl;

HWND SetFocus(HWND hwnd) {
  auto& s = State();
  HWND prior = s.focus;
  if (!hwnd) {
    s.focus = nullptr;
    if (prior && Live(prior)) SendMessage(prior, WM_KILLFOCUS, 0, 0);
    return prior;
  }
  if (!Live(hwnd)) return nullptr;
  if (hwnd == s.focus) return prior;
  HWND top = TopLevelOf(hwnd);
  // A disabled window (the owner of a modal dialog) takes neither the focus
  // nor the activation: the dialog would go on showing but lose its keys.
  if (top->style & WS_DISABLED) return nullptr;
  if (top != s.active) {
    // Activation may destroy hwnd or move the focus. If a handler already focused hwnd, no further
    // message is sent.
    Activate(top, WA_ACTIVE);
    if (!Live(hwnd)) return nullptr;
    if (s.focus == hwnd) return prior;
  }
  HWND old = s.focus;
  s.focus = hwnd;
  if (old && Live(old)) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // The WM_KILLFOCUS handler may have moved the focus elsewhere, so WM_SETFOCUS goes out only
  // while hwnd still holds it.
  if (Live(hwnd) && s.focus == hwnd) SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return prior;
}

HWND GetFocus() { return State().focus; }

HWND SetActiveWindow(HWND hwnd) {
  auto& s = State();
  HWND prior = s.active;
  if (!Live(hwnd)) return nullptr;
  Activate(TopLevelOf(hwnd), WA_ACTIVE);
  return prior;
}

HWND GetActiveWindow() { return State().active; }

HWND GetForegroundWindow() {
  auto& s = State();
  return s.appActive ? s.active : nullptr;
}

BOOL SetForegroundWindow(HWND hwnd) {
  if (!Live(hwnd)) return FALSE;
  // The application is made active before the window, so the activation messages follow
  // SetAppActive's order.
  input::SetAppActive(true);
  SetActiveWindow(hwnd);
  return TRUE;
}

BOOL IsIconic(HWND hwnd) {
  HWND__* w = Live(hwnd);
  return (w && w->minimized) ? TRUE : FALSE;
}

namespace input {

void SetAppActive(bool active) {
  auto& s = State();
  if (s.appActive == active) return;
  s.appActive = active;
  // The active window hears of the loss before the broadcast, and of the gain after it. Its lParam
  // is 0 in both cases.
  if (!active) {
    if (s.active && Live(s.active))
      SendMessage(s.active, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, s.active->minimized ? 1 : 0), 0);
    BroadcastActivateApp(false);
  } else {
    BroadcastActivateApp(true);
    if (s.active && Live(s.active))
      SendMessage(s.active, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, s.active->minimized ? 1 : 0), 0);
  }
}

bool IsAppActive() { return State().appActive; }

void SetAppMinimized(bool minimized) {
  auto& s = State();
  if (minimized) SetAppActive(false);
  std::vector<HWND> tops = s.topLevel;
  for (HWND t : tops) {
    // Only visible, unowned top-level windows whose minimized state differs are changed.
    if (!Live(t) || t->owner || !(t->style & WS_VISIBLE) || t->minimized == minimized) continue;
    t->minimized = minimized;
    RECT client = ClientRectOf(t);
    // For a 640 by 480 client area, restoring sends MAKELPARAM(640, 480); minimizing sends 0.
    SendMessage(t, WM_SIZE, minimized ? SIZE_MINIMIZED : SIZE_RESTORED,
                minimized ? 0 : MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
  }
  if (!minimized) {
    RedrawWholeScreen();
    SetAppActive(true);
  }
}

}  // namespace input
}  // namespace plat
