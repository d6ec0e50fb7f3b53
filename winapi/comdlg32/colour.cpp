// The colour dialog, our own: 48 basic colours (rows of hues in shades and a row of greys), the
// 16 custom colours of lpCustColors, and with "Define Custom Colors >>" (or CC_FULLOPEN) the
// full part: a hue-saturation field, a luminance bar, the preview, Hue/Sat/Lum (0-239, 0-240,
// 0-240) and Red/Green/Blue (0-255) kept in step, and "Add to Custom Colors", which writes back
// into lpCustColors. OK sets rgbResult; Cancel leaves it. Under the headless driver the dialog
// takes the next scripted colour or cancels at once; "run" shows it for injected input.
// Left out: the hook (CC_ENABLEHOOK), templates and the help button.
#include <windows.h>

#include "winapi/comdlg32/Browsing.h"
#include "winapi/comdlg32/Errors.h"
#include "winapi/gdi32/DisplayDriver.h"
#include "winapi/user32/Dialogs.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using winapi::dialogs::Text;
using winapi::dialogs::text;

// Hue runs 0 to 239 and wraps; saturation and luminance run 0 to 240.
constexpr int kHueMax = 239, kScale = 240;
// The layout in design pixels (Browsing.h), which the dialog takes to the display scale.
constexpr int kCell = 20, kCellHeight = 16, kGap = 4;
constexpr int kMargin = 8;
constexpr int kField = 150;
constexpr int kBasicTop = 28;
// The custom label starts below six rows of basic cells plus 24 for its own label: 28 + 6 * 20 +
// 24 = 172.
constexpr int kCustomTop = kBasicTop + 6 * (kCellHeight + kGap) + 24;
constexpr int kLeftWidth = 8 * (kCell + kGap) + kMargin;
constexpr int kFullLeft = kLeftWidth + kMargin;
constexpr int kBarLeft = kFullLeft + kField + kGap;
constexpr int kSmallWidth = kLeftWidth + kMargin;
// The small dialog is kSmallWidth = 208 wide. The full one is 362 + 12 + 8 = 382 wide: the field
// starts at 208, and the bar at 208 + 150 + 4 = 362.
constexpr int kFullWidth = kBarLeft + 12 + kMargin;
// The full part below the field: the preview, three rows of edits, then "Add to Custom Colors".
constexpr int kEditsTop = kMargin + kField + kMargin + 40 + kMargin;
constexpr int kAddTop = kEditsTop + 3 * 24 + 4;
// The edits start at 8 + 150 + 8 + 40 + 8 = 214, and "Add" at 214 + 72 + 4 = 290. The left part
// needs 172 + 40 + 69 + 32 = 313 and the full part 290 + 23 + 8 = 321, so both sizes are 321 high.
constexpr int kHeight = std::max(kCustomTop + 2 * (kCellHeight + kGap) + 3 * 23 + 4 * kMargin, kAddTop + 23 + kMargin);

// The six edits must stay consecutive from kHueEdit (Hue, Sat, Lum, Red, Green, Blue):
// buildControls numbers them kHueEdit + i, and typed takes ids from kRedEdit up as RGB. The labels
// take kLabels + i, the highest ids, which is how showFull finds them.
enum Id {
  kDefine = 0x2CF,
  kAdd = 0x2C8,
  kHueEdit = 0x2BF,
  kSatEdit = 0x2C0,
  kLumEdit = 0x2C1,
  kRedEdit = 0x2C2,
  kGreenEdit = 0x2C3,
  kBlueEdit = 0x2C4,
  kLabels = 0x2D0,
};

// Member order is h, l, s, so a braced Hls{h, l, s} puts luminance second.
struct Hls {
  int h = 0, l = 0, s = 0;
};

// Wraps the hue into 0 to 240, then climbs from n1 to n2 over the first sixth (40), holds n2 to
// 120, falls back to n1 by 160 and holds n1 after. Adding kScale / 12 rounds the ramps: n1 = 0, n2
// = 240, hue 20 gives (240 * 20 + 20) / 40 = 120.
int hueToChannel(int n1, int n2, int hue) {
  if (hue < 0) hue += kScale;
  if (hue > kScale) hue -= kScale;
  if (hue < kScale / 6) return n1 + ((n2 - n1) * hue + kScale / 12) / (kScale / 6);
  if (hue < kScale / 2) return n2;
  if (hue < kScale * 2 / 3) return n1 + ((n2 - n1) * (kScale * 2 / 3 - hue) + kScale / 12) / (kScale / 6);
  return n1;
}

