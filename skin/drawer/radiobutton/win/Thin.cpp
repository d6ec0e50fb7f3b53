// The thin radio-button drawer's ring, dot and label.
#include "skin/drawer/radiobutton/win/Thin.h"

#include "gui/IFontSetting.h"
#include "skin/drawer/Paint.h"
#include "skin/drawer/text/win/Basic.h"

#include <afxwin.h>

namespace s::gui::drawer::radiobutton::win {

namespace {

// The ring is composed at four times its 13-pixel size at display scale 1, with 4-pixel pens,
// and shown at 13 pixels times the scale.
constexpr int kLarge = 52;
constexpr int kSmall = 13;

/// One ellipse with a pen and brush made for it, both deselected and deleted afterwards.
void ellipse(HDC dc, int left, int top, int right, int bottom, COLORREF pen, COLORREF brush) {
  // At the four-times reduction the 4-pixel pen comes out about one pixel wide at scale 1.
  HPEN newPen = ::CreatePen(PS_SOLID, 4, pen);
  HBRUSH newBrush = ::CreateSolidBrush(brush);
  // Draws only when both objects exist, yet whichever one was created is still deleted below, so a
  // failed creation leaks nothing.
  if (newPen != nullptr && newBrush != nullptr) {
    // The previous pen and brush are kept and selected back before deletion, since GDI does not
    // delete an object still selected into a context.
    HGDIOBJ oldPen = ::SelectObject(dc, newPen);
    HGDIOBJ oldBrush = ::SelectObject(dc, newBrush);
    ::Ellipse(dc, left, top, right, bottom);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
  }
  if (newBrush != nullptr) ::DeleteObject(newBrush);
  if (newPen != nullptr) ::DeleteObject(newPen);
}

}  // namespace

// Takes a label drawer first, so that reset can reset it along with the flag and colours.
Thin::Thin() : m_label(text::win::Basic::take()) { reset(); }

Thin::~Thin() {
  if (m_label != nullptr) m_label->release();
}

void Thin::reset() {
  m_flag = 0;
  // COLORREF holds red in its low byte, so these hex defaults read blue, green, red from the left.
  m_ringColor = 0x787878;
  m_dotColor = 0x38B935;
  if (m_label != nullptr) m_label->reset();
}

int32_t Thin::setTextColor(int32_t red, int32_t green, int32_t blue) {
  if (m_label != nullptr)
    m_label->getFontSetting()->setTextColor(red & 0xFF, green & 0xFF, blue & 0xFF);
  // Each channel is cut to one byte and the cut red is returned, e.g. red 300 gives 44; the font
  // colour is set only when a label exists.
  return red & 0xFF;
}

int32_t Thin::setDisabledTextColor(int32_t red, int32_t green, int32_t blue) {
  if (m_label != nullptr) {
    m_label->getDisabledFontSetting()->setTextColor(red & 0xFF, green & 0xFF, blue & 0xFF);
  }
  return red & 0xFF;
}

int32_t Thin::setRingColor(int32_t red, int32_t green, int32_t blue) {
  m_ringColor = packColor(red, green, blue);
  return red & 0xFF;
}

int32_t Thin::setDotColor(int32_t red, int32_t green, int32_t blue) {
  m_dotColor = packColor(red, green, blue);
  return red & 0xFF;
}

void Thin::applyToFonts(IFont* normal, IFont* disabled) {
  if (m_label != nullptr) m_label->applyToFonts(normal, disabled, nullptr, nullptr, nullptr);
}

void Thin::paint(CDC* dc, CDC* scratchDc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                 bool selected, const WCHAR* text, IFont* font, COLORREF backgroundColor) {
  if (dc == nullptr || left >= right || top >= bottom) return;
  // The ring is placed at top + h/2 - 6s, so h 20 at scale 1 puts its 13 rows on rows 4 to 16.
  const int32_t h = bottom - top;
  const int32_t s = displayScale();
  // Without a scratch context the ring is skipped but the label still paints.
  if (scratchDc != nullptr) {
    HDC scratch = scratchDc->m_hDC;
    ellipse(scratch, 0, 0, kLarge, kLarge, m_ringColor, backgroundColor);
    // The dot spans 12 to 40, 28 of the 52 pixels, about 7 after reduction, outlined in the
    // background colour.
    if (selected) ellipse(scratch, 12, 12, 40, 40, backgroundColor, m_dotColor);
    // HALFTONE averages source pixels, which smooths the edge; the old mode is put back only when
    // the call returned one, not 0.
    const int previous = ::SetStretchBltMode(dc->m_hDC, HALFTONE);
    ::StretchBlt(dc->m_hDC, left, top + h / 2 - 6 * s, kSmall * s, kSmall * s, scratch, 0, 0,
                 kLarge, kLarge, SRCCOPY);
    if (previous != 0) ::SetStretchBltMode(dc->m_hDC, previous);
  }
  if (m_label != nullptr && text != nullptr) {
    // The label starts h + h/6 pixels in, e.g. 21 for h 18, so its gap follows the height, not the
    // scale.
    m_label->paint(dc, left + h + h / 6, top, right, bottom, text, font);
  }
}

}  // namespace s::gui::drawer::radiobutton::win
