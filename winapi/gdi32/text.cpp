// Text output and measuring: ExtTextOutW (with ETO_OPAQUE, the solid-rectangle primitive),
// TextOutW, extents and metrics of the DC's font.
// Left out on purpose: ETO_GLYPH_INDEX and right-to-left reading (the program draws neither);
// texts in right-to-left scripts are still ordered and shaped within a left-to-right line.
#include <winseam.h>

#include "winapi/gdi32/Font.h"
#include "winapi/gdi32/Text.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace winapi {
namespace {

// Holds the observer that drawTextRun calls after each run it draws. Null means nobody is told. It
// is atomic, so a swap on one thread and a load in a draw on another do not race.
std::atomic<seam::TextRunObserver> s_textRunObserver{nullptr};

}  // namespace

// Yields null when the DC has no font object selected, and callers treat that as failure.
// Otherwise the selected font object supplies its realized form.
std::shared_ptr<RealizedFont> fontOf(DeviceContext& dc) {
  if (!dc.font) return nullptr;
  return dc.font->realize();
}

void drawTextRun(HDC handle, DeviceContext& dc, RealizedFont& font, int x, int top, const char16_t* text, int count,
                 const int* dx, const RECT* clipTarget, bool opaqueBackground) {
  // One run takes one line cell: the box runs from top to top + tmHeight. Glyphs sit on the
  // baseline at top + tmAscent.
  const TEXTMETRICW& tm = font.metrics();
  int width;
  // Explicit advances decide the width; without them the font measures the text. For example, dx
  // of 7, 7, 8 gives a width of 22.
  if (dx != nullptr) {
    width = 0;
    for (int i = 0; i < count; ++i) width += dx[i];
  } else {
    width = font.width(text, count);
  }
  RECT box{x, top, x + width, top + tm.tmHeight};
  if (clipTarget != nullptr) IntersectRect(&box, &box, clipTarget);
  // The background is filled before the count check, so an empty opaque run still paints its box,
  // which has zero width.
  if (opaqueBackground) fillTargetRect(dc, box, pixelOf(dc.bkColor));
  if (count <= 0) return;
  RECT touched{};
  int missing = -1;
  Region clip = dc.effectiveClip();
  if (clipTarget != nullptr) clip.intersect(*clipTarget);
  // draw reports the area it inked in touched. It reports the first missing unit in missing, which
  // stays -1 when every character has a glyph.
  font.draw(*dc.target, clip, x, top + tm.tmAscent, text, count, dx, pixelOf(dc.textColor), &touched, &missing);
  dc.touch(touched);
  if (seam::TextRunObserver observer = s_textRunObserver.load()) {
    // The observer gets the unclipped box, which matches the measured width. It also gets the
    // clip's bounds and the inked rectangle.
    observer(seam::TextRunDrawn{handle, text, count, RECT{x, top, x + width, top + tm.tmHeight}, clip.bounds(), missing,
                                touched});
  }
}

namespace seam {
// Returns the observer it replaces, so a caller can put it back afterwards.
TextRunObserver replaceTextRunObserver(TextRunObserver observer) { return s_textRunObserver.exchange(observer); }
}  // namespace seam

}  // namespace winapi

using namespace winapi;

namespace {

// A null text counts as empty. A negative count means the text ends at its first zero unit.
int textLength(LPCWSTR text, int count) {
  if (text == nullptr) return 0;
  if (count >= 0) return count;
  int n = 0;
  while (text[n] != 0) ++n;
  return n;
}

}  // namespace

