// The folder that processes of the same user on the same display share: published windows and
// their sockets (user32) and named kernel objects (kernel32) live in it, so only processes of
// that user on that display find each other there. Where no such folder can be had, they meet at
// names of the abstract socket namespace instead (winapi/base/abstractsocket.h).
#pragma once

#include <string>
#include <string_view>

namespace winapi::session {

/// The display a process started for `chosen` (LUMETRA_DISPLAY) and `display` (DISPLAY) shows
/// its windows on, as a folder name: "headless" for the headless driver, else "x11-" and the X
/// display without its screen number (":0.0" and ":0" are one display), its characters kept to
/// a safe set.
std::string displayFolderName(const char* chosen, const char* display);

/// The name of this process's display folder, from its environment at the first call.
const std::string& ownDisplayFolderName();

/// Why a folder cannot hold what the processes of this user share: empty when it can. A folder
/// of the user's own is a folder (not a link), owned by the user, that no one else may enter,
/// read or write; with `probe`, a file can also be made and written in it (not a read-only or
/// full file system). The checks and the probe look at the one folder the name led to as they
/// began.
std::string unusableBecause(const std::string& folder, bool probe);

/// The hook by which a display offers its processes of this user a private folder to meet in,
/// where neither the runtime folder nor the private folder of $TMPDIR can be used: the X11
/// driver's area fills it (winapi/drivers/x11/meeting.h). It is given $TMPDIR (else /tmp)
/// resolved, once it has been found a folder in which, and on the way to which, no other user can
/// move or replace anything of this user's; it may make a new folder there, and returns the folder
/// directly inside it that stands where the private folder lumetra-UID would: one that every
/// process of the user on the display is given, and that `unusableBecause` finds usable. A folder
/// anywhere else is refused. Empty, with `why` set, when the display cannot give one; with `why`
/// empty when it has none to give. Called by one thread at a time, with the display folder not yet
/// the headless one's; it may be called again when the folder it gave can no longer be used, and
/// should then give another one to every process that asks.
using MeetingPlace = std::string (*)(const std::string& temporary, std::string* why);
void setMeetingPlace(MeetingPlace place);

/// The user's folder that holds one folder per display: lumetra-windows in $XDG_RUNTIME_DIR;
/// where that is unset or cannot be used (missing, read-only, full, not the user's own), in the
/// private folder lumetra-UID of $TMPDIR (else /tmp), made with mode 0700 and used only when it
/// is the user's own; where that cannot be used either, in the display's private folder
/// (setMeetingPlace). Neither private folder is used where another user could move or replace
/// one in $TMPDIR: every folder on the way to it, $TMPDIR as given and followed through each link,
/// must belong to root or the user and be writable by no one else unless it is sticky, and every
/// link on the way must belong to root or the user. Empty when none can be had; standard error then
/// says once what was wrong, as it does for a folder that was passed over. Decided again when the environment
/// changes. Checked at every call: a folder that was removed is made again (standard error says so), but only
/// through checks that refuse a link or another user's folder, and one that can no longer be used is dropped
/// (standard error says so once) and the choice made again.
std::string runtimeBase();

/// This display's folder inside runtimeBase(), made with mode 0700 when missing; empty when no
/// folder can be had. Checked at every call as runtimeBase() is.
std::string displayFolder();

/// How many times this process has chosen its display folder, or made it again after it was
/// removed: what a process keeps in the folder (a socket, a list of windows) must be put there
/// again once this has changed.
unsigned long folderChoices();

/// Calls `listener`, on a thread of its own, when a folder in $TMPDIR that this process works in
/// (the private folder, or the display's) has just been removed, moved or replaced, or a file it
/// keeps in the display folder (keepWatched) removed or moved away, so that it puts what it keeps
/// there again, or moves it (a call to displayFolder() makes the folder again or the choice anew),
/// without waiting for its next use of the folder: a copy started meanwhile would not find it. The
/// listener may also be called when nothing was lost (when the system lost track of events, or
/// after the process removed a file of its own), and then finds everything in place. Listeners
/// are never removed.
void whenFolderLost(void (*listener)());

/// Names a file this process keeps in its display folder (its socket, its list of windows): its
/// removal, or its move away, calls the listeners of whenFolderLost, so that it is put there
/// again. Names are never forgotten.
void keepWatched(const std::string& name);

/// Where no display folder can be had, the name in the abstract socket namespace that stands for
/// the file `object` of the display folder: "lumetra-UID/DISPLAY/object", so only processes of
/// this user on this display meet there (a process of another user may bind a name first, but
/// is told apart by its credentials).
std::string abstractName(std::string_view object);

/// The part of every abstract name of this user, on any display: "lumetra-UID/".
std::string abstractUserPrefix();

}  // namespace winapi::session
