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

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>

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

// One answer of the system's socket list: the bound abstract name (without its leading NUL) and
// the socket's user, each in an attribute after the message.
void readDiagMessage(const nlmsghdr* header, const std::string& prefix, std::vector<BoundName>* names) {
  if (header->nlmsg_len < NLMSG_LENGTH(sizeof(unix_diag_msg))) return;
  const auto* message = static_cast<const unix_diag_msg*>(NLMSG_DATA(header));
  int left = static_cast<int>(header->nlmsg_len - NLMSG_LENGTH(sizeof *message));
  const auto* attribute = reinterpret_cast<const rtattr*>(message + 1);
  std::string name;
  bool abstractName = false;
  bool hasUid = false;
  uid_t uid = 0;
  for (; RTA_OK(attribute, left); attribute = RTA_NEXT(attribute, left)) {
    const auto* data = static_cast<const char*>(RTA_DATA(attribute));
    const size_t size = RTA_PAYLOAD(attribute);
    if (attribute->rta_type == UNIX_DIAG_NAME && size > 0 && data[0] == '\0') {
      name.assign(data + 1, size - 1);
      abstractName = true;
    } else if (attribute->rta_type == UNIX_DIAG_UID && size >= sizeof(uint32_t)) {
      uint32_t value = 0;
      std::memcpy(&value, data, sizeof value);
      uid = static_cast<uid_t>(value);
      hasUid = true;
    }
  }
  // A socket whose user the system does not tell is no one's: it is never taken for this user's.
  if (abstractName && hasUid && name.compare(0, prefix.size(), prefix) == 0) names->push_back({name, uid});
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
  // processes A and B cannot both keep theirs: A's look at B's name came after A bound its own
  // and found it unbound, so before B bound it, and B's look at A's name likewise came before A
  // bound it; that would put A's binding before B's and B's before A's. Sockets of other users
  // never count, so no one else's name delays or stops this, and names are random so no one
  // else can take the one wanted first.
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
  std::vector<BoundName> names;
  if (!boundNames(prefix, &names)) return failClosing(fd);
  for (const BoundName& other : names) {
    if (other.uid == getuid() && other.name != ownName) {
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
  if (send(fd, &ask, sizeof ask, 0) != static_cast<ssize_t>(sizeof ask)) {
    failClosing(fd);
    return false;
  }
  alignas(nlmsghdr) char buffer[32768];
  for (;;) {
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got == 0) errno = EIO;
      failClosing(fd);
      return false;
    }
    int left = static_cast<int>(got);
    for (auto* header = reinterpret_cast<nlmsghdr*>(buffer); wholeMessage(header, left);
         header = NLMSG_NEXT(header, left)) {
      if (header->nlmsg_type == NLMSG_DONE) {
        close(fd);
        return true;
      }
      if (header->nlmsg_type == NLMSG_ERROR) {
        const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(header));
        close(fd);
        errno = error->error != 0 ? -error->error : EIO;
        return false;
      }
      if (header->nlmsg_type == SOCK_DIAG_BY_FAMILY) readDiagMessage(header, prefix, names);
    }
  }
}

std::vector<std::string> namesOfThisUser(const std::string& prefix) {
  std::vector<BoundName> names;
  std::vector<std::string> own;
  if (!boundNames(prefix, &names)) return own;
  for (BoundName& name : names) {
    if (name.uid == getuid()) own.push_back(std::move(name.name));
  }
  return own;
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
