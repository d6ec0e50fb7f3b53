// Unix-domain sockets at names of the abstract namespace.
#include "winapi/base/abstractsocket.h"

#include <errno.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <sstream>

namespace winapi::abstract {
namespace {

// The address of `name`: a NUL, then the name's bytes without a terminating NUL. False when the
// name is too long for an address.
bool addressOf(const std::string& name, sockaddr_un* address, socklen_t* length) {
  *address = sockaddr_un{};
  address->sun_family = AF_UNIX;
  if (name.empty() || name.size() + 1 > sizeof address->sun_path) return false;
  std::memcpy(address->sun_path + 1, name.data(), name.size());
  *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return true;
}

}  // namespace

int listenAt(const std::string& name) {
  sockaddr_un address;
  socklen_t length = 0;
  if (!addressOf(name, &address, &length)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 16) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

int connectTo(const std::string& name) {
  sockaddr_un address;
  socklen_t length = 0;
  if (!addressOf(name, &address, &length)) return -1;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  while (connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
    if (errno != EINTR) {
      close(fd);
      return -1;
    }
  }
  if (!peerIsThisUser(fd)) {
    close(fd);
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

std::vector<std::string> namesBeginningWith(const std::string& prefix) {
  std::vector<std::string> names;
  // One line per socket; its last field is the bound name, an abstract one after an "@".
  std::ifstream list("/proc/net/unix");
  std::string line;
  std::getline(list, line);  // the heading
  while (std::getline(list, line)) {
    const size_t at = line.find(" @");
    if (at == std::string::npos) continue;
    const std::string name = line.substr(at + 2);
    if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
  }
  return names;
}

}  // namespace winapi::abstract
