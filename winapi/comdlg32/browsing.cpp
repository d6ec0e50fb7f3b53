// What the layer's file and folder dialogs share: paths in both forms, listings, list rows, and
// the words of the dialogs in the user's interface language, from the language files built in.
#include "winapi/comdlg32/Browsing.h"

#include "winapi/base/unixpath.h"
#include "winapi/base/utf8.h"
#include "winapi/kernel32/posixfile.h"
#include "winapi/user32/Controls.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace winapi::dialogs {

namespace {

// Lowers only the ASCII capitals A to Z; every other code unit, accented capitals included,
// compares by its own value.
char16_t folded(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Compares folded code units over the shorter name, and the first difference decides. When one
// name is the start of the other, the shorter comes first: "ab" sorts before "Abc", and "abc"
// before "ABD" because c < d.
bool lessIgnoringCase(const Entry& a, const Entry& b) {
  const size_t n = std::min(a.name.size(), b.name.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t x = folded(a.name[i]), y = folded(b.name[i]);
    if (x != y) return x < y;
  }
  return a.name.size() < b.name.size();
}

bool isSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// A list row in design pixels: its height, and where its name starts after the glyph.
constexpr int kRowHeight = 18;
constexpr int kRowTextStart = 21;

}  // namespace

std::u16string rootFolder() { return u"Z:\\"; }

// An unset or relative HOME falls back to the root. The converted HOME is resolved against the
// root, so it gets the full form without a trailing separator.
std::u16string homeFolder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return rootFolder();
  return resolvePath(paths::toWindows(home), rootFolder());
}

std::u16string displayPath(std::u16string_view windowsPath) { return paths::displayForm(windowsPath); }

// Picks the form from the first characters. A leading "/" is a Unix path, which goes through UTF-8
// to paths::toWindows. A drive colon in second place, or a leading backslash, is already the
// program's form. Anything else is joined to `folder`: "x.mp3" in "Z:\home\ann" becomes
// "Z:\home\ann\x.mp3" before fullPath.
std::u16string resolvePath(std::u16string_view typed, std::u16string_view folder) {
  std::u16string full;
  if (!typed.empty() && typed[0] == u'/') {
    std::string bytes;
    utf8::toUtf8(typed, bytes);
    full = paths::fullPath(paths::toWindows(bytes));
  } else if ((typed.size() >= 2 && typed[1] == u':') || (!typed.empty() && typed[0] == u'\\')) {
    full = paths::fullPath(typed);
  } else {
    full = paths::fullPath(joinPath(folder, typed));
  }
  while (full.size() > 3 && isSeparator(full.back())) full.pop_back();
  return full;
}

// Works on a copy with trailing separators trimmed, then cuts at the last separator. In
// "Z:\home\ann" that separator is at 7, giving "Z:\home". In "Z:\home" it is at 2; max(at, 2)
// keeps "Z:", and the backslash is put back, giving "Z:\".
std::u16string parentFolder(std::u16string_view path) {
  std::u16string p(path);
  while (p.size() > 3 && isSeparator(p.back())) p.pop_back();
  size_t at = p.find_last_of(u"\\/");
  // The root, any path of three characters or fewer, and a path with no separator are returned
  // unchanged.
  if (at == std::u16string::npos || p.size() <= 3) return p;
  p.resize(std::max<size_t>(at, 2));
  if (p.size() == 2) p += u'\\';
  return p;
}

// The view points into the caller's string, which must outlive it. A path ending in a separator
// gives an empty name.
std::u16string_view nameOf(std::u16string_view path) {
  size_t at = path.find_last_of(u"\\/");
  return at == std::u16string_view::npos ? path : path.substr(at + 1);
}

// A backslash is added only between a non-empty folder and a name, and only when the folder does
// not already end in one. "Z:\" plus "a" gives "Z:\a"; an empty folder gives the name alone.
std::u16string joinPath(std::u16string_view folder, std::u16string_view name) {
  std::u16string out(folder);
  if (!out.empty() && !isSeparator(out.back())) out += u'\\';
  out += name;
  return out;
}

