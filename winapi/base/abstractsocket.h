// Unix-domain sockets at names of the abstract namespace, where the processes of one user on one
// display meet when no display folder can be had (winapi/base/displayfolder.h). Such a name
// needs no folder, belongs to one socket at a time and goes with the process that bound it,
// however it ends. The namespace is the machine's, not the user's: every socket met there is
// asked for its credentials, and one of another user is treated as none.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace winapi::abstract {

/// A stream socket bound to `name` and listening, close-on-exec; -1 with errno set when it cannot
/// be made, EADDRINUSE when a live socket holds the name.
int listenAt(const std::string& name);

/// A stream socket connected to the socket at `name`, which runs for this user; -1 when there is
/// none or it runs for another user.
int connectTo(const std::string& name);

/// Whether the process at the other end of the connected socket `fd` runs for this user.
bool peerIsThisUser(int fd);

/// The names of listening sockets of the abstract namespace that begin with `prefix`, as the
/// system lists them; empty when it cannot be read. A name does not say whose it is: connect
/// before trusting one.
std::vector<std::string> namesBeginningWith(const std::string& prefix);

}  // namespace winapi::abstract
