// The X display as the meeting place of the user's processes on it, over a connection of the
// process's own (libxcb, so that no error on it reaches Xlib's process-wide handlers). Every
// process that works in the folder owns one selection of a row (_LUMETRA_MEETING_U<uid>_S<n>)
// through a window of its own, unmapped, whose property _LUMETRA_MEETING_FOLDER names the folder.
// The server gives a selection to one client at a time and takes it from a client whose
// connection ends, however it ends. A process takes the folder that the first owned selection
// names, or, when none names one it can use, the one the root window's property
// _LUMETRA_MEETING_FOLDER_U<uid> names from an earlier run, or else one of the user's own earlier
// folders in $TMPDIR (the root window's properties go with each reset of a server that resets
// when its last client leaves), or else makes a new folder with mkdtemp; it names the folder
// there, so that runs one after another leave one folder behind, not one each. As each process
// that works in the folder holds a selection of its own, the folder stays named for as long as
// any of them runs, whichever ends first, and the next start finds it.
// The look at the row and the take of a selection are one step for every client: they are made
// under a grab of the server. No file is touched under the grab, where a stopped process or a
// file system that does not answer would hold up every client of the display: the folders named
// are looked at and checked before it, and under it only looked at again and taken; one named
// meanwhile and not yet checked lets the grab go, to be checked, and the row is looked at again.
// Any client the server admits may own selections and write properties: a property is read for
// no more than a folder's name, which counts only when the rest of it is the process's own
// $TMPDIR letter for letter (winapi/base/displayfolder.h checks that no other user can move or
// replace anything there), and the folder is used only when it has the name this file gives its
// folders and is of the user's own and closed to everyone else. Such a client can keep the
// processes from meeting but never lead them into a folder that is not the user's, or one outside
// $TMPDIR. The properties name the whole path, as earlier versions of the program read them.
// Left out: a selection of its own for each process beyond the row's 32 (the folder stays named
// while any of the first ones runs), and the folder's removal once its last process ends, which
// is left to the cleaner of $TMPDIR.
#include "winapi/drivers/x11/meeting.h"

#include "winapi/base/displayfolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace winapi::x11 {
namespace {

// The row: one selection for each process of the user that works in the folder at once.
constexpr int kSlots = 32;
// The longest folder path a property may name.
constexpr uint32_t kLongestPath = 4096;
// How often the row is looked at again after a look under the grab found a folder named that was
// not yet checked. A client that names new folders faster keeps this process from meeting the
// others (as it could by owning the row's selections), never leads it into an unchecked folder.
constexpr int kLooks = 4;

/// The process's own connection, kept open to its end: its selection goes with it.
struct Meeting {
  xcb_connection_t* connection = nullptr;
  xcb_window_t window = XCB_NONE;  // owns the process's selection, names the folder
  xcb_window_t root = XCB_NONE;
  xcb_atom_t folderProperty = XCB_NONE;
  xcb_atom_t lastFolderProperty = XCB_NONE;  // the root window's, of this user
  xcb_atom_t slots[kSlots] = {};
  int slot = -1;  // the selection this process owns; -1: none
};

/// What the display names at one look: the owners of the row's selections, in its order, the
/// folders they name, and the folder the root window names.
struct Look {
  xcb_window_t owners[kSlots] = {};
  std::string named[kSlots];
  std::string last;
};

std::string folderPrefix() { return "lumetra-" + std::to_string(getuid()) + "-"; }

// Whether `name` is one this file gives its folders.
bool isFolderName(const std::string& name) {
  const std::string prefix = folderPrefix();
  if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
  // mkdtemp's six characters, letters and digits: no slash leads elsewhere, and no NUL ends the
  // path the system sees before the name looked at here.
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

// The name of the folder that the property value `path` names in `temporary`; empty when it names
// none there.
std::string nameIn(const std::string& path, const std::string& temporary) {
  if (path.size() <= temporary.size() + 1 || path.compare(0, temporary.size(), temporary) != 0 ||
      path[temporary.size()] != '/') {
    return {};
  }
  std::string name = path.substr(temporary.size() + 1);
  return isFolderName(name) ? name : std::string();
}

// Connects and makes the window; false with `why` set when the display cannot be reached.
bool connect(Meeting* meeting, std::string* why) {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    *why = "its X server does not answer";
    return false;
  }
  // Programs this one starts get no way into the display through it.
  fcntl(xcb_get_file_descriptor(connection), F_SETFD, FD_CLOEXEC);
  const std::string uid = std::to_string(getuid());
  std::vector<std::string> names;
  for (int i = 0; i < kSlots; ++i) names.push_back("_LUMETRA_MEETING_U" + uid + "_S" + std::to_string(i));
  names.push_back("_LUMETRA_MEETING_FOLDER");
  names.push_back("_LUMETRA_MEETING_FOLDER_U" + uid);
  std::vector<xcb_intern_atom_cookie_t> asked;
  for (const std::string& name : names) {
    asked.push_back(xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.c_str()));
  }
  std::vector<xcb_atom_t> atoms;
  for (xcb_intern_atom_cookie_t cookie : asked) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    atoms.push_back(reply != nullptr ? reply->atom : XCB_NONE);
    std::free(reply);
  }
  const bool interned = std::find(atoms.begin(), atoms.end(), XCB_NONE) == atoms.end();
  std::copy(atoms.begin(), atoms.begin() + kSlots, meeting->slots);
  meeting->folderProperty = atoms[kSlots];
  meeting->lastFolderProperty = atoms[kSlots + 1];
  xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber && screen.rem > 0; ++i) xcb_screen_next(&screen);
  if (!interned || screen.rem == 0) {
    xcb_disconnect(connection);
    *why = "its X server does not answer";
    return false;
  }
  meeting->root = screen.data->root;
  // An input-only window that is never mapped: no window manager ever sees it.
  meeting->window = xcb_generate_id(connection);
  const uint32_t overrideRedirect = 1;
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, meeting->window, screen.data->root, -1, -1, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
  meeting->connection = connection;
  return true;
}

