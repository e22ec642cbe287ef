// The shared game screen: built by the first view, freed by the first one
// destroyed; the composition surface, its dirty rectangle and flush, and the
// text and line drawing of the panels.
#include "Game/views/frame/CVGeneric.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <span>
#include <string>

#include "Game/app/AppGlobals.h"
#include "Game/app/AppMessages.h"
#include "Game/base/GIDString.h"
#include "Game/base/GInstData.h"
#include "Game/model/GChapter.h"
#include "Game/model/GControlIds.h"
#include "Game/model/GGameData.h"
#include "Game/model/GGuild.h"
#include "Game/model/GLocalChapter.h"
#include "Game/model/GNotify.h"
#include "Game/model/GNotifyCodes.h"
#include "Game/model/GUnit.h"
#include "Game/panels/CInfoPanel.h"
#include "Game/panels/CVData.h"
#include "Game/panels/CVNotify.h"
#include "Game/views/frame/CVDataHookup.h"
#include "Game/views/frame/CVFrameEffects.h"
#include "Game/views/frame/GotoTips.h"
#include "Game/views/frame/ViewApplication.h"
#include "Game/views/frame/ViewTextCache.h"
#include "media/CDDraw.h"
#include "media/CImageButton.h"
#include "media/CSprite.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/text.h"
#include "platform/user/cursor.h"
#include "platform/user/window.h"

using namespace plat;

// One ScreenState for the whole program, made on the first call as a function-local static and
// never freed. Every function here and every view reach the panels, sprites, fonts and dirty
// rectangle through this call, so the state outlives any single view.
ScreenState& SharedScreen() {
  static ScreenState screen;
  return screen;
}

