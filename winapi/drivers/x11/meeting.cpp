// The X display as the meeting place of the user's processes on it, over a connection of the
// process's own (libxcb, so that no error on it reaches Xlib's process-wide handlers). Every
// process that works in the folder owns one selection of a row (_LUMETRA_MEETING_U<uid>_S<n>)
// through a window of its own, unmapped, whose property _LUMETRA_MEETING_FOLDER names the folder.
// The server gives a selection to one client at a time and takes it from a client whose
// connection ends, however it ends. A process looks at the row and takes its selection under a
// grab of the server, so the look and the take are one step for every client: it takes the
// folder that the first owned selection names, or, when none names one it can use, the one the
// root window's property _LUMETRA_MEETING_FOLDER_U<uid> names from an earlier run (so that runs
// one after another leave one folder behind, not one each), or else makes a new folder with
// mkdtemp and names it there. As each process that works in the folder holds a selection of its
// own, the folder stays named for as long as any of them runs, whichever ends first, and the next
// start finds it. Any client the server admits may own selections and write properties: a folder
// named is used only when it has the name this file gives its folders and lstat finds it a folder,
// not a link, of the user's own and closed to everyone else, so such a client can keep the
// processes from meeting but never lead them into a folder that is not the user's.
// Left out: a selection of its own for each process beyond the row's 32 (the folder stays named
// while any of the first ones runs), and the folder's removal once its last process ends, which
// is left to the cleaner of $TMPDIR.
#include "winapi/drivers/x11/meeting.h"

#include "winapi/base/displayfolder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace winapi::x11 {
namespace {

// The row: one selection for each process of the user that works in the folder at once.
constexpr int kSlots = 32;
// The longest folder path a property may name.
constexpr uint32_t kLongestPath = 4096;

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

std::string folderPrefix() { return "lumetra-" + std::to_string(getuid()) + "-"; }

// Whether `path` names a folder this file made, of the user's own and closed to everyone else.
bool usable(const std::string& path) {
  const size_t slash = path.rfind('/');
  // A NUL would end the path the system sees before the name looked at here.
  if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) return false;
  const std::string name = path.substr(slash + 1);
  const std::string prefix = folderPrefix();
  // mkdtemp's six characters, letters and digits.
  if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  }
  return session::unusableBecause(path, true).empty();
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

}  // namespace

std::string meetingFolder(const std::string& temporary, std::string* why) {
  static std::mutex lock;
  static auto* meeting = new Meeting;  // never destroyed: the connection lives as long as the process
  std::lock_guard guard(lock);
  if (meeting->connection == nullptr && !connect(meeting, why)) return {};
  xcb_connection_t* connection = meeting->connection;
  if (xcb_connection_has_error(connection)) {
    *why = "the connection to its X server was lost";
    return {};
  }

  // No other client acts between the look at the row and the take of a selection.
  xcb_grab_server(connection);
  xcb_get_selection_owner_cookie_t ownersAsked[kSlots];
  for (int i = 0; i < kSlots; ++i) ownersAsked[i] = xcb_get_selection_owner(connection, meeting->slots[i]);
  xcb_window_t owners[kSlots];
  for (int i = 0; i < kSlots; ++i) {
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(connection, ownersAsked[i], nullptr);
    owners[i] = reply != nullptr ? reply->owner : XCB_NONE;
    std::free(reply);
  }
  xcb_get_property_cookie_t foldersAsked[kSlots] = {};
  for (int i = 0; i < kSlots; ++i) {
    if (owners[i] != XCB_NONE) foldersAsked[i] = askFolder(connection, owners[i], meeting->folderProperty);
  }
  const xcb_get_property_cookie_t lastAsked = askFolder(connection, meeting->root, meeting->lastFolderProperty);
  std::string chosen;
  for (int i = 0; i < kSlots; ++i) {
    if (owners[i] == XCB_NONE) continue;
    const std::string folder = namedFolder(connection, foldersAsked[i]);
    if (chosen.empty() && usable(folder)) chosen = folder;
  }
  const std::string last = namedFolder(connection, lastAsked);
  if (chosen.empty() && usable(last)) chosen = last;
  if (chosen.empty()) {
    std::string made = temporary + "/" + folderPrefix() + "XXXXXX";
    if (mkdtemp(made.data()) != nullptr) {
      chosen = made;
    } else {
      *why = "no folder can be made in " + temporary + ": " + std::strerror(errno);
    }
  }
  if (!chosen.empty()) {
    if (chosen != last) nameFolder(connection, meeting->root, meeting->lastFolderProperty, chosen);
    nameFolder(connection, meeting->window, meeting->folderProperty, chosen);
    if (meeting->slot < 0 || owners[meeting->slot] != meeting->window) {
      meeting->slot = -1;
      for (int i = 0; i < kSlots && meeting->slot < 0; ++i) {
        if (owners[i] == XCB_NONE) meeting->slot = i;
      }
      if (meeting->slot >= 0) {
        xcb_set_selection_owner(connection, meeting->window, meeting->slots[meeting->slot], XCB_CURRENT_TIME);
      }
    }
  }
  xcb_ungrab_server(connection);
  // A round trip: the server has made the changes before the folder is used.
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  if (xcb_connection_has_error(connection)) {
    *why = "the connection to its X server was lost";
    return {};
  }
  return chosen;
}

}  // namespace winapi::x11
