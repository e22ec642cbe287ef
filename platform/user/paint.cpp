/*
 * Keeps each window's update region as one bounding rectangle, picks the next window to get
 * WM_PAINT, and invalidates again the windows that lie above something drawn straight onto the
 * screen. Invalidation grows the update, hasUpdate and eraseUpdate fields; BeginPaint takes the
 * rectangle and clears it; ValidateRect trims it. NextPaintWindow searches the top-level windows
 * front to back, or back to front while a whole-screen redraw is going. The stack of procedure
 * calls, fed by CallWindowProc and DrawingFor, tells which window is painting and which one drew.
 * A window locked by LockWindowUpdate holds back painting of its whole subtree.
 */
#include "platform/user/paint.h"

#include <algorithm>

#include "platform/user/messages.h"
#include "platform/user/queue.h"
#include "platform/user/window.h"
#include "platform/user/window_impl.h"

namespace plat {
namespace user_impl {

namespace {

// True when the window or any parent of it is the locked window.
bool HeldBack(HWND hwnd) {
  HWND locked = State().locked;
  if (!locked) return false;
  for (HWND w = hwnd; w; w = w->parent)
    if (w == locked) return true;
  return false;
}

// A window needs painting when it has a pending update, is not minimised, it and every parent are
// visible, and no lock holds it back.
bool NeedsPaint(HWND w) { return w->hasUpdate && !w->minimized && IsShown(w) && !HeldBack(w); }

// Parents before children, windows in z-order.
HWND FindPaint(HWND w, HWND filter) {
  // A hidden window hides its subtree too, so the search does not go below it.
  if (!(w->style & WS_VISIBLE)) return nullptr;
  // Parents are tested before their children and children in list order; a filter limits which
  // window may be returned, not how deep the search goes.
  if ((!filter || filter == w) && NeedsPaint(w)) return w;
  for (HWND c : w->children)
    if (HWND found = FindPaint(c, filter)) return found;
  return nullptr;
}

// The region grows as a bounding box: {0,0,10,10} plus {20,20,30,30} becomes {0,0,30,30}. The
// erase request stays set until BeginPaint or ValidateRect clears it.
void AddUpdate(HWND w, const RECT& r, bool erase) {
  if (RectEmpty(r)) return;
  w->update = w->hasUpdate ? Union(w->update, r) : r;
  w->hasUpdate = true;
  if (erase) w->eraseUpdate = true;
}

// The rectangle is clipped to the client area and passed down in each child's client coordinates:
// a parent client origin of (100,50) and a child origin of (120,80) shift it by (-20,-30). Each
// child clips it again to its own client area.
void InvalidateOne(HWND w, const RECT* rect, bool erase) {
  RECT client = ClientRectOf(w);
  RECT r = rect ? Intersect(*rect, client) : client;
  AddUpdate(w, r, erase);
  // A WS_CLIPCHILDREN parent keeps the invalidation to itself.
  if (w->style & WS_CLIPCHILDREN) return;
  POINT o = ClientOrigin(w);
  for (HWND c : w->children) {
    if (!(c->style & WS_VISIBLE)) continue;
    POINT co = ClientOrigin(c);
    RECT inChild = Offset(r, o.x - co.x, o.y - co.y);
    InvalidateOne(c, &inChild, erase);
  }
}

// Whole client areas with erase, for every descendant, shown or not.
void InvalidateAll(HWND w) {
  AddUpdate(w, ClientRectOf(w), true);
  for (HWND c : w->children) InvalidateAll(c);
}

// True while any procedure call on the stack is handling WM_PAINT for the window, DrawingFor's
// entries included.
bool Painting(HWND w) {
  const auto& calls = State().calls;
  return std::any_of(calls.begin(), calls.end(), [w](const Call& c) { return c.window == w && c.message == WM_PAINT; });
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

HWND Drawer(HWND surfaceWindow, const RECT& drawn) {
  const auto& calls = State().calls;
  // With no procedure call running, the drawing is credited to the surface's window.
  if (calls.empty()) return Live(surfaceWindow);
  std::size_t at = calls.size() - 1;
  const Call& inner = calls[at];
  // Owner drawing draws the item's window, whose call sent it (a subclassed
  // owner's procedures are calls one inside the other).
  if (inner.message == WM_DRAWITEM) {
    while (at > 0 && calls[at].window == inner.window) --at;
    // Steps down past the entries of the item's window; the first different window is the one
    // whose call sent WM_DRAWITEM. When every entry is the item's window, the general rule below
    // applies.
    if (calls[at].window != inner.window) return Live(calls[at].window);
  }
  HWND w = Live(inner.window);
  // The innermost call's window counts as the drawer when it is painting or the drawing lies
  // wholly on it; otherwise the surface's window does.
  if (w && (inner.message == WM_PAINT || Inside(drawn, ScreenRectOf(w)))) return w;
  return Live(surfaceWindow);
}

// The window and its shown descendants where they lie in `drawn`, but for
// those painting now.
void InvalidateTreeIn(HWND w, std::span<const RECT> drawn) {
  if (!(w->style & WS_VISIBLE) || w->minimized) return;
  const RECT bounds = ScreenRectOf(w);
  // Windows the drawing does not reach are skipped together with their subtree.
  if (std::none_of(drawn.begin(), drawn.end(), [&](const RECT& r) { return !RectEmpty(Intersect(r, bounds)); })) return;
  // A window painting now is not invalidated again, which would queue it for another paint while
  // its drawing goes on.
  if (!Painting(w)) {
    const POINT o = ClientOrigin(w);
    for (const RECT& r : drawn) AddUpdate(w, Intersect(Offset(r, -o.x, -o.y), ClientRectOf(w)), true);
  }
  for (HWND c : w->children) InvalidateTreeIn(c, drawn);
}

}  // namespace

void RedrawWholeScreen() {
  // Each top-level tree is invalidated whole before the stacking-order pass begins.
  for (HWND t : State().topLevel) InvalidateAll(t);
  State().redrawingWhole = true;
}

// In the usual pass the front window is searched first. During a whole-screen redraw the back
// window goes first, so each window paints before those above it.
HWND NextPaintWindow(HWND filter) {
  auto& s = State();
  const auto search = [filter](HWND t) { return t->minimized ? nullptr : FindPaint(t, filter); };
  if (!s.redrawingWhole) {
    for (HWND t : s.topLevel)
      if (HWND found = search(t)) return found;
    return nullptr;
  }
  for (auto t = s.topLevel.rbegin(); t != s.topLevel.rend(); ++t)
    if (HWND found = search(*t)) return found;
  // Only an unfiltered search that finds nothing ends the pass; a filtered one may miss other
  // windows still waiting.
  if (!filter) s.redrawingWhole = false;
  return nullptr;
}

}  // namespace user_impl

using namespace user_impl;

std::vector<RECT> ClippedChildren(HWND hwnd) {
  std::vector<RECT> out;
  ClippedChildren(hwnd, out);
  return out;
}

// Only visible children are listed, in the parent's child order.
void ClippedChildren(HWND hwnd, std::vector<RECT>& out) {
  out.clear();
  HWND__* w = Live(hwnd);
  if (!w || !(w->style & WS_CLIPCHILDREN)) return;
  for (HWND c : w->children)
    if (c->style & WS_VISIBLE) out.push_back(ScreenRectOf(c));
}

void CoveringWindows(HWND hwnd, std::vector<RECT>& out) {
  out.clear();
  HWND__* w = Live(hwnd);
  if (!w) return;
  HWND top = TopLevelOf(w);
  // The top-level list runs front to back, so the windows before the one's own top-level window
  // are those above it.
  for (HWND t : State().topLevel) {
    if (t == top) break;
    if ((t->style & WS_VISIBLE) && !t->minimized) out.push_back(ScreenRectOf(t));
  }
}

void RedrawWindowsAbove(HWND surfaceWindow, std::span<const RECT> drawn) {
  RECT bounds{};
  // Union ignores empty rectangles, so starting from RECT{} gives the bounds of the drawn
  // rectangles alone.
  for (const RECT& r : drawn) bounds = Union(bounds, r);
  if (RectEmpty(bounds)) return;
  HWND drawer = Drawer(surfaceWindow, bounds);
  if (!drawer) return;
  // Its children are above it; so is whatever comes before it or before any
  // of its ancestors among their siblings.
  for (HWND c : drawer->children) InvalidateTreeIn(c, drawn);
  // At each level from the drawer up to its top-level window, the siblings listed before it lie
  // above it.
  for (HWND w = drawer; w; w = w->parent) {
    const std::vector<HWND>& siblings = w->parent ? w->parent->children : State().topLevel;
    for (HWND s : siblings) {
      if (s == w) break;
      InvalidateTreeIn(s, drawn);
    }
  }
}

bool RedrawingInStackingOrder() { return State().redrawingWhole; }

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!hwnd) {
    // A null window invalidates every top-level tree whole with erase; `rect` and `erase` are not
    // used then.
    for (HWND t : State().topLevel) InvalidateAll(t);
    return TRUE;
  }
  HWND__* w = Live(hwnd);
  if (!w) return FALSE;
  InvalidateOne(w, rect, erase != FALSE);
  return TRUE;
}

