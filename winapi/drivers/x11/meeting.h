// The X display as the place where the processes of one user on it agree on a private folder,
// where neither the runtime folder nor the private folder of $TMPDIR can be used: the hook of
// winapi/base/displayfolder.h (setMeetingPlace) that the drivers fill.
#pragma once

#include <string>

namespace winapi::x11 {

/// The private folder of this user's processes on the X display DISPLAY names, always a folder
/// directly in `temporary` ($TMPDIR resolved and checked, winapi/base/displayfolder.h): the
/// user's earlier one there, or one made with mkdtemp (mode 0700), by the first process that
/// asks; empty, with `why` set, when the display cannot be reached or no folder can be had. The
/// process keeps a connection of its own to the display from the first call to its end. One
/// thread at a time.
std::string meetingFolder(const std::string& temporary, std::string* why);

}  // namespace winapi::x11
