/*
 * Keeps a scrolling starfield in a back buffer. Stars are scattered at random wherever a strip is
 * painted, and nebula pictures sit at fixed spots on a wrapping sky seen through a window.
 * BuildPlacements runs once from the constructor to load the pictures and place them. Paint clamps
 * a rectangle, writes stars into the locked surface, then draws each nebula the window reaches.
 * ScrollX, ScrollY and Orient move the window, then either scroll by whole pixels and paint only
 * the uncovered strips through ScrollBy, or clear and repaint everything. onFlag gates all
 * painting.
 */
#include "Game/views/world/CVStarField.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Game/base/GInstData.h"
#include "Game/base/TraceError.h"
#include "media/CSprite.h"
#include "platform/core/random.h"
#include "platform/resource/module.h"

using namespace plat;

namespace {

constexpr int kCellsAcross = 10;
constexpr int kCellsDown = 6;
constexpr int kCellSize = 512;
// A box starts 0 to 255 pixels into its cell, so it ends by 383 and stays inside the 512-pixel
// cell.
constexpr int kPlacementSize = 128;
constexpr float kAngleX = 841.316f;  // pixels per radian across
constexpr float kAngleY = 532.526f;  // and up or down
// Past this a scroll repaints everything: 0.4 radians is 336 pixels across and 213 up or down.
constexpr float kWholeRepaintAngle = 0.4f;
// Not pi / 2 and pi: the sky's own angles.
constexpr double kQuarter = 1.5788;
constexpr double kHalf = 3.1576;
constexpr double kPi = 3.14159265358979;

constexpr std::uint16_t kGreys565[6] = {0x1082, 0x2945, 0x4208, 0x5ACB, 0x738E, 0x7BCF};
constexpr std::uint16_t kGreys555[6] = {0x0842, 0x14A5, 0x2108, 0x2D6B, 0x39CE, 0x3DEF};

// Negative v comes back into range: Wrap(-30, 100) gives 70, since % keeps the sign of v.
int Wrap(int v, int size) {
  v %= size;
  return v < 0 ? v + size : v;
}

// The shortest signed move from a to b on a circle of `size`.
int Delta(int a, int b, int size) {
  // With size 100, 90 to 10 gives Wrap(-80) = 20, a move of +20; 10 to 90 gives 80, over half, so
  // -20.
  int d = Wrap(b - a, size);
  return d > size / 2 ? d - size : d;
}

}  // namespace

CVStarField::CVStarField(CDDraw* ddraw, CSprite* screenSprite, std::uint16_t count, std::uint32_t on, int flag)
    : CVBackBuf(ddraw, screenSprite, flag), onFlag(on ? 1 : 0) {
  BuildPlacements(ddraw, count);
  if (onFlag) PaintAll();
}

// Placements only point at sprites; each sprite is owned by nebulae and deleted once from there.
CVStarField::~CVStarField() {
  delete[] placements;
  for (CSprite*& s : nebulae) {
    delete s;
    s = nullptr;
  }
}

// Each picture gets count / kNebulae placements in distinct cells, so any remainder is left
// unused. If the module fails to load, placements are still laid out with no sprite, and Paint
// skips them.
void CVStarField::BuildPlacements(CDDraw* ddraw, std::uint16_t count) {
  if (count == 0) return;
  placements = new CVNebulaPlacement[count];
  placementRoom = count;
  bool taken[kCellsAcross][kCellsDown] = {};
  char path[260];
  std::snprintf(path, sizeof path, "%s%s", g_instData.GetArtPath(), "asneex.dll");
  HMODULE module = LoadLibrary(path);
  if (!module) TraceError("CVStarField - no nebula module", __FILE__, __LINE__);
  const int start = plat::rand() % kNebulae;
  const int perPicture = count / kNebulae;
  bool first = true;
  for (int n = 0; n < kNebulae; ++n) {
    char name[260];
    std::snprintf(name, sizeof name, "%snebulae\\neb%d.ima", g_instData.GetArtPath(), n);
    CSprite* sprite = module ? new CSprite(ddraw, kNoColourKey, module, name, 0, 0, 0) : nullptr;
    nebulae[(start + n) % kNebulae] = sprite;
    for (int k = 0; k < perPicture && placementCount < placementRoom; ++k) {
      // A free cell at random; the very first placement takes the middle one.
      int cx = 5, cy = 3;
      if (!first) {
        do {
          cx = plat::rand() % kCellsAcross;
          cy = plat::rand() % kCellsDown;
        } while (taken[cx][cy]);
      }
      first = false;
      taken[cx][cy] = true;
      CVNebulaPlacement& p = placements[placementCount++];
      // Example: cell (5,3) with offsets 10 and 200 gives a box from (2570,1736) to (2698,1864).
      p.left = cx * kCellSize + (plat::rand() & 255);
      p.top = cy * kCellSize + (plat::rand() & 255);
      p.right = p.left + kPlacementSize;
      p.bottom = p.top + kPlacementSize;
      p.sprite = sprite;
    }
  }
  if (module) FreeLibrary(module);
}

