/*
 * Builds the high-score table screen and, after a game ends, places the finished game in it.
 * FinishedGameEntry turns the shared game data and the game-over packet into a row, and
 * HighScoreTexts turns any row into the strings DrawTable paints, one row per 35 pixels. The
 * constructor reads the table file, optionally places the new row, and then runs the modal dialog
 * from inside itself. The OK handler writes the table back only in finished mode. The destructor
 * repaints the game view only if the dialog was actually shown.
 */
#include "Game/dialogs/CDHighScoreDlg.h"

#include "Game/app/AppGlobals.h"
#include "Game/app/FittedText.h"
#include "Game/base/GIDString.h"
#include "Game/dialogs/DialogArt.h"
#include "Game/model/GChapter.h"
#include "Game/model/GGameData.h"
#include "Game/model/GGuild.h"
#include "Game/model/GSolarSys.h"
#include "Game/model/GameWorld.h"
#include "media/CSprite.h"
#include "platform/core/clock.h"
#include "platform/dialog/dialog.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"

using namespace plat;

namespace {

const ScreenButton kButtons[] = {
    {IDOK, 333, 510, 138, 50, "okup.ima", "okdn.ima", nullptr, 0},
};

// Row baselines are 167, 202, … 447. The next one, 482, fails the `y < kRowsEndY` test, so at most
// nine rows are painted even if kHighScoreRows is larger.
constexpr int kFirstRowY = 167;
constexpr int kRowStep = 35;
constexpr int kRowsEndY = 482;
// Where a row's name and its conditions must end: short of the next column
// they share lines with (the score at 210, the result at 630).
constexpr int kNameEnd = 204;
constexpr int kConditionsEnd = 624;

// A text of the game's index with its numbers filled in.
std::string Format(const char* id, std::initializer_list<TextArg> args) {
  // Without a loaded text index every formatted item comes back empty rather than failing.
  if (!World().texts) return std::string();
  char text[kMaxTextChars + 1];
  return World().texts->GetTextV(id, text, sizeof text, std::span<const TextArg>(args.begin(), args.size()));
}

}  // namespace

// Each field is narrowed to the width HighScoreEntry stores. Fields the local chapter cannot
// supply keep HighScoreEntry's defaults.
HighScoreEntry FinishedGameEntry(std::span<const std::uint8_t> gameOver) {
  HighScoreEntry e;
  if (!g_gameData) return e;
  const std::uint16_t local = g_gameData->localChapterId;
  if (const CGChapter* chapter = g_gameData->GetLocalChapter()) {
    e.SetName(chapter->GetName() ? chapter->GetName() : "");
    e.owned = static_cast<std::uint8_t>(chapter->GetOwnedAsteroidCount());
  }
  e.guild = g_gameData->GetLocalGuildIndex();
  // This is the total number of chapters across every guild, not the local guild's count.
  e.chapters = static_cast<std::uint8_t>(g_gameData->chaptersPerGuild * kGuildCount);
  e.asteroids = static_cast<std::uint8_t>(CGSolarDB::GetAsteroidCount());
  // `turn` is counted from zero, so a game ended during turn index 9 records 10 turns.
  e.turns = static_cast<std::uint16_t>(g_gameData->turn + 1);
  e.conditions = g_gameData->victoryFlags;
  // The score and result are read only for an in-range chapter id. The result byte sits at packet
  // offset 8 plus the chapter id, and is left at its default when the packet is too short, e.g.
  // for an empty span.
  if (local < kMaxChapters) {
    e.score = static_cast<std::int32_t>(g_gameData->scores[local]);
    if (8u + local < gameOver.size()) e.result = gameOver[8u + local];
  }
  return e;
}

HighScoreRowTexts HighScoreTexts(const HighScoreEntry& e) {
  static constexpr const char* kGuildIds[kGuildCount] = {"HS__RUBY", "HSEMERLD", "HSSPPHRE", "HS_TOPAZ", "HSDIMOND"};
  static constexpr std::pair<std::uint16_t, const char*> kConditions[] = {{kConditionCaptureFlag, "HSCAPFLG"},
                                                                          {kConditionBiggest, "HS___BOB"},
                                                                          {kConditionImperator, "HS_IMPER"},
                                                                          {kConditionInterregnum, "HSINTREG"}};
  HighScoreRowTexts t;
  t.name = e.name;
  t.score = Format("HS_SCORE", {e.score});
  t.turns = Format("HS_TURNS", {e.turns});
  // A file may hold any guild byte: one outside the five names none.
  if (e.guild < kGuildCount) t.guild = DialogText(kGuildIds[e.guild]);
  t.conditions = DialogText("HSLSTMAN");
  // Counts the conditions that were met, so the chapters line can be dropped when two or more of
  // them crowd the row.
  int flags = 0;
  for (const auto& [flag, id] : kConditions) {
    if (!(e.conditions & flag)) continue;
    t.conditions += DialogText(id);
    ++flags;
  }
  t.asteroids = Format("HS__ASTS", {e.owned, e.asteroids});
  // With, say, the capture-flag and imperator bits both set, the conditions text carries both
  // names and the chapters item stays empty.
  if (flags < 2) t.chapters = Format("HS_CHAPS", {e.chapters});
  // A result of 2 reads as a major win and 1 as a minor win. Every other byte, including 0 for no
  // packet, reads "Defeated".
  t.result = e.result == 2 ? DialogText("DGSMAJOR") : e.result == 1 ? DialogText("DGSMINOR") : "Defeated";
  return t;
}

