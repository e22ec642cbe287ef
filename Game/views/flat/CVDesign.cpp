/*
 * Runs the design chamber, where the local player builds a unit design from a hull and modules
 * fitted in its slots, or views another unit's design read-only. Modules come from a filtered,
 * scrolling list: a drag or a double click fits one, and a drag from a slot lifts it out. The
 * working design_ is compared with the stored design of the chosen slot of fifteen to keep saved_,
 * and storing sends that slot. hoveredModule_ and shownGotoKind_ record what the data panel shows.
 * A two-page hull chooser, template files and SaveState/LoadState all act on design_.
 */
#include "Game/views/flat/CVDesign.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Game/app/AppMessages.h"
#include "Game/app/CMessageBoxes.h"
#include "Game/app/NameField.h"
#include "Game/base/ClientShell.h"
#include "Game/base/GBlockStream.h"
#include "Game/base/GInstData.h"
#include "Game/dialogs/CDEnterNameDlg.h"
#include "Game/dialogs/CDSaveDlg.h"
#include "Game/model/GControlIds.h"
#include "Game/model/GGameData.h"
#include "Game/model/GGuild.h"
#include "Game/model/GLocalChapter.h"
#include "Game/model/GUnit.h"
#include "Game/panels/CVData.h"
#include "Game/panels/CVDataText.h"
#include "Game/panels/CVNotify.h"
#include "Game/rules/GHullDB.h"
#include "Game/rules/GModuleDB.h"
#include "Game/rules/GTemplateDB.h"
#include "Game/rules/GUnitClass.h"
#include "Game/rules/GUnitTem.h"
#include "Game/views/flat/DesignTemplateFile.h"
#include "Game/views/frame/CPopupMenu.h"
#include "media/CImageButton.h"
#include "media/CSndPlay.h"
#include "media/CSprite.h"
#include "platform/core/clock.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/text.h"
#include "platform/user/focus.h"
#include "platform/user/input.h"
#include "platform/user/keys.h"
#include "platform/user/messages.h"
#include "platform/user/queue.h"
#include "platform/user/system.h"
#include "platform/user/window.h"

using namespace plat;
using datapanel::Text;

namespace {

// Picture name codes of the filter buttons, indexed by filter number: button i uses
// mfil<code>d.ima and mfil<code>u.ima.
constexpr const char* kFilterCodes[kModuleFilterCount] = {"con", "csm", "dam", "def", "pow", "pro",
                                                          "sct", "stl", "trk", "trn", "wpn", "all"};
// List geometry: visible cell k starts at x = 65 + 103k, so the fifth cell (k = 4) spans 477 to
// 575, the right edge of the dirty rectangle DrawModuleList adds.
constexpr int kListTop = 496;
constexpr int kListLeft = 65;
constexpr int kCellStep = 103;
constexpr int kCellWidth = 98;
constexpr int kCellHeight = 94;
// Origin of the hull picture: slot lookups subtract it from screen coordinates before asking the
// hull.
constexpr int kHullX = 370;
constexpr int kHullY = 98;
constexpr int kScrollLeftId = 103;
constexpr int kScrollRightId = 104;
constexpr int kFirstFilterId = 114;
constexpr int kSaveId = 126;
constexpr int kNewDesignId = 127;
// Popup-menu commands: the goto bar's "set goto", the module read-out's
// three pages, and the template files.
constexpr std::uint32_t kSetGotoCommand = 501;
constexpr std::uint32_t kBasicPageCommand = 517;
constexpr std::uint32_t kDefencePageCommand = 519;
constexpr std::uint32_t kSaveTemplateCommand = 522;
constexpr std::uint32_t kLoadTemplateCommand = 523;
constexpr std::uint16_t kTemplateFileMode = 6;
// PlayFrameAnimation steps the status line's countdown at most once per this many milliseconds of
// accumulated frame time.
constexpr std::uint32_t kStatusStepMs = 75;

// Null without game data; the art loaders pass it on as the resource module.
HMODULE GuildModule(int guild) { return g_gameData ? g_gameData->GetGuildModule(guild) : nullptr; }
std::string GuildArt(int guild, const std::string& name) { return std::string(g_instData.GetGuildPath(guild)) + name; }

// A picture of the guild's art at (x, y); null when its surface cannot be made.
std::unique_ptr<CSprite> LoadPicture(const std::string& path, int guild, DWORD key, int width, int height, int x,
                                     int y) {
  // Null before the view's DirectDraw object exists or when the surface cannot be made; the image
  // is loaded only once the surface exists.
  if (!SharedScreen().viewDDraw) return nullptr;
  HMODULE module = GuildModule(guild);
  auto sprite = std::make_unique<CSprite>(SharedScreen().viewDDraw, path.c_str(), module, key,
                                          static_cast<DWORD>(width), static_cast<DWORD>(height), x, y, 0);
  if (!sprite->surface) return nullptr;
  sprite->LoadImage(module);
  return sprite;
}

// A surface with no image, used as scratch space for drags and slot icons and as the fallback cell
// picture.
std::unique_ptr<CSprite> BlankSprite(int width, int height) {
  if (!SharedScreen().viewDDraw) return nullptr;
  auto sprite = std::make_unique<CSprite>(SharedScreen().viewDDraw, nullptr, kNoColourKey, static_cast<DWORD>(width),
                                          static_cast<DWORD>(height), 0, 0, 0);
  return sprite->surface ? std::move(sprite) : nullptr;
}

// Falls back to a blank cell whenever the module's image name or picture cannot be had, so callers
// get null only when no surface can be made at all.
std::unique_ptr<CSprite> ModulePicture(int module, int guild) {
  char path[300];
  if (!g_gameData || !g_gameData->moduleDB || !g_gameData->moduleDB->GetImageFileName(module, path, guild))
    return BlankSprite(kCellWidth, kCellHeight);
  auto picture = LoadPicture(path, guild, kNoColourKey, kCellWidth, kCellHeight, 0, 0);
  return picture ? std::move(picture) : BlankSprite(kCellWidth, kCellHeight);
}

// Text on the composition surface in screen coordinates, in the view's font.
int ScreenText(const char* text, RECT rect, COLORREF colour, UINT format) {
  // Returns DrawText's height, or 0 when there is no surface, text or DC; the previous font is put
  // back before the DC is released.
  if (!SharedScreen().screenSprite || !text) return 0;
  HDC dc = SharedScreen().screenSprite->GetDC();
  if (!dc) return 0;
  HGDIOBJ old = SharedScreen().angularFont ? SelectObject(dc, SharedScreen().angularFont) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  const int height = DrawText(dc, text, -1, &rect, format);
  if (old) SelectObject(dc, old);
  SharedScreen().screenSprite->ReleaseDC(dc);
  return height;
}

int TextWidth(const char* text) {
  if (!SharedScreen().screenSprite || !text) return 0;
  HDC dc = SharedScreen().screenSprite->GetDC();
  if (!dc) return 0;
  HGDIOBJ old = SharedScreen().angularFont ? SelectObject(dc, SharedScreen().angularFont) : nullptr;
  RECT r{0, 0, 1000, 100};
  // DT_CALCRECT only measures: the rectangle's right edge becomes the text's width on one line.
  DrawText(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE);
  if (old) SelectObject(dc, old);
  SharedScreen().screenSprite->ReleaseDC(dc);
  return static_cast<int>(r.right - r.left);
}

// The height of a text word-wrapped into `width` pixels in the view's font.
int WrappedTextHeight(const char* text, int width) {
  if (!SharedScreen().screenSprite || !text) return 0;
  HDC dc = SharedScreen().screenSprite->GetDC();
  if (!dc) return 0;
  HGDIOBJ old = SharedScreen().angularFont ? SelectObject(dc, SharedScreen().angularFont) : nullptr;
  RECT r{0, 0, width, 200};
  // Measured with the same centring and word breaks ScreenText uses for list names, so the height
  // matches what is drawn.
  DrawText(dc, text, -1, &r, DT_CALCRECT | DT_CENTER | DT_WORDBREAK);
  if (old) SelectObject(dc, old);
  SharedScreen().screenSprite->ReleaseDC(dc);
  return static_cast<int>(r.bottom - r.top);
}

// A copy of a design under its own id: a working copy takes no new id from
// its chapter.
std::unique_ptr<CGUnitTemplate> WorkingCopy(const CGUnitTemplate& source) {
  // Keeps the source's chapter and template id; CopyDesign then brings the design itself over.
  auto copy = std::make_unique<CGUnitTemplate>(source.chapter, static_cast<std::int32_t>(source.templateId));
  copy->CopyDesign(source, -1);
  return copy;
}

// Sign-extends the low and high words, so positions left of or above the window come out negative.
int PointX(LPARAM p) { return static_cast<std::int16_t>(p & 0xFFFF); }
int PointY(LPARAM p) { return static_cast<std::int16_t>((p >> 16) & 0xFFFF); }

}  // namespace