void CVStarField::Paint(const RECT* rect) {
  if (!onFlag || !picture || !picture->surface) return;
  if (!rect) {
    TraceError("CVStarField::Paint - no rectangle", __FILE__, __LINE__);
    return;
  }
  // Example: {-20,5,900,40} on a picture 640 wide becomes {0,5,640,40}.
  const RECT r{std::max<LONG>(rect->left, 0), std::max<LONG>(rect->top, 0),
               std::min<LONG>(rect->right, static_cast<LONG>(picture->width)),
               std::min<LONG>(rect->bottom, static_cast<LONG>(picture->height))};
  if (r.left >= r.right || r.top >= r.bottom) return;
  DDSURFACEDESC desc{};
  if (picture->surface->Lock(nullptr, &desc, 0, nullptr) != 0 || !desc.lpSurface) return;
  auto* bits = static_cast<std::uint8_t*>(desc.lpSurface);
  const std::uint16_t* greys = is565 ? kGreys565 : kGreys555;
  const int width = r.right - r.left;
  // Each of the six passes lays its own stars in one entry of the table chosen by is565. Stars are
  // random, so painting an area twice gives different stars.
  for (int level = 0; level < 6; ++level) {
    // Stars lie at random steps along the rows, the walk carried from one row
    // into the next.
    int next = (plat::rand() & 1023) + 1;
    for (LONG y = r.bottom - 1; y >= r.top; --y) {
      auto* row = reinterpret_cast<std::uint16_t*>(bits + static_cast<std::ptrdiff_t>(y) * desc.lPitch);
      // With width 100 and next at 250, the first row gets no star and next drops to 150, the
      // second none and 50, and the third a star at r.left + 50.
      while (next < width) {
        row[r.left + next] = greys[level];
        next += (plat::rand() & 1023) + 1;
      }
      next -= width;
    }
  }
  picture->surface->Unlock(nullptr);

  for (std::uint16_t i = 0; i < placementCount; ++i) {
    const CVNebulaPlacement& p = placements[i];
    if (!p.sprite || !p.sprite->surface) continue;
    int dx = p.left - window.left;
    int dy = p.top - window.top;
    // In a window that wraps, a placement in the wrapped part lies one sky further on.
    if (window.left > window.right && p.left < window.right) dx += kSkyWidth;
    if (window.top > window.bottom && p.top < window.bottom) dy += kSkyHeight;
    // The box tested is at least 128 square, even for a smaller sprite.
    const int w = static_cast<int>(std::max<DWORD>(p.sprite->width, kPlacementSize));
    const int h = static_cast<int>(std::max<DWORD>(p.sprite->height, kPlacementSize));
    if (dx >= kWidth || dy >= kHeight || dx + w <= 0 || dy + h <= 0) continue;
    p.sprite->ClipRect(picture, dx, dy, &r);
  }
}

void CVStarField::PaintAll() {
  const RECT whole{0, 0, kWidth, kHeight};
  Paint(&whole);
}

void CVStarField::ClearAndPaint() {
  Clear();
  PaintAll();
}

void CVStarField::ScrollX(float angle) {
  // Truncates toward zero: 0.01 radians is 8.41, so 8 pixels. The window is updated even when
  // nothing is painted.
  const int px = static_cast<int>(angle * kAngleX);
  window.left = Wrap(window.left - px, kSkyWidth);
  window.right = Wrap(window.right - px, kSkyWidth);
  if (px == 0 || !onFlag) return;
  if (std::fabs(angle) > kWholeRepaintAngle) {
    ClearAndPaint();
    return;
  }
  ScrollBy(px, 0);
}

void CVStarField::ScrollY(float angle) {
  const int py = static_cast<int>(angle * kAngleY);
  window.top = Wrap(window.top - py, kSkyHeight);
  window.bottom = Wrap(window.bottom - py, kSkyHeight);
  if (py == 0 || !onFlag) return;
  if (std::fabs(angle) > kWholeRepaintAngle) {
    ClearAndPaint();
    return;
  }
  ScrollBy(0, py);
}