// Asks for the folder that `property` of `window` names.
xcb_get_property_cookie_t askFolder(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
  return xcb_get_property(connection, 0, window, property, XCB_ATOM_STRING, 0, kLongestPath / 4);
}

// Makes `property` of `window` name `folder`.
void nameFolder(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, const std::string& folder) {
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_STRING, 8,
                      static_cast<uint32_t>(folder.size()), folder.data());
}

// The folder asked for (askFolder); empty when none is named.
std::string namedFolder(xcb_connection_t* connection, xcb_get_property_cookie_t asked) {
  xcb_generic_error_t* error = nullptr;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, asked, &error);
  std::free(error);
  std::string folder;
  if (reply != nullptr && reply->type == XCB_ATOM_STRING && reply->format == 8) {
    folder.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                  static_cast<size_t>(xcb_get_property_value_length(reply)));
  }
  std::free(reply);
  return folder;
}

// The row, the folders its owners name and the folder the root window names, as they are now.
Look lookAt(const Meeting& meeting) {
  xcb_connection_t* connection = meeting.connection;
  Look look;
  xcb_get_selection_owner_cookie_t ownersAsked[kSlots];
  for (int i = 0; i < kSlots; ++i) ownersAsked[i] = xcb_get_selection_owner(connection, meeting.slots[i]);
  for (int i = 0; i < kSlots; ++i) {
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(connection, ownersAsked[i], nullptr);
    look.owners[i] = reply != nullptr ? reply->owner : XCB_NONE;
    std::free(reply);
  }
  xcb_get_property_cookie_t foldersAsked[kSlots] = {};
  for (int i = 0; i < kSlots; ++i) {
    if (look.owners[i] != XCB_NONE) foldersAsked[i] = askFolder(connection, look.owners[i], meeting.folderProperty);
  }
  const xcb_get_property_cookie_t lastAsked = askFolder(connection, meeting.root, meeting.lastFolderProperty);
  for (int i = 0; i < kSlots; ++i) {
    if (look.owners[i] != XCB_NONE) look.named[i] = namedFolder(connection, foldersAsked[i]);
  }
  look.last = namedFolder(connection, lastAsked);
  return look;
}

// The names of the folders in `temporary` that `look` names, in the order they are taken in: the
// owned selections' in the row's order, then the root window's.
std::vector<std::string> namesIn(const Look& look, const std::string& temporary) {
  std::vector<std::string> names;
  for (int i = 0; i < kSlots; ++i) {
    if (look.owners[i] != XCB_NONE) names.push_back(nameIn(look.named[i], temporary));
  }
  names.push_back(nameIn(look.last, temporary));
  names.erase(std::remove(names.begin(), names.end(), std::string()), names.end());
  return names;
}

/// The folders of `temporary` checked in one choice, by name, and whether they can be used.
class Checked {
 public:
  explicit Checked(const std::string& temporary) : m_temporary(temporary) {}

  /// Whether the folder `name` can be used, checked at the first ask.
  bool usable(const std::string& name) {
    auto found = m_usable.find(name);
    if (found == m_usable.end()) {
      found = m_usable.emplace(name, session::unusableBecause(m_temporary + "/" + name, true).empty()).first;
    }
    return found->second;
  }
  /// Whether the folder `name` was found usable, without a check: empty when it has not been
  /// checked.
  std::optional<bool> known(const std::string& name) const {
    const auto found = m_usable.find(name);
    return found != m_usable.end() ? std::optional<bool>(found->second) : std::nullopt;
  }
  /// Takes the folder `name`, made for this choice, as usable.
  void made(const std::string& name) { m_usable[name] = true; }

