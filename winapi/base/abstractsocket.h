// Unix-domain sockets at names of the abstract namespace, where the processes of one user on one
// display meet when no display folder can be had (winapi/base/displayfolder.h), and connections
// to Unix-domain sockets bounded in time. Such a name needs no folder, belongs to one socket at a
// time and goes with the process that bound it, however it ends. The namespace is the machine's,
// not the user's: any user may bind any name first, and connect to any listening one and leave
// it unanswered. So the names a process binds end in a random part no one can foresee, whose
// socket is found by the list the system keeps of bound names and their owners, never by
// connecting; a socket of another user is never connected to, and a connection is never waited
// for longer than its caller's bound.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

#include <string>
#include <vector>

namespace winapi::abstract {

/// A name of the abstract namespace that a socket holds, and the user the socket belongs to.
struct BoundName {
  std::string name;
  uid_t uid = 0;
};

/// A random part for a name: 16 lower-case hex digits that no other process can foresee.
std::string randomPart();

/// A stream socket bound to `name` and listening, close-on-exec; -1 with errno set when it cannot
/// be made, EADDRINUSE when a live socket holds the name.
int listenAt(const std::string& name);

/// A stream socket bound to `name` that does not listen, so that no one can connect to it: it
/// only holds the name. -1 with errno set as listenAt's.
int holdName(const std::string& name);

/// Binds `prefix` followed by a random part (`holdName`) and keeps it only when no other socket
/// of this user holds a name that begins with `prefix`: the held socket, or -1 with errno EBUSY
/// when one does (a first look that shows one binds nothing), or as `wholeNamesOfThisUser` when
/// the system gives no whole list, or as `holdName`. Of processes that hold such names, at most
/// one gets the socket: see the comment inside.
int holdAlone(const std::string& prefix);

/// The names that begin with `prefix` and the users whose sockets hold them, from one look at the
/// system's list (sock_diag), each once; false with errno set when the system does not give that
/// list. The system gives a long list in parts, and a socket that goes away between two of them
/// can hide another from that look.
bool boundNames(const std::string& prefix, std::vector<BoundName>* names);

/// The names that begin with `prefix` held by sockets of this user, sorted, from a list known to
/// be whole for them: one that misses none of them bound for the whole look, however sockets come
/// and go meanwhile (see the comment inside); another user's sockets, however fast they come and
/// go, keep no look from being whole. False with errno set as `boundNames`, EAGAIN when sockets
/// came and went too fast for a whole one.
bool wholeNamesOfThisUser(const std::string& prefix, std::vector<std::string>* names);

/// The names that begin with `prefix` held by sockets of this user; empty when there are none or
/// the system does not list them.
std::vector<std::string> namesOfThisUser(const std::string& prefix);

/// A stream socket connected to the listening socket at `address`, close-on-exec: while its
/// backlog is full (a process that does not accept) the connection is tried again until
/// `timeoutMs` has passed. -1 when it was not made in time or was refused.
int connectWithin(const sockaddr_un& address, socklen_t length, int timeoutMs);

/// A stream socket connected, within `timeoutMs` (connectWithin), to the socket at the abstract
/// `name`, which runs for this user; -1 when there is none, it runs for another user or it did
/// not take the connection in time.
int connectTo(const std::string& name, int timeoutMs);

/// Whether the process at the other end of the connected socket `fd` runs for this user.
bool peerIsThisUser(int fd);

}  // namespace winapi::abstract
