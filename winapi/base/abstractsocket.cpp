// Unix-domain sockets at names of the abstract namespace, and connections bounded in time.
#include "winapi/base/abstractsocket.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>

namespace winapi::abstract {
namespace {

// The address of `name`: a NUL, then the name's bytes without a terminating NUL. False, with
// errno ENAMETOOLONG, when the name is too long for an address.
bool addressOf(const std::string& name, sockaddr_un* address, socklen_t* length) {
  *address = sockaddr_un{};
  address->sun_family = AF_UNIX;
  if (name.empty() || name.size() + 1 > sizeof address->sun_path) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(address->sun_path + 1, name.data(), name.size());
  *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return true;
}

// Closes `fd` after a failure, keeping the failure's errno: -1.
int failClosing(int fd) {
  const int error = errno;
  close(fd);
  errno = error;
  return -1;
}

// A stream socket bound to `name`, listening when `listens`; -1 with errno set.
int bindTo(const std::string& name, bool listens) {
  sockaddr_un address;
  socklen_t length = 0;
  if (!addressOf(name, &address, &length)) return -1;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || (listens && listen(fd, 16) != 0)) {
    return failClosing(fd);
  }
  return fd;
}

// Whether a whole message begins at `header` within the `left` bytes received: NLMSG_OK, whose
// comparison of the message's unsigned length with a signed count the compilers warn about.
bool wholeMessage(const nlmsghdr* header, int left) {
  return left >= static_cast<int>(sizeof(nlmsghdr)) && header->nlmsg_len >= sizeof(nlmsghdr) &&
         header->nlmsg_len <= static_cast<unsigned>(left);
}

/// A socket the system listed: its cookie (which no other socket ever has), the address it is
/// bound to as the system gives it (empty for none, a NUL and the name for an abstract one, else
/// a path), and its user, when told.
struct ListedSocket {
  uint64_t cookie = 0;
  std::string address;
  bool hasUid = false;
  uid_t uid = 0;
};

// One answer of the system's socket list: the socket's cookie in the message, and its bound name
// and user, each in an attribute after the message.
void readDiagMessage(const nlmsghdr* header, std::vector<ListedSocket>* sockets) {
  if (header->nlmsg_len < NLMSG_LENGTH(sizeof(unix_diag_msg))) return;
  const auto* message = static_cast<const unix_diag_msg*>(NLMSG_DATA(header));
  int left = static_cast<int>(header->nlmsg_len - NLMSG_LENGTH(sizeof *message));
  const auto* attribute = reinterpret_cast<const rtattr*>(message + 1);
  ListedSocket socket;
  socket.cookie = (static_cast<uint64_t>(message->udiag_cookie[1]) << 32) | message->udiag_cookie[0];
  for (; RTA_OK(attribute, left); attribute = RTA_NEXT(attribute, left)) {
    const auto* data = static_cast<const char*>(RTA_DATA(attribute));
    const size_t size = RTA_PAYLOAD(attribute);
    if (attribute->rta_type == UNIX_DIAG_NAME) {
      socket.address.assign(data, size);
    } else if (attribute->rta_type == UNIX_DIAG_UID && size >= sizeof(uint32_t)) {
      uint32_t value = 0;
      std::memcpy(&value, data, sizeof value);
      socket.uid = static_cast<uid_t>(value);
      socket.hasUid = true;
    }
  }
  sockets->push_back(std::move(socket));
}

// The size of the reads of the system's socket list, and so of its answers after the first on a
// netlink socket: well below the most the system gives in one answer (16 or 32 KiB less its
// overhead), so that each of those answers holds exactly this many bytes at most.
constexpr size_t kAnswerSize = 12288;
// The least the system's first answer on a new netlink socket holds (a page less its overhead,
// NLMSG_GOODSIZE) and the most one socket's message takes (headers, a name of 108 bytes, a user):
// an answer with room left for one more message was not cut short, and ended the list.
constexpr size_t kFirstAnswerSize = 3072;
constexpr size_t kLargestMessage = 160;

/// One look at the system's list of Unix-domain sockets (sock_diag): every socket in the order the
/// system gave them, where each answer after the first that held sockets began, and whether the
/// look is known to have reached the end of the system's list (its last answer had room left).
struct SocketLook {
  std::vector<ListedSocket> sockets;
  std::vector<size_t> partStarts;  // the index in `sockets` of the first socket of each later part
  bool reachedEnd = false;
};

// Takes one look through the netlink socket `fd` (NETLINK_SOCK_DIAG); `fresh` when it was never
// read. False with errno set when the system does not give the list.
bool lookAtSockets(int fd, bool fresh, SocketLook* look) {
  look->sockets.clear();
  look->partStarts.clear();
  look->reachedEnd = false;
  struct {
    nlmsghdr header;
    unix_diag_req request;
  } ask{};
  ask.header.nlmsg_len = sizeof ask;
  ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  ask.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  ask.request.sdiag_family = AF_UNIX;
  ask.request.udiag_states = ~0u;
  ask.request.udiag_show = UDIAG_SHOW_NAME | UDIAG_SHOW_UID;
  if (send(fd, &ask, sizeof ask, 0) != static_cast<ssize_t>(sizeof ask)) return false;
  alignas(nlmsghdr) char buffer[kAnswerSize];
  // The room the last answer that held sockets had, and what it held.
  size_t room = 0;
  size_t held = 0;
  for (bool first = true;; first = false) {
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got == 0) errno = EIO;
      return false;
    }
    const size_t before = look->sockets.size();
    int left = static_cast<int>(got);
    for (auto* header = reinterpret_cast<nlmsghdr*>(buffer); wholeMessage(header, left);
         header = NLMSG_NEXT(header, left)) {
      if (header->nlmsg_type == NLMSG_DONE) {
        look->reachedEnd = held + kLargestMessage <= room;
        return true;
      }
      if (header->nlmsg_type == NLMSG_ERROR) {
        const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(header));
        errno = error->error != 0 ? -error->error : EIO;
        return false;
      }
      if (header->nlmsg_type == SOCK_DIAG_BY_FAMILY) readDiagMessage(header, &look->sockets);
    }
    if (look->sockets.size() != before) {
      if (before != 0) look->partStarts.push_back(before);
      room = first && fresh ? kFirstAnswerSize : kAnswerSize;
      held = static_cast<size_t>(got);
    }
  }
}