CDHighScoreDlg::CDHighScoreDlg(CDDraw* display, HWND parent, HINSTANCE instance, bool finished,
                               std::span<const std::uint8_t> gameOver, HMODULE guildModule)
    : CButtonTableDlg(display, parent, instance, 199, kButtons), m_finished(finished) {
  // The guild module supplies the button art through ImageModule.
  TakeModule(guildModule, false);
  m_table = ReadHighScoreFile();
  if (m_finished) {
    // PlaceHighScore returns the new row's index, or a negative value when the game does not make
    // the table.
    m_newRow = PlaceHighScore(&m_table, FinishedGameEntry(gameOver));
    if (m_newRow < 0) {
      // The table is written back and no dialog appears. m_shown stays false, so the destructor
      // skips the game-view repaint.
      WriteHighScoreFile(m_table);
      return;
    }
  }
  m_shown = true;
  // DoModal blocks until EndDialog, so the whole dialog runs inside this constructor.
  DoModal("IDD_HIGH_SCORE");
}

CDHighScoreDlg::~CDHighScoreDlg() {
  if (m_shown) RedrawGameView();
}

std::string CDHighScoreDlg::ImagePath(std::size_t, const char* name) const { return GuildArt(name); }

LRESULT CDHighScoreDlg::OnInitDialog(HWND window) {
  CButtonTableDlg::OnInitDialog(window);
  // The background is the local guild's art, stretched to a fixed 800×600 full-screen window.
  m_background = LoadImage(GuildArt("bkgnd.ima").c_str(), 0, 0);
  MoveWindow(window, 0, 0, 800, 600, FALSE);
  return 0;
}

LRESULT CDHighScoreDlg::OnPaint(HWND window) {
  CButtonTableDlg::OnPaint(window);
  if (const HDC dc = GetDC(window)) {
    DrawTable(dc);
    ReleaseDC(window, dc);
  }
  // Marks the OK button's window as already painted, so its pending repaint does not draw over
  // what the base class just painted.
  ValidateRect(Button(0).window, nullptr);
  return 0;
}

void CDHighScoreDlg::DrawTable(HDC dc) const {
  // The font is created on each paint and deleted at the end. The old font is selected back first,
  // so the created one is no longer in the DC when it is deleted.
  const HFONT font = CreateFont(14, 0, 0, 0, 500, 0, 0, 0, 0, 0, 0, 0, 0, "Times New Roman");
  const HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  int row = 0;
  for (int y = kFirstRowY; y < kRowsEndY && row < kHighScoreRows; y += kRowStep, ++row) {
    const HighScoreEntry& e = m_table[row];
    if (e.Empty()) break;
    // The row just placed is painted white. Every other row uses its guild's pale colour.
    SetTextColor(dc, row == m_newRow ? RGB(255, 255, 255) : static_cast<COLORREF>(GetPaleColor(e.guild)));
    const HighScoreRowTexts t = HighScoreTexts(e);
    // Because of DT_NOCLIP, text can spill past its rectangle. Only the FitTextToWidth widths
    // below actually bound the two long items.
    const auto put = [&](const std::string& text, int left, int top, int right, int bottom) {
      RECT r{left, top, right, bottom};
      DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_LEFT | DT_NOCLIP);
    };
    // A damaged file's name, or every victory condition at once, would run
    // over the next column.
    put(FitTextToWidth(dc, t.name, kNameEnd - 100), 100, y - 24, 190, y - 6);
    put(t.score, 210, y - 32, 280, y - 14);
    put(t.turns, 210, y - 18, 280, y);
    put(t.guild, 290, y - 32, 450, y - 14);
    // The conditions may use 334 pixels (624 − 290), wider than their 150-pixel rectangle but
    // short of the result column at 630.
    put(FitTextToWidth(dc, t.conditions, kConditionsEnd - 290), 290, y - 18, 440, y);
    put(t.asteroids, 460, y - 32, 610, y - 14);
    put(t.chapters, 460, y - 18, 620, y);
    put(t.result, 630, y - 24, 730, y - 6);
  }
  SelectObject(dc, old);
  DeleteObject(font);
}

void CDHighScoreDlg::OnButton(HWND window, std::size_t) {
  PlayClick();
  // Shows the pressed image for 100 ms before the dialog closes.
  ToggleButton(0);
  Sleep(100);
  // Only finished mode has changed the table, so viewing mode never writes the file.
  if (m_finished) WriteHighScoreFile(m_table);
  EndDialog(window, 0);
}

void RunHighScoreDialog() {
  // The dialog runs and closes within this statement. The object exists only to drive the
  // constructor and destructor.
  CDHighScoreDlg dialog(g_ddraw, g_mainWnd, DialogInstance(), false, {}, LocalGuildModule());
}

void RunFinishedHighScoreDialog(std::span<const std::uint8_t> gameOver) {
  CDHighScoreDlg dialog(g_ddraw, g_mainWnd, DialogInstance(), true, gameOver, LocalGuildModule());
}
