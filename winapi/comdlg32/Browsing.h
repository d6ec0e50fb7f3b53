// What the open, save and folder dialogs share: folders as the user sees them, typed paths in
// either form, folder listings with patterns, the places and the list rows with their glyphs
// (the dialogs' words are user32's, beside the message box). Offered by comdlg32 to shell32's
// folder browser.
#pragma once

#include <windows.h>

#include "winapi/user32/DialogWords.h"
#include "winapi/user32/Dialogs.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace winapi::dialogs {

/// A folder or file of a listing.
struct Entry {
  std::u16string name;
  bool folder = false;
};

/// The user's home folder in the program's form (Z:\home\ann); the root when there is none.
std::u16string homeFolder();
/// The root of the file system (Z:\).
std::u16string rootFolder();
/// A folder or file as the user knows it (/home/ann/Music).
std::u16string displayPath(std::u16string_view windowsPath);
/// A typed path (/home/ann/x.mp3, Z:\home\ann\x.mp3, or relative to `folder`) in the program's
/// full form, without a trailing separator except at the root.
std::u16string resolvePath(std::u16string_view typed, std::u16string_view folder);
/// The folder above `path`; the root stays the root.
std::u16string parentFolder(std::u16string_view path);
/// The last component of `path`.
std::u16string_view nameOf(std::u16string_view path);
/// `folder` joined with `name`.
std::u16string joinPath(std::u16string_view folder, std::u16string_view name);

bool isFolder(std::u16string_view path);
bool exists(std::u16string_view path);

/// Whether `name` matches one of the ";"-separated `patterns` ("*" and "?", ignoring case; "*.*"
/// matches every name, as on Windows).
bool matchesPatterns(std::u16string_view name, std::u16string_view patterns);

/// The sub-folders of `folder`, then (unless foldersOnly) its files that match `patterns`, each
/// group sorted by name ignoring case; names beginning with "." only with showHidden. False (with
/// `out` empty and the reason in GetLastError) when the folder is gone or cannot be read.
bool listFolder(std::u16string_view folder, std::u16string_view patterns, bool showHidden, bool foldersOnly,
                std::vector<Entry>& out);
/// What the dialogs say of a folder listFolder could not list, `error` being its last error: the
/// folder as the user knows it and, below, that it does not exist or that it cannot be read.
std::u16string unlistedMessage(std::u16string_view folder, DWORD error);

// The dialogs are laid out in pixels of their design at 96 DPI ("design pixels"), which these
// helpers place at the display scale, as the controls' small parts are drawn: the layout of a
// dialog is the same at every scale, and scale 1 is the design pixel for pixel.

/// A rectangle in design pixels, in pixels at the display scale.
RECT scaled(const RECT& design);
/// A dialog's client size in design pixels (the pixels left over at the scale dropped).
SIZE designClientSize(HWND dialog);

/// The height of a list row in pixels and the drawing of one (glyph and name), for owner-drawn
/// list boxes whose item data indexes `entries`.
int rowHeight();
void drawEntryRow(const DRAWITEMSTRUCT& item, const std::vector<Entry>& entries);
/// Answers WM_MEASUREITEM and WM_DRAWITEM for the list `listId`; false for other messages.
bool answerListRows(UINT message, LPARAM lParam, int listId, const std::vector<Entry>& entries);

/// The width in design pixels that the widest text of the dialog's controls `ids` takes in its
/// font, mnemonic marks left out; 0 for controls the dialog does not have. The words of other
/// languages are longer than the design's English: buttons and labels are made as wide as theirs
/// need.
int designTextWidth(HWND dialog, std::initializer_list<int> ids);
/// The room a push button's frame takes beside its text, in design pixels.
constexpr int kButtonPadding = 12;

/// Moves a control (when there is one) to a place in design pixels, without repainting.
void placeControl(HWND control, int x, int y, int width, int height);
/// Moves a dialog's control `id` likewise.
void placeControl(HWND dialog, int id, int x, int y, int width, int height);

/// A hidden dialog frame of `width` x `height` design pixels whose DWLP_USER is `state`, with the
/// controls `build(dialog)` makes; null (nothing left behind) when the frame or a control cannot
/// be made.
template <typename Build>
HWND makeDialog(HWND owner, LPCWSTR caption, DWORD style, int width, int height, DLGPROC proc, void* state,
                Build build) {
  const RECT client = scaled(RECT{0, 0, width, height});
  HWND dialog = createDialogFrame(owner, caption, style, 0, client.right, client.bottom, proc);
  if (dialog == nullptr) return nullptr;
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  if (!build(dialog)) {
    DestroyWindow(dialog);
    return nullptr;
  }
  return dialog;
}

/// A window's text.
std::u16string windowText(HWND hwnd);

/// Makes a visible child control of a dialog in `font` (createDialogFont's); the dialog lays it
/// out later.
HWND makeControl(HWND dialog, HFONT font, LPCWSTR className, LPCWSTR caption, DWORD style, int id, DWORD exStyle = 0);

}  // namespace winapi::dialogs