// Whether the look `earlier`, whose answers after the first began where its partStarts say, lists
// every socket that was bound to its address from the start of `earlier` to the end of `later`, a
// look taken after it. The system walks its buckets of sockets, each under its lock, and gives
// what it found in answers of a size; one that fills up ends within a bucket, and the next goes on
// at the same place by count. A new socket goes first in its bucket and those already there keep
// their order, but one that leaves a bucket between two answers (closed, or bound and moved to the
// bucket of its name) moves those after it one place back, and the next answer passes over as
// many of them: they stay right before the first socket that answer gave. So where `later` lists
// the first socket of an answer of `earlier` (or, that one gone, the next one of `earlier` that it
// lists, or else reached its own end) right after a socket `earlier` listed (or at its start), and
// in the same answer, nothing passed over there is still there: it would stand between them, and
// `earlier` did not list it. A socket is known by its cookie, which no other ever has, and its
// address, which it takes only once.
bool wholeBy(const SocketLook& earlier, const SocketLook& later) {
  using Key = std::pair<uint64_t, std::string>;
  auto key = [](const ListedSocket& socket) { return Key(socket.cookie, socket.address); };
  std::vector<Key> listed;
  for (const ListedSocket& socket : earlier.sockets) listed.push_back(key(socket));
  std::sort(listed.begin(), listed.end());
  std::vector<std::pair<Key, size_t>> places;
  for (size_t i = 0; i < later.sockets.size(); ++i) places.push_back({key(later.sockets[i]), i});
  std::sort(places.begin(), places.end());
  auto afterListed = [&](size_t at) {
    if (at == later.sockets.size() && !later.reachedEnd) return false;
    if (std::binary_search(later.partStarts.begin(), later.partStarts.end(), at)) return false;
    return at == 0 || std::binary_search(listed.begin(), listed.end(), key(later.sockets[at - 1]));
  };
  for (const size_t start : earlier.partStarts) {
    bool found = false;
    bool shown = false;
    for (size_t i = start; i < earlier.sockets.size() && !found; ++i) {
      const Key wanted = key(earlier.sockets[i]);
      for (auto it = std::lower_bound(places.begin(), places.end(), std::make_pair(wanted, size_t{0}));
           it != places.end() && it->first == wanted; ++it) {
        found = true;
        shown = shown || afterListed(it->second);
      }
    }
    if (!found) shown = afterListed(later.sockets.size());
    if (!shown) return false;
  }
  return true;
}