CDesignView::CDesignView(HWND window, HINSTANCE instance) : CVGeneric(window, instance) {
  const int guild = LocalGuild();
  HMODULE module = GuildModule(guild);
  char plate[32];
  // Chapter ids hold the guild above bit 3 (as ShownGuild reads it), so the low three bits choose
  // the plate: chapter 13 is guild 1's chap5b.ima.
  std::snprintf(plate, sizeof plate, "chap%db.ima", LocalChapterId(0) & 7);
  emptyCellImage_ = LoadPicture(GuildArt(guild, plate), guild, kNoColourKey, kCellWidth, kCellHeight, 0, 0);
  // Buttons are made hidden; UpdateControlPanel shows them once the chamber is active.
  const auto make = [&](int id, const char* tipId, const std::string& up, const std::string& down, int x, int y, int w,
                        int h, DWORD help) {
    auto button = std::make_unique<CImageButton>();
    const std::string tip = Text(tipId);
    button->Create(SharedScreen().viewDDraw, SharedScreen().viewWnd, SharedScreen().viewInstance,
                   SharedScreen().tooltipWnd, tip.c_str(), id, x, y, w, h, kNoColourKey, help, module);
    button->SetImages(GuildArt(guild, up).c_str(), GuildArt(guild, down).c_str());
    if (button->window) ShowWindow(button->window, SW_HIDE);
    return button;
  };
  scrollLeftButton_ = make(kScrollLeftId, "SCROLLLT", "scrlftup.ima", "scrlftdn.ima", 8, 496, 52, 94, 210);
  scrollRightButton_ = make(kScrollRightId, "SCROLLRT", "scrrhtup.ima", "scrrhtdn.ima", 580, 496, 52, 94, 211);
  saveButton_ = make(kSaveId, "SAVEDSGN", "dessavup.ima", "dessavdn.ima", 713, 542, 76, 24, 212);
  newDesignButton_ = make(kNewDesignId, "CLERDSGN", "clrtemup.ima", "clrtemdn.ima", 637, 542, 76, 24, 213);
  for (int i = 0; i < kModuleFilterCount; ++i) {
    char tip[24], d[32], u[32];
    std::snprintf(tip, sizeof tip, "DBUTTN%02d", i);
    std::snprintf(d, sizeof d, "mfil%sd.ima", kFilterCodes[i]);
    std::snprintf(u, sizeof u, "mfil%su.ima", kFilterCodes[i]);
    // The current filter shows its "u" picture: the last one starts current.
    const bool current = i == kAllModulesFilter;
    // Two rows of six buttons 25 pixels apart, the odd ones one pixel wider: filter 7 sits at x
    // 662, y 518, 26 wide.
    filterButton_[static_cast<std::size_t>(i)] =
        make(kFirstFilterId + i, tip, current ? u : d, current ? d : u, 637 + (i % 6) * 25, 494 + (i / 6) * 24,
             i % 2 ? 26 : 25, 24, static_cast<DWORD>(216 + i));
  }
  // 30-by-30 scratch surfaces: the dragged module's icon and what lies under it on screen.
  dragImage_ = BlankSprite(30, 30);
  dragBackground_ = BlankSprite(30, 30);
  // The editable design starts as a copy of the stored slot 0 design, or empty when that slot
  // holds none.
  NewDesign();
}

CDesignView::~CDesignView() = default;

void CDesignView::NewDesign() {
  const auto chapter = static_cast<std::uint8_t>(LocalChapterId(0));
  design_ = std::make_unique<CGUnitTemplate>(chapter, -1);
  if (g_gameData)
    if (const CGUnitTemplate* stored = g_gameData->templates.GetTemplate(chapter, 0, 1))
      design_->CopyDesign(*stored, -1);
  designSlot_ = 0;
}

void CDesignView::Activate(std::int32_t argument) {
  // -1 opens the editable design; any other value is the id of a unit to view read-only.
  readOnly_ = argument != -1 ? 1 : 0;
  CGUnit* unit = nullptr;
  if (readOnly_ && g_gameData) unit = g_gameData->pieces.FindUnit(static_cast<std::uint32_t>(argument), nullptr);
  // Here the switch button leads back, however the chamber was reached (its
  // own button, a goto slot, a game loaded in it).
  if (CImageButton* button = ControlButton(control::kSwitchView))
    button->SetImages(GuildArt(LocalGuild(), "retrvwup.ima").c_str(), GuildArt(LocalGuild(), "retrvwdn.ima").c_str());
  if (readOnly_ && unit && unit->GetTemplate()) {
    // The working design is set aside so GoToView can give it back when the chamber is left.
    keptDesign_ = WorkingCopy(*design_);
    design_ = WorkingCopy(*unit->GetTemplate());
    viewedUnitId_ = unit->id;
    // The list shows whose design this is: the plate of the unit's chapter.
    const int chapter = unit->GetChapter();
    char plate[32];
    std::snprintf(plate, sizeof plate, "chap%db.ima", chapter & 7);
    viewedPlate_ =
        LoadPicture(GuildArt(chapter >> 3, plate), chapter >> 3, kNoColourKey, kCellWidth, kCellHeight, 0, 0);
  } else {
    // A missing unit or template falls back to editing the player's own design.
    readOnly_ = 0;
  }
  active_ = 1;
  // The timed line of the view left does not follow into the chamber (a
  // prompt shown until replaced stays for that view's pick).
  if (SharedScreen().statusShown != kStatusUntilReplaced) SharedScreen().statusShown = 0;
  dataPanelLent_ = SharedScreen().infoPanelVisible != 0;
  // The module list takes the notification panel's place.
  if (SharedScreen().viewType != VIEW_DESIGN) SharedScreen().previousViewType = SharedScreen().viewType;
  SharedScreen().viewType = VIEW_DESIGN;
  if (SharedScreen().notifyPanel) SharedScreen().notifyPanel->Show(0);
  RedrawBackground();
  // BuildModuleList fills listImage_ and listCount_, which DrawModuleList reads next.
  BuildModuleList();
  DrawModuleList();
  UpdateControlPanel();
  AddDirtyRect({0, 0, 800, 600});
  LoadSlotImages();
  DrawGotoBar();
  if (SharedScreen().dataPanel) {
    // A viewed unit's status replaces the slot list in the data panel.
    if (readOnly_ && unit)
      SharedScreen().dataPanel->ShowUnitStatus(unit);
    else
      ShowDesignSlots();
  }
  SetCursorSet(readOnly_ ? CURSOR_SCAN : CURSOR_NORMAL);
  Redraw(0);
}

void CDesignView::Render(std::int32_t argument) {
  if (!active_) {
    // GoToView clears active_, so the first Render after a switch into the chamber sets it up and
    // draws the whole screen.
    Activate(argument);
    FlushScreen();
    return;
  }
  // A held scroll button steps the list from the main loop, so packets and
  // the keep-alive go on while it is held.
  // At either end it beeps once and holds no longer.
  if (heldScroll_ && !((GetAsyncKeyState(VK_LBUTTON) & 0x8000) && ScrollModuleList(heldScroll_) >= 0)) heldScroll_ = 0;
  DrawModuleList();
  FlushScreen();
}

void CDesignView::Invalidate() {
  Redraw(0);
  // The info panel's pages show their own read-outs in the data panel; once
  // the panel shuts, the design list (or the viewed unit) and the design's
  // picture come back.
  if (SharedScreen().infoPanelVisible) {
    dataPanelLent_ = true;
  } else if (dataPanelLent_ && active_ && SharedScreen().dataPanel) {
    dataPanelLent_ = false;
    SharedScreen().dataPanel->ForgetPicture();
    SharedScreen().dataPanel->Clear(1);
    RedrawDataPanel();
  }
  FlushScreen();
}

void CDesignView::RebuildDisplay() {
  BuildModuleList();
  Redraw(0);
  DrawModuleList();
  FlushScreen();
}

