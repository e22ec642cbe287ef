/*
 * Draws the right-hand data panel into the shared screen sprite. Every text, line and sprite goes
 * through DrawRowRect, DrawLine or Blit, which paint by GDI or sprite copy and grow the caller's
 * dirty rectangle by the area touched. Texts are also appended to `shown`, even without a screen,
 * and Clear empties that list and the row actions before repainting the backdrop. Pictures are
 * remembered by name in pictureName so a repeat is skipped, and non-empty ones pass through the
 * compose sprite under the mask. OnClick maps a click's y to a row or the picture and runs the
 * action stored for it in rowAction.
 */
#include "Game/panels/CVData.h"

#include <algorithm>
#include <cstring>

#include "Game/base/GInstData.h"
#include "Game/model/GLocalChapter.h"
#include "Game/model/GUnit.h"
#include "Game/panels/CVDataText.h"
#include "Game/rules/GTemplateDB.h"
#include "media/CSprite.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/text.h"
#include "platform/resource/module.h"

using namespace plat;
using namespace datapanel;

namespace {

// The backdrop spans x 653..785 and y 200..463; its right edge equals kDataEdge, the limit
// WrapLines wraps to.
constexpr LONG kBackgroundX = 653;
constexpr LONG kBackgroundY = 200;
constexpr LONG kBackgroundWidth = 132;
constexpr LONG kBackgroundHeight = 263;
constexpr DWORD kPictureWidth = 98;
constexpr DWORD kPictureHeight = 94;
constexpr DWORD kMagentaKey = 0xFF00FF;

// True only when the rectangle lies wholly inside the backdrop; every row rectangle built by
// AddRow, for example x 656..779 at y 206, passes.
bool OnBackdrop(const RECT& rect) {
  return rect.top >= kBackgroundY && rect.bottom <= kBackgroundY + kBackgroundHeight && rect.left >= kBackgroundX &&
         rect.right <= kBackgroundX + kBackgroundWidth;
}

// The row's rectangle stretched to the backdrop's edges on the side(s) a text
// of this alignment overflows, keeping the point it is aligned to: a centred
// text keeps its middle, so both sides grow by the smaller margin.
RECT WidenedToBackdrop(RECT rect, UINT format) {
  // For a full row at 656..779 the rooms are 3 and 6: centred gives 653..782, right-aligned
  // 653..779, left-aligned 656..785.
  const LONG leftRoom = rect.left - kBackgroundX;
  const LONG rightRoom = kBackgroundX + kBackgroundWidth - rect.right;
  if (format & DT_CENTER) {
    const LONG room = std::min(leftRoom, rightRoom);
    rect.left -= room;
    rect.right += room;
  } else if (format & DT_RIGHT) {
    rect.left -= leftRoom;
  } else {
    rect.right += rightRoom;
  }
  return rect;
}

// A sprite whose surface could not be made counts as absent.
CSprite* Usable(CSprite* sprite) {
  // Takes ownership: a sprite without a surface is deleted here, so callers only ever hold null or
  // a usable sprite.
  if (sprite && !sprite->surface) {
    delete sprite;
    return nullptr;
  }
  return sprite;
}

// The caller owns the result; the image is loaded only into a sprite that survived Usable, and no
// owner means no sprite.
CSprite* LoadPanelSprite(CDDraw* owner, const std::string& path, HMODULE module, DWORD key, DWORD width, DWORD height,
                         LONG x, LONG y) {
  if (!owner) return nullptr;
  CSprite* sprite = Usable(new CSprite(owner, path.c_str(), module, key, width, height, x, y, 0));
  if (sprite) sprite->LoadImage(module);
  return sprite;
}

// Without game data both lookups yield a null module.
HMODULE GuildModule(int guild) { return g_gameData ? g_gameData->GetGuildModule(guild) : nullptr; }
HMODULE ImageModule() { return g_gameData ? g_gameData->GetImageModule() : nullptr; }

// An empty rectangle adds nothing, and an empty dirty rectangle is replaced rather than merged, so
// a cleared 0,0,0,0 rectangle does not drag the union to the origin.
void Unite(RECT* dirty, const RECT& r) {
  if (!dirty || r.left >= r.right || r.top >= r.bottom) return;
  if (dirty->left >= dirty->right || dirty->top >= dirty->bottom) {
    *dirty = r;
    return;
  }
  dirty->left = std::min(dirty->left, r.left);
  dirty->top = std::min(dirty->top, r.top);
  dirty->right = std::max(dirty->right, r.right);
  dirty->bottom = std::max(dirty->bottom, r.bottom);
}

// The class icons of the template lists, by unit class, at x 692, 674, 656.
enum Icon { GUN, RADAR, BOX, STAT, WRENCH, NONE };
// Indexed by unit class 0..10 and by column of kIconX; class 10, for example, puts a gun at x 692,
// 674 and 656.
constexpr Icon kClassIcons[11][3] = {
    {NONE, NONE, NONE}, {STAT, NONE, NONE}, {STAT, GUN, NONE}, {RADAR, NONE, NONE},
    {RADAR, GUN, NONE}, {BOX, NONE, NONE},  {BOX, GUN, NONE},  {WRENCH, NONE, NONE},
    {GUN, NONE, NONE},  {GUN, GUN, NONE},   {GUN, GUN, GUN},
};
// In Icon order, so an Icon value other than NONE indexes its file; NONE has no entry and is never
// used as an index.
constexpr const char* kIconFiles[5] = {"stgun.ima", "stradar.ima", "stbox.ima", "ststat.ima", "stwrench.ima"};
constexpr int kIconX[3] = {692, 674, 656};

}  // namespace