// Example with update {0,0,100,100}: removing {0,0,100,40} spans X and covers the top edge,
// leaving {0,40,100,100}; removing {0,30,100,60} covers neither edge and leaves the region whole;
// a rectangle spanning neither direction leaves it as it is.
BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  HWND__* w = Live(hwnd);
  if (!w) return FALSE;
  if (!w->hasUpdate) return TRUE;
  if (!rect) {
    w->hasUpdate = false;
    w->eraseUpdate = false;
    return TRUE;
  }
  // The region is one rectangle: what remains of it after taking `rect` away is
  // still a rectangle only when `rect` spans it in one direction.
  RECT u = w->update;
  const RECT& v = *rect;
  const bool spansX = v.left <= u.left && v.right >= u.right;
  const bool spansY = v.top <= u.top && v.bottom >= u.bottom;
  if (spansX && spansY) {
    w->hasUpdate = false;
    w->eraseUpdate = false;
  } else if (spansX) {
    // Trims the top when `rect` covers the region's top edge; the next line trims the bottom in
    // the same way.
    if (v.top <= u.top && v.bottom > u.top) u.top = v.bottom;
    if (v.bottom >= u.bottom && v.top < u.bottom) u.bottom = v.top;
  } else if (spansY) {
    if (v.left <= u.left && v.right > u.left) u.left = v.right;
    if (v.right >= u.right && v.left < u.right) u.right = v.left;
  }
  if (w->hasUpdate) {
    // A region trimmed to nothing is cleared, erase request included.
    if (RectEmpty(u)) {
      w->hasUpdate = false;
      w->eraseUpdate = false;
    } else {
      w->update = u;
    }
  }
  return TRUE;
}