void CDesignView::GoToView(WPARAM a, LPARAM b) {
  // Clearing active_ makes the next Render activate again; clearing heldScroll_ stops any held
  // scroll.
  active_ = 0;
  heldScroll_ = 0;
  // Pictures are freed while the chamber is away; Activate builds them again.
  for (auto& image : listImage_) image.reset();
  for (auto& image : slotImage_) image.reset();
  if (SharedScreen().dataPanel) SharedScreen().dataPanel->SetPicture(nullptr, 0);
  DrawGotoBar();
  FlushScreen();
  for (auto* button : {scrollLeftButton_.get(), scrollRightButton_.get(), saveButton_.get(), newDesignButton_.get()})
    if (button && button->window) ShowWindow(button->window, SW_HIDE);
  for (auto& button : filterButton_)
    if (button && button->window) ShowWindow(button->window, SW_HIDE);
  for (std::uint32_t id : {control::kOptions, control::kSettings})
    if (CImageButton* button = ControlButton(id); button && button->window) ShowWindow(button->window, SW_SHOW);
  // After a read-only view the player's own working design returns, with its unsaved changes.
  if (readOnly_ && keptDesign_) design_ = std::move(keptDesign_);
  // Elsewhere the switch button leads into the chamber, however it is left.
  if (CImageButton* button = ControlButton(control::kSwitchView))
    button->SetImages(GuildArt(LocalGuild(), "switvwup.ima").c_str(), GuildArt(LocalGuild(), "switvwdn.ima").c_str());
  readOnly_ = 0;
  viewedUnitId_ = 0xFFFFFFFFu;
  viewedPlate_.reset();
  // The new view type is set before the switch message is posted with the same arguments.
  SharedScreen().viewType = static_cast<std::uint32_t>(a);
  ForgetCoveredStatusLine();
  // The chamber's module strip covered the panel: it is drawn again.
  if (SharedScreen().notifyPanel && SharedScreen().notifyPanel->Show(1)) SharedScreen().notifyPanel->Refresh();
  PostMessage(SharedScreen().viewWnd, WM_APP_SWITCH_VIEW, a, b);
}

void CDesignView::UpdateControlPanel() {
  // The area is cleared first, so every face shown is drawn again: a button
  // already visible gets no paint of its own.
  std::vector<CImageButton*> shown;
  // Only buttons with a window are touched; the visible ones with a sprite are collected to be
  // drawn after the clear.
  const auto show = [&shown](CImageButton* button, bool visible) {
    if (!button || !button->window) return;
    ShowWindow(button->window, visible ? SW_SHOW : SW_HIDE);
    if (visible && button->sprite) shown.push_back(button);
  };
  ClearControlArea();
  // Save and new design take the places of the options and settings buttons.
  for (std::uint32_t id : {control::kOptions, control::kSettings}) show(ControlButton(id), false);
  for (std::uint32_t id : {control::kSwitchView, control::kEndTurn}) show(ControlButton(id), true);
  for (auto* button : {scrollLeftButton_.get(), scrollRightButton_.get(), saveButton_.get(), newDesignButton_.get()})
    show(button, true);
  // The filters share the info panel's button places.
  for (auto& button : filterButton_) show(button.get(), !SharedScreen().infoPanelVisible);
  // The info panel's buttons show exactly when the filters are hidden.
  for (std::uint32_t id = control::kFirstPanel; id <= control::kLastPanel; ++id)
    show(ControlButton(id), SharedScreen().infoPanelVisible != 0);
  // The round info button lies over the corners of the four around it: last.
  show(ControlButton(control::kInfo), true);
  // Every face is drawn into the composition surface first, then each is put into its button
  // window.
  for (CImageButton* button : shown) DrawViewSprite(button->sprite.get(), button->x, button->y, nullptr);
  for (CImageButton* button : shown) ShowInButtonWindow(*button);
  FlushScreen();
}

void CDesignView::DrawButtonFace(CImageButton* button) {
  // A hidden button is not drawn, so its face does not appear over what covers it.
  if (!button || !button->sprite || !button->window || !IsWindowVisible(button->window)) return;
  DrawViewSprite(button->sprite.get(), button->x, button->y, nullptr);
  ShowInButtonWindow(*button);
}

int CDesignView::BuildModuleList() {
  // Old pictures go first, so no picture outlives its entry when the list shrinks.
  for (auto& image : listImage_) image.reset();
  listCount_ = 0;
  if (!g_gameData || !g_gameData->moduleDB) return 0;
  const int guild = LocalGuild();
  listCount_ = ListGuildModules(*g_gameData->moduleDB, guild, filter_, moduleList_);
  for (int i = 0; i < listCount_; ++i) {
    auto picture = ModulePicture(moduleList_[static_cast<std::size_t>(i)].module, guild);
    // Modules below 100 percent researched show greyed at half strength.
    if (picture && moduleList_[static_cast<std::size_t>(i)].percent < 100) picture->Fade(50, datapanel::kGrey, nullptr);
    listImage_[static_cast<std::size_t>(i)] = std::move(picture);
  }
  return listCount_;
}

void CDesignView::DrawModuleList() {
  if (!SharedScreen().screenSprite) return;
  // In read-only mode every cell shows the viewed unit's chapter plate (or the empty plate)
  // instead of modules.
  const int first = scroll_.First();
  for (int k = 0; k < kVisibleListCells; ++k) {
    const int x = kListLeft + kCellStep * k;
    const int i = first + k;
    if (!readOnly_ && i < listCount_) {
      if (CSprite* picture = listImage_[static_cast<std::size_t>(i)].get())
        picture->BltToSurface(SharedScreen().screenSprite, x, kListTop, nullptr);
      const ModuleRecord* record = g_gameData->moduleDB->GetRecord(moduleList_[static_cast<std::size_t>(i)].module);
      const char* name = record ? record->name : "";
      int top = 580;
      // A name at least 93 pixels wide wraps: with a wrapped height of 28 the band top is min(573,
      // 587 - 28) = 559. A shorter name keeps the one-line band from 580 to 589.
      if (TextWidth(name) >= 93) {
        // A name on two lines: the band grows upward until both lines fit
        // whole above its bottom edge.
        top = std::min(573, 589 - 2 - WrappedTextHeight(name, 92));
      }
      const RECT band{x + 3, top, x + 95, 589};
      // The band is darkened before the grey text goes on it, two pixels below its top.
      SharedScreen().screenSprite->Fade(75, 0, &band);
      ScreenText(name, {band.left, band.top + 2, band.right, band.bottom}, 0xC8C8C8, DT_CENTER | DT_WORDBREAK);
    } else if (CSprite* plate = readOnly_ && viewedPlate_ ? viewedPlate_.get() : emptyCellImage_.get()) {
      plate->BltToSurface(SharedScreen().screenSprite, x, kListTop, nullptr);
    }
  }
  AddDirtyRect({kListLeft, kListTop, kListLeft + kCellStep * 4 + kCellWidth, kListTop + kCellHeight});
}

int CDesignView::ScrollModuleList(int direction) {
  // Returns -1 when no step can be taken (read-only, or at an end after a beep), 0 when the step
  // must wait for time to pass, and 1 when the list moved and was redrawn. Render stops a held
  // scroll on -1.
  if (readOnly_) return -1;
  switch (scroll_.Scroll(direction, listCount_, timeGetTime())) {
    case ModuleListScroll::Step::kAtEnd:
      MessageBeep(MB_ICONEXCLAMATION);
      return -1;
    case ModuleListScroll::Step::kTooSoon:
      return 0;
    case ModuleListScroll::Step::kMoved:
      DrawModuleList();
      FlushScreen();
      return 1;
  }
  return 0;
}

void CDesignView::SetModuleFilter(int filter) {
  // Picking the current filter toggles its button twice, leaving its face as it was, and still
  // rebuilds the list from its first entry.
  if (readOnly_ || filter < 0 || filter >= kModuleFilterCount) return;
  // Both faces change; a button is drawn only on its own paint otherwise.
  for (int i : {filter_, filter}) {
    if (CImageButton* button = filterButton_[static_cast<std::size_t>(i)].get()) {
      button->Toggle();
      DrawButtonFace(button);
    }
  }
  filter_ = filter;
  // The scroll position returns to the start, since the new list may be shorter.
  scroll_.Reset();
  BuildModuleList();
  DrawModuleList();
  FlushScreen();
}

int CDesignView::ShownGuild() const {
  // A viewed unit that no longer exists falls back to the local guild.
  if (readOnly_ && viewedUnitId_ != 0xFFFFFFFFu && g_gameData)
    if (const CGUnit* unit = g_gameData->pieces.FindUnit(viewedUnitId_, nullptr))
      return static_cast<int>(unit->GetChapter() >> 3);
  return LocalGuild();
}