// With no owner every sprite stays null and drawing picture parts is skipped; compose has no file
// and serves only as the scratch surface DrawPicture builds masked pictures on.
CVData::CVData(HFONT font_, CSprite* screen_, RECT* dirty_, CDDraw* owner_, HWND window_, HINSTANCE instance_,
               IDataPanelHost& host)
    : font(font_), screen(screen_), dirty(dirty_), owner(owner_), window(window_), instance(instance_), m_host(host) {
  const int guild = LocalGuild();
  const std::string guildArt = g_instData.GetGuildPath(guild);
  background = LoadPanelSprite(owner, guildArt + "datafil.ima", GuildModule(guild), kNoColourKey, kBackgroundWidth,
                               kBackgroundHeight, kBackgroundX, kBackgroundY);
  emptyPicture = LoadPanelSprite(owner, guildArt + "dpicfil.ima", GuildModule(guild), kNoColourKey, kPictureWidth,
                                 kPictureHeight, kDataPictureRect.left, kDataPictureRect.top);
  mask = LoadPanelSprite(owner, std::string(g_instData.GetArtPath()) + "98x94msk.ima", ImageModule(), 0, kPictureWidth,
                         kPictureHeight, kDataPictureRect.left, kDataPictureRect.top);
  if (owner)
    compose = Usable(new CSprite(owner, nullptr, kMagentaKey, kPictureWidth, kPictureHeight, kDataPictureRect.left,
                                 kDataPictureRect.top, 0));
}

// The panel owns all five sprites and the asteroid module; copying is deleted so they are freed
// once.
CVData::~CVData() {
  if (asteroidPictures) FreeLibrary(asteroidPictures);
  delete compose;
  delete mask;
  delete background;
  delete emptyPicture;
  delete fixedPicture;
}