void CVStarField::ScrollBy(int dx, int dy) {
  // Both moves come before any painting: a strip painted between them would
  // be carried along by the second and no longer meet the sky beside it.
  if (dx >= 1) ScrollXPos(dx);
  if (dx < 0) ScrollXNeg(dx);
  if (dy >= 1) ScrollYPos(dy);
  if (dy < 0) ScrollYNeg(dy);
  // A positive dy uncovers the top dy rows, a negative one the bottom -dy. With dy 0 this
  // rectangle is built but not painted.
  const RECT rows = dy >= 1 ? RECT{0, 0, kWidth, dy} : RECT{0, kHeight + dy, kWidth, kHeight};
  if (dy != 0) Paint(&rows);
  // The side strip leaves out the rows just painted, or their stars would be doubled.
  const LONG top = dy >= 1 ? dy : 0, bottom = dy < 0 ? kHeight + dy : kHeight;
  // Example dx = 10, dy = -5: rows {0, kHeight-5, kWidth, kHeight}, side {0, 0, 10, kHeight-5}.
  const RECT side = dx >= 1 ? RECT{0, top, dx, bottom} : RECT{kWidth + dx, top, kWidth, bottom};
  if (dx != 0 && top < bottom) Paint(&side);
}

void CVStarField::WindowFor(std::uint16_t arg, const float forward[3], RECT* out) {
  const double fx = forward[0], fy = forward[1], fz = forward[2];
  double yaw;
  if (std::fabs(fz) < 0.001) {
    yaw = fx >= 0 && fz >= 0 ? kQuarter : -kQuarter;
  } else {
    yaw = std::atan(fx / fz);
    // Behind the viewer, atan's result is moved half a turn by the sign of fx.
    if (fz < 0) {
      if (fx > 0)
        yaw += kHalf;
      else if (fx < 0)
        yaw -= kHalf;
    }
  }
  // Example: arg 2 gives 2.7; arg 6 gives 6.7, reduced to 0.41682 and raised back to 0.7.
  double offset = arg + 0.7;
  while (offset >= 6.28318) offset -= 6.28318;
  offset = std::max(offset, 0.7);
  yaw -= offset;
  double pitch;
  if (std::fabs(fz) < 0.001) {
    pitch = fy >= 0 && fz >= 0 ? kQuarter : -kQuarter;
  } else {
    pitch = std::min(std::atan(1.58 * fy / fz), kQuarter);
    if (fz < 0) {
      if (fy > 0)
        pitch += kHalf;
      else if (fy < 0)
        pitch -= kHalf;
    }
  }
  const int cx = static_cast<std::uint16_t>(static_cast<int>((kSkyWidth - yaw * kSkyWidth / kPi) / 3));
  const int cy = static_cast<std::uint16_t>(static_cast<int>((kSkyHeight - pitch * kSkyHeight / kPi) / 2));
  // Each edge wraps on its own. With cx 100, left is 100-292+kSkyWidth and right is 392, so left
  // exceeds right, which Paint treats as a wrapped window.
  out->left = cx - 292 < 0 ? cx - 292 + kSkyWidth : cx - 292;
  out->right = cx + 292 > kSkyWidth ? cx + 292 - kSkyWidth : cx + 292;
  out->top = cy - 183 < 0 ? cy - 183 + kSkyHeight : cy - 183;
  out->bottom = cy + 183 > kSkyHeight ? cy + 183 - kSkyHeight : cy + 183;
}

void CVStarField::Orient(std::uint16_t arg, const float forward[3], const float /*up*/[3], std::uint32_t force) {
  if (!lockFlag) {
    RECT next;
    WindowFor(arg, forward, &next);
    // Deltas take the short way round, so crossing the seam counts as a small move.
    const int dx = Delta(window.left, next.left, kSkyWidth);
    const int dy = Delta(window.top, next.top, kSkyHeight);
    const bool changed = next.left != window.left || next.top != window.top || next.right != window.right ||
                         next.bottom != window.bottom;
    window = next;
    // With the field off, a change only updates the window and returns, skipping even a forced
    // repaint.
    if (changed) {
      if (!onFlag) return;
      if (std::abs(dx) >= kWidth || std::abs(dy) >= kHeight) {
        ClearAndPaint();
      } else {
        // The window's left edge moving right moves the picture left.
        ScrollBy(-dx, -dy);
      }
      return;
    }
  }
  // Reached only when locked or when the window is unchanged.
  if (force) ClearAndPaint();
}

// Nothing is painted while off, so turning on repaints the whole picture.
void CVStarField::Toggle() {
  if (onFlag) {
    onFlag = 0;
    Clear();
  } else {
    onFlag = 1;
    PaintAll();
  }
}