void CDesignView::LoadSlotImages() {
  const int guild = ShownGuild();
  for (int s = 0; s < kTemplateSlots; ++s) {
    auto& image = slotImage_[static_cast<std::size_t>(s)];
    image.reset();
    const std::uint16_t module = design_->GetModuleId(s);
    // Empty slots keep no picture.
    if (module == kNoModuleId) continue;
    auto picture = ModulePicture(module, guild);
    image = BlankSprite(30, 30);
    // The full-size module picture is shrunk into the 30-by-30 slot icon.
    if (image && picture) picture->BltToSurfaceStretch(image.get(), 0, 0, nullptr);
  }
}

bool CDesignView::IsSameAsStored() const {
  const CGUnitTemplate* stored =
      g_gameData ? g_gameData->templates.GetTemplate(LocalChapterId(0), designSlot_, 1) : nullptr;
  // False when the slot holds no stored design, so a design for an empty slot always counts as
  // unsaved.
  return stored && design_->IsSameDesign(*stored);
}

void CDesignView::UpdateSavedState() { saved_ = IsSameAsStored() ? 1 : 0; }

int CDesignView::PlaceModule(const ModuleListEntry& entry, int slot) {
  if (readOnly_ || !g_gameData || !g_gameData->moduleDB) return 0;
  const ModuleRecord* record = g_gameData->moduleDB->GetRecord(entry.module);
  if (!record) return 0;
  // A slot of -1 asks the design for a free slot that takes this module's type. If there is none,
  // or the hull refuses the slot, nothing is fitted and 0 is returned.
  if (slot < 0) slot = design_->FindFreeSlotForModuleType(record->type);
  if (slot < 0 || !design_->hull || !design_->hull->SlotAcceptsModuleType(slot, record->type)) return 0;
  // Removed first, so dropping onto an occupied slot replaces its module.
  design_->RemoveModule(slot);
  design_->FitModule(slot, entry.module);
  designValid_ = design_->computerType;
  if (g_sndPlay) g_sndPlay->PlayEffect("dsnplace", 1.0f, 0.0f, 0);
  auto picture = ModulePicture(entry.module, LocalGuild());
  auto& image = slotImage_[static_cast<std::size_t>(slot)];
  image = BlankSprite(30, 30);
  if (image && picture) picture->BltToSurfaceStretch(image.get(), 0, 0, nullptr);
  // Recomputed rather than cleared: putting back the module just taken out makes the design match
  // the stored one again.
  UpdateSavedState();
  Redraw(1);
  return 1;
}

void CDesignView::UnfitSlot(int slot, int redraw) {
  if (readOnly_ || slot < 0 || slot >= kTemplateSlots) return;
  designValid_ = design_->RemoveModule(slot);
  slotImage_[static_cast<std::size_t>(slot)].reset();
  // Before the redraw: the title says whether the design is saved.
  saved_ = 0;
  if (redraw) Redraw(1);
}

int CDesignView::ListEntryAt(int x) const {
  // Covers x from 65 to 580. (x - 65) / 103 gives the cell, so x = 300 is cell 2, the entry
  // First() + 2. An index past listCount_ gives -1.
  if (x < kListLeft || x > 580) return -1;
  const int i = scroll_.First() + (x - kListLeft) / kCellStep;
  return i < listCount_ ? i : -1;
}

int CDesignView::OnLButtonDown(int x, int y, WPARAM keys) {
  // While the hull chooser is open it takes every click.
  if (chooserPage_) {
    ChooserClick(x, y);
    return 1;
  }
  if (CVGeneric::OnLButtonDown(x, y, keys)) return 1;
  // The regions are checked in order. The module list starts a drag. Right of x 637, below the
  // goto bar, goes to the data panel. The design area outside the editable hull picture takes the
  // text-mode and upgrade clicks. The hull picture lifts a module out of its slot.
  if (y >= 497 && y <= 589) {
    const int i = ListEntryAt(x);
    if (!readOnly_ && i >= 0) {
      draggedModule_ = moduleList_[static_cast<std::size_t>(i)].module;
      if (dragImage_ && listImage_[static_cast<std::size_t>(i)])
        listImage_[static_cast<std::size_t>(i)]->BltToSurfaceStretch(dragImage_.get(), 0, 0, nullptr);
    }
  } else if (x > 637 && y > 98) {
    // The key flags go along: Ctrl on a design slot copies the current one there.
    if (SharedScreen().dataPanel) SharedScreen().dataPanel->OnClick(x, y, static_cast<std::uint32_t>(keys));
  } else if (x >= 30 && x <= 613 && y >= 99 && y <= 464 && !(x >= kHullX && design_->hull && !readOnly_)) {
    OnDesignAreaClick(x, y);
  } else if (x >= kHullX && x <= 612 && y >= kHullY && y <= 465 && design_->hull && !readOnly_) {
    const int slot = design_->hull->FindSlotAt(x - kHullX, y - kHullY);
    const std::uint16_t module = slot >= 0 ? design_->GetModuleId(slot) : kNoModuleId;
    if (module != kNoModuleId && slotImage_[static_cast<std::size_t>(slot)]) {
      draggedModule_ = module;
      if (dragImage_) slotImage_[static_cast<std::size_t>(slot)]->BltToSurface(dragImage_.get(), 0, 0, nullptr);
      // The module leaves the slot at once; OnLButtonUp fits it wherever it is dropped, or it
      // stays out.
      UnfitSlot(slot, 1);
    }
  }
  return 1;
}

int CDesignView::OnLButtonUp(int x, int y, WPARAM /*keys*/) {
  // 0xFFFF means no drag is under way.
  if (draggedModule_ == 0xFFFF) return 0;
  // dragX_ stays -1 until the first mouse move, so a click without movement has nothing to
  // restore.
  if (dragX_ >= 0 && dragBackground_ && SharedScreen().screenSprite) {
    dragBackground_->BltToSurface(SharedScreen().screenSprite, dragX_, dragY_, nullptr);
    AddDirtyRect({dragX_, dragY_, dragX_ + 30, dragY_ + 30});
  }
  const std::uint16_t module = draggedModule_;
  draggedModule_ = 0xFFFF;
  dragX_ = dragY_ = -1;
  const int slot = design_->hull && x >= kHullX && x <= 612 && y >= kHullY && y <= 465
                       ? design_->hull->FindSlotAt(x - kHullX, y - kHullY)
                       : -1;
  // A dropped module is fitted as if fully researched, so a drag ignores research. A drop outside
  // a slot, or a refused one, only rechecks whether the design still matches the stored one, and
  // redraws when that changed.
  if (slot < 0 || !PlaceModule({module, 100}, slot)) {
    const std::uint32_t before = saved_;
    UpdateSavedState();
    if (saved_ != before) Redraw(0);
  }
  FlushScreen();
  return 1;
}

int CDesignView::OnLButtonDblClk(int x, int y) {
  if (CVGeneric::OnLButtonDblClk(x, y)) return 1;
  // Double clicks outside the list band (483 to 593) or in read-only mode are taken but do
  // nothing.
  if (y < 483 || y > 593 || readOnly_) return 1;
  const int i = ListEntryAt(x);
  // Only researched modules are fitted this way; a drag fits any.
  if (i >= 0 && moduleList_[static_cast<std::size_t>(i)].percent == 100) {
    PlaceModule(moduleList_[static_cast<std::size_t>(i)], -1);
    FlushScreen();
  }
  return 1;
}

int CDesignView::OnMouseMove(WPARAM keys, LPARAM position) {
  const int x = PointX(position);
  const int y = PointY(position);
  if (chooserPage_) {
    ChooserHover(x, y);
    return 1;
  }
  if (draggedModule_ != 0xFFFF) {
    if (!SharedScreen().screenSprite || !dragImage_ || !dragBackground_) return 1;
    if (dragX_ >= 0) {
      dragBackground_->BltToSurface(SharedScreen().screenSprite, dragX_, dragY_, nullptr);
      AddDirtyRect({dragX_, dragY_, dragX_ + 30, dragY_ + 30});
    }
    // The icon hangs 20 pixels up and left of the cursor and stays on screen: x becomes 0 to 769,
    // y 0 to 569.
    dragX_ = std::clamp(x, 20, 789) - 20;
    dragY_ = std::clamp(y, 20, 589) - 20;
    // The old spot is restored, what lies under the new one is saved, then the icon is drawn; in
    // that order no stale icon stays on screen.
    const RECT under{dragX_, dragY_, dragX_ + 30, dragY_ + 30};
    SharedScreen().screenSprite->BltToSurface(dragBackground_.get(), 0, 0, &under);
    dragImage_->BltToSurface(SharedScreen().screenSprite, dragX_, dragY_, nullptr);
    AddDirtyRect(under);
    FlushScreen();
    return 1;
  }
  const int result = CVGeneric::OnMouseMove(keys, position);
  if (SharedScreen().infoPanelVisible) dataPanelLent_ = true;
  Hover(x, y);
  return result;
}