// The names of `sockets` that begin with `prefix`, with their users, sorted.
std::vector<BoundName> namesIn(const std::vector<ListedSocket>& sockets, const std::string& prefix) {
  std::vector<BoundName> names;
  for (const ListedSocket& socket : sockets) {
    // A socket whose user the system does not tell is no one's: it is never taken for this user's.
    if (socket.hasUid && socket.address.size() > 1 && socket.address[0] == '\0' &&
        socket.address.compare(1, prefix.size(), prefix) == 0) {
      names.push_back({socket.address.substr(1), socket.uid});
    }
  }
  std::sort(names.begin(), names.end(),
            [](const BoundName& a, const BoundName& b) { return a.name != b.name ? a.name < b.name : a.uid < b.uid; });
  // A socket may come twice in one look (it went first in its bucket between two answers).
  names.erase(std::unique(names.begin(), names.end(),
                          [](const BoundName& a, const BoundName& b) { return a.name == b.name && a.uid == b.uid; }),
              names.end());
  return names;
}

// How many looks are taken for a list known whole before two that agree stand for one.
constexpr int kLooks = 4;

// The names of `names` held by sockets of this user.
std::vector<std::string> ofThisUser(const std::vector<BoundName>& names) {
  std::vector<std::string> own;
  for (const BoundName& name : names) {
    if (name.uid == getuid()) own.push_back(name.name);
  }
  return own;
}

// The names of this user's sockets that begin with `prefix` in a whole list of the system's
// sockets: one that holds every socket that held its address for the whole look. A look whose
// last answer had room left reached the end of the list (the system cuts an answer short only
// when the next message does not fit, and gives the rest in the next); one given in one such
// answer is whole, as each bucket is walked under its lock. One given in several is whole when a
// later look shows that nothing was passed over between them (wholeBy), which only a look after
// it can tell: the list is then whole to the end of that later look. Otherwise the later look is
// checked in turn. Answers end where they fill up, and a new netlink socket gives its first
// answer in the system's smallest size, a socket read before in the size of its reads; so of two
// looks in a row, one is taken on a new socket and the other on the same socket again, and their
// answers end at other places. The system gives every answer after the first of a look in the
// size of the reads (it falls back to its smallest size only when it has no memory for that: a
// look taken then may be taken for whole wrongly). Where sockets come and go so fast that no look
// is known whole within kLooks looks (any user can make them), two looks in a row that list the
// same names of this user stand for a whole one: a name both miss was passed over by both, at the
// end of an answer of each, where their answers end at other places. Only this user's names are
// compared, so another user's names that come and go, among these or anywhere, delay nothing.
// False with errno set when the system gives no list, EAGAIN when no two looks agreed either.
bool wholeNames(const std::string& prefix, std::vector<std::string>* names) {
  int fd = -1;
  auto lookAgain = [&fd](bool sameSocket, SocketLook* look) {
    if (!sameSocket) {
      if (fd >= 0) close(fd);
      fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
      if (fd < 0) return false;
    }
    return lookAtSockets(fd, !sameSocket, look);
  };
  SocketLook look;
  bool listed = lookAgain(false, &look);
  if (listed) *names = ofThisUser(namesIn(look.sockets, prefix));
  bool agreed = false;
  std::vector<std::string> agreement;
  for (int taken = 1; listed && !(look.reachedEnd && look.partStarts.empty()); ++taken) {
    SocketLook later;
    if (taken == kLooks) {
      listed = agreed;
      *names = std::move(agreement);
      if (!agreed) errno = EAGAIN;
      break;
    } else if (!lookAgain(taken % 2 == 1, &later)) {
      listed = false;
    } else if (look.reachedEnd && wholeBy(look, later)) {
      break;
    } else {
      std::vector<std::string> laterNames = ofThisUser(namesIn(later.sockets, prefix));
      if (!agreed && laterNames == *names) {
        agreed = true;
        agreement = laterNames;
      }
      look = std::move(later);
      *names = std::move(laterNames);
    }
  }
  if (fd >= 0) failClosing(fd);
  if (!listed) names->clear();
  return listed;
}

}  // namespace