// Zero saturation is a grey of l * 255 / 240. Otherwise the channels are read a third of the
// circle (80) on either side of the hue. Pure red {0, 120, 240} gives m2 = 240 and m1 = 0; red
// reads hue 80 → 240 → 255, green hue 0 → 0, blue hue -80 (160) → 0.
COLORREF fromHls(Hls c) {
  if (c.s == 0) {
    int v = c.l * 255 / kScale;
    return RGB(v, v, v);
  }
  int m2 =
      c.l <= kScale / 2 ? (c.l * (kScale + c.s) + kScale / 2) / kScale : c.l + c.s - (c.l * c.s + kScale / 2) / kScale;
  int m1 = 2 * c.l - m2;
  auto channel = [&](int hue) { return std::clamp((hueToChannel(m1, m2, hue) * 255 + kScale / 2) / kScale, 0, 255); };
  return RGB(channel(c.h + kScale / 3), channel(c.h), channel(c.h - kScale / 3));
}

// Red (255, 0, 0) gives l = (255 * 240 + 255) / 510 = 120 and s = (255 * 240 + 127) / 255 = 240.
// rd = 0, and gd = bd = 40, so h = bd - gd = 0: fromHls takes {0, 120, 240} back to the same red.
Hls toHls(COLORREF colour) {
  int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  Hls out;
  out.l = ((mx + mn) * kScale + 255) / (2 * 255);
  // Greys keep hue and saturation at 0.
  if (mx == mn) return out;
  int delta = mx - mn;
  out.s = out.l <= kScale / 2 ? (delta * kScale + (mx + mn) / 2) / (mx + mn)
                              : (delta * kScale + (2 * 255 - mx - mn) / 2) / (2 * 255 - mx - mn);
  int rd = ((mx - r) * (kScale / 6) + delta / 2) / delta;
  int gd = ((mx - g) * (kScale / 6) + delta / 2) / delta;
  int bd = ((mx - b) * (kScale / 6) + delta / 2) / delta;
  int h = r == mx ? bd - gd : g == mx ? kScale / 3 + rd - bd : kScale * 2 / 3 + gd - rd;
  if (h < 0) h += kScale;
  // A hue that rounded to 240 wraps to 0.
  if (h > kHueMax) h -= kScale;
  out.h = h;
  return out;
}

// The basic colours: five shades of eight hues, then a row of greys.
const std::vector<COLORREF>& basicColours() {
  // Built once, on the first call. Five luminances from 200 down to 40 of eight hues at full
  // saturation, then eight greys from 255 down to 0 (the second is 255 - 36 = 219). Index row * 8
  // + column matches basicCell, 48 entries in all.
  static const std::vector<COLORREF> colours = [] {
    std::vector<COLORREF> out;
    const int hues[8] = {0, 20, 40, 80, 120, 140, 160, 200};
    const int lums[5] = {200, 160, 120, 80, 40};
    for (int l : lums) {
      for (int h : hues) out.push_back(fromHls(Hls{h, l, kScale}));
    }
    for (int i = 0; i < 8; ++i) {
      int v = 255 - i * 255 / 7;
      out.push_back(RGB(v, v, v));
    }
    return out;
  }();
  return colours;
}

// Lives on ChooseColorW's stack and is reached through DWLP_USER. `hls` is kept beside `current`
// so a hue typed or picked on a grey survives a round trip through RGB. `updating` blocks the
// EN_CHANGE that setColour's own edits raise. `nextCustom` is the slot "Add" writes next.
struct ColourDialog {
  CHOOSECOLORW* cc = nullptr;
  HFONT font = nullptr;
  HWND dialog = nullptr;
  COLORREF current = 0;
  Hls hls;
  bool full = false;
  bool updating = false;
  int nextCustom = 0;
  std::vector<uint32_t> field;  // the hue-saturation field at the middle luminance, in pixels
  int fieldSide = 0;            // of the field, in pixels
  BOOL result = FALSE;
};