int CDesignView::OnMouseWheel(WPARAM wheel, LPARAM /*position*/) {
  const int delta = static_cast<std::int16_t>((wheel >> 16) & 0xFFFF);
  hoveredModule_ = 0xFFFF;
  // A downward or zero turn moves to the next of the three read-out pages, an upward one to the
  // previous ((mode + 2) % 3). Clearing hoveredModule_ makes Hover show the new page.
  moduleDataMode_ = static_cast<std::uint8_t>((moduleDataMode_ + (delta < 1 ? 1 : 2)) % 3);
  POINT cursor{};
  GetCursorPos(&cursor);
  Hover(cursor.x, cursor.y);
  return 1;
}

// hoveredModule_ records what the data panel reads out: a module id, 0xFFFE for the hull's costs,
// 0xFFFD for a goto slot, or 0xFFFF for the design slots. Each area repaints only when that value
// changes.
void CDesignView::Hover(int x, int y) {
  if (SharedScreen().infoPanelVisible || !SharedScreen().dataPanel) return;
  const int guild = LocalGuild();
  // Over the list band but on no entry, control falls through to restore the default read-out.
  if (y >= 483 && y <= 593) {
    if (readOnly_) return;
    const int i = ListEntryAt(x);
    if (i >= 0) {
      const std::uint16_t module = moduleList_[static_cast<std::size_t>(i)].module;
      if (hoveredModule_ != module) {
        hoveredModule_ = module;
        shownGotoKind_ = 0xFFFF;
        SharedScreen().dataPanel->ShowModuleData(moduleDataMode_, module, guild);
        FlushScreen();
      }
      return;
    }
  } else if (y >= 99 && y <= 464 && x >= 371 && x <= 611 && design_->hull) {
    const int slot = design_->hull->FindSlotAt(x - kHullX, y - kHullY);
    const std::uint16_t module = slot >= 0 ? design_->GetModuleId(slot) : kNoModuleId;
    const std::uint16_t shown = module != kNoModuleId ? module : 0xFFFE;
    if (hoveredModule_ != shown) {
      hoveredModule_ = shown;
      shownGotoKind_ = 0xFFFF;
      if (module != kNoModuleId)
        SharedScreen().dataPanel->ShowModuleData(moduleDataMode_, module, guild);
      else
        SharedScreen().dataPanel->ShowHullCosts(design_->hull);
      FlushScreen();
    }
    return;
  } else if (y >= 0 && y < 74) {
    HoverGotoSlot(x);
    return;
  }
  // Leaving every area restores the slot list, or the viewed unit's status, once.
  if (hoveredModule_ == 0xFFFF && shownGotoKind_ == 0xFFFF) return;
  hoveredModule_ = 0xFFFF;
  shownGotoKind_ = 0xFFFF;
  shownGotoId_ = 0xFFFFFFFFu;
  if (readOnly_) {
    if (CGUnit* unit = g_gameData ? g_gameData->pieces.FindUnit(viewedUnitId_, nullptr) : nullptr)
      SharedScreen().dataPanel->ShowUnitStatus(unit);
  } else {
    ShowDesignSlots();
  }
  FlushScreen();
}

void CDesignView::PlayFrameAnimation(std::uint32_t elapsedMs) {
  CVGeneric::PlayFrameAnimation(elapsedMs);
  // Time builds up across frames until 75 ms have passed.
  statusElapsedMs_ += elapsedMs;
  if (!SharedScreen().statusShown || statusElapsedMs_ < kStatusStepMs) return;
  statusElapsedMs_ = 0;
  if (!CountDownStatusLine()) return;
  // A line that has run out leaves no text behind.
  if (!SharedScreen().statusShown) SharedScreen().statusText.clear();
  // The chamber shows again without the line, or with the one it covered;
  // under the info panel, the hull chooser or a dragged module that waits for
  // the next redraw.
  if (active_ && !SharedScreen().infoPanelVisible && !chooserPage_ && draggedModule_ == 0xFFFF) Redraw(1);
}

void CDesignView::RedrawDataPanel() {
  if (!SharedScreen().dataPanel) return;
  SharedScreen().dataPanel->ForgetPicture();
  // The viewed unit may be gone; then the design slots show instead.
  CGUnit* unit = readOnly_ && g_gameData ? g_gameData->pieces.FindUnit(viewedUnitId_, nullptr) : nullptr;
  if (unit)
    SharedScreen().dataPanel->ShowUnitStatus(unit);
  else
    ShowDesignSlots();
}

void CDesignView::HoverGotoSlot(int x) {
  const GotoEntry& e =
      SharedScreen().gotoSlots[static_cast<std::size_t>(GetGotoSlotAtX(x)) % SharedScreen().gotoSlots.size()];
  const bool asteroid = e.kind == GOTO_ASTEROID || e.kind == GOTO_TERRAIN_ASTEROID;
  CGUnit* unit = e.kind == GOTO_UNIT && g_gameData ? g_gameData->pieces.FindUnit(e.id, nullptr) : nullptr;
  // Only existing units and asteroids are shown, and the same entry is not shown twice in a row.
  if ((!asteroid && !unit) || (e.kind == shownGotoKind_ && e.id == shownGotoId_)) return;
  shownGotoKind_ = e.kind;
  shownGotoId_ = e.id;
  // Neither a module nor the hull shows in the panel now.
  hoveredModule_ = 0xFFFD;
  if (unit)
    SharedScreen().dataPanel->ShowUnitData(unit, unit->location.asteroid, 0);
  else
    SharedScreen().dataPanel->ShowAsteroidData(static_cast<std::uint16_t>(e.id), 0);
  FlushScreen();
}

int CDesignView::OnKeyDown(WPARAM key, LPARAM flags) {
  if (CVGeneric::OnKeyDown(key, flags)) return 1;
  POINT cursor{};
  GetCursorPos(&cursor);
  switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
      // Page Up goes back one read-out page and Page Down forward one, wrapping over three.
      moduleDataMode_ = static_cast<std::uint8_t>((moduleDataMode_ + (key == VK_PRIOR ? 2 : 1)) % 3);
      hoveredModule_ = 0xFFFF;
      Hover(cursor.x, cursor.y);
      return 1;
    case VK_LEFT:
      ScrollModuleList(-1);
      return 1;
    case VK_RIGHT:
      ScrollModuleList(1);
      return 1;
    case VK_UP:
      // Up and Down wrap over the fifteen slots (Up from slot 0 gives 14) and go through
      // SelectDesignSlot, so unsaved changes are asked about.
      OnDataPanelCommand((designSlot_ + 14) % 15, 0);
      return 1;
    case VK_DOWN:
      OnDataPanelCommand((designSlot_ + 1) % 15, 0);
      return 1;
    case 'F':
      // F steps through the filters, wrapping from the all-modules filter to filter 0.
      SetModuleFilter(filter_ == kAllModulesFilter ? 0 : filter_ + 1);
      return 1;
    default:
      return 0;
  }
}

void CDesignView::OnDrawItem(DRAWITEMSTRUCT* item) {
  if (!item) return;
  const std::uint32_t id = item->CtlID;
  CImageButton* button = nullptr;
  if (id == kScrollLeftId) button = scrollLeftButton_.get();
  if (id == kScrollRightId) button = scrollRightButton_.get();
  if (id == kSaveId) button = saveButton_.get();
  if (id == kNewDesignId) button = newDesignButton_.get();
  if (id >= kFirstFilterId && id < kFirstFilterId + kModuleFilterCount)
    button = filterButton_[id - kFirstFilterId].get();
  if (!button || !button->sprite) return;
  const bool pressed = (item->itemState & ODS_SELECTED) != 0;
  // Disabled wins over pressed, and pressed over normal.
  const char* face = button->disabled ? button->disabledImage : pressed ? button->pressedImage : button->normalImage;
  button->sprite->SetImageName(face);
  button->sprite->LoadImage(button->module);
  DrawViewSprite(button->sprite.get(), button->x, button->y, nullptr);
  KeepInfoButtonOver(*button);
  FlushScreen();
  ShowInButtonWindow(*button);
  if (id == kScrollLeftId || id == kScrollRightId) {
    const int direction = id == kScrollLeftId ? -1 : 1;
    // Only the first draw of a new press clicks and steps. Further steps come from Render while
    // heldScroll_ holds the direction, and a release sets it to 0.
    if (pressed && heldScroll_ != direction) {
      if (g_sndPlay) g_sndPlay->PlayEffect("Click", 1.0f, 0.0f, 0);
      ScrollModuleList(direction);
    }
    heldScroll_ = pressed ? direction : 0;
  }
}