// Copied into a string so the API gets a terminated path, which a string_view need not be.
bool isFolder(std::u16string_view path) {
  std::u16string p(path);
  DWORD a = GetFileAttributesW(p.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool exists(std::u16string_view path) {
  std::u16string p(path);
  return GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Splits at each ";" and trims spaces around each pattern, so "*.mp3; *.ogg" tries "*.mp3", then
// "*.ogg". The loop runs while start <= size so the piece after the last ";" is still tried; start
// = size + 1 ends it. Empty pieces are skipped, so empty `patterns` match no name.
bool matchesPatterns(std::u16string_view name, std::u16string_view patterns) {
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(u';', start);
    if (end == std::u16string_view::npos) end = patterns.size();
    std::u16string_view one = patterns.substr(start, end - start);
    while (!one.empty() && one.front() == u' ') one.remove_prefix(1);
    while (!one.empty() && one.back() == u' ') one.remove_suffix(1);
    if (!one.empty() && files::matchesWildcard(one, name)) return true;
    start = end + 1;
  }
  return false;
}

// Clears `out` first, so a failure leaves it empty. Sub-folders go straight into `out` whatever
// the patterns; files are gathered apart and appended after both groups are sorted.
bool listFolder(std::u16string_view folder, std::u16string_view patterns, bool showHidden, bool foldersOnly,
                std::vector<Entry>& out) {
  out.clear();
  std::u16string query = joinPath(folder, u"*");
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(query.c_str(), &found);
  // When FindFirstFileW finds nothing, ERROR_FILE_NOT_FOUND counts as an empty listing and returns
  // true. Any other failure returns false, with the error left in GetLastError for
  // unlistedMessage.
  if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  std::vector<Entry> files;
  do {
    std::u16string_view name(found.cFileName);
    if (name == u"." || name == u"..") continue;
    // The hidden-name rule applies to folders as well as files; "." and ".." are dropped even with
    // showHidden.
    if (!showHidden && name[0] == u'.') continue;
    bool folderEntry = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (folderEntry) {
      out.push_back(Entry{std::u16string(name), true});
    } else if (!foldersOnly && matchesPatterns(name, patterns)) {
      files.push_back(Entry{std::u16string(name), false});
    }
  } while (FindNextFileW(find, &found));
  FindClose(find);
  std::sort(out.begin(), out.end(), lessIgnoringCase);
  std::sort(files.begin(), files.end(), lessIgnoringCase);
  // The files are moved rather than copied onto the end, after the folders.
  out.insert(out.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
  return true;
}

std::u16string unlistedMessage(std::u16string_view folder, DWORD error) {
  // A folder removed (or replaced by a file) is gone; any other failure (no permission to read
  // it or to pass through a folder above it, a failing disk) leaves it there but unreadable.
  const bool gone = error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND;
  // Gives two lines: the folder as the user knows it, then the sentence that fits the error.
  return displayPath(folder) + u"\n" + text(gone ? Text::NoSuchFolder : Text::FolderUnreadable);
}

// Multiplies each edge by the whole-number display scale. At scale 2, {8, 28, 28, 44} becomes {16,
// 56, 56, 88}.
RECT scaled(const RECT& design) {
  const int scale = displayScale();
  return RECT{design.left * scale, design.top * scale, design.right * scale, design.bottom * scale};
}

SIZE designClientSize(HWND dialog) {
  RECT client{};
  GetClientRect(dialog, &client);
  const int scale = displayScale();
  // Integer division drops the remainder: 301 pixels at scale 2 gives 150 design pixels.
  return SIZE{client.right / scale, client.bottom / scale};
}

int rowHeight() { return kRowHeight * displayScale(); }

void drawEntryRow(const DRAWITEMSTRUCT& item, const std::vector<Entry>& entries) {
  // The focus-only call on an empty list (itemID -1) and item data outside `entries` paint
  // nothing, not even the background.
  if (item.itemID == static_cast<UINT>(-1) || item.itemData >= entries.size()) return;
  const Entry& entry = entries[item.itemData];
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  HBRUSH back = GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  FillRect(dc, &r, back);
  // The glyphs, 14 x 12 design pixels outlined in black: a folder as a yellow folder with its
  // tab, a file as a white page with a folded corner.
  const int scale = displayScale();
  // The glyph starts 3 design pixels in and is centred on the row's height. In an 18-pixel row at
  // scale 1 its top is (18 - 12) / 2 = 3 pixels down.
  const POINT glyph{r.left + 3 * scale, r.top + (r.bottom - r.top - 12 * scale) / 2};
  const COLORREF black = RGB(0, 0, 0);
  if (entry.folder) {
    const COLORREF yellow = RGB(240, 200, 80);
    // Each later fill covers the earlier ones, so every black outline is laid before the colour
    // inside it.
    fillDesign(dc, glyph, scale, 0, 0, 6, 3, black);
    fillDesign(dc, glyph, scale, 1, 1, 4, 1, yellow);
    fillDesign(dc, glyph, scale, 0, 2, 14, 10, black);
    fillDesign(dc, glyph, scale, 1, 3, 12, 8, yellow);
  } else {
    fillDesign(dc, glyph, scale, 2, 0, 10, 12, black);
    fillDesign(dc, glyph, scale, 3, 1, 8, 10, RGB(255, 255, 255));
    // The two black lines of the folded corner are drawn last so the white page cannot cover them.
    fillDesign(dc, glyph, scale, 8, 0, 1, 4, black);
    fillDesign(dc, glyph, scale, 8, 4, 4, 1, black);
  }
  // A transparent background keeps the highlight or window fill under the text. DT_NOPREFIX shows
  // an "&" in a file name as it is, and DT_END_ELLIPSIS cuts long names short.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT textRect{r.left + kRowTextStart * scale, r.top, r.right, r.bottom};
  DrawTextW(dc, entry.name.c_str(), static_cast<int>(entry.name.size()), &textRect,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// Checks CtlID, so owner-draw messages for the dialog's other controls return false and are left
// to the caller.
bool answerListRows(UINT message, LPARAM lParam, int listId, const std::vector<Entry>& entries) {
  if (message == WM_MEASUREITEM) {
    auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (static_cast<int>(item->CtlID) != listId) return false;
    item->itemHeight = static_cast<UINT>(rowHeight());
    return true;
  }
  if (message == WM_DRAWITEM) {
    auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (static_cast<int>(item->CtlID) != listId) return false;
    drawEntryRow(*item, entries);
    return true;
  }
  return false;
}

// The widest control wins, and pixels are rounded up to design pixels: 101 pixels at scale 2 gives
// 51.
int designTextWidth(HWND dialog, std::initializer_list<int> ids) {
  int widest = 0;
  HDC dc = GetDC(dialog);
  for (int id : ids) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) continue;
    std::u16string text = windowText(control);
    // "&&" shows one "&"; a single one marks the mnemonic and takes no room.
    std::u16string shown;
    for (size_t i = 0; i < text.size(); ++i) {
      // The "&" is skipped and the character after it is kept. "Save && Close" measures as "Save &
      // Close", "&Open" as "Open", and a trailing "&" adds nothing.
      if (text[i] == u'&' && ++i == text.size()) break;
      shown.push_back(text[i]);
    }
    const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    // The control's own font is selected for measuring and the old font put back. A control
    // without a font is measured in the DC's current font.
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    SIZE size{};
    GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
    if (old != nullptr) SelectObject(dc, old);
    widest = std::max<int>(widest, size.cx);
  }
  ReleaseDC(dialog, dc);
  const int scale = displayScale();
  return (widest + scale - 1) / scale;
}

void placeControl(HWND control, int x, int y, int width, int height) {
  if (control == nullptr) return;
  // Width and height are at least 1 design pixel before scaling. The FALSE leaves repainting to
  // the caller.
  const RECT r = scaled(RECT{x, y, x + std::max(width, 1), y + std::max(height, 1)});
  MoveWindow(control, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
}

void placeControl(HWND dialog, int id, int x, int y, int width, int height) {
  placeControl(GetDlgItem(dialog, id), x, y, width, height);
}

std::u16string windowText(HWND hwnd) {
  int length = GetWindowTextLengthW(hwnd);
  // One extra unit holds the terminator. The result is cut to the count GetWindowTextW reports, so
  // a failed call gives an empty string.
  std::u16string out(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
  int got = GetWindowTextW(hwnd, out.data(), static_cast<int>(out.size()));
  out.resize(static_cast<size_t>(std::max(got, 0)));
  return out;
}

HWND makeControl(HWND dialog, HFONT font, LPCWSTR className, LPCWSTR caption, DWORD style, int id, DWORD exStyle) {
  // Every control starts at 10 x 10 at the origin until placeControl moves it. The id travels in
  // the HMENU argument, and the font is set without a redraw.
  HWND control = CreateWindowExW(exStyle, className, caption, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, dialog,
                                 reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  if (control != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

}  // namespace winapi::dialogs