// The erase argument is not used.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
  HWND__* w = Live(hwnd);
  const bool has = w && w->hasUpdate;
  if (rect) *rect = has ? w->update : RECT{};
  return has ? TRUE : FALSE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  HWND__* w = Live(hwnd);
  if (!w || !ps) return nullptr;
  *ps = PAINTSTRUCT{};
  // An empty paint rectangle when nothing was pending.
  ps->rcPaint = w->hasUpdate ? w->update : RECT{};
  const bool erase = w->eraseUpdate;
  // The region is cleared before the DC is fetched and WM_ERASEBKGND is sent, so an invalidation
  // made during painting starts a new region instead of being lost.
  w->hasUpdate = false;
  w->eraseUpdate = false;
  ps->hdc = GetPaintDC(hwnd, ps->rcPaint);
  // fErase is TRUE when the handler returned 0, i.e. did not erase the background.
  if (erase) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(ps->hdc), 0) ? FALSE : TRUE;
  return ps->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  if (ps->hdc) ReleasePaintDC(hwnd, ps->hdc);
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  HWND__* w = Live(hwnd);
  if (!w) return FALSE;
  if (NeedsPaint(w)) SendMessage(hwnd, WM_PAINT, 0, 0);
  // A copy of the child list, since WM_PAINT handlers may create or destroy children; destroyed
  // ones are skipped.
  std::vector<HWND> children = w->children;
  for (HWND c : children)
    if (Live(c)) UpdateWindow(c);
  return TRUE;
}

// Held as a call is, so that the window outlives it.
DrawingFor::DrawingFor(HWND window) : window_(Live(window)) {
  // A dead window makes this a no-op, and the destructor does nothing either.
  if (!window_) return;
  // A raised callDepth keeps CollectDestroyed from erasing the window, and the WM_PAINT entry
  // makes Painting and Drawer treat it as the window painting now.
  ++window_->callDepth;
  State().calls.push_back(Call{window_, WM_PAINT});
}

DrawingFor::~DrawingFor() {
  if (!window_) return;
  // Pops the top entry, so DrawingFor objects must end in the reverse order of the calls pushed
  // after them.
  State().calls.pop_back();
  // When the window was destroyed meanwhile and this was the last call on it, it is erased now.
  if (--window_->callDepth == 0 && window_->destroyed) CollectDestroyed();
}

BOOL LockWindowUpdate(HWND hwnd) {
  auto& s = State();
  if (!hwnd) {
    s.locked = nullptr;
    return TRUE;
  }
  // Locking the window already locked succeeds again; a different window is refused while one is
  // locked.
  if (!Live(hwnd) || (s.locked && s.locked != hwnd)) return FALSE;
  s.locked = hwnd;
  return TRUE;
}

bool IsWindowUpdateLocked(HWND hwnd) { return Live(hwnd) && HeldBack(hwnd); }

}  // namespace plat