LRESULT CDesignView::OnCommand(std::uint32_t id) {
  if (id >= kFirstFilterId && id < kFirstFilterId + kModuleFilterCount) {
    SetModuleFilter(static_cast<int>(id - kFirstFilterId));
  } else if (id == kSaveId) {
    SaveDesign();
  } else if (id == kNewDesignId) {
    OpenHullChooser();
  } else {
    // Ids that are not the chamber's own return 0, so others can handle them.
    return 0;
  }
  // Focus goes back to the view so the chamber's keys keep working after a button click.
  SetFocus(SharedScreen().viewWnd);
  return 1;
}

int CDesignView::OnRButtonDown(int x, int y, WPARAM keys) {
  if (draggedModule_ != 0xFFFF || chooserPage_) return 1;
  if (CVGeneric::OnRButtonDown(x, y, keys)) return 1;
  // Only Alt with a right click on the list opens a module's help; otherwise 0 lets the click go
  // on.
  if (!(GetKeyState(VK_MENU) & 0x8000) || readOnly_ || y < 497 || y > 589) return 0;
  const int i = ListEntryAt(x);
  const ModuleRecord* record = i >= 0 && g_gameData && g_gameData->moduleDB
                                   ? g_gameData->moduleDB->GetRecord(moduleList_[static_cast<std::size_t>(i)].module)
                                   : nullptr;
  if (!record) return 0;
  ShowHelpTopic(record->helpTopic, x, y);
  return 1;
}

int CDesignView::ShowContextMenu(int x, int y) {
  if (draggedModule_ != 0xFFFF || chooserPage_) return 1;
  if (y < 74) {
    ShowOrderMenu(1, 0, x, y);
    return 1;
  }
  // Over the list band, x outside 61 to 579 is over a scroll button and opens no menu.
  const bool overList = y >= 483 && y <= 593;
  if (overList && (x < 61 || x > 579)) return 1;
  ClosePopupMenu();
  SharedScreen().popupMenu =
      new CPopupMenu(SharedScreen().viewDDraw, SharedScreen().viewWnd, SharedScreen().screenSprite, x, y, 0xFFFF, 0);
  const int guild = LocalGuild();
  const auto append = [&](std::uint32_t id, const char* stem) {
    SharedScreen().popupMenu->AppendItem(id, GuildArt(guild, std::string("pm") + stem + ".ima").c_str(),
                                         GuildArt(guild, std::string("ph") + stem + ".ima").c_str(),
                                         GuildModule(guild));
  };
  if (overList) {
    // The three page commands are consecutive, 517 to 519, so OnMenuCommand turns them into
    // read-out pages 0 to 2 by subtraction.
    append(kBasicPageCommand, "basic");
    append(kBasicPageCommand + 1, "dcosts");
    append(kDefencePageCommand, "ddef");
  } else {
    append(kSaveTemplateCommand, "dsavet");
    append(kLoadTemplateCommand, "dloadt");
  }
  SharedScreen().popupMenu->Track();
  return 1;
}

LRESULT CDesignView::OnMenuCommand(std::uint32_t id) {
  if (CVGeneric::OnMenuCommand(id)) return 1;
  int menuX = 0;
  // The menu's x is read before the menu closes; it picks the goto column to set.
  if (SharedScreen().popupMenu) SharedScreen().popupMenu->GetPosition(&menuX, nullptr);
  ClosePopupMenu();
  if (id == kSetGotoCommand) {
    SetGotoSlot(GotoColumnAt(menuX), GOTO_DESIGN, 0xFFFFFFFFu, 1);
  } else if (id >= kBasicPageCommand && id <= kDefencePageCommand) {
    moduleDataMode_ = static_cast<std::uint8_t>(id - kBasicPageCommand);
    hoveredModule_ = 0xFFFF;
    POINT cursor{};
    GetCursorPos(&cursor);
    Hover(cursor.x, cursor.y);
  } else if (id == kSaveTemplateCommand) {
    std::string directory, name;
    if (RunSaveDialog(SAVE_TEMPLATE, &directory, &name)) SaveTemplateFile((directory + name).c_str());
    // AfterDialog runs whether or not a file was chosen, since the dialog covered the chamber
    // either way.
    AfterDialog();
  } else if (id == kLoadTemplateCommand) {
    std::string directory, name;
    if (ClientShell().ChooseLoadFile(kTemplateFileMode, &directory, &name) && !name.empty())
      LoadTemplateFile((directory + name).c_str());
    AfterDialog();
  } else {
    return 0;
  }
  return 1;
}

void CDesignView::AfterDialog() {
  // What a dialog covered is drawn again, the data panel's rows with the rest.
  RedrawBackground();
  RedrawDataPanel();
  DrawModuleList();
  UpdateControlPanel();
  DrawGotoBar();
  Redraw(0);
  AddDirtyRect({0, 0, 800, 600});
  FlushScreen();
}

// Writes the design being shown, which in read-only mode is the viewed unit's copy.
int CDesignView::SaveTemplateFile(const char* path) { return WriteTemplateFile(path, *design_); }

int CDesignView::LoadTemplateFile(const char* path) {
  if (readOnly_) return 0;
  TemplateFileRead read = ReadTemplateFile(path, LocalChapterId(0));
  if (!read.opened) return 0;
  // A file whose modules were partly removed is loaded only when the player agrees. Any other
  // verdict but kAccept is shown and refused.
  if (read.verdict == TemplateFileVerdict::kModulesRemoved) {
    std::uint32_t answer = 0;
    CYesNoDlg ask(SharedScreen().viewDDraw, SharedScreen().viewWnd, SharedScreen().viewInstance,
                  Text("BADTEMPL").c_str(), LocalGuild(), &answer);
    if (!answer) return 0;
  } else if (read.verdict != TemplateFileVerdict::kAccept) {
    COkDlg box(SharedScreen().viewDDraw, SharedScreen().viewWnd, SharedScreen().viewInstance,
               Text(TemplateFileVerdictText(read.verdict)).c_str(), LocalGuild());
    return 0;
  }
  // The file's chapter stays with the design.
  design_->CopyDesign(*read.design, -1);
  designValid_ = design_->computerType;
  LoadSlotImages();
  // A loaded design counts as unsaved until it is stored.
  saved_ = 0;
  Redraw(1);
  DrawGotoBar();
  FlushScreen();
  return 1;
}

void CDesignView::OnDataPanelCommand(int row, std::uint32_t argument) { SelectDesignSlot(row, argument); }

void CDesignView::ShowDesignSlots() {
  hoveredModule_ = 0xFFFF;
  shownGotoKind_ = 0xFFFF;
  shownGotoId_ = 0xFFFFFFFFu;
  if (SharedScreen().dataPanel) SharedScreen().dataPanel->ShowDesignTemplateList(0, designSlot_);
}

bool CDesignView::PanelShowsDesignSlots() const {
  return !chooserPage_ && hoveredModule_ == 0xFFFF && shownGotoKind_ == 0xFFFF;
}