// The text is recorded before any screen check, so `shown` matches what a caller asked for even
// when nothing can be painted; a null text is neither drawn nor recorded.
void CVData::DrawRowRect(RECT rect, const char* text, COLORREF colour, std::uint8_t flags, int row, int column) {
  if (!text) return;
  shown.push_back({row, column, text, colour, flags});
  if (!screen) return;
  HDC dc = screen->GetDC();
  if (!dc) return;
  // The previous font is restored before the DC goes back to the sprite.
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  // DT_NOCLIP lets a text longer than its row spill out; the branch below decides how far.
  UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | DT_NOPREFIX;
  if (flags & kRowCentre)
    format |= DT_CENTER;
  else if (flags & kRowRight)
    format |= DT_RIGHT;
  // A text wider than its row runs on past it, but only as far as the
  // backdrop's edge: `Clear` repaints the backdrop alone, so letters drawn
  // beyond it would stay on the screen frame for ever.
  RECT measured = rect;
  // DT_CALCRECT only measures, into `measured`, without drawing.
  DrawText(dc, text, -1, &measured, format | DT_CALCRECT);
  if (measured.right - measured.left > rect.right - rect.left && OnBackdrop(rect)) {
    RECT widened = WidenedToBackdrop(rect, format);
    // Clipping is turned back on here so the widened rectangle is the hard limit.
    DrawText(dc, text, -1, &widened, format & ~DT_NOCLIP);
  } else {
    DrawText(dc, text, -1, &rect, format);
  }
  if (old) SelectObject(dc, old);
  screen->ReleaseDC(dc);
  // The dirty area comes from the measured width, not the clipped one. A centred 150-pixel text in
  // row 656..779 has middle 717 and covers 641..793 before the clamp to x 0..800.
  const LONG width = measured.right - measured.left;
  RECT covered = rect;
  if (width > rect.right - rect.left) {
    if (format & DT_CENTER) {
      const LONG middle = (rect.left + rect.right) / 2;
      covered.left = middle - width / 2 - 1;
      covered.right = middle + width / 2 + 1;
    } else if (format & DT_RIGHT) {
      covered.left = rect.right - width;
    } else {
      covered.right = rect.left + width;
    }
  }
  covered.left = std::max<LONG>(covered.left, 0);
  covered.right = std::min<LONG>(covered.right, 800);
  Unite(dirty, covered);
}

// Measures with the panel's font selected, the same one DrawRowRect draws with, so widths agree
// with what is painted.
int CVData::TextWidth(const std::string& text) const {
  if (!screen) return 0;
  HDC dc = screen->GetDC();
  if (!dc) return 0;
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  SIZE size{};
  GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
  if (old) SelectObject(dc, old);
  screen->ReleaseDC(dc);
  return static_cast<int>(size.cx);
}

std::vector<std::string> CVData::WrapLines(const std::string& text, int column, int next, std::uint8_t flags,
                                           int rows) const {
  // A centred line keeps its middle, so it has the row's width and no more.
  const int right = (flags & kRowCentre) ? kDataRight : kDataEdge;
  // With kDataEdge 785 and column 54 the first line gets 75 pixels; a centred one gets 779 - 656 -
  // 54 = 69.
  return Wrap(text, right - kDataLeft - column, right - kDataLeft - next, rows);
}

// Each pass takes one line off the front of `rest`; rows of 0 or an empty text give no lines, and
// without a screen every width reads 0 so the whole text is one line.
std::vector<std::string> CVData::Wrap(const std::string& text, int first, int next, int rows) const {
  std::vector<std::string> lines;
  std::string rest = text;
  while (!rest.empty() && static_cast<int>(lines.size()) < rows) {
    const int room = lines.empty() ? first : next;
    // Only on the last allowed row: letters and trailing spaces are dropped until the kept part
    // plus "..." fits, down to "..." alone.
    if (static_cast<int>(lines.size()) + 1 == rows && TextWidth(rest) > room) {
      std::size_t keep = rest.size();
      while (keep > 0 && (rest[keep - 1] == ' ' || TextWidth(rest.substr(0, keep) + "...") > room)) --keep;
      lines.push_back(rest.substr(0, keep) + "...");
      break;
    }
    // Words leave the line from its end until it fits; a word wider than the
    // row keeps the letters that fit and goes on in the next row.
    std::size_t cut = rest.size();
    while (TextWidth(rest.substr(0, cut)) > room) {
      // A space at index 0 is not used, since cutting there would yield an empty line.
      const std::size_t space = rest.rfind(' ', cut - 1);
      if (space != std::string::npos && space > 0) {
        cut = space;
        continue;
      }
      // At least one letter is always kept, so each pass shortens `rest` and the loop ends even
      // when no letter fits.
      std::size_t fit = 1;
      while (fit < cut && TextWidth(rest.substr(0, fit + 1)) <= room) ++fit;
      cut = fit;
      break;
    }
    lines.push_back(rest.substr(0, cut));
    // Spaces after the cut are skipped so the next line does not start with them.
    const std::size_t after = rest.find_first_not_of(' ', cut);
    rest.erase(0, after == std::string::npos ? rest.size() : after);
  }
  return lines;
}