namespace {

// Serves as the dirty rectangle that means "send everything" and as the clip of each flush.
constexpr RECT kWholeScreen{0, 0, kScreenWidth, kScreenHeight};
// Height of the text strip sprite. Viewport text taller than this is cut off, both when drawn and
// when kept in the cache.
constexpr int kTextStripHeight = 20;
// The six welcome notes that the constructor adds in this order. The first four carry the home
// asteroid and the last two carry 0.
constexpr std::uint16_t kWelcomeCodes[] = {notify::kWelcome,           notify::kWelcomeSolarView,
                                           notify::kWelcomeGotoButton, notify::kWelcomeSurface,
                                           notify::kWelcomeDesign,     notify::kWelcomeGoodLuck};

// Zero or negative width or height counts as empty. This includes the value-initialised {} that
// marks "nothing dirty".
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Declared ahead so that ShowUnderControlButtons can clip with it before its definition.
RECT Intersect(const RECT& a, const RECT& b);

// The notification panel's buttons: its six filters and its four side buttons.
constexpr std::uint32_t kNotifyButtonIds[] = {
    control::kFilterUnits, control::kFilterTrade, control::kFilterDiplomacy, control::kFilterGame, control::kFilterChat,
    control::kFilterVotes, control::kScrollUp,    control::kScrollDown,      control::kSingleKind, control::kShowAll};

// The display keeps the control buttons' windows out of the main window's
// copies: what lies under a shown button reaches the screen through the
// button's own window.
void ShowUnderControlButtons(const RECT& dirty) {
  HDC screen = nullptr;
  // The notification panel's buttons are windows of the same kind.
  std::array<CImageButton*, kControlButtonCount + 10> buttons{};
  // Control buttons fill the front slots. The panel's ten buttons go from kControlButtonCount on,
  // and null slots are skipped below.
  std::copy(SharedScreen().controlButtons.begin(), SharedScreen().controlButtons.end(), buttons.begin());
  if (SharedScreen().notifyPanel) {
    std::size_t at = kControlButtonCount;
    for (std::uint32_t id : kNotifyButtonIds) buttons[at++] = SharedScreen().notifyPanel->GetControlButton(id);
  }
  for (CImageButton* button : buttons) {
    if (!button || !button->window || !IsWindowVisible(button->window)) continue;
    const RECT area{button->x, button->y, button->x + button->width, button->y + button->height};
    const RECT shown = Intersect(area, dirty);
    if (IsEmpty(shown)) continue;
    // The screen DC is taken only once some visible button overlaps the dirty area. If it cannot
    // be had, nothing is copied.
    if (!screen && !(screen = SharedScreen().screenSprite->GetDC())) return;
    if (HDC dc = GetDC(button->window)) {
      // The target is given in the button window's own coordinates. For example, a button at x=600
      // with dirty left=610 receives screen column 610 at its column 10.
      BitBlt(dc, shown.left - area.left, shown.top - area.top, shown.right - shown.left, shown.bottom - shown.top,
             screen, shown.left, shown.top, SRCCOPY);
      ReleaseDC(button->window, dc);
    }
  }
  // Released only if it was taken, and exactly once for all buttons.
  if (screen) SharedScreen().screenSprite->ReleaseDC(screen);
}

// Bounding box, which also covers the gap between the two. For example, {0,0,10,10} and
// {20,20,30,30} give {0,0,30,30}.
RECT Union(const RECT& a, const RECT& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Rectangles that do not overlap give an inverted result, such as {20,20,10,10}, which IsEmpty
// treats as empty.
RECT Intersect(const RECT& a, const RECT& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

template <typename T>
void Release(T*& p) {
  // Nulling the pointer lets later checks, and a second teardown, see that it is gone.
  delete p;
  p = nullptr;
}

void ReleaseFont(HFONT& font) {
  if (font) DeleteObject(font);
  font = nullptr;
}

// The pens of the viewport's lines, kept from line to line: a page draws a
// few colours many times, and a redraw then makes no heap call for them.
HPEN ViewportPen(COLORREF colour, int width) {
  struct Kept {
    COLORREF colour = 0;
    int width = 0;
    HPEN pen = nullptr;
  };
  // Eight slots reused round-robin: a ninth distinct colour and width pair deletes the oldest pen
  // made. Pens are selected only for the span of one line in DrawViewportLine, so replacing a slot
  // never deletes a pen still in a DC.
  static std::array<Kept, 8> kept;
  static std::size_t next = 0;
  for (const Kept& k : kept)
    if (k.pen && k.colour == colour && k.width == width) return k.pen;
  Kept& slot = kept[next];
  next = (next + 1) % kept.size();
  if (slot.pen) DeleteObject(slot.pen);
  slot = {colour, width, CreatePen(PS_SOLID, width, colour)};
  return slot.pen;
}

// Draws `text` (upper-cased on request) into `rect` of a sprite's DC.
int DrawTextOn(CSprite* sprite, const char* text, RECT rect, COLORREF colour, UINT format, HFONT font, int upperCase) {
  // Returns 0 when there is no sprite, text or DC, and nothing is drawn then.
  if (!sprite || !text) return 0;
  HDC dc = sprite->GetDC();
  if (!dc) return 0;
  // Kept from text to text: a redraw of a page makes no heap call for it.
  static std::string shown;
  shown.assign(text);
  if (upperCase)
    std::transform(shown.begin(), shown.end(), shown.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // The font is selected only when one is given. Otherwise the DC's current font is used, and the
  // old one is put back before the DC goes.
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  // Length -1 makes DrawText read up to the terminating NUL. The value returned is the height of
  // the drawn text, which callers use for their dirty rectangles.
  const int height = DrawText(dc, shown.c_str(), -1, &rect, format);
  if (old) SelectObject(dc, old);
  sprite->ReleaseDC(dc);
  return height;
}

// Alt + right click on a button during a game: its help topic.
void ShowButtonHelp(CDDraw* display, HWND parent, HINSTANCE instance, DWORD topic, short x, short y, int /*flag*/) {
  // Installed as g_buttonShowHelp by the constructor and cleared by the destructor. The flag is
  // ignored.
  ShowHelpTopic(display, parent, instance, topic, x, y);
}

bool TextRefused(int x, int y, int width, int bold) {
  // Coordinates are viewport-relative. Text is refused when it starts at or right of the right
  // edge, lies wholly left of 0, starts at or above 0, or starts too low. For example, y=351 is
  // refused for bold text but accepted for regular text.
  return x >= kViewportWidth || y >= (bold ? 351 : 361) || x + width <= 0 || y <= 0;
}

bool LineRefused(int x1, int y1, int x2, int y2) {
  // x2 below 1 lies wholly left of the viewport, and both ends must have y in
  // 1..kViewportHeight-1. The start is clamped to 1 before the right-edge test, so x1=-5, x2=10 is
  // accepted and drawn from x=1.
  return x2 < 1 || y1 < 1 || y2 < 1 || y1 >= kViewportHeight || y2 >= kViewportHeight ||
         std::max(x1, 1) >= kViewportWidth;
}

// The viewport texts' rendered pixels, kept between frames: the labels of a 3D
// view are drawn again every frame, and copying their pixels costs a fraction
// of laying them out through the strip.
ViewTextCache g_viewTextCache;

// A 16-bit surface locked for the caller, or null bits.
struct LockedPixels {
  // Bits stay null unless the surface is 16-bit. A successful lock is still recorded, so the
  // destructor unlocks any format.
  explicit LockedPixels(IDirectDrawSurface* s, DWORD flags) : surface(s) {
    if (surface && surface->Lock(nullptr, &desc, flags, nullptr) == DD_OK) {
      if (desc.ddpfPixelFormat.dwRGBBitCount == 16) bits = static_cast<std::uint8_t*>(desc.lpSurface);
      locked = true;
    }
  }
  ~LockedPixels() {
    if (locked) surface->Unlock(nullptr);
  }
  // A copy would unlock the same surface twice.
  LockedPixels(const LockedPixels&) = delete;
  LockedPixels& operator=(const LockedPixels&) = delete;
  IDirectDrawSurface* surface;
  DDSURFACEDESC desc;
  bool locked = false;
  std::uint8_t* bits = nullptr;
};

// Copies kept runs to the screen as the strip's keyed blit would; false when
// the screen cannot be written directly (then the strip draws).
bool CopyTextRuns(std::span<const ViewTextCache::Run> runs, const RECT& source, LONG left, LONG top) {
  if (!SharedScreen().screenSprite) return false;
  // Write-only lock of the whole composition surface, held until this function returns.
  LockedPixels screen(SharedScreen().screenSprite->surface, DDLOCK_WAIT | DDLOCK_WRITEONLY);
  // A lock failure or a format other than 16-bit returns false, and the caller then draws through
  // the strip.
  if (!screen.bits) return false;
  DrawTextRuns(runs, source, screen.bits, screen.desc.lPitch, left, top);
  return true;
}

// Keeps what the strip now shows for `key` (drawn `height` high).
void KeepTextRuns(const ViewTextCache::Key& key, int height) {
  // Precondition: textStripSprite is not null, which DrawViewportText checks before calling here.
  IDirectDrawSurface* strip = SharedScreen().textStripSprite->surface;
  DDCOLORKEY transparent;
  // Only a single-value source colour key is kept, because Store is given one transparent value. A
  // key range keeps nothing.
  if (!strip || strip->GetColorKey(DDCKEY_SRCBLT, &transparent) != DD_OK ||
      transparent.dwColorSpaceLowValue != transparent.dwColorSpaceHighValue)
    return;
  LockedPixels pixels(strip, DDLOCK_WAIT | DDLOCK_READONLY);
  if (!pixels.bits) return;
  // Stores key.width by kTextStripHeight pixels. The height recorded is the text's drawn height,
  // not the strip's.
  g_viewTextCache.Store(key, pixels.bits, pixels.desc.lPitch, key.width, kTextStripHeight,
                        static_cast<std::uint16_t>(transparent.dwColorSpaceLowValue), height);
}

}  // namespace

void AddDirtyRect(const RECT& rect) {
  // An empty current rectangle is replaced. Otherwise the two are merged: {10,10,20,20} plus
  // {100,5,110,8} gives {10,5,110,20}.
  SharedScreen().dirtyRect = IsEmpty(SharedScreen().dirtyRect) ? rect : Union(SharedScreen().dirtyRect, rect);
}

void DrawViewSprite(CSprite* sprite, LONG x, LONG y, const RECT* source) {
  if (!sprite || !SharedScreen().screenSprite) return;
  // -1 for x or y means the sprite's own position.
  const LONG left = x == -1 ? sprite->x : x;
  const LONG top = y == -1 ? sprite->y : y;
  // Marked before the blit, so the next FlushScreen sends this area even if nothing else changed.
  AddDirtyRect({left, top, left + static_cast<LONG>(sprite->width), top + static_cast<LONG>(sprite->height)});
  sprite->BltToSurface(SharedScreen().screenSprite, left, top, source);
}

void FlushScreen() {
  if (SharedScreen().flushSuspended || !SharedScreen().screenSprite) return;
  // A flush with nothing marked sends the whole screen.
  if (IsEmpty(SharedScreen().dirtyRect)) SharedScreen().dirtyRect = kWholeScreen;
  // The info panel overlay needs the saved-copy sprite and must touch the viewport. Otherwise the
  // viewport goes out as drawn.
  const bool panelShown = SharedScreen().infoPanelVisible && SharedScreen().infoPanel &&
                          SharedScreen().flushCopySprite &&
                          !IsEmpty(Intersect(SharedScreen().dirtyRect, kViewportRect));
  if (panelShown) {
    // The plain viewport is saved first, so the overlay below exists only for this flush.
    SharedScreen().screenSprite->BltToSurface(SharedScreen().flushCopySprite, 0, 0, &kViewportRect);
    const std::uint32_t guild = LocalGuild();
    // The viewport is tinted 50 towards the local guild's medium colour, then 35 towards black,
    // under the panel. The panel's highlighted area is then lightened 50 towards white.
    SharedScreen().screenSprite->Fade(50, GetMediumColor(guild), &kViewportRect);
    SharedScreen().screenSprite->Fade(35, RGB(0, 0, 0), &kViewportRect);
    SharedScreen().infoPanel->Draw();
    RECT hot{};
    if (SharedScreen().infoPanel->GetHighlightRect(&hot))
      SharedScreen().screenSprite->Fade(50, RGB(255, 255, 255), &hot);
  }
  const RECT r = Intersect(SharedScreen().dirtyRect, kWholeScreen);
  if (!IsEmpty(r)) {
    // The cursor is hidden while the composition surface is copied to the primary surface.
    ShowCursor(FALSE);
    SharedScreen().screenSprite->BltToPrimary(&r, &r);
    // Run after the primary copy: button windows are not covered by it and take their part
    // straight from the composition surface.
    ShowUnderControlButtons(r);
    ShowCursor(TRUE);
  }
  // Restores the viewport without the overlay, so the next frame is drawn over clean pixels.
  if (panelShown)
    SharedScreen().flushCopySprite->BltToSurface(SharedScreen().screenSprite, kViewportRect.left, kViewportRect.top,
                                                 nullptr);
  SharedScreen().dirtyRect = {};
}

void FlushViewport() {
  // Sends only the viewport. It leaves the dirty rectangle, button windows and info panel overlay
  // alone.
  if (SharedScreen().flushSuspended || !SharedScreen().screenSprite) return;
  ShowCursor(FALSE);
  SharedScreen().screenSprite->BltToPrimary(&kViewportRect, &kViewportRect);
  ShowCursor(TRUE);
}

void SuspendScreenFlush(int suspend) {
  // On resume, everything drawn while suspended is sent by the next flush.
  if (!suspend) SharedScreen().dirtyRect = kWholeScreen;
  SharedScreen().flushSuspended = suspend ? 1 : 0;
}

bool ScreenFlushSuspended() { return SharedScreen().flushSuspended != 0; }

int DrawScreenText(const char* text, int x, int y, int width, COLORREF colour, UINT format, int bold, int upperCase) {
  if (TextRefused(x, y, width, bold)) return 0;
  // Viewport coordinates move to screen coordinates by 29 and 98, as in the line functions. The
  // rectangle reaches the viewport's bottom so wrapped text has room.
  const RECT rect{x + 29, y + 98, x + width + 29, kViewportRect.bottom};
  const int height = DrawTextOn(SharedScreen().screenSprite, text, rect, colour, format,
                                bold ? SharedScreen().boldFont : SharedScreen().angularFont, upperCase);
  // Only the drawn height is marked. For example, x=10, y=20, width=100 and a height of 14 mark
  // {39,118,139,132}.
  AddDirtyRect({rect.left, rect.top, rect.right, std::min<LONG>(rect.top + height, rect.bottom)});
  return height;
}

int MeasureScreenText(const char* text, int bold) {
  if (!text || !SharedScreen().screenSprite) return 0;
  HDC dc = SharedScreen().screenSprite->GetDC();
  if (!dc) return 0;
  HFONT font = bold ? SharedScreen().boldFont : SharedScreen().angularFont;
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  SIZE size{};
  // Width in pixels of the text in the chosen font. A failed measure gives 0.
  const BOOL measured = GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &size);
  if (old) SelectObject(dc, old);
  SharedScreen().screenSprite->ReleaseDC(dc);
  return measured ? static_cast<int>(size.cx) : 0;
}

int DrawViewportText(const char* text, int x, int y, int width, COLORREF colour, UINT format, int bold, int upperCase) {
  if (TextRefused(x, y, width, bold) || !SharedScreen().textStripSprite) return 0;
  const int drawWidth = std::min(width, kViewportWidth);
  HFONT font = bold ? SharedScreen().boldFont : SharedScreen().angularFont;
  // Clip of the strip against the viewport. For example, x=-30 and width=200 give source left 30,
  // a screen left of kViewportRect.left and 170 columns shown.
  const RECT source{std::max(0, -x), 0, std::min(drawWidth, kViewportWidth - x),
                    std::min(kTextStripHeight, kViewportHeight - y)};
  const LONG left = std::max(x, 0) + kViewportRect.left;
  const LONG top = y + kViewportRect.top;
  const RECT dirty{left, top, left + source.right - source.left, top + source.bottom - source.top};
  // Text, colour, format, font, width and upper-casing all form the key, so any change draws anew.
  const ViewTextCache::Key key{
      text ? std::string_view(text) : std::string_view(), colour, format, font, drawWidth, upperCase != 0};
  ViewTextCache::Found found;
  if (text && g_viewTextCache.Find(key, &found)) {
    // Fully clipped text still reports its height but touches no pixels.
    if (IsEmpty(source)) return found.height;
    // On a cache hit, the kept pixels go straight to the screen with no GDI text drawing.
    if (CopyTextRuns(found.runs, source, left, top)) {
      AddDirtyRect(dirty);
      return found.height;
    }
  }
  // Only the width used by the last text is cleared. The constructor sets it to the full width so
  // the first clear covers the whole strip.
  const RECT used{0, 0, SharedScreen().textStripWidth, kTextStripHeight};
  SharedScreen().textStripSprite->FillSurface(RGB(0, 0, 0), &used);
  const int height = DrawTextOn(SharedScreen().textStripSprite, text, {0, 0, drawWidth, kTextStripHeight}, colour,
                                format, font, upperCase);
  // Recorded for the next clear.
  SharedScreen().textStripWidth = static_cast<std::uint16_t>(drawWidth);
  // Null text is neither looked up nor stored, and the strip is then only cleared.
  if (text) KeepTextRuns(key, height);
  if (IsEmpty(source)) return height;
  AddDirtyRect(dirty);
  // The strip is the one sprite made with colour key 0, so this blit is the keyed copy that the
  // cache imitates.
  SharedScreen().textStripSprite->BltToSurface(SharedScreen().screenSprite, left, top, &source);
  return height;
}

int DrawViewportLine(int x1, int y1, int x2, int y2, COLORREF colour, int penWidth) {
  if (LineRefused(x1, y1, x2, y2) || !SharedScreen().screenSprite) return 0;
  HDC dc = SharedScreen().screenSprite->GetDC();
  // Returns 1 even when no DC is had. Only refusal returns 0.
  if (!dc) return 1;
  HGDIOBJ old = SelectObject(dc, ViewportPen(colour, penWidth));
  MoveToEx(dc, std::max(x1, 1) + 29, y1 + 98, nullptr);
  // Both ends are kept in columns 1..kViewportWidth-1 of the viewport.
  LineTo(dc, std::min(x2, kViewportWidth - 1) + 29, y2 + 98);
  SelectObject(dc, old);
  SharedScreen().screenSprite->ReleaseDC(dc);
  return 1;
}

int ShadeViewportRect(int left, int top, int right, int bottom, COLORREF colour, std::uint8_t percent) {
  // Clipped like a line. Neither this nor DrawViewportLine marks anything dirty, so the result
  // appears with a viewport flush or a covering screen flush.
  if (LineRefused(left, top, right, bottom) || !SharedScreen().screenSprite) return 0;
  const RECT r{std::max(left, 1) + 29, top + 98, std::min(right, kViewportWidth - 1) + 29, bottom + 98};
  SharedScreen().screenSprite->Fade(percent, colour, &r);
  return 1;
}

void DrawGotoBarText(const char* text, int column, int dx, int dy, int width, COLORREF colour, UINT format) {
  const int left = GotoColumnLeft(column) + dx;
  // Bottom fixed at 75, word wrap added, and nothing marked dirty.
  DrawTextOn(SharedScreen().screenSprite, text, {left, dy + 10, left + width, 75}, colour, format | DT_WORDBREAK,
             SharedScreen().angularFont, 0);
}

CVGeneric::CVGeneric(HWND window, HINSTANCE instance) {
  // Only the first view builds the shared screen. Later views find viewDDraw set and return.
  if (SharedScreen().viewDDraw) return;
  // Runs before anything else, so the new screen starts from default slots and selections.
  ForgetEarlierGame();
  CopyDisplaySettingsFromApplication();
  // The first flush sends the whole screen.
  SharedScreen().dirtyRect = kWholeScreen;
  SharedScreen().viewWnd = window;
  SharedScreen().viewInstance = instance;
  SharedScreen().replayMode = 0;
  SharedScreen().turnLampCount = 0;
  // The last game may have left the lamp frame on its other picture.
  SharedScreen().frameAnimation.lampFrameState = 0;
  SetCursorSet(CURSOR_NORMAL);
  SharedScreen().angularFont = CreateFont(5, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Angular3");
  SharedScreen().boldFont = CreateFont(13, 0, 0, 0, 600, 0, 0, 0, 0, 0, 0, PROOF_QUALITY, 0, "Times New Roman Bold");
  CreateControlPanel();
  // Alt + right click help for buttons works only while this screen exists.
  g_buttonShowHelp = &ShowButtonHelp;
  // A display that cannot make surfaces leaves the panels out.
  if (!SharedScreen().viewDDraw) return;
  SharedScreen().viewportSprite = new CSprite(SharedScreen().viewDDraw, nullptr, kNoColourKey, kViewportWidth,
                                              kViewportHeight, kViewportRect.left, kViewportRect.top, 0);
  SharedScreen().flushCopySprite = new CSprite(SharedScreen().viewDDraw, nullptr, kNoColourKey, kViewportWidth,
                                               kViewportHeight, kViewportRect.left, kViewportRect.top, 0);
  SharedScreen().textStripSprite = new CSprite(SharedScreen().viewDDraw, nullptr, 0, kViewportWidth, kTextStripHeight,
                                               kViewportRect.left, kViewportRect.top, 0);
  SharedScreen().textStripWidth = kViewportWidth;
  // Entries keyed by the fonts and strip of an earlier screen are dropped.
  g_viewTextCache.Clear();
  PrepareFrameAnimations();
  const std::uint16_t local = LocalChapterId(0);
  InstallPanelFrame(true);
  // Both panels receive the shared dirty rectangle, so their drawing widens the same area that
  // FlushScreen sends.
  SharedScreen().dataPanel = new CVData(SharedScreen().boldFont, SharedScreen().screenSprite, &SharedScreen().dirtyRect,
                                        SharedScreen().viewDDraw, window, instance, ViewDataPanelHost());
  SharedScreen().notifyPanel = new CVNotify(SharedScreen().viewDDraw, SharedScreen().screenSprite, window, instance,
                                            &SharedScreen().dirtyRect, SharedScreen().tooltipWnd, local);
  const CGChapter* chapter = g_gameData ? g_gameData->GetLocalChapter() : nullptr;
  // 0xFFFF when there is no local chapter.
  const std::uint16_t home = chapter ? chapter->homeAsteroid : 0xFFFF;
  if (g_gameData && g_gameData->notifications) {
    for (int i = 0; i < 6; ++i)
      g_gameData->notifications->Add(local, notify::kGameEvent, kWelcomeCodes[i], nullptr, nullptr, 0,
                                     i < 4 ? home : 0u, 0xFFFFFFFFu);
  }
  // A new game's panel starts unfiltered at its first line.
  SharedScreen().notifyPanel->ResetFilters();
  SharedScreen().notifyPanel->ResetLines();
  SharedScreen().infoPanel = new CInfoPanel(SharedScreen().viewDDraw, window, instance, SharedScreen().screenSprite);
  // Slot 2 goes to the home asteroid, slot 1 to the solar view and slot 0 to design. DrawGotoBar
  // then shows them.
  SetGotoSlot(2, GOTO_ASTEROID, home, 0);
  SetGotoSlot(1, GOTO_SOLAR, 0, 0);
  SetGotoSlot(0, GOTO_DESIGN, 0, 0);
  DrawGotoBar();
  // The chat light starts off.
  SetChatLight(0, 0);
}

void CVGeneric::ForgetEarlierGame() {
  // Units, asteroids, guilds and design slots by number: those of a game
  // that a restart, a load or the front end replaced would name nothing, or
  // something else, in this one. A loaded game reads its own back afterwards.
  ScreenState& s = SharedScreen();
  // A default-made ScreenState supplies the default values. Only the fields listed are reset, and
  // panels, fonts and sprites are left as they are.
  const ScreenState fresh;
  s.gotoSlots = fresh.gotoSlots;
  s.gotoGroup = fresh.gotoGroup;
  s.commandMode = fresh.commandMode;
  s.commandUnitId = fresh.commandUnitId;
  s.menuObjectKind = fresh.menuObjectKind;
  s.menuObjectId = fresh.menuObjectId;
  s.pendingOrderOption = fresh.pendingOrderOption;
  s.modifyTargetId = fresh.modifyTargetId;
  s.templateSlot = fresh.templateSlot;
  s.chosenGuild = fresh.chosenGuild;
  s.viewType = fresh.viewType;
  s.previousViewType = fresh.previousViewType;
  s.previousViewAsteroid = fresh.previousViewAsteroid;
  s.futureView = fresh.futureView;
  s.futureViewState = fresh.futureViewState;
  s.endTurnSentTurn = fresh.endTurnSentTurn;
  // An END TURN of the game before is no first click of a double click.
  s.endTurnGivenAt = fresh.endTurnGivenAt;
  // Also dropped, as it belongs to the earlier game.
  ForgetCoveredStatusLine();
}

CVGeneric::~CVGeneric() {
  // Only while the shared screen exists. It sets viewDDraw to null at the end, so every later
  // view's destructor returns here.
  if (!SharedScreen().viewDDraw) return;
  ReleaseFrameAnimations();
  if (SharedScreen().popupMenu) ReleasePopupMenu(SharedScreen().popupMenu);
  SharedScreen().popupMenu = nullptr;
  Release(SharedScreen().textStripSprite);
  g_viewTextCache.Clear();
  Release(SharedScreen().emptyGotoSprite);
  for (CImageButton*& button : SharedScreen().controlButtons) {
    // The next game makes its own buttons: these windows go now, not with the main window.
    HWND window = button ? button->window : nullptr;
    Release(button);
    if (window) DestroyWindow(window);
  }
  Release(SharedScreen().gotoTabSprite);
  Release(SharedScreen().gotoTabCurrentSprite);
  Release(SharedScreen().turnLampOnSprite);
  Release(SharedScreen().turnLampOffSprite);
  // The panels go before InstallPanelFrame(false) and the data panel, and all go before the screen
  // sprite they were given.
  Release(SharedScreen().infoPanel);
  Release(SharedScreen().notifyPanel);
  InstallPanelFrame(false);
  Release(SharedScreen().dataPanel);
  Release(SharedScreen().viewportSprite);
  Release(SharedScreen().flushCopySprite);
  if (SharedScreen().blackBrush) DeleteObject(SharedScreen().blackBrush);
  SharedScreen().blackBrush = nullptr;
  Release(SharedScreen().screenSprite);
  ReleaseFont(SharedScreen().angularFont);
  ReleaseFont(SharedScreen().boldFont);
  ForgetGotoTips();
  if (SharedScreen().tooltipWnd) DestroyWindow(SharedScreen().tooltipWnd);
  SharedScreen().tooltipWnd = nullptr;
  g_buttonShowHelp = nullptr;
  SharedScreen().infoPanelVisible = 0;
  // Flushing stays off until a new screen resumes it.
  SharedScreen().flushSuspended = 1;
  SharedScreen().dirtyRect = {};
  SharedScreen().viewDDraw = nullptr;
  // A save made before the next screen is up writes no place of this game.
  ForgetEarlierGame();
}

void CVGeneric::RedrawBackground() {
  if (SharedScreen().screenSprite) SharedScreen().screenSprite->LoadImage(nullptr);
  SharedScreen().dirtyRect = kWholeScreen;
  // A lost viewport surface is restored with the background.
  if (SharedScreen().viewportSprite && SharedScreen().viewportSprite->surface &&
      SharedScreen().viewportSprite->surface->IsLost() != 0)
    SharedScreen().viewportSprite->RestoreSurface();
  if (SharedScreen().notifyPanel) SharedScreen().notifyPanel->Refresh();
  // The button faces live on the composition surface: the new frame covered them.
  // The info button (created first) goes on top of the four it overlaps: last.
  for (std::size_t i = 1; i <= SharedScreen().controlButtons.size(); ++i) {
    CImageButton* button = SharedScreen().controlButtons[i % SharedScreen().controlButtons.size()];
    if (button && button->sprite && IsWindowVisible(button->window))
      DrawViewSprite(button->sprite.get(), button->x, button->y, nullptr);
  }
  if (SharedScreen().notifyPanel) {
    for (std::uint32_t id : kNotifyButtonIds) {
      CImageButton* button = SharedScreen().notifyPanel->GetControlButton(id);
      if (button && button->sprite && IsWindowVisible(button->window))
        DrawViewSprite(button->sprite.get(), button->x, button->y, nullptr);
    }
  }
  // The chat light and turn lamps are redrawn in their current state.
  SetChatLight(static_cast<int>(SharedScreen().chatLightOn), 0);
  DrawTurnLamps();
}

void CVGeneric::RedrawDataPanel() {
  if (!SharedScreen().dataPanel) return;
  // Without a flush of its own: the full redraw shows the whole screen next.
  const std::uint32_t held = SharedScreen().flushSuspended;
  SharedScreen().flushSuspended = 1;
  SharedScreen().dataPanel->ForgetPicture();
  RefreshDataPanel(1);
  SharedScreen().flushSuspended = held;
}

int CVGeneric::CanOrderUnit(CGUnit* unit) {
  // A null unit passes.
  if (unit && !unit->IsOperational()) {
    char text[256] = {};
    if (g_gameData && g_gameData->textIndex) g_gameData->textIndex->GetText("CNTORDDY", text, sizeof text);
    // The buffer starts zeroed, so without a text index the status line is set to an empty text.
    SetStatusText(text, 26);
    return 0;
  }
  // An accepted order clears the pending option to 0xFF.
  SharedScreen().pendingOrderOption = 0xFF;
  return 1;
}