void CDesignView::SelectDesignSlot(int row, std::uint32_t flags) {
  // The rows the player picks from must be in sight: not while the panel
  // reads out a module, the hull, a goto slot or the hull chooser's classes.
  if (readOnly_ || row < 0 || row >= 15 || !g_gameData || !PanelShowsDesignSlots()) return;
  const int chapter = LocalChapterId(0);
  const CGUnitTemplate* current = g_gameData->templates.GetTemplate(chapter, designSlot_, 1);
  if ((flags & MK_CONTROL) != 0 && row != designSlot_ && current) {
    // Ctrl copies the stored design of the current slot into the row's slot under a new name.
    char name[kNameBufferSize] = {};
    if (AskDesignName(name)) {
      // The stored copy gets its own id and the new name, and then only the row's slot is sent.
      g_gameData->templates.SetFixedTemplate(*current, chapter, row);
      if (CGUnitTemplate* copy = g_gameData->templates.GetTemplate(chapter, row, 1)) {
        copy->AssignNewId();
        copy->SetName(name);
      }
      g_gameData->templates.SendTemplate(row, chapter);
      // The copy is of the stored design: unsaved changes to the working
      // one are still asked about before the row is left.
    }
  }
  // Declining leaves the slot as it was; a Ctrl copy made above stays.
  if (!saved_) {
    std::uint32_t answer = 0;
    CYesNoDlg ask(SharedScreen().viewDDraw, SharedScreen().viewWnd, SharedScreen().viewInstance,
                  Text("LOSECHNG").c_str(), LocalGuild(), &answer);
    if (!answer) return;
  }
  designSlot_ = static_cast<std::uint8_t>(row);
  ShowDesignSlots();
  // Cleared first so an empty slot leaves an empty design; 255 marks that no stored design was
  // loaded.
  design_->Clear();
  saved_ = 1;
  designValid_ = 255;
  if (const CGUnitTemplate* stored = g_gameData->templates.GetTemplate(LocalChapterId(0), row, 1)) {
    design_->CopyDesign(*stored, -1);
    designValid_ = design_->computerType;
  }
  LoadSlotImages();
  Redraw(0);
  DrawGotoBar();
  FlushScreen();
}

bool CDesignView::AskDesignName(std::span<char, kNameBufferSize> name) {
  // Repeats until the name holds something other than blanks, or returns false when the player
  // cancels.
  for (;;) {
    std::uint32_t ok = 0;
    {
      // Gone, and the chamber drawn again under it, before any box opens:
      // the box is smaller and would stand on the prompt's picture. The
      // field takes no more of a name than the other players are told.
      CDEnterNameDlg ask(SharedScreen().viewDDraw, SharedScreen().viewWnd, SharedScreen().viewInstance,
                         Text("ENTSHPNM"), LocalGuild(), name.data(), &ok, kTemplateNameLimit);
    }
    if (!ok) return false;
    if (!IsBlankName(name.data())) return true;
    COkDlg box(SharedScreen().viewDDraw, SharedScreen().viewWnd, SharedScreen().viewInstance, Text("MUSTENTN").c_str(),
               LocalGuild());
  }
}

// Returns null once stored, or the text id of a refusal: the design's own refusal first, then
// MUSTENTN for a missing name.
const char* CDesignView::StoreDesign(const char* name) {
  if (readOnly_ || !g_gameData) return nullptr;
  if (const char* refusal = DesignSaveRefusal(*design_)) return refusal;
  if (!name || !*name) return "MUSTENTN";
  design_->SetName(name);
  const int chapter = LocalChapterId(0);
  g_gameData->templates.SetFixedTemplate(*design_, chapter, designSlot_);
  // Only the stored copy takes a new id; design_ keeps its own.
  if (CGUnitTemplate* stored = g_gameData->templates.GetTemplate(chapter, designSlot_, 1)) stored->AssignNewId();
  g_gameData->templates.SendTemplate(designSlot_, chapter);
  saved_ = 1;
  return nullptr;
}

void CDesignView::SaveDesign() {
  if (readOnly_) return;
  if (const char* refusal = DesignSaveRefusal(*design_)) {
    COkDlg box(SharedScreen().viewDDraw, SharedScreen().viewWnd, SharedScreen().viewInstance, Text(refusal).c_str(),
               LocalGuild());
    return;
  }
  char name[kNameBufferSize] = {};
  // The dialog opens with the design's current name.
  if (const char* current = design_->GetName()) std::snprintf(name, sizeof name, "%s", current);
  if (!AskDesignName(name)) return;
  StoreDesign(name);
  ShowDesignSlots();
  Redraw(1);
}

void CDesignView::OnDesignAreaClick(int x, int y) {
  // Clicks count only on the band from y 441 to 457 with a hull. x 200 to 279 picks text mode 0,
  // 280 to 359 mode 1, and 39 to 139 upgrades when allowed.
  if (!design_->hull || y < 441 || y > 457) return;
  if (x >= 200 && x < 360) {
    const std::uint32_t mode = x >= 280 ? 1 : 0;
    if (mode == textMode_) return;
    textMode_ = mode;
    Redraw(1);
  } else if (x >= 39 && x <= 139 && canAutoUpgrade_) {
    AutoUpgradeDesign();
  }
}

void CDesignView::AutoUpgradeDesign() {
  if (readOnly_ || !canAutoUpgrade_) return;
  std::uint32_t hullChanged = 0;
  const int modules = design_->AutoUpgrade(&hullChanged);
  const std::string message =
      AutoUpgradeMessage(hullChanged != 0, modules, Text("HULL_UPG").c_str(), Text("MOD__UPG", modules).c_str());
  // With an empty message nothing is shown, and the design is neither revalidated nor marked
  // unsaved.
  if (message.empty()) return;
  COkDlg box(SharedScreen().viewDDraw, SharedScreen().viewWnd, SharedScreen().viewInstance, message.c_str(),
             LocalGuild());
  designValid_ = design_->computerType;
  LoadSlotImages();
  saved_ = 0;
  Redraw(1);
}

namespace {
// The state block holds, in order: version, saved flag, slot, design, 0xFE, validity, kept design
// (only when read-only), 0xFE, read-only flag, text mode (from version 2), unit flag and id, 0xFE.
constexpr std::uint8_t kStateVersion = 2;
constexpr std::uint8_t kValidity = 0xFE;

bool WriteTemplate(BlockWriter& w, const CGUnitTemplate* t) {
  // A single 0 byte stands for no template; a 1 precedes the template's own data.
  if (!t) return w.Write(std::uint8_t{0});
  return w.Write(std::uint8_t{1}) && t->Save(w) == 1;
}

// 1 with the template read (or none), 0 for a damaged block.
bool ReadTemplate(BlockReader& r, std::unique_ptr<CGUnitTemplate>& out) {
  std::uint8_t present = 0;
  r.Read(present);
  if (!r.Ok() || present > 1) return false;
  if (!present) return true;
  // Made for the local chapter with id 0; Load fills in the rest.
  out = std::make_unique<CGUnitTemplate>(static_cast<std::uint8_t>(LocalChapterId(0)), 0);
  return out->Load(r) == 1;
}
}  // namespace

int CDesignView::SaveState(plat::FILE* file) {
  if (!file) return 0;
  BlockWriter w(file);
  bool ok = w.Write(kStateVersion) && w.Write(saved_) && w.Write(designSlot_) && WriteTemplate(w, design_.get()) &&
            w.Write(kValidity) && w.Write(designValid_) && WriteTemplate(w, readOnly_ ? keptDesign_.get() : nullptr) &&
            w.Write(kValidity) && w.Write(readOnly_) && w.Write(textMode_);
  CGUnit* unit = readOnly_ && g_gameData ? g_gameData->pieces.FindUnit(viewedUnitId_, nullptr) : nullptr;
  // The unit's id is written only while the unit still exists, so a unit that is gone loads as
  // none.
  ok = ok && (unit ? w.Write(std::uint8_t{1}) && w.Write(unit->id) : w.Write(std::uint8_t{0}));
  return ok && w.Write(kValidity) ? 1 : 0;
}

int CDesignView::LoadState(plat::FILE* file) {
  if (!file) return 0;
  BlockReader r(file);
  std::uint8_t version = 0, slot = 0, valid = 0, check = 0, hasUnit = 0;
  std::uint32_t saved = 0, readOnly = 0, textMode = 0, unitId = 0xFFFFFFFFu;
  std::unique_ptr<CGUnitTemplate> design, kept;
  r.Read(version);
  // Version 0 and versions newer than 2 are refused.
  if (!r.Ok() || version == 0 || version > kStateVersion) return 0;
  r.Read(saved);
  r.Read(slot);
  // Slots run 0 to 14; each 0xFE marker must follow its section, or the block counts as damaged.
  if (!r.Ok() || slot >= 15 || !ReadTemplate(r, design)) return 0;
  r.Read(check);
  if (check != kValidity) return 0;
  r.Read(valid);
  if (!ReadTemplate(r, kept)) return 0;
  r.Read(check);
  if (check != kValidity) return 0;
  r.Read(readOnly);
  // Version 1 blocks have no text mode; it stays 0.
  if (version >= 2) r.Read(textMode);
  r.Read(hasUnit);
  if (hasUnit) r.Read(unitId);
  r.Read(check);
  if (!r.Ok() || check != kValidity) return 0;
  // Members change only here, after every check has passed, so a failed load leaves the view as it
  // was.
  saved_ = saved ? 1 : 0;
  designSlot_ = slot;
  // A block without a design keeps the current one.
  if (design) design_ = std::move(design);
  keptDesign_ = std::move(kept);
  designValid_ = valid;
  readOnly_ = readOnly ? 1 : 0;
  textMode_ = textMode ? 1 : 0;
  viewedUnitId_ = hasUnit ? unitId : 0xFFFFFFFFu;
  return 1;
}