// The first line goes at `column`, later ones at `next`, each one row lower.
int CVData::AddRowWrapped(int row, int column, const std::string& text, COLORREF colour, int next, std::uint8_t flags,
                          int rows) {
  const std::vector<std::string> lines = WrapLines(text, column, next, flags, rows);
  for (std::size_t i = 0; i < lines.size(); ++i)
    AddRowText(static_cast<std::uint16_t>(row + static_cast<int>(i)), static_cast<std::uint8_t>(i == 0 ? column : next),
               lines[i].c_str(), colour, flags);
  return static_cast<int>(lines.size());
}

// Column 80 with a 50-pixel value ends at 786, past 779, so it stands right-aligned at the row's
// end instead.
void CVData::AddRowValue(int row, int column, const std::string& text, COLORREF colour, int labelEnd) {
  const int width = TextWidth(text);
  const bool fits = kDataLeft + column + width <= kDataRight && kDataLeft + column >= labelEnd + kTextGap;
  AddRowText(static_cast<std::uint16_t>(row), static_cast<std::uint8_t>(column), text.c_str(), colour,
             fits ? 0 : kRowRight);
}

void CVData::AddRow(std::uint16_t row, const char* text, COLORREF colour, std::uint8_t flags) {
  if (row >= kDataRows) return;
  // kRowHalfDown lowers the row by 6 pixels, about half of the 13-pixel row.
  const int down = (flags & kRowHalfDown) ? 6 : 0;
  // Row 3 starts at y 206 + 39 = 245.
  const LONG top = kDataRowTop + kDataRowHeight * row + down;
  DrawRowRect({kDataLeft, top, kDataRight, top + kDataRowHeight}, text, colour, flags, row, 0);
}

void CVData::AddRowText(std::uint16_t row, std::uint8_t column, const char* text, COLORREF colour, std::uint8_t flags) {
  // Columns from 123, the row's width, would start at or past its right end.
  if (row >= kDataRows || column >= kDataRight - kDataLeft) return;
  const int down = (flags & kRowHalfDown) ? 6 : 0;
  const LONG top = kDataRowTop + kDataRowHeight * row + down;
  DrawRowRect({kDataLeft + column, top, kDataRight, top + kDataRowHeight}, text, colour, flags, row, column);
}

// Offsets are measured from the first row's top-left corner; the text is recorded with row -1.
void CVData::DrawTextAt(int x, int y, const char* text, COLORREF colour, std::uint8_t flags) {
  if (x < 0 || x > 790 || y < 0 || y > 440) return;
  DrawRowRect({kDataLeft + x, kDataRowTop + y, kDataRight, kDataRowTop + kDataRowHeight + y}, text, colour, flags, -1,
              x);
}

void CVData::DrawCaption(const char* text, COLORREF colour, int top) {
  if (!text) return;
  // A caption wider than the picture goes on in a second line towards the
  // picture's middle, and is cut short past that: letters drawn beyond the
  // picture stayed on the screen's frame.
  constexpr LONG kLeft = 668, kRight = 766, kTop = 102, kBottom = 181;
  const std::vector<std::string> lines = Wrap(text, kRight - kLeft, kRight - kLeft, 2);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Top captions run down from y 102; bottom ones end at y 181, so a two-line bottom caption
    // sits at 168 and 181.
    const LONG y = top ? kTop + kDataRowHeight * static_cast<LONG>(i)
                       : kBottom - kDataRowHeight * static_cast<LONG>(lines.size() - 1 - i);
    // `shown` records top captions with column -1 and bottom ones with -2.
    DrawRowRect({kLeft, y, kRight, y + kDataRowHeight}, lines[i].c_str(), colour, kRowCentre, -1, top ? -1 : -2);
  }
}