std::string randomPart() {
  uint64_t value = 0;
  if (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
    // Without the system's random bytes the name can be foreseen, and a name bound first by
    // someone else is only a name tried again: whose a socket is never rests on its name.
    value = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
            (static_cast<uint64_t>(getpid()) << 40);
  }
  std::string text;
  for (int shift = 60; shift >= 0; shift -= 4) text.push_back("0123456789abcdef"[(value >> shift) & 0xF]);
  return text;
}

int listenAt(const std::string& name) { return bindTo(name, true); }

int holdName(const std::string& name) { return bindTo(name, false); }

int holdAlone(const std::string& prefix) {
  // Each process that wants to be alone binds a name of its own under the prefix, and only then
  // looks at every other name there; it keeps its own only when none of them is this user's. Two
  // processes A and B cannot both keep theirs. The look is whole (wholeNamesOfThisUser): it lists every
  // name that was bound for all of it, so a name it misses was bound after it began. If A's look
  // missed B's name, B bound it after A's look began, and so after A had bound its own; B's look,
  // begun after B bound its name, then began after A bound its own, and A's name, kept from then
  // on, was bound for all of B's look, which could not miss it. Sockets of other users never
  // count, so no one else's name delays or stops this, and names are random so no one else can
  // take the one wanted first. A look that the system's churn keeps from being whole fails
  // (EAGAIN), and the name is not kept.
  // One look first, without binding: a name of the user's that it shows is held (the system lists
  // only names that are bound), so the process is not alone and binds nothing, which would only
  // make the others' tries fail too, and saves the whole look. A name it misses is found by the
  // whole look.
  if (!namesOfThisUser(prefix).empty()) {
    errno = EBUSY;
    return -1;
  }
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    fd = holdName(prefix + randomPart());
    if (fd < 0 && errno != EADDRINUSE) return -1;
  }
  if (fd < 0) return -1;
  sockaddr_un own{};
  socklen_t length = sizeof own;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&own), &length) != 0) return failClosing(fd);
  const std::string ownName(own.sun_path + 1, length - offsetof(sockaddr_un, sun_path) - 1);
  std::vector<std::string> names;
  if (!wholeNamesOfThisUser(prefix, &names)) return failClosing(fd);
  for (const std::string& other : names) {
    if (other != ownName) {
      close(fd);
      errno = EBUSY;
      return -1;
    }
  }
  return fd;
}

bool boundNames(const std::string& prefix, std::vector<BoundName>* names) {
  names->clear();
  const int fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (fd < 0) return false;
  SocketLook look;
  const bool listed = lookAtSockets(fd, true, &look);
  failClosing(fd);
  if (listed) *names = namesIn(look.sockets, prefix);
  return listed;
}

bool wholeNamesOfThisUser(const std::string& prefix, std::vector<std::string>* names) {
  names->clear();
  return wholeNames(prefix, names);
}

std::vector<std::string> namesOfThisUser(const std::string& prefix) {
  std::vector<BoundName> names;
  if (!boundNames(prefix, &names)) return {};
  return ofThisUser(names);
}

int connectWithin(const sockaddr_un& address, socklen_t length, int timeoutMs) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  // A Unix-domain connection is made at once or refused at once: one whose listener's backlog is
  // full fails with EAGAIN instead of waiting, and is tried again until the time is up.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    if (errno == EINTR) continue;
    if (errno != EAGAIN || std::chrono::steady_clock::now() >= until) return failClosing(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The exchanges that follow bound their waits themselves (poll).
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

int connectTo(const std::string& name, int timeoutMs) {
  sockaddr_un address;
  socklen_t length = 0;
  if (!addressOf(name, &address, &length)) return -1;
  const int fd = connectWithin(address, length, timeoutMs);
  if (fd < 0) return -1;
  if (!peerIsThisUser(fd)) {
    close(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}

bool peerIsThisUser(int fd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && size == sizeof credentials &&
         credentials.uid == getuid();
}

}  // namespace winapi::abstract