void CDesignView::OpenHullChooser() {
  if (readOnly_ || chooserPage_ || !g_gameData) return;
  // The design is kept with its saved and valid states, so a cancel can restore all three.
  chooserKept_ = WorkingCopy(*design_);
  chooserKeptSaved_ = saved_;
  chooserKeptValid_ = designValid_;
  design_->Clear();
  designValid_ = 255;
  for (auto& image : slotImage_) image.reset();
  Redraw(0);
  // Page 1 lists unit classes; a class click opens page 2 with that class's hulls.
  chooserPage_ = 1;
  chooserClass_ = -1;
  chooserHovered_ = -1;
  DrawChooser(-1);
}

void CDesignView::DrawChooser(int hovered) {
  if (!SharedScreen().screenSprite) return;
  const int guild = LocalGuild();
  Redraw(0);
  // The whole viewport is shaded in the guild's colour before the cells are drawn on it.
  ShadeViewportRect(0, 0, kViewportWidth, kViewportHeight, GetMediumColor(static_cast<std::uint32_t>(guild)), 50);
  // The prompt on a darker strip, over whatever the background writes there.
  ShadeViewportRect(1, 1, kViewportWidth - 1, 28, 0, 85);
  DrawScreenText(Text("SEL_HULL").c_str(), 0, 8, kViewportWidth, 0xFFFFFF, DT_CENTER, 1, 0);
  DrawScreenText(Text("_CANCEL_").c_str(), 0, 340, kViewportWidth, 0xFFFFFF, DT_CENTER, 1, 0);
  const std::string art = g_instData.GetGuildPath(guild);
  // Page 1 draws the fixed number of class cells, page 2 as many hulls as ListClassHulls returned.
  const int cells = chooserPage_ == 1 ? kChooserClassCells : chooserHullCount_;
  for (int n = 0; n < cells; ++n) {
    const ChooserCell c = chooserPage_ == 1 ? ClassCellOrigin(n) : HullCellOrigin(n);
    const HullOffer* offer = chooserPage_ == 2 ? &chooserHulls_[static_cast<std::size_t>(n)] : nullptr;
    const int unitClass = offer ? offer->hull->unitClass : n;
    const RECT cell{c.x, c.y, c.x + kChooserCellWidth, c.y + kChooserCellHeight};
    SharedScreen().screenSprite->Fade(60, 0, &cell);
    const char* abbr = GetUnitClassAbbreviation(unitClass);
    char path[300];
    std::snprintf(path, sizeof path, "%s%s_gt.ima", art.c_str(), abbr ? abbr : "");
    auto picture = LoadPicture(path, guild, kNoColourKey, 73, 65, 0, 0);
    if (picture) {
      if (offer && offer->percent < 100) picture->Fade(50, datapanel::kGrey, nullptr);
      picture->BltToSurface(SharedScreen().screenSprite, c.x + 6, c.y + 10, nullptr);
    }
    // A hull below 100 percent researched is greyed, overlaid with the research picture and shows
    // its percentage.
    if (offer && offer->percent < 100) {
      auto overlay = LoadPicture(art + "hullrsch.ima", guild, 0, kCellWidth, kCellHeight, 0, 0);
      const RECT part{0, 0, 73, 65};
      if (overlay) overlay->BltToSurface(SharedScreen().screenSprite, c.x + 6, c.y + 10, &part);
    }
    // Cell origins are in screen coordinates; the text and line helpers take viewport ones.
    const int vx = c.x - kViewportRect.left;
    const int vy = c.y - kViewportRect.top;
    if (offer) {
      DrawScreenText(offer->hull->name, vx + 2, vy + 80, kChooserCellWidth - 4,
                     offer->percent < 100 ? 0x008000 : 0x00FF00, DT_CENTER | DT_WORDBREAK, 0, 0);
      if (offer->percent < 100) {
        char percent[16];
        std::snprintf(percent, sizeof percent, "%d%%", offer->percent);
        DrawScreenText(percent, vx + 2, vy + 118, kChooserCellWidth - 4, 0x0000FF, DT_CENTER, 0, 0);
      }
    } else {
      DrawScreenText(GetUnitClassName(n), vx + 2, vy + 80, kChooserCellWidth - 4, 0x00FF00, DT_CENTER | DT_WORDBREAK, 0,
                     0);
    }
    // The hovered cell's frame is white, the others green.
    const COLORREF frame = n == hovered ? 0xFFFFFF : 0x008000;
    DrawViewportLine(vx, vy, vx + kChooserCellWidth, vy, frame, 1);
    DrawViewportLine(vx + kChooserCellWidth, vy, vx + kChooserCellWidth, vy + kChooserCellHeight, frame, 1);
    DrawViewportLine(vx, vy + kChooserCellHeight, vx + kChooserCellWidth + 1, vy + kChooserCellHeight, frame, 1);
    DrawViewportLine(vx, vy, vx, vy + kChooserCellHeight, frame, 1);
  }
  AddDirtyRect(kViewportRect);
  FlushScreen();
}

void CDesignView::ChooserHover(int x, int y) {
  const int n = chooserPage_ == 1 ? ClassCellAt(x, y) : HullCellAt(x, y, chooserHullCount_);
  // Nothing is redrawn while the hover stays on the same cell, or off all cells.
  if (n == chooserHovered_) return;
  chooserHovered_ = n;
  DrawChooser(n);
  if (!SharedScreen().dataPanel || n < 0 || !g_gameData || !g_gameData->hullDB) return;
  if (chooserPage_ == 1) {
    std::array<CGHull*, kChooserHullCells> hulls{};
    const int count = ListResearchedClassHulls(*g_gameData->hullDB, LocalGuild(), n, hulls);
    SharedScreen().dataPanel->Clear(1);
    // The class name goes on row 0, and its researched hulls from row 2 down.
    SharedScreen().dataPanel->ShowLine(GetUnitClassName(n), 0, 0, datapanel::kYellow);
    for (int i = 0; i < count; ++i)
      SharedScreen().dataPanel->ShowLine(hulls[static_cast<std::size_t>(i)]->name, 0, static_cast<std::uint16_t>(i + 2),
                                         datapanel::kGreen);
  } else {
    SharedScreen().dataPanel->ShowHullCosts(chooserHulls_[static_cast<std::size_t>(n)].hull);
  }
  FlushScreen();
}

void CDesignView::ChooserClick(int x, int y) {
  if (chooserPage_ == 1) {
    const int c = ClassCellAt(x, y);
    // A click on no class cancels the chooser and restores the kept design.
    if (c < 0 || !g_gameData || !g_gameData->hullDB) {
      CloseHullChooser(nullptr);
      return;
    }
    chooserClass_ = c;
    chooserHullCount_ = ListClassHulls(*g_gameData->hullDB, LocalGuild(), c, chooserHulls_);
    chooserPage_ = 2;
    chooserHovered_ = -1;
    DrawChooser(-1);
    return;
  }
  const int n = HullCellAt(x, y, chooserHullCount_);
  // Only a fully researched hull is taken; any other click cancels.
  const bool choosable = n >= 0 && chooserHulls_[static_cast<std::size_t>(n)].percent >= 100;
  CloseHullChooser(choosable ? chooserHulls_[static_cast<std::size_t>(n)].hull : nullptr);
}

void CDesignView::CloseHullChooser(CGHull* chosen) {
  if (chosen) {
    design_->SetHull(chosen);
    // The design, cleared when the chooser opened, gets the hull and the previous design's name,
    // and counts as unsaved.
    design_->SetName(chooserKept_ ? chooserKept_->GetName() : nullptr);
    saved_ = 0;
  } else if (chooserKept_) {
    // A cancel restores the design with its saved and valid states.
    design_->CopyDesign(*chooserKept_, -1);
    saved_ = chooserKeptSaved_;
    designValid_ = chooserKeptValid_;
  }
  chooserKept_.reset();
  chooserPage_ = 0;
  chooserHovered_ = -1;
  LoadSlotImages();
  // The slot list comes back only for an editable design.
  if (!readOnly_) ShowDesignSlots();
  Redraw(1);
}