extern "C" BOOL WINAPI ExtTextOutW(HDC handle, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                                   const INT* dx) {
  std::shared_ptr<DeviceContext> dc = findPaintDc(handle);
  if (!dc) return FALSE;
  RECT target{};
  // The rectangle is honoured only with ETO_OPAQUE or ETO_CLIPPED. It is normalised so that a
  // rectangle given inverted still fills and clips.
  bool haveRect = rect != nullptr && (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
  if (haveRect) {
    target = dc->toTarget(*rect);
    if (target.left > target.right) std::swap(target.left, target.right);
    if (target.top > target.bottom) std::swap(target.top, target.bottom);
    if (options & ETO_OPAQUE) fillTargetRect(*dc, target, pixelOf(dc->bkColor));
  }
  // The opaque fill above has already happened even when there is no text to draw.
  if (count == 0 || text == nullptr) return TRUE;
  std::shared_ptr<RealizedFont> font = fontOf(*dc);
  if (!font) return FALSE;
  int n = static_cast<int>(count);
  const TEXTMETRICW& tm = font->metrics();
  // With TA_UPDATECP the DC's current position replaces x and y.
  bool useCurrent = (dc->textAlign & TA_UPDATECP) != 0;
  int px = useCurrent ? dc->position.x : x;
  int py = useCurrent ? dc->position.y : y;
  int width = 0;
  if (dx != nullptr) {
    for (int i = 0; i < n; ++i) width += dx[i];
  } else {
    width = font->width(text, n);
  }
  int left = px;
  // TA_CENTER's bits include TA_RIGHT's. Masking with TA_CENTER therefore yields left, right or
  // centre alignment. For example, a width of 60 at px 100 starts at 40 when right-aligned and at
  // 70 when centred.
  UINT horizontal = dc->textAlign & TA_CENTER;
  if (horizontal == TA_RIGHT) left = px - width;
  if (horizontal == TA_CENTER) left = px - width / 2;
  int top = py;
  // TA_BASELINE's mask also covers TA_BOTTOM; TA_TOP is zero and keeps py.
  UINT vertical = dc->textAlign & TA_BASELINE;
  if (vertical == TA_BASELINE) top = py - tm.tmAscent;
  if (vertical == TA_BOTTOM) top = py - tm.tmHeight;
  // Left alignment moves the current position to the run's right end. Right alignment moves it to
  // the left end. Centred text leaves it unchanged.
  if (useCurrent && horizontal != TA_CENTER) {
    dc->position.x = horizontal == TA_RIGHT ? left : left + width;
  }
  // The per-run background is painted only when ETO_OPAQUE has not already filled the rectangle.
  bool opaque = dc->bkMode == OPAQUE && (options & ETO_OPAQUE) == 0;
  drawTextRun(handle, *dc, *font, dc->toX(left), dc->toY(top), text, n, dx,
              (options & ETO_CLIPPED) && haveRect ? &target : nullptr, opaque);
  return TRUE;
}

extern "C" BOOL WINAPI TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
  // A negative count becomes zero, so nothing is drawn and the call returns TRUE.
  return ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(std::max(count, 0)), nullptr);
}

extern "C" BOOL WINAPI GetTextExtentPoint32W(HDC handle, LPCWSTR text, int count, LPSIZE size) {
  return GetTextExtentExPointW(handle, text, count, 0, nullptr, nullptr, size);
}

extern "C" BOOL WINAPI GetTextExtentExPointW(HDC handle, LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT dx,
                                             LPSIZE size) {
  std::shared_ptr<DeviceContext> dc = findDc(handle);
  if (!dc || size == nullptr || count < 0 || (text == nullptr && count > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::shared_ptr<RealizedFont> font = fontOf(*dc);
  if (!font) return FALSE;
  // The buffer holds one entry more than count, so it has storage even when count is 0.
  std::vector<int> advances(static_cast<size_t>(count) + 1);
  font->advances(text, count, advances.data());
  int total = 0, fitting = 0;
  // dx receives running totals. fit is the index just past the last character whose running total
  // is still within maxExtent. For example, advances of 7, 7, 7 with maxExtent 15 give dx 7, 14,
  // 21 and fit 2.
  for (int i = 0; i < count; ++i) {
    total += advances[static_cast<size_t>(i)];
    if (dx != nullptr) dx[i] = total;
    if (total <= maxExtent) fitting = i + 1;
  }
  if (fit != nullptr) *fit = fitting;
  size->cx = total;
  size->cy = font->metrics().tmHeight;
  return TRUE;
}

extern "C" BOOL WINAPI GetTextMetricsW(HDC handle, LPTEXTMETRICW metrics) {
  std::shared_ptr<DeviceContext> dc = findDc(handle);
  if (!dc || metrics == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::shared_ptr<RealizedFont> font = fontOf(*dc);
  if (!font) return FALSE;
  *metrics = font->metrics();
  return TRUE;
}

extern "C" int WINAPI GetTextFaceW(HDC handle, int count, LPWSTR face) {
  std::shared_ptr<DeviceContext> dc = findDc(handle);
  if (!dc) return 0;
  std::shared_ptr<RealizedFont> font = fontOf(*dc);
  if (!font) return 0;
  const std::u16string& name = font->faceName();
  // With no buffer, the call returns the length needed including the terminator. Otherwise the
  // name is cut to count - 1 units, terminated, and the count written is returned.
  if (face == nullptr) return static_cast<int>(name.size()) + 1;
  if (count <= 0) return 0;
  int n = std::min(static_cast<int>(name.size()), count - 1);
  std::copy(name.begin(), name.begin() + n, face);
  face[n] = 0;
  return n + 1;
}

namespace winapi {
// Lets other winapi code resolve a count the way the text calls here do.
int textUnits(LPCWSTR text, int count) { return textLength(text, count); }
}  // namespace winapi