void CVData::DrawLine(int x1, int y1, int x2, int y2, COLORREF colour, int width) {
  if (!screen) return;
  HDC dc = screen->GetDC();
  if (!dc) return;
  // The pen is made and deleted on each call, after the DC's old pen is put back.
  HPEN pen = CreatePen(PS_SOLID, width, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
  SelectObject(dc, old);
  DeleteObject(pen);
  screen->ReleaseDC(dc);
  // The dirty box grows by half the pen width plus one on every side, covering the stroke's
  // thickness.
  const int half = width / 2 + 1;
  Unite(dirty, {std::min(x1, x2) - half, std::min(y1, y2) - half, std::max(x1, x2) + half, std::max(y1, y2) + half});
}

void CVData::DrawRowLine(int row, COLORREF colour) {
  // The line runs along the top edge of the row.
  const int y = kDataRowTop + kDataRowHeight * row;
  DrawLine(kDataLeft, y, kDataRight, y, colour, 1);
}

void CVData::Blit(CSprite* sprite, int x, int y) {
  if (!sprite || !screen) return;
  // The dirty rectangle uses the sprite's own size at the target point.
  Unite(dirty, {x, y, x + static_cast<LONG>(sprite->width), y + static_cast<LONG>(sprite->height)});
  sprite->BltToSurface(screen, x, y, nullptr);
}

void CVData::Flush() { m_host.FlushScreen(); }

void CVData::Clear(int redrawPicture) {
  // Only rows 0..18 are reset; the picture's action at index 19 survives unless ShowOwnPicture
  // shows the empty picture.
  std::fill(rowAction.begin(), rowAction.begin() + kDataRows, ROW_NOTHING);
  shown.clear();
  // The backdrop is painted at the position it was loaded with, overwriting all previous row
  // texts.
  if (background) Blit(background, background->x, background->y);
  if (redrawPicture) ShowOwnPicture();
}

void CVData::ShowOwnPicture() {
  if (fixedPicture) {
    DrawPicture(0, fixedPicture);
  } else {
    DrawPicture(0, emptyPicture);
    // The empty picture stands for nothing clickable, so its action and the zone key are reset.
    rowAction[kPictureAction] = ROW_NOTHING;
    zoneKey = kNoZoneKey;
  }
}

void CVData::SetPicture(const char* fileName, int colourKeyed) {
  delete fixedPicture;
  fixedPicture = nullptr;
  if (fileName && owner) {
    const int guild = LocalGuild();
    // A nonzero colourKeyed loads with key 0; otherwise with kNoColourKey.
    fixedPicture = LoadPanelSprite(owner, fileName, GuildModule(guild), colourKeyed ? 0 : kNoColourKey, kPictureWidth,
                                   kPictureHeight, kDataPictureRect.left, kDataPictureRect.top);
  }
  // Shown at once: the read-outs that keep the picture (a hull's costs, the
  // design rows) would otherwise stand beside whichever picture came before.
  ShowOwnPicture();
}

int CVData::DrawPicture(int /*flag*/, CSprite* sprite) {
  if (!sprite) return 0;
  // A sprite whose name matches the remembered one is not drawn again; an empty remembered name
  // never matches.
  if (pictureName[0] && sprite->imageName == pictureName) return 0;
  // The empty picture, or any picture when there is no compose sprite, is copied straight to the
  // screen without the mask.
  if (sprite == emptyPicture || !compose) {
    Blit(sprite, kDataPictureRect.left, kDataPictureRect.top);
  } else {
    sprite->BltToSurface(compose, 0, 0, nullptr);
    if (mask) mask->BltToSurface(compose, 0, 0, nullptr);
    Blit(compose, kDataPictureRect.left, kDataPictureRect.top);
  }
  // The name is truncated to fit the 256-byte buffer; the returned length is of that copy.
  std::snprintf(pictureName, sizeof pictureName, "%s", sprite->imageName.c_str());
  return static_cast<int>(std::strlen(pictureName));
}

bool CVData::DrawPictureFile(const std::string& path, HMODULE module, bool forget) {
  if (!owner) return false;
  // A new picture drops what a click on the last one did: an asteroid shown
  // where a ship was is no ship to rename. The unit's picture sets its own.
  rowAction[kPictureAction] = ROW_NOTHING;
  CSprite* sprite = LoadPanelSprite(owner, path, module, kNoColourKey, kPictureWidth, kPictureHeight,
                                    kDataPictureRect.left, kDataPictureRect.top);
  if (!sprite) return false;
  // Forgetting the remembered name makes the draw below happen even if the same file is already
  // shown.
  if (forget) ForgetPicture();
  DrawPicture(0, sprite);
  // The sprite is only a temporary source; its pixels already sit on the screen.
  delete sprite;
  return true;
}

void CVData::ShowLine(const char* text, int clear, std::uint16_t row, COLORREF colour) {
  // Clearing here also redraws the panel's own picture.
  if (clear) Clear(1);
  AddRow(row, text, colour, 0);
}

void CVData::ShowText(const char* text, std::uint8_t column, int clear, std::uint16_t row, COLORREF colour) {
  if (clear) Clear(1);
  AddRowText(row, column, text, colour, 0);
}

int CVData::RowFromY(std::uint16_t y) {
  // y 219 gives (219 - 206) / 13 = 1; y 455 gives 19 and so -1.
  const int row = (static_cast<int>(y) - kDataRowTop) / kDataRowHeight;
  return row < 0 || row >= kDataRows ? -1 : row;
}

int CVData::OnClick(int /*x*/, int y, std::uint32_t extra) {
  int target;
  int row;
  // Clicks on the picture area use entry 19 and pass row 19 to the host.
  if (y > 101 && y < 195) {
    target = kPictureAction;
    row = kPictureAction;
  } else {
    row = RowFromY(static_cast<std::uint16_t>(y));
    if (row < 0) return 0;
    target = row;
  }
  switch (rowAction[static_cast<std::size_t>(target)]) {
    case ROW_VIEW_COMMAND:
      m_host.DataPanelCommand(row, extra);
      break;
    case ROW_EDIT_NAME:
      // Renaming is the only action reported back as 1.
      EditShipName();
      return 1;
    case ROW_SELECT_GUILD:
      m_host.SelectGuild(row);
      break;
    case ROW_SELECT_CHAPTER:
      m_host.SelectChapter(static_cast<std::uint32_t>(row));
      break;
    case ROW_NEXT_PAGE:
      TurnPage(1, 1);
      break;
    case ROW_PREVIOUS_PAGE:
      TurnPage(0, 1);
      break;
    default:
      break;
  }
  return 0;
}

int CVData::SetUnitPicture(int y) {
  const int row = RowFromY(static_cast<std::uint16_t>(y));
  // Only rows carrying the view command, as the template lists set, change the picture.
  if (row < 0 || rowAction[static_cast<std::size_t>(row)] != ROW_VIEW_COMMAND) return 0;
  if (!g_gameData) return 1;
  const CGUnitTemplate* design = g_gameData->templates.GetTemplate(LocalChapterId(), row, 1);
  if (!design) return 1;
  const int guild = LocalGuild();
  char path[300];
  // The path is guild art folder, "units\", the class abbreviation and "_ds.ima", cut to 299
  // characters if longer.
  std::snprintf(path, sizeof path, "%sunits\\%s_ds.ima", g_instData.GetGuildPath(guild),
                design->GetClassAbbreviation());
  // forget is false, so a picture already shown under the same name is not redrawn.
  return DrawPictureFile(path, GuildModule(guild), false) ? 1 : 0;
}

// The unit is looked up by id on each call, so a unit that has died or a replaced game data yields
// null.
CGUnit* CVData::ShownUnit() const { return g_gameData ? g_gameData->pieces.FindUnit(unitId, nullptr) : nullptr; }

void CVData::TurnPage(int forward, int which) {
  if (which == 1) {
    CGUnit* shownUnit = ShownUnit();
    std::uint8_t& page = PageOf(shownUnit);
    // Pages cycle 0..3: forward from 3 gives 0, back from 0 gives (0 + 3) % 4 = 3.
    page = forward ? static_cast<std::uint8_t>((page + 1) % 4) : static_cast<std::uint8_t>((page + 3) % 4);
    lastDirection = forward ? 1 : 0;
    ShowUnitPages(shownUnit, unitContext, 0);
    Flush();
  } else if (which == 2) {
    // Zone modes cycle 0..2 the same way; nothing is redrawn here, only the key reset.
    zoneMode = forward ? static_cast<std::uint8_t>((zoneMode + 1) % 3) : static_cast<std::uint8_t>((zoneMode + 2) % 3);
    zoneKey = kNoZoneKey;
  }
}

void CVData::ShowTemplateRows(int highlighted, CGUnit* constructor, int option, CGUnit* target, bool design) {
  const int guild = LocalGuild();
  const std::string art = g_instData.GetArtPath();
  // The five 16 x 16 icons are loaded per call and deleted at the end; an icon that failed to load
  // is null and Blit skips it.
  std::array<CSprite*, 5> icons{};
  for (int i = 0; i < 5; ++i)
    icons[static_cast<std::size_t>(i)] = LoadPanelSprite(owner, art + kIconFiles[i], ImageModule(), 0, 16, 16, 0, 0);
  const std::uint16_t chapter = LocalChapterId();
  for (int s = 0; s < 15; ++s) {
    const CGUnitTemplate* t = g_gameData ? g_gameData->templates.GetTemplate(chapter, s, 1) : nullptr;
    bool bright;
    if (design)
      bright = s == highlighted;
    else
      bright = t && constructor && constructor->CanAffordFixedTemplate(s, option != 0, target);
    const COLORREF colour =
        bright ? GetBrightColor(static_cast<std::uint32_t>(guild)) : GetDarkColor(static_cast<std::uint32_t>(guild));
    const auto row = static_cast<std::uint16_t>(s);
    if (!t) {
      // An empty design slot still gets the view command so it can be picked; an empty slot in the
      // constructor list gets no action.
      if (design) {
        AddRowText(row, 60, "<< EMPTY >>", colour, kRowCentre);
        rowAction[static_cast<std::size_t>(s)] = ROW_VIEW_COMMAND;
      } else {
        AddRow(row, "<< EMPTY >>", colour, kRowCentre);
      }
      continue;
    }
    // Column 54 puts the name at x 710, just past the three icon places.
    AddRowText(row, 54, t->GetName() ? t->GetName() : "", colour, 0);
    // A class above 10 falls back to class 0, which shows no icons.
    const int unitClass = t->unitClass <= 10 ? t->unitClass : 0;
    for (int i = 0; i < 3; ++i) {
      const Icon icon = kClassIcons[unitClass][i];
      // Icons sit at 204 + 13 * s, two pixels above the top of row s.
      if (icon != NONE) Blit(icons[icon], kIconX[i], 204 + 13 * s);
    }
    rowAction[static_cast<std::size_t>(s)] = ROW_VIEW_COMMAND;
  }
  for (CSprite* icon : icons) delete icon;
}

std::uint8_t CVData::ShowTemplateList(CGUnit* constructor, int option, CGUnit* target) {
  // Clear(0) leaves the picture as it is.
  Clear(0);
  ShowTemplateRows(-1, constructor, option, target, false);
  return 0;
}

void CVData::ShowDesignTemplateList(int scanMode, int highlighted) {
  Clear(0);
  // In scan mode only the centred caption on row 0 is shown, with no template rows or actions.
  if (scanMode) {
    AddRow(0, Text("SCANMODE").c_str(), kYellow, kRowCentre);
    return;
  }
  ShowTemplateRows(highlighted, nullptr, 0, nullptr, true);
}
