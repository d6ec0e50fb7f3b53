// The classic look's small shapes at the display scale: design pixels drawn as squares, the tick
// that check boxes and menus share, and edges with lines as thick as the scale.
// Left out: soft edges (BF_SOFT) at a scale; push buttons keep DrawEdge's one-pixel lines.
#include <windows.h>

#include "winapi/user32/Controls.h"

#include <initializer_list>

namespace winapi {
namespace {

// The tick, one entry per column: how far below the square's top its three pixels start.
constexpr int kTickTops[7] = {2, 3, 4, 3, 2, 1, 0};

}  // namespace

void fillDesign(HDC dc, POINT origin, int scale, int x, int y, int width, int height, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  const RECT r{origin.x + x * scale, origin.y + y * scale, origin.x + (x + width) * scale,
               origin.y + (y + height) * scale};
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void paintTick(HDC dc, POINT origin, int scale, COLORREF colour) {
  for (int i = 0; i < 7; ++i) fillDesign(dc, origin, scale, i, kTickTops[i], 1, 3, colour);
}

void drawScaledEdge(HDC dc, RECT* rect, UINT edge, UINT flags, int scale) {
  RECT r = *rect;
  const UINT lines = flags & ~(BF_MIDDLE | BF_SOFT);
  // The outer line first, then the inner one, each drawn `scale` times one pixel further in.
  for (UINT line : {edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER), edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)}) {
    if (line == 0) continue;
    for (int i = 0; i < scale; ++i) DrawEdge(dc, &r, line, lines | BF_ADJUST);
  }
  if (flags & BF_MIDDLE) FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  if (flags & BF_ADJUST) *rect = r;
}

}  // namespace winapi