 private:
  std::string m_temporary;
  std::map<std::string, bool> m_usable;
};

// The first, by name, of the user's earlier folders in `temporary` that can be used: the one that
// starts which find no folder named take alike. Empty when there is none.
std::string earlierFolder(const std::string& temporary, Checked* checked) {
  std::vector<std::string> names;
  if (DIR* folder = opendir(temporary.c_str())) {
    while (const dirent* entry = readdir(folder)) {
      if (isFolderName(entry->d_name)) names.emplace_back(entry->d_name);
    }
    closedir(folder);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (checked->usable(name)) return name;
  }
  return {};
}

// Names `folder` on the root window and on the process's window, and takes a selection of the row
// for the window unless it owns one: under the grab in which the row was looked at (`look`).
void take(Meeting* meeting, const Look& look, const std::string& folder) {
  xcb_connection_t* connection = meeting->connection;
  if (folder != look.last) nameFolder(connection, meeting->root, meeting->lastFolderProperty, folder);
  nameFolder(connection, meeting->window, meeting->folderProperty, folder);
  if (meeting->slot >= 0 && look.owners[meeting->slot] == meeting->window) return;
  meeting->slot = -1;
  for (int i = 0; i < kSlots && meeting->slot < 0; ++i) {
    if (look.owners[i] == XCB_NONE) meeting->slot = i;
  }
  if (meeting->slot >= 0) {
    xcb_set_selection_owner(connection, meeting->window, meeting->slots[meeting->slot], XCB_CURRENT_TIME);
  }
}

}  // namespace

std::string meetingFolder(const std::string& temporary, std::string* why) {
  static std::mutex lock;
  static auto* meeting = new Meeting;  // never destroyed: the connection lives as long as the process
  std::lock_guard guard(lock);
  if (meeting->connection == nullptr && !connect(meeting, why)) return {};
  xcb_connection_t* connection = meeting->connection;

  Checked checked(temporary);
  std::string own;        // the folder taken where none named can be used: an earlier one, or made
  std::string made;       // the folder made for this choice; empty: none
  std::string makeWhy;    // why none could be made
  bool prepared = false;  // whether `own` has been looked for
  std::string chosen;
  for (int round = 0; round < kLooks && chosen.empty(); ++round) {
    const bool lastLook = round + 1 == kLooks;
    if (xcb_connection_has_error(connection)) break;
    // Before the grab, every folder named is checked, and a folder of the user's own is had where
    // none of them can be used.
    bool anyUsable = false;
    for (const std::string& name : namesIn(lookAt(*meeting), temporary)) anyUsable = checked.usable(name) || anyUsable;
    if (!prepared && (!anyUsable || lastLook)) {
      prepared = true;
      own = earlierFolder(temporary, &checked);
      if (own.empty()) {
        std::string path = temporary + "/" + folderPrefix() + "XXXXXX";
        if (mkdtemp(path.data()) != nullptr) {
          made = own = path.substr(temporary.size() + 1);
          checked.made(made);
        } else {
          makeWhy = "no folder can be made in " + temporary + ": " + std::strerror(errno);
        }
      }
    }

    // No other client acts between this look at the row and the take of a selection.
    xcb_grab_server(connection);
    const Look look = lookAt(*meeting);
    bool again = false;
    for (const std::string& name : namesIn(look, temporary)) {
      const std::optional<bool> usable = checked.known(name);
      if (!usable) {
        // Named since the look before the grab: checked at the next look, outside the grab. At
        // the last look it is passed over.
        again = !lastLook;
        if (again) break;
      } else if (*usable) {
        chosen = name;
        break;
      }
    }
    if (chosen.empty() && !again) {
      chosen = own;
      // Nothing named can be used, and a folder of the user's own has not been looked for yet.
      again = chosen.empty() && !prepared;
    }
    if (!chosen.empty()) take(meeting, look, temporary + "/" + chosen);
    xcb_ungrab_server(connection);
    if (!again) break;
  }
  // A round trip: the server has made the changes before the folder is used.
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  if (xcb_connection_has_error(connection)) {
    chosen.clear();
    *why = "the connection to its X server was lost";
  } else if (chosen.empty()) {
    *why = makeWhy;
  }
  // A folder made for this choice and not taken is named nowhere: no one else will use it.
  if (!made.empty() && made != chosen) rmdir((temporary + "/" + made).c_str());
  return chosen.empty() ? chosen : temporary + "/" + chosen;
}

}  // namespace winapi::x11