// Null until makeDialog sets DWLP_USER, so messages sent while the frame is being made get FALSE
// in colourDialogProc.
ColourDialog* dialogOf(HWND dialog) { return reinterpret_cast<ColourDialog*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

// Column i % 8 and row i / 8 of the grid: cell 9 is at (32, 48).
RECT basicCell(int i) {
  int x = kMargin + (i % 8) * (kCell + kGap), y = kBasicTop + (i / 8) * (kCellHeight + kGap);
  return RECT{x, y, x + kCell, y + kCellHeight};
}
// The same grid from kCustomTop: cell 15 is at (176, 192).
RECT customCell(int i) {
  int x = kMargin + (i % 8) * (kCell + kGap), y = kCustomTop + (i / 8) * (kCellHeight + kGap);
  return RECT{x, y, x + kCell, y + kCellHeight};
}
constexpr RECT kFieldRect{kFullLeft, kMargin, kFullLeft + kField, kMargin + kField};
constexpr RECT kBarRect{kBarLeft, kMargin, kBarLeft + 12, kMargin + kField};
constexpr RECT kPreviewRect{kFullLeft, kMargin + kField + kMargin, kFullLeft + 60, kMargin + kField + kMargin + 40};

// The hue at a column of the field, and the saturation at a row of the field or the luminance at
// a row of the bar (240 at the top to 0 at the bottom): they span every pixel the field has at
// the scale.
int hueAt(const ColourDialog& d, int x) { return x * kHueMax / (d.fieldSide - 1); }
// Row 0 gives 240 and the last row 0, as hueAt's last column gives 239. Both divide by fieldSide -
// 1, which ChooseColorW sets before the full part can be shown.
int levelAt(const ColourDialog& d, int y) { return kScale - y * kScale / (d.fieldSide - 1); }

void fillRect(HDC dc, const RECT& r, COLORREF colour) {
  // A brush is made and deleted on each call.
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void setNumber(HWND dialog, int id, int value) {
  std::u16string digits;
  std::string narrow = std::to_string(value);
  digits.assign(narrow.begin(), narrow.end());
  SetDlgItemTextW(dialog, id, digits.c_str());
}

// Reads at most 15 characters and takes the leading digits only, so an empty or non-numeric edit
// gives 0. The limit applies at each step, so nothing overflows: "300" with limit 255 goes 3, 30,
// then 255.
int readNumber(HWND dialog, int id, int limit) {
  char16_t buffer[16] = {};
  GetDlgItemTextW(dialog, id, buffer, 16);
  int value = 0;
  for (const char16_t* c = buffer; *c >= u'0' && *c <= u'9'; ++c) value = std::min(value * 10 + (*c - u'0'), limit);
  return value;
}

// The colour changed: every edit and the painted parts follow, except the edit being typed in.
void setColour(ColourDialog& d, COLORREF colour, const Hls* hls, int typedId) {
  // Masked to 24 bits, which is what paint compares cells against. Given Hls are kept as they are;
  // otherwise they come from the colour.
  d.current = colour & 0xFFFFFF;
  d.hls = hls != nullptr ? *hls : toHls(d.current);
  // SetDlgItemTextW raises EN_CHANGE, which would call typed again mid-update without this flag.
  // The edit being typed in is skipped so its text is not rewritten while the user types.
  d.updating = true;
  const int values[6] = {d.hls.h, d.hls.s, d.hls.l, GetRValue(d.current), GetGValue(d.current), GetBValue(d.current)};
  const int ids[6] = {kHueEdit, kSatEdit, kLumEdit, kRedEdit, kGreenEdit, kBlueEdit};
  for (int i = 0; i < 6; ++i) {
    if (ids[i] != typedId) setNumber(d.dialog, ids[i], values[i]);
  }
  d.updating = false;
  InvalidateRect(d.dialog, nullptr, FALSE);
}

// Grows the client to the full width in design pixels, and AdjustWindowRectEx turns that into the
// window size under the dialog's own styles. It then shows the six edits, "Add" and the labels
// (ids from kLabels up), and disables "Define" since it has done its work.
void showFull(ColourDialog& d) {
  d.full = true;
  RECT r = winapi::dialogs::scaled(RECT{0, 0, kFullWidth, kHeight});
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(d.dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(d.dialog, GWL_EXSTYLE)));
  SetWindowPos(d.dialog, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
  for (HWND c = GetWindow(d.dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
    int id = GetDlgCtrlID(c);
    if ((id >= kHueEdit && id <= kBlueEdit) || id == kAdd || id >= kLabels) ShowWindow(c, SW_SHOWNA);
  }
  EnableWindow(GetDlgItem(d.dialog, kDefine), FALSE);
}

void paint(ColourDialog& d) {
  using winapi::dialogs::scaled;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(d.dialog, &ps);
  const auto& basic = basicColours();
  auto cell = [&](const RECT& r, COLORREF colour) {
    // Each cell gets a 2-design-pixel frame, black when its colour is the current one and button
    // face otherwise. Custom cells are white without lpCustColors.
    bool chosen = (colour & 0xFFFFFF) == d.current;
    fillRect(dc, scaled(RECT{r.left - 2, r.top - 2, r.right + 2, r.bottom + 2}),
             chosen ? RGB(0, 0, 0) : GetSysColor(COLOR_BTNFACE));
    fillRect(dc, scaled(r), colour & 0xFFFFFF);
  };
  for (int i = 0; i < 48; ++i) cell(basicCell(i), basic[static_cast<size_t>(i)]);
  for (int i = 0; i < 16; ++i) cell(customCell(i), d.cc->lpCustColors != nullptr ? d.cc->lpCustColors[i] : 0xFFFFFF);
  if (d.full) {
    const int side = d.fieldSide;
    const RECT field = scaled(kFieldRect), bar = scaled(kBarRect);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = side;
    info.bmiHeader.biHeight = -side;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // The negative height makes the field bitmap top-down, drawn pixel for pixel at the scale it
    // was built for.
    SetDIBitsToDevice(dc, field.left, field.top, side, side, 0, 0, 0, side, d.field.data(), &info, DIB_RGB_COLORS);
    // The luminance bar of the chosen hue and saturation, light at the top.
    for (int y = 0; y < side; ++y) {
      RECT row{bar.left, bar.top + y, bar.right, bar.top + y + 1};
      fillRect(dc, row, fromHls(Hls{d.hls.h, levelAt(d, y), d.hls.s}));
    }
    fillRect(dc, scaled(kPreviewRect), d.current);
    // The cross hair at the chosen hue and saturation: arms of 5 design pixels around its middle.
    const RECT across = scaled(RECT{-5, 0, 6, 1});
    // Inverts hueAt and levelAt to find the pixel of the current hue and saturation.
    int x = field.left + d.hls.h * (side - 1) / kHueMax;
    int y = field.top + (kScale - d.hls.s) * (side - 1) / kScale;
    RECT h{x + across.left, y + across.top, x + across.right, y + across.bottom};
    RECT v{x + across.top, y + across.left, x + across.bottom, y + across.right};
    fillRect(dc, h, RGB(0, 0, 0));
    fillRect(dc, v, RGB(0, 0, 0));
  }
  EndPaint(d.dialog, &ps);
}

// Basic cells are tried first, then custom cells, then the field and bar only once the full part
// is open. Clicking a custom cell also makes it the slot "Add" will overwrite.
void click(ColourDialog& d, POINT p) {
  using winapi::dialogs::scaled;
  const auto& basic = basicColours();
  for (int i = 0; i < 48; ++i) {
    RECT r = scaled(basicCell(i));
    if (PtInRect(&r, p)) return setColour(d, basic[static_cast<size_t>(i)], nullptr, 0);
  }
  for (int i = 0; i < 16; ++i) {
    RECT r = scaled(customCell(i));
    if (PtInRect(&r, p) && d.cc->lpCustColors != nullptr) {
      d.nextCustom = i;
      return setColour(d, d.cc->lpCustColors[i], nullptr, 0);
    }
  }
  if (!d.full) return;
  const RECT field = scaled(kFieldRect), bar = scaled(kBarRect);
  if (PtInRect(&field, p)) {
    // The column gives the hue and the row the saturation; the luminance is kept.
    Hls c{hueAt(d, p.x - field.left), d.hls.l, levelAt(d, p.y - field.top)};
    if (c.l == 0 || c.l == kScale) c.l = kScale / 2;  // black and white have no hue to show
    setColour(d, fromHls(c), &c, 0);
  } else if (PtInRect(&bar, p)) {
    // The row gives the luminance; hue and saturation stay.
    Hls c{d.hls.h, levelAt(d, p.y - bar.top), d.hls.s};
    setColour(d, fromHls(c), &c, 0);
  }
}

// The three edits of the group that changed are read and clamped to their ranges. The typed id is
// passed on so setColour leaves that edit alone.
void typed(ColourDialog& d, int id) {
  if (d.updating) return;
  if (id >= kRedEdit) {
    COLORREF c = RGB(readNumber(d.dialog, kRedEdit, 255), readNumber(d.dialog, kGreenEdit, 255),
                     readNumber(d.dialog, kBlueEdit, 255));
    setColour(d, c, nullptr, id);
  } else {
    Hls c{readNumber(d.dialog, kHueEdit, kHueMax), readNumber(d.dialog, kLumEdit, kScale),
          readNumber(d.dialog, kSatEdit, kScale)};
    setColour(d, fromHls(c), &c, id);
  }
}

INT_PTR CALLBACK colourDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ColourDialog* d = dialogOf(dialog);
  if (d == nullptr) return FALSE;
  switch (message) {
    case WM_PAINT: paint(*d); return TRUE;
    case WM_LBUTTONDOWN:
      // Client coordinates go through short so a negative position keeps its sign.
      click(*d, POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      if (id == IDOK) {
        // Only OK writes rgbResult and sets the returned result; Cancel leaves both.
        d->cc->rgbResult = d->current;
        d->result = TRUE;
        EndDialog(dialog, 1);
      } else if (id == IDCANCEL) {
        EndDialog(dialog, 0);
      } else if (id == kDefine && code == BN_CLICKED) {
        showFull(*d);
      } else if (id == kAdd && code == BN_CLICKED && d->cc->lpCustColors != nullptr) {
        // Writes the current colour, then advances, wrapping from slot 15 back to 0.
        d->cc->lpCustColors[d->nextCustom] = d->current;
        d->nextCustom = (d->nextCustom + 1) % 16;
        InvalidateRect(dialog, nullptr, FALSE);
      } else if (id >= kHueEdit && id <= kBlueEdit && code == EN_CHANGE) {
        typed(*d, id);
      }
      return TRUE;
    }
    default: return FALSE;
  }
}

// Returns false when any control cannot be made, and makeDialog then destroys the frame. The
// labels share id -1.
bool buildControls(ColourDialog& d) {
  using winapi::dialogs::makeControl;
  HWND dlg = d.dialog;
  HFONT f = d.font;
  HWND labels[2] = {makeControl(dlg, f, u"Static", text(Text::BasicColors), SS_LEFT, -1),
                    makeControl(dlg, f, u"Static", text(Text::CustomColors), SS_LEFT, -1)};
  HWND define = makeControl(dlg, f, u"Button", text(Text::DefineCustomColors), BS_PUSHBUTTON | WS_TABSTOP, kDefine);
  HWND ok = makeControl(dlg, f, u"Button", text(Text::OK), BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK);
  HWND cancel = makeControl(dlg, f, u"Button", text(Text::Cancel), BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL);
  if (labels[0] == nullptr || labels[1] == nullptr || define == nullptr || ok == nullptr || cancel == nullptr) {
    return false;
  }
  using winapi::dialogs::placeControl;
  placeControl(labels[0], kMargin, kMargin, kLeftWidth - kMargin, 16);
  placeControl(labels[1], kMargin, kCustomTop - 20, kLeftWidth - kMargin, 16);
  // The buttons sit under the two custom rows: 172 + 40 + 8 = 220 for "Define", and 251 for OK and
  // Cancel.
  const int buttonsTop = kCustomTop + 2 * (kCellHeight + kGap) + kMargin;
  placeControl(define, kMargin, buttonsTop, kLeftWidth - kMargin, 23);
  placeControl(ok, kMargin, buttonsTop + 23 + kMargin, 75, 23);
  placeControl(cancel, kMargin + 75 + kGap, buttonsTop + 23 + kMargin, 75, 23);
  if ((d.cc->Flags & CC_PREVENTFULLOPEN) != 0) EnableWindow(define, FALSE);

  // The full part, hidden until it is opened.
  const Text names[6] = {Text::Hue, Text::Sat, Text::Lum, Text::Red, Text::Green, Text::Blue};
  const int top = kEditsTop;
  for (int i = 0; i < 6; ++i) {
    // Two columns 84 apart: i 0 to 2 (Hue, Sat, Lum) on the left, 3 to 5 (Red, Green, Blue) on the
    // right, 24 apart down each.
    int x = kFullLeft + (i / 3) * 84, y = top + (i % 3) * 24;
    HWND label = makeControl(dlg, f, u"Static", text(names[i]), SS_RIGHT, kLabels + i);
    HWND edit =
        makeControl(dlg, f, u"Edit", u"", ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP, kHueEdit + i, WS_EX_CLIENTEDGE);
    if (label == nullptr || edit == nullptr) return false;
    placeControl(label, x, y + 3, 40, 16);
    placeControl(edit, x + 44, y, 34, 20);
    // Three digits hold every value of 0-255 and 0-240; ES_NUMBER keeps the edits to digits.
    SendMessageW(edit, EM_LIMITTEXT, 3, 0);
    ShowWindow(label, SW_HIDE);
    ShowWindow(edit, SW_HIDE);
  }
  HWND add = makeControl(dlg, f, u"Button", text(Text::AddToCustomColors), BS_PUSHBUTTON | WS_TABSTOP, kAdd);
  if (add == nullptr) return false;
  // "Add" spans the full part: 382 - 208 - 8 = 166 design pixels.
  placeControl(add, kFullLeft, kAddTop, kFullWidth - kFullLeft - kMargin, 23);
  ShowWindow(add, SW_HIDE);
  return true;
}

}  // namespace

extern "C" BOOL WINAPI ChooseColorW(LPCHOOSECOLORW cc) {
  // A null structure or the wrong size is refused with CDERR_STRUCTSIZE.
  if (cc == nullptr || cc->lStructSize != sizeof(CHOOSECOLORW)) {
    winapi::dialogs::setDialogError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  winapi::dialogs::setDialogError(0);
  // A scripted colour is returned without a dialog. A Run answer shows the dialog; any other
  // answer returns FALSE, with no error set.
  winapi::ModalAnswer answer = winapi::displayDriver().takeModalAnswer(winapi::ModalAnswer::Kind::Colour);
  if (answer.kind == winapi::ModalAnswer::Kind::Colour) {
    cc->rgbResult = answer.colour & 0xFFFFFF;
    return TRUE;
  }
  if (answer.kind != winapi::ModalAnswer::Kind::Run) return FALSE;

  ColourDialog d;
  d.cc = cc;
  d.font = winapi::createDialogFont();
  d.dialog = winapi::dialogs::makeDialog(cc->hwndOwner, text(Text::Color), 0, kSmallWidth, kHeight, colourDialogProc,
                                         &d, [&d](HWND dialog) {
                                           d.dialog = dialog;
                                           return buildControls(d);
                                         });
  if (d.dialog == nullptr) {
    DeleteObject(d.font);
    winapi::dialogs::setDialogError(CDERR_DIALOGFAILURE);
    return FALSE;
  }
  // The field is built at the display scale, side = 150 * scale pixels, at luminance 120. Each
  // pixel is packed with red in bits 16-23, green in 8-15 and blue in 0-7, as a 32-bit DIB holds
  // them.
  const RECT field = winapi::dialogs::scaled(kFieldRect);
  d.fieldSide = field.right - field.left;
  d.field.resize(static_cast<size_t>(d.fieldSide) * static_cast<size_t>(d.fieldSide));
  for (int y = 0; y < d.fieldSide; ++y) {
    for (int x = 0; x < d.fieldSide; ++x) {
      COLORREF c = fromHls(Hls{hueAt(d, x), kScale / 2, levelAt(d, y)});
      d.field[static_cast<size_t>(y * d.fieldSide + x)] =
          0xFF000000u | (static_cast<uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
  }
  // Starts from rgbResult with CC_RGBINIT and from black without it, which also fills the six
  // edits.
  setColour(d, (cc->Flags & CC_RGBINIT) != 0 ? cc->rgbResult : RGB(0, 0, 0), nullptr, 0);
  if ((cc->Flags & CC_FULLOPEN) != 0 && (cc->Flags & CC_PREVENTFULLOPEN) == 0) showFull(d);
  winapi::ModalOptions options;
  if (cc->hwndOwner != nullptr && IsWindow(cc->hwndOwner))
    options.disable.push_back(GetAncestor(cc->hwndOwner, GA_ROOT));
  winapi::runModalDialog(d.dialog, options);
  // The font is deleted on this path and on the failure path above.
  DeleteObject(d.font);
  return d.result;
}
